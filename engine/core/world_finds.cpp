// Finds: by tag, name, path and component type; active objects only, in creation order.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/core/world_internal.h"

namespace engine {

// --- finds -----------------------------------------------------------------------------------------

GameObject* World::findWithTag(std::string_view tag) const {
    // Tag lists keep null holes where objects have left, hence the null test in the loop below.
    // Objects marked for destruction stay listed until the destroy queue runs, so they are
    // filtered out here too.
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return nullptr;
    for (GameObject* o : it->second.items)
        if (o && o->activeInHierarchy_ && !o->destroyMarked_) return o;
    return nullptr;
}

void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return;
    out.reserve(it->second.size()); // a caller's scratch grows once, not step by step
    for (GameObject* o : it->second.items)
        if (o && o->activeInHierarchy_ && !o->destroyMarked_) out.push_back(o);
}

// No filter on active or marked objects here, so the count can exceed what findAllWithTag returns.
size_t World::taggedCount(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    return it == tagIndex_.end() ? 0 : it->second.size();
}

// The whole array is scanned because eraseObject moves the last object into a freed slot, which
// breaks creation order. Erasing serial 1 from 1, 2, 3 leaves 3, 2; if both match, serial 2 must
// win, so the lowest serial is kept.
GameObject* World::find(std::string_view name) const {
    GameObject* best = nullptr;
    for (auto& o : objects_)
        if (o->live_ && o->activeInHierarchy_ && !o->destroyMarked_ && o->name_ == name &&
            (!best || o->serial_ < best->serial_))
            best = o.get();
    return best;
}

namespace detail {
GameObject* findBelow(GameObject& at, std::string_view rest) {
    if (rest.empty()) return &at;
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    // For "a/b" the name is "a" and the tail "b". Without a slash the tail is empty, and the next
    // call returns the matched child itself.
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (Transform* c : at.transform().children())
        if (c->gameObject().name() == name)
            if (GameObject* hit = findBelow(c->gameObject(), tail)) return hit;
    return nullptr;
}
} // namespace detail

GameObject* World::findPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // roots() closes its holes first, so no null check is needed. When a root has the right name
    // but lacks the rest of the path, the next root of that name is tried.
    for (GameObject* r : roots())
        if (r->name_ == name && !r->destroyMarked_)
            if (GameObject* hit = detail::findBelow(*r, tail)) return hit;
    return nullptr;
}

// Components are listed under their own type only, so asking for a base type does not find derived
// ones. typeIndexRemove fills gaps from the back, so the list is unordered and the lowest serial
// has to be searched for.
Component* World::findComponentOfType(const TypeInfo& type) const {
    auto it = typeIndex_.find(&type);
    if (it == typeIndex_.end()) return nullptr;
    Component* best = nullptr;
    for (Component* c : it->second)
        if (c->findable() && (!best || c->serial_ < best->serial_)) best = c;
    return best;
}

void World::findComponentsOfType(const TypeInfo& type, std::vector<Component*>& out) const {
    out.clear();
    auto it = typeIndex_.find(&type);
    if (it == typeIndex_.end()) return;
    for (Component* c : it->second)
        if (c->findable()) out.push_back(c);
    // Restores creation order, which the type list does not keep.
    std::sort(out.begin(), out.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
}

} // namespace engine
