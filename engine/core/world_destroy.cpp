// Destruction: marked and delayed objects, removed components, and objects leaving the world.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_internal.h"

namespace engine {

using detail::eraseLast;
using detail::kTimeEpsilon;

// --- destruction -----------------------------------------------------------------------------------

void World::markDestroy(GameObject& obj) {
    if (obj.destroyMarked_) return;
    destroyQueue_.push_back(Ref<GameObject>(obj));
    markTree(obj);
}

void World::markTree(GameObject& obj) {
    obj.destroyMarked_ = true;
    for (Transform* c : obj.transform_->children_) markTree(c->gameObject());
}

void World::destroy(GameObject& obj, float delay) {
    if (delay > 0) delayedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delay});
    else markDestroy(obj);
}

void World::destroy(Component& c) {
    if (&c == c.owner_->transform_) {
        Debug::LogError("Destroy: the transform of '" + c.owner_->path() + "' cannot be removed");
        return;
    }
    if (c.destroyMarked_) return;
    c.destroyMarked_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void World::destroyImmediate(GameObject& obj) {
    obj.destroyMarked_ = true;
    destroyTree(obj);
}

void World::runDestroyQueue() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.obj && d.due <= time_.time + kTimeEpsilon) markDestroy(*d.obj);
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return !d.obj || d.obj->destroyMarked_; });
    }
    // OnDestroy may destroy more; keep going until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        destroyScratch_.swap(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : destroyScratch_)
            if (GameObject* o = ref.get()) destroyTree(*o);
        destroyScratch_.clear();
        componentDestroyScratch_.swap(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : componentDestroyScratch_)
            if (Component* c = ref.get()) destroyComponentNow(*c);
        componentDestroyScratch_.clear();
    }
}

void World::destroyComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    stopRoutines(c);
    componentDeactivated(c);
    if (c.awoken_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        c.OnDestroy();
    }
    if (o.live_) typeIndexRemove(c);
    fixedList_.remove(&c);
    updateList_.remove(&c);
    lateList_.remove(&c);
    std::erase_if(o.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::destroyTree(GameObject& obj) {
    // Children first: a parent's OnDestroy may still read its children's state, never the reverse.
    while (!obj.transform_->children_.empty()) destroyTree(obj.transform_->children_.back()->gameObject());
    bool wasActive = obj.activeInHierarchy_;
    obj.activeInHierarchy_ = false;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        stopRoutines(c);
        if (wasActive || c.enabledCalled_) componentDeactivated(c);
    }
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        c.destroyMarked_ = true;
        if (c.awoken_ && !c.destroyCalled_) {
            c.destroyCalled_ = true;
            c.OnDestroy();
        }
    }
    eraseObject(obj);
}

void World::eraseObject(GameObject& obj) {
    // A callback above may have given the object children again; they go with it.
    while (!obj.transform_->children_.empty()) destroyTree(obj.transform_->children_.back()->gameObject());
    // Every list knows where the object and its components stand in it, so none is searched:
    // leaving them costs the same in a scene of ten objects and of a hundred thousand, in any
    // order. (The start queue holds handles, which read empty once the components are gone.)
    for (auto& c : obj.components_) {
        fixedList_.remove(c.get());
        updateList_.remove(c.get());
        lateList_.remove(c.get());
        if (obj.live_) typeIndexRemove(*c);
    }
    if (obj.live_) {
        if (auto it = tagIndex_.find(obj.tag_); it != tagIndex_.end()) it->second.remove(&obj);
        roots_.remove(&obj);
    }
    if (Transform* p = obj.transform_->parent_) eraseLast(p->children_, obj.transform_);
    const size_t slot = obj.slot_;
    if (slot >= objects_.size() || objects_[slot].get() != &obj) return;
    if (slot != objects_.size() - 1) {
        std::swap(objects_[slot], objects_.back());
        objects_[slot]->slot_ = slot;
    }
    objects_.pop_back(); // the object and its components go; every handle to them reads empty
}

} // namespace engine
