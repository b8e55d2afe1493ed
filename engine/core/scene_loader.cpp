/*
 * Turns scene and prefab JSON into object trees in two passes. The first walks the JSON, creating
 * objects, attaching components and reading plain values, while references to other objects wait
 * in pending_, since their targets may not be built yet. The second, resolve, runs once the whole
 * tree stands: it assigns the waiting references, then checks required fields. A LoadContext
 * travels down the walk with the current file, object path, component and field, so that a failure
 * can say where it happened. On failure the catch blocks destroy what was built and pass the
 * exception on.
 */
#include "engine/core/scene_loader.h"

#include "engine/core/json.h"
#include "engine/core/json_file.h"
#include "engine/core/world.h"
#include "engine/core/world_internal.h"

namespace engine {

namespace {

constexpr int kMaxObjectDepth = 24; // scene nesting; JSON depth is capped separately

std::string childPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Splits at the first slash: "Canvas/PausePanel" looks for a root named Canvas and then for
// PausePanel below it. Roots may share a name, so a miss under one goes on to the next. A path
// without a slash passes an empty tail.
GameObject* findInRoots(const std::vector<GameObject*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* r : roots)
        if (r->name() == name)
            if (GameObject* hit = detail::findBelow(*r, tail)) return hit;
    return nullptr;
}

} // namespace

std::vector<GameObject*> SceneLoader::buildScene(const std::filesystem::path& file) {
    Json doc = readJsonFile(file);
    // Must be set before the build, because resolve at its end reads it to decide which objects
    // outside this file a reference may bind to.
    sceneFile_ = true;
    return buildSceneJson(doc, file.string());
}

std::vector<GameObject*> SceneLoader::buildSceneJson(const Json& doc, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    ctx.pending = &pending_;
    std::vector<GameObject*> roots;
    try {
        if (!doc.is_object()) ctx.fail("a scene file is a JSON object with an array \"objects\"");
        for (auto& [key, value] : doc.items())
            if (key != "objects" && key != "name" && key != "comment") ctx.fail("unknown key '" + key + "'");
        if (!doc.contains("objects") || !doc.at("objects").is_array()) ctx.fail("missing array \"objects\"");
        for (const Json& desc : doc.at("objects")) {
            ctx.object.clear();
            roots.push_back(buildObject(desc, nullptr, ctx, 0));
        }
        // Comes after the loop because an object may refer to a root that stands later in the
        // file.
        resolve(roots);
    } catch (...) {
        // Holds only the finished roots. A root that failed halfway was never pushed, and
        // buildObject or buildPrefabInstance has already destroyed it.
        discard(roots);
        throw;
    }
    return roots;
}

GameObject* SceneLoader::buildPrefab(const std::string& name) {
    LoadContext ctx;
    ctx.file = "prefab '" + name + "'";
    ctx.pending = &pending_;
    std::vector<GameObject*> roots;
    try {
        // A one-key description sends the spawn down the same path as a prefab used inside a
        // scene, so its references get the prefab's root as their base in the same way.
        Json desc = Json::object({{"prefab", name}});
        roots.push_back(buildObject(desc, nullptr, ctx, 0));
        resolve(roots);
    } catch (...) {
        discard(roots);
        throw;
    }
    return roots.front();
}

void SceneLoader::checkScene(const std::filesystem::path& file) { discard(buildScene(file)); }

void SceneLoader::checkPrefab(const std::string& name) { discard({buildPrefab(name)}); }

void SceneLoader::discard(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) world_.destroyTree(*r);
}

// Reads each prefab file once and keeps it in the world's cache. The reference returned points
// into the Json the shared pointer owns, so it stays good when nested prefabs add more cache
// entries during the build.
const Json& SceneLoader::prefabJson(const std::string& name, LoadContext& ctx) {
    auto it = world_.prefabCache_.find(name);
    if (it != world_.prefabCache_.end()) return *it->second;
    // An absolute path on the right of the / below would replace the assets folder, and ".." would
    // climb out of resources.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        ctx.fail("prefab name '" + name + "' is not a resource name");
    std::filesystem::path file = world_.assetsRoot() / "resources" / (name + ".json");
    if (!std::filesystem::exists(file)) ctx.fail("no prefab '" + name + "' (looked for " + file.string() + ")");
    Json doc = readJsonFile(file);
    return *world_.prefabCache_.emplace(name, std::make_shared<const Json>(std::move(doc))).first->second;
}

