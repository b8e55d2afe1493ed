#include "engine/core/json_file.h"

#include <fstream>
#include <sstream>

#include "engine/core/codec.h"

namespace engine {

namespace {

/// Whether brackets outside strings nest deeper than the loaders accept. A scan of its own: the
/// parser's per-value callback would cost a walk of the enclosing array for every value in it.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (ch == '\\') ++i; // the escaped character cannot end the string
            else if (ch == '"') inString = false;
        } else if (ch == '"') inString = true;
        else if (ch == '{' || ch == '[') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (ch == '}' || ch == ']') --depth;
    }
    return false;
}

} // namespace

nlohmann::json parseJson(std::string_view text, const std::string& name) {
    if (nestsTooDeep(text))
        throw LoadError(name + ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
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
