/*
 * Reads <flow>.build.json into an ordered scene list, stopping with a LoadError at the first
 * malformed entry; array order is kept because an entry's position is its build index.
 */
#include "engine/core/build_list.h"

#include "engine/core/codec.h"
#include "engine/core/json.h"
#include "engine/core/json_file.h"

namespace engine {

BuildList BuildList::load(const std::filesystem::path& assetsRoot, const std::string& flow) {
    std::filesystem::path file = assetsRoot / (flow + ".build.json");
    Json doc = readJsonFile(file);
    LoadContext ctx;
    ctx.file = file.string();
    if (!doc.is_object() || !doc.contains("scenes") || !doc.at("scenes").is_array())
        ctx.fail("expected an object with an array \"scenes\"");
    BuildList list;
    list.flow = flow;
    for (const auto& e : doc.at("scenes")) {
        // Each pass pushes exactly one entry, so the list's size is the index being read: a bad
        // third element is reported as scenes[2].
        ctx.field = "scenes[" + std::to_string(list.scenes.size()) + "]";
        if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e.at("name").is_string() ||
            !e.at("file").is_string())
            ctx.fail("expected {\"name\": \"...\", \"file\": \"scenes/....json\"}");
        list.scenes.push_back({e.at("name").get<std::string>(), e.at("file").get<std::string>()});
    }
    return list;
}

} // namespace engine