GameObject* SceneLoader::buildObject(const Json& desc, Transform* parent, LoadContext& ctx, int depth) {
    // Roots start at 0, so depth 24 still passes and 25 fails. This also ends the recursion of a
    // prefab that contains itself.
    if (depth > kMaxObjectDepth) ctx.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth));
    std::string parentPath = ctx.object;
    if (!desc.is_object()) ctx.fail("an object entry must be a JSON object");
    // Tested before the name, which a prefab use may leave out to keep the prefab's own.
    if (desc.contains("prefab")) return buildPrefabInstance(desc, parent, ctx, depth);
    if (!desc.contains("name") || !desc.at("name").is_string() || desc.at("name").get<std::string>().empty())
        ctx.fail("an object needs a non-empty \"name\"");
    GameObject& obj = world_.newObject(desc.at("name").get<std::string>(), parent);
    ctx.object = childPath(parentPath, obj.name());
    try {
        readObjectKeys(desc, obj, ctx, false);
    } catch (...) {
        if (!parent) world_.destroyTree(obj); // a child goes with its root
        throw;
    }
    ctx.object = parentPath;
    return &obj;
}

// Builds the prefab as its file describes it, then lays the instance's keys and overrides on top.
// The two steps use different contexts: references in the prefab file belong to its root, those in
// the instance's keys to the file that uses it.
GameObject* SceneLoader::buildPrefabInstance(const Json& desc, Transform* parent, LoadContext& ctx, int depth) {
    if (!desc.at("prefab").is_string()) ctx.fail("\"prefab\" must be a resource name");
    std::string name = desc.at("prefab").get<std::string>();
    const Json& prefab = prefabJson(name, ctx);
    // Build the prefab's own tree with its references relative to its root.
    LoadContext inner;
    inner.file = (world_.assetsRoot() / "resources" / (name + ".json")).string();
    inner.pending = &pending_;
    // Stays outside the try below: if this throws with no parent, buildObject has already
    // destroyed the root, and there is nothing left to destroy here.
    GameObject* root = buildObject(prefab, parent, inner, depth + 1);
    // Takes only references that have no base yet. If prefab A holds prefab B, B's were bound to
    // B's root when B was built, and the overrides A gives B carry A's file, so they get A's root
    // later.
    for (auto& p : pending_)
        if (p.file == inner.file && !p.refBase) p.refBase = root;
    try {
        applyInstanceKeys(desc, *root, name, ctx);
    } catch (...) {
        if (!parent) world_.destroyTree(*root);
        throw;
    }
    return root;
}

void SceneLoader::applyInstanceKeys(const Json& desc, GameObject& instance, const std::string& name, LoadContext& ctx) {
    GameObject* root = &instance;
    std::string parentPath = ctx.object;
    if (desc.contains("name")) {
        if (!desc.at("name").is_string() || desc.at("name").get<std::string>().empty())
            ctx.fail("\"name\" must be a non-empty string");
        // Renamed before anything else is read, so that error paths show the instance's name.
        root->setName(desc.at("name").get<std::string>());
    }
    ctx.object = childPath(parentPath, root->name());
    // Pose, tag and layer replace the prefab's values, while components and children are added to
    // the ones it has.
    readObjectKeys(desc, *root, ctx, true);
    if (desc.contains("overrides")) {
        const Json& ov = desc.at("overrides");
        if (!ov.is_object()) ctx.fail("\"overrides\" must map object paths to {\"Type\": {fields}}");
        for (auto& [path, comps] : ov.items()) {
            GameObject* target = path == "." ? root : detail::findBelow(*root, path);
            if (!target) ctx.fail("override path '" + path + "' is not in prefab '" + name + "'");
            std::string saved = ctx.object;
            ctx.object = path == "." ? saved : childPath(saved, path);
            if (!comps.is_object()) ctx.fail("an override maps component types to field objects");
            for (auto& [type, fields] : comps.items()) {
                Component* c = target->GetComponent(type);
                if (!c) ctx.fail("override names component " + type + ", which the prefab object does not have");
                ctx.component = type;
                // Must come before readFields. Otherwise a reference the override sets to null
                // would be filled again from the prefab's waiting entry when resolve runs.
                if (fields.is_object()) dropPending(*c, fields);
                readFields(fields, *c, ctx, true);
                ctx.component.clear();
            }
            ctx.object = saved;
        }
    }
    ctx.object = parentPath;
}

