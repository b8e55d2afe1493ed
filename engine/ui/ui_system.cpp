#include "engine/ui/ui_system.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/overlays.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

template <class Fn>
void walkTree(GameObject& obj, const UiLayout& parent, int depth, Fn& fn) {
    if (!obj.activeInHierarchy()) return;
    UiLayout layout = parent;
    if (depth > 0) {
        if (const Canvas* c = obj.GetComponent<Canvas>()) layout = canvasLayout(*c);
        else if (const UIRect* r = obj.GetComponent<UIRect>()) layout = childLayout(parent, *r);
    }
    fn(obj, layout, depth);
    for (Transform* child : obj.transform().children()) walkTree(child->gameObject(), layout, depth + 1, fn);
}

bool hasCanvasAncestor(const GameObject& obj) {
    for (const Transform* t = obj.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

/// Whether an object takes pointer hits at all (before its rectangle is tested).
bool isHitTarget(const GameObject& obj) {
    for (const auto& up : obj.components()) {
        const Component* c = up.get();
        if (!c->enabled()) continue;
        if (dynamic_cast<const Button*>(c) || dynamic_cast<const Slider*>(c) || dynamic_cast<const TouchControl*>(c))
            return true;
        if (auto* img = dynamic_cast<const Image*>(c); img && img->raycastTarget) return true;
        if (auto* txt = dynamic_cast<const Text*>(c); txt && txt->raycastTarget) return true;
    }
    return false;
}

Component* handlerOf(GameObject& obj) {
    for (Transform* t = &obj.transform(); t; t = t->parent()) {
        for (const auto& up : t->gameObject().components()) {
            Component* c = up.get();
            if (!c->enabled()) continue;
            if (dynamic_cast<Button*>(c) || dynamic_cast<Slider*>(c) || dynamic_cast<TouchControl*>(c)) return c;
        }
        if (t->gameObject().GetComponent<Canvas>()) break; // handlers do not reach past the canvas
    }
    return nullptr;
}

} // namespace

UiSystem* UiSystem::get() {
    World* w = World::current();
    return w ? w->service<UiSystem>() : nullptr;
}

bool UiSystem::click(Button& button) {
    if (!button.isActiveAndEnabled() || !button.interactable) return false;
    if (UiSystem* ui = get(); ui && ui->clickObserver_) ui->clickObserver_(button);
    if (button.clickSound)
        for (Transform* t = &button.transform(); t; t = t->parent())
            if (AudioSource* source = t->gameObject().GetComponent<AudioSource>()) {
                source->PlayOneShot(button.clickSound);
                break;
            }
    invokeBindings(button.onClick, button);
    return true;
}

template <class Fn>
void UiSystem::walk(World& world, Fn&& fn) {
    const TypeInfo* canvasType = Registry::typeOf<Canvas>();
    if (!canvasType) return;
    world.findComponentsOfType(*canvasType, canvases_); // active ones, in creation order
    // Root canvases only (nested ones are walked with their parent), then by sortOrder, keeping
    // creation order among equals. An insertion sort: a handful of canvases, and no allocation.
    size_t n = 0;
    for (Component* c : canvases_)
        if (!hasCanvasAncestor(c->gameObject())) canvases_[n++] = c;
    canvases_.resize(n);
    for (size_t i = 1; i < n; ++i) {
        Component* c = canvases_[i];
        int order = static_cast<Canvas*>(c)->sortOrder;
        size_t j = i;
        for (; j > 0 && static_cast<Canvas*>(canvases_[j - 1])->sortOrder > order; --j) canvases_[j] = canvases_[j - 1];
        canvases_[j] = c;
    }
    for (Component* c : canvases_) {
        auto* canvas = static_cast<Canvas*>(c);
        walkTree(canvas->gameObject(), canvasLayout(*canvas), 0, fn);
    }
}

GameObject* UiSystem::topmostAt(World& world, const Vec2& p) {
    GameObject* top = nullptr;
    walk(world, [&](GameObject& obj, const UiLayout& layout, int) {
        if (layout.rect.contains(p) && isHitTarget(obj)) top = &obj;
    });
    return top;
}

Component* UiSystem::handlerAt(World& world, const Vec2& p) {
    GameObject* top = topmostAt(world, p);
    return top ? handlerOf(*top) : nullptr;
}

void UiSystem::visit(World& world, const std::function<void(const Node&)>& fn) {
    walk(world, [&](GameObject& obj, const UiLayout& layout, int depth) { fn(Node{obj, layout, depth}); });
}

// --- pointers ------------------------------------------------------------------------------------

void UiSystem::onInput(World& world) {
    Input* in = world.service<Input>();
    if (!in) return;
    for (auto& ref : held_)
        if (TouchControl* c = ref.get()) c->releaseFrame();
    held_.clear();

    // The platform's overlays sit above every canvas. A full-screen one (an interstitial, a
    // video, the leaderboard) takes every pointer until it goes: whatever was held under it lets
    // go, and no press, drag or release reaches the game. A banner or native box takes the
    // presses that land on it. This runs before the overlays read the same presses, so a tap
    // that closes an ad does not also click what lay under it.
    const PlatformOverlays* overlays = world.service<PlatformOverlays>();
    const bool blocked = overlays && overlays->blocksInput();
    const auto& ptrs = in->pointers();
    for (size_t i = 0; i < ptrs.size(); ++i) {
        const Input::Pointer& p = ptrs[i];
        PointerState& s = pointers_[i];
        if (blocked) {
            cancel(s);
            continue;
        }
        if (p.pressed && overlays && overlays->coversPoint(p.position)) {
            cancel(s);
            continue;
        }
        if (s.capture != Capture::None && !p.down && !p.released) cancel(s); // gone without a release
        if (p.pressed) {
            cancel(s);
            beginPress(world, s, p.position);
        }
        // A pointer that lifted since the last frame holds nothing in this one, unless it also
        // went down since then (a tap shorter than a frame still counts once).
        if (s.capture != Capture::None && (p.down || p.pressed)) follow(world, s, p.position);
        if (p.released && s.capture != Capture::None) endPress(world, s, p.position);
    }
}

void UiSystem::beginPress(World& world, PointerState& s, const Vec2& at) {
    Component* h = handlerAt(world, at);
    if (!h) return;
    if (auto* b = dynamic_cast<Button*>(h)) {
        if (!b->interactable) return;
        ++b->pressCount_;
        s.capture = Capture::Button;
    } else if (auto* sl = dynamic_cast<Slider*>(h)) {
        if (!sl->interactable) return;
        ++sl->dragCount_;
        s.capture = Capture::Slider;
    } else if (auto* tc = dynamic_cast<TouchControl*>(h)) {
        if (!tc->interactable) return;
        s.capture = tc->kind == TouchControlKind::Axis ? Capture::Axis : Capture::TouchButtons;
    } else {
        return;
    }
    s.target = Ref<Component>(h);
}

void UiSystem::holdControl(TouchControl& c, const Vec2& at) {
    c.hold(at);
    if (held_.size() < Input::kMaxPointers) held_.emplace_back(&c); // one per pointer at most
}

void UiSystem::follow(World& world, PointerState& s, const Vec2& at) {
    Component* target = s.target.get();
    if (s.capture != Capture::TouchButtons && (!target || !target->isActiveAndEnabled())) {
        cancel(s);
        return;
    }
    switch (s.capture) {
    case Capture::None:
    case Capture::Button: break;
    case Capture::Slider: {
        auto* sl = static_cast<Slider*>(target);
        if (!sl->interactable) return cancel(s);
        sl->setValueFromScreenPoint(at);
        break;
    }
    case Capture::Axis: {
        auto* tc = static_cast<TouchControl*>(target);
        if (!tc->interactable) return cancel(s);
        holdControl(*tc, at);
        break;
    }
    case Capture::TouchButtons: {
        // The finger roams: whichever touch button is on top under it is held this frame.
        auto* tc = dynamic_cast<TouchControl*>(handlerAt(world, at));
        if (tc && tc->interactable && tc->kind == TouchControlKind::Button) holdControl(*tc, at);
        break;
    }
    }
}

void UiSystem::endPress(World& world, PointerState& s, const Vec2& at) {
    Component* target = s.target.get();
    const Capture capture = s.capture;
    cancel(s);
    if (capture != Capture::Button || !target) return;
    auto* b = static_cast<Button*>(target);
    if (!b->isActiveAndEnabled() || !b->interactable) return;
    if (handlerAt(world, at) != b) return; // released elsewhere: no click
    click(*b);
}

void UiSystem::cancel(PointerState& s) {
    if (Component* c = s.target.get()) {
        if (s.capture == Capture::Button) {
            auto* b = static_cast<Button*>(c);
            if (b->pressCount_ > 0) --b->pressCount_;
        } else if (s.capture == Capture::Slider) {
            auto* sl = static_cast<Slider*>(c);
            if (sl->dragCount_ > 0) --sl->dragCount_;
        }
    }
    s = PointerState{};
}

} // namespace engine
