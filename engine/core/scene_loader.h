#pragma once
// Builds scene objects from scene and prefab files. Everything is built dormant (no callbacks,
// not findable) and checked before the world lets it go live, so bad data never leaves a
// half-built scene behind: the world keeps the scene it had and reports one message.
//
// Scene file:   {"objects": [object, ...]}
// Object:       {"name": "Bus", "tag": "Player", "layer": 0, "active": true,
//                "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//                "components": [{"type": "Rigidbody", "enabled": true, "mass": 1200}, ...],
//                "children": [object, ...]}
// Prefab use:   {"prefab": "PoliceCar", "name": ..., "position": ..., (any object key),
//                "overrides": {"Body/Lights": {"PoliceLights": {"field": value}}}}
// Prefab file:  resources/<Name>.json, one object; its references are relative to its root
//               ("." is the root itself).
// References:   an object path from the scene root ("Canvas/PausePanel") or null. A scene file's
//               references resolve inside that file or to objects kept across loads, never to
//               the scene it replaces. Overrides give scene paths and replace what the prefab
//               set for the fields they name, references included (null clears one). A record
//               field's object merges key by key: {"policeAddons": {"ChaseRange": 10}} keeps the
//               prefab's other policeAddons fields. Arrays and references are replaced whole.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/codec.h"

namespace engine {

class World;

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}

    /// Dormant roots of the scene in `file`; throws LoadError.
    std::vector<GameObject*> buildScene(const std::filesystem::path& file);
    std::vector<GameObject*> buildSceneJson(const Json& doc, const std::string& file);
    /// Dormant root of prefab `name`, with absolute references resolved in the live scene.
    GameObject* buildPrefab(const std::string& name);
    /// Builds and discards: the scene lint. Throws LoadError on bad data.
    void checkScene(const std::filesystem::path& file);
    void checkPrefab(const std::string& name);

private:
    GameObject* buildObject(const Json& desc, Transform* parent, LoadContext& ctx, int depth);
    GameObject* buildPrefabInstance(const Json& desc, Transform* parent, LoadContext& ctx, int depth);
    void applyInstanceKeys(const Json& desc, GameObject& instance, const std::string& name, LoadContext& ctx);
    void readObjectKeys(const Json& desc, GameObject& obj, LoadContext& ctx, bool prefabUse);
    void readComponent(const Json& desc, GameObject& obj, LoadContext& ctx);
    void readFields(const Json& fields, Component& c, LoadContext& ctx, bool allowMeta);
    void resolve(const std::vector<GameObject*>& roots);
    const Json& prefabJson(const std::string& name, LoadContext& ctx);
    void discard(const std::vector<GameObject*>& roots);
    /// Forgets references already read for the fields of `c` that an override's `fields`
    /// name: the override replaces them. Fields it does not name keep what the prefab set.
    void dropPending(const Component& c, const Json& fields);

    World& world_;
    std::vector<LoadContext::PendingRef> pending_;
    /// Component and field name each pending reference was read for (parallel to pending_).
    std::vector<std::pair<const Component*, std::string>> pendingOwner_;
    bool sceneFile_ = false; // building a scene file that replaces the current scene
    struct Created {
        Component* component;
        std::string file;
    };
    std::vector<Created> created_;
};

} // namespace engine
