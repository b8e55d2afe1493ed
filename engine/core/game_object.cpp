/*
 * Object and component operations that need the world or the registry. Tag and active changes on a
 * live object go through the world, while an object that is not live yet just has its field set.
 * Component calls reach the world through their owner, so the component must already be attached
 * to an object.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    // A live object has a place in the world's list for its tag, so the world must make the
    // change.
    if (live_) world_->retag(*this, std::move(tag));
    else tag_ = std::move(tag);
}

void GameObject::SetActive(bool active) {
    // Tests the object's own flag, so passing true again does nothing even while an inactive
    // parent keeps the object inactive.
    if (activeSelf_ == active) return;
    if (live_) world_->setObjectActive(*this, active);
    else activeSelf_ = active;
}

std::string GameObject::path() const {
    std::string p = name_;
    // Walks up the parents and prepends each name: Leaf, Child/Leaf, Root/Child/Leaf.
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    // Matches the exact registered name, so a base class name does not find a derived component as
    // the template form does.
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* t = Registry::get().find(typeName);
    if (!t) {
        Debug::LogError("AddComponent: unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    return world_->addComponent(*this, *t);
}

Component* GameObject::addComponentOfType(const std::type_info& type) {
    const TypeInfo* t = Registry::get().findByType(type);
    // An unregistered class gives null without a log line, unlike the lookup by name.
    return t ? world_->addComponent(*this, *t) : nullptr;
}

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::typeName() const { return type_->name; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    owner_->world().setComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyMarked_ && owner_->activeInHierarchy() && !owner_->markedForDestroy();
}

bool Component::findable() const {
    return !destroyMarked_ && owner_->activeInHierarchy() && !owner_->markedForDestroy();
}

void Component::Invoke(std::string_view method, float delay) { world().invoke(*this, method, delay); }
void Component::CancelInvoke() { world().cancelInvoke(*this); }
void Component::CancelInvoke(std::string_view method) { world().cancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const { return world().isInvoking(*this, method); }
void Component::StartCoroutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }
void Component::StopAllCoroutines() { world().stopRoutines(*this); }

} // namespace engine
