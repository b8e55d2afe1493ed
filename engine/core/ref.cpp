#include "engine/core/ref.h"

namespace engine::detail {

HandleTable& HandleTable::get() {
    // Never destroyed: objects owned by other statics (a session kept for a whole process, say)
    // may still be released during exit, after a plain static table would be gone.
    static HandleTable* table = new HandleTable;
    return *table;
}

void HandleTable::acquire(Object* obj, uint32_t& index, uint32_t& generation) {
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
        // Room for every slot to come free, so a release (an object destroyed in play) never
        // allocates.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    slots_[index].ptr = obj;
    generation = slots_[index].generation;
}

void HandleTable::release(uint32_t index) {
    if (index == 0 || index >= slots_.size()) return;
    HandleSlot& s = slots_[index];
    s.ptr = nullptr;
    // Skip 0 on wrap so a default handle never matches a live slot.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
}

} // namespace engine::detail
