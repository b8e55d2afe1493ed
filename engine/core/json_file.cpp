#include "engine/core/json_file.h"

#include <fstream>
#include <sstream>

#include "engine/core/codec.h"

namespace engine {

nlohmann::json parseJson(std::string_view text, const std::string& name) {
    bool tooDeep = false;
    auto cb = [&](int d, nlohmann::json::parse_event_t ev, nlohmann::json&) {
        using E = nlohmann::json::parse_event_t;
        if ((ev == E::object_start || ev == E::array_start) && d >= kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        auto j = nlohmann::json::parse(text.begin(), text.end(), cb);
        if (tooDeep) throw LoadError(name + ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return j;
    } catch (const nlohmann::json::exception& e) {
        if (tooDeep) throw LoadError(name + ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        throw LoadError(name + ": not valid JSON (" + e.what() + ")");
    }
}

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": file not found or not readable");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseJson(ss.str(), file.string());
}

} // namespace engine
