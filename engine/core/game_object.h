#pragma once
// Scene objects: a name, tag, layer, active flag, a transform and components. Owned by the World.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

    bool activeSelf() const { return activeSelf_; }
    /// False when this object or any ancestor is inactive.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    bool markedForDestroy() const { return destroyMarked_; }
    bool keptAcrossLoads() const { return keep_; }
    uint64_t serial() const { return serial_; }
    /// "Root/Child/Leaf": the names from the scene root.
    std::string path() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* GetComponent(std::string_view typeName) const;
    /// This object first, then its descendants depth first, in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
    template <class T>
    T* GetComponentInParent() const;

    /// Adds a registered component type; Awake runs at once when the object is active. Null
    /// when T is not registered.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(addComponentOfType(typeid(T)));
    }
    Component* AddComponent(std::string_view typeName);

private:
    Component* addComponentOfType(const std::type_info& type);

    friend class World;
    friend class SceneLoader;
    friend class Component;
    friend class Transform;
    GameObject() = default;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set by the world once the object is live
    bool destroyMarked_ = false;
    bool keep_ = false;
    bool live_ = false;
    uint64_t serial_ = 0;
    // Places in the world's lists, so leaving them takes no search.
    size_t slot_ = 0;             // in the world's objects
    size_t tagPlace_ = 0;         // in its tag's list
    size_t rootPlace_ = SIZE_MAX; // in the roots; SIZE_MAX while it has a parent
    World* world_ = nullptr;
    Transform* transform_ = nullptr; // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
        if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_->children())
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

} // namespace engine
