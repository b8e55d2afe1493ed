/*
 * Forwards static calls to the current world's store, looked up anew on each call.
 */
#include "engine/store/prefs.h"

#include "engine/core/world.h"
#include "engine/store/store.h"

namespace engine {

namespace {
Store* store() {
    World* w = World::current();
    return w ? w->store() : nullptr;
}
} // namespace

// A stored 0 and a missing key look alike here; HasKey tells them apart.
int Prefs::GetInt(std::string_view key) { return GetInt(key, 0); }

int Prefs::GetInt(std::string_view key, int def) {
    Store* s = store();
    return s ? s->GetInt(key, def) : def;
}

void Prefs::SetInt(std::string_view key, int value) {
    // Changes memory only; a later Store::commit() writes the file.
    if (Store* s = store()) s->SetInt(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    Store* s = store();
    return s && s->HasKey(key);
}

} // namespace engine
