#pragma once
// The JSON library, for the .cpp files that read or write JSON (loaders, codecs, dumps). Headers
// name the type only (<nlohmann/json_fwd.hpp> through engine/core/codec.h), so that the many
// translation units that include a component header do not parse the library.

#include <nlohmann/json.hpp>

#include "engine/core/codec.h"
#include "engine/core/registry.h"

namespace engine {

/// A value as its codec writes it.
template <class T>
Json toJson(const T& v) {
    Json out;
    Codec<T>::write(v, out);
    return out;
}

/// A registered field's value on `c`, as its codec writes it.
inline Json fieldValue(const FieldInfo& f, const Component& c) {
    Json out;
    f.write(c, out);
    return out;
}

/// A registered static's value.
inline Json staticValue(const StaticInfo& s) {
    Json out;
    s.get(out);
    return out;
}

} // namespace engine