void SceneLoader::readObjectKeys(const Json& desc, GameObject& obj, LoadContext& ctx, bool prefabUse) {
    // Keys come sorted by name, not in file order; children are built last so that an object's
    // components are created (and start) before those of its children.
    for (auto& [key, value] : desc.items()) {
        ctx.field = key;
        if (key == "children") continue;
        if (key == "name" || key == "comment" || (prefabUse && (key == "prefab" || key == "overrides"))) {
            continue;
        } else if (key == "tag") {
            if (!value.is_string()) ctx.fail("expected a tag string");
            obj.tag_ = value.get<std::string>();
        } else if (key == "layer") {
            // Read into a local first, so a number out of range never reaches the object.
            int layer = 0;
            Codec<int>::read(value, layer, ctx);
            if (layer < 0 || layer > 31) ctx.fail("layer must be 0 to 31");
            obj.layer_ = layer;
        } else if (key == "active") {
            Codec<bool>::read(value, obj.activeSelf_, ctx);
        } else if (key == "position") {
            Codec<Vec3>::read(value, obj.transform_->localPosition_, ctx);
        } else if (key == "euler") {
            Vec3 e;
            Codec<Vec3>::read(value, e, ctx);
            // "euler" sorts before "rotation", so if both are given the rotation is written last
            // and stays.
            obj.transform_->localRotation_ = math::euler(e);
        } else if (key == "rotation") {
            Codec<Quat>::read(value, obj.transform_->localRotation_, ctx);
        } else if (key == "scale") {
            Codec<Vec3>::read(value, obj.transform_->localScale_, ctx);
        } else if (key == "components") {
            if (!value.is_array()) ctx.fail("expected an array of components");
            ctx.field.clear();
            for (const Json& c : value) readComponent(c, obj, ctx);
        } else {
            ctx.fail("unknown object key '" + key + "'");
        }
    }
    obj.transform_->invalidateWorld(); // the keys above wrote the local pose directly
    if (auto it = desc.find("children"); it != desc.end()) {
        ctx.field = "children";
        if (!it->is_array()) ctx.fail("expected an array of objects");
        ctx.field.clear();
        int depth = 0;
        // Counts obj and all its ancestors, which is the depth of its children: 1 below a root, 2
        // below that root's child. Levels that come from enclosing prefabs count too.
        for (Transform* t = obj.transform_; t; t = t->parent()) ++depth;
        for (const Json& c : *it) buildObject(c, obj.transform_, ctx, depth);
    }
    ctx.field.clear();
}

void SceneLoader::readComponent(const Json& desc, GameObject& obj, LoadContext& ctx) {
    if (!desc.is_object() || !desc.contains("type") || !desc.at("type").is_string())
        ctx.fail("a component entry is an object with a \"type\" string");
    std::string type = desc.at("type").get<std::string>();
    const TypeInfo* info = Registry::get().find(type);
    if (!info) ctx.fail("unknown component type '" + type + "'");
    if (info == Registry::typeOf<Transform>())
        ctx.fail("the transform is given by position/euler/scale, not as a component");
    Component& c = world_.attach(obj, info->create(), *info);
    // Remembered with its file for the required-field check, which has to wait until resolve has
    // assigned the references.
    created_.push_back({&c, ctx.file});
    ctx.component = type;
    readFields(desc, c, ctx, true);
    ctx.component.clear();
}

void SceneLoader::readFields(const Json& fields, Component& c, LoadContext& ctx, bool allowMeta) {
    if (!fields.is_object()) ctx.fail("component fields must be a JSON object");
    for (auto& [key, value] : fields.items()) {
        ctx.field = key;
        if (allowMeta && (key == "type" || key == "comment")) continue;
        if (allowMeta && key == "enabled") {
            Codec<bool>::read(value, c.enabled_, ctx);
            continue;
        }
        const FieldInfo* f = c.type().field(key);
        if (!f) ctx.fail("unknown field");
        // Keeps pendingOwner_ in step with pending_. The read may append references through
        // ctx.pending, and the second resize labels just the new slots: with 3 waiting and 2
        // added, slots 3 and 4 get this component and key.
        pendingOwner_.resize(pending_.size());
        f->read(c, value, ctx);
        pendingOwner_.resize(pending_.size(), {&c, key});
    }
    ctx.field.clear();
}

namespace {

// Whether an override's fields name the field at `path` ("speed", "policeAddons.PoliceLights",
// "items[2]"), or a field that holds it: a record's object merges key by key, any other value
// (an array included) replaces the field whole.
bool overrideNames(const Json& fields, std::string_view path) {
    const Json* node = &fields;
    while (true) {
        size_t dot = path.find('.');
        std::string_view step = path.substr(0, dot);
        step = step.substr(0, step.find('['));
        auto it = node->find(std::string(step));
        if (it == node->end()) return false;
        if (!it->is_object() || dot == std::string_view::npos) return true;
        node = &*it;
        path = path.substr(dot + 1);
    }
}

} // namespace

void SceneLoader::dropPending(const Component& c, const Json& fields) {
    pendingOwner_.resize(pending_.size());
    // Closes the gaps in place and moves both lists alike, so order and pairing hold. Dropping
    // entry 1 of 4 moves 2 to 1 and 3 to 2, and the tail from 3 is erased.
    size_t out = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pendingOwner_[i].first == &c && overrideNames(fields, pending_[i].field)) continue;
        if (out != i) {
            pending_[out] = std::move(pending_[i]);
            pendingOwner_[out] = std::move(pendingOwner_[i]);
        }
        ++out;
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(out), pending_.end());
    pendingOwner_.erase(pendingOwner_.begin() + static_cast<std::ptrdiff_t>(out), pendingOwner_.end());
}

void SceneLoader::resolve(const std::vector<GameObject*>& roots) {
    for (auto& p : pending_) {
        LoadContext ctx;
        ctx.file = p.file;
        ctx.object = p.object;
        ctx.component = p.component;
        ctx.field = p.field;
        std::string path = p.path;
        GameObject* target = nullptr;
        // A reference from a prefab file looks only below its own root, so two instances of one
        // prefab never bind to each other's parts. Others try the new roots first, and the world
        // only if that finds nothing.
        if (p.refBase) {
            target = path == "." ? p.refBase : detail::findBelow(*p.refBase, path);
        } else {
            target = findInRoots(roots, path);
            // Kept objects, or the live scene for a spawn. A scene file that replaces the current
            // scene must not bind to objects about to be destroyed with it.
            if (!target) {
                target = world_.findPath(path);
                if (target && sceneFile_ && !target->transform().root()->gameObject().keptAcrossLoads())
                    target = nullptr;
            }
        }
        if (!target) ctx.fail("no object at path '" + path + "'");
        if (!p.assign(target)) ctx.fail("object '" + path + "' has no " + componentTypeNameOf(*p.type));
    }
    pending_.clear();
    pendingOwner_.clear();
    // Runs after the assignments, since a required reference is still empty until then.
    for (auto& [c, file] : created_) {
        for (const auto& f : c->type().fields) {
            if (f.required && f.isEmpty(*c)) {
                LoadContext ctx;
                ctx.file = file;
                ctx.object = c->gameObject().path();
                ctx.component = c->typeName();
                ctx.field = f.name;
                ctx.fail("required field is empty");
            }
        }
    }
    created_.clear();
}

} // namespace engine
