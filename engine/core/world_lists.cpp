// The world's lists of objects and components: hook lists, tag and root lists, type lists.
#include <algorithm>
#include <cstdint>

#include "engine/core/world.h"

namespace engine {

// --- hook lists -------------------------------------------------------------------------------

void World::HookList::add(Component* c) {
    // A position of -1 means not listed, so adding twice is harmless.
    if (c->hookPos_[id] >= 0) return;
    c->hookPos_[id] = static_cast<int>(items.size());
    items.push_back(c);
}

void World::HookList::remove(Component* c) {
    int pos = c->hookPos_[id];
    if (pos < 0) return;
    // Leaves a hole instead of erasing, so every other component's stored position stays valid.
    // Code walking the items must skip nulls until compact() runs.
    items[static_cast<size_t>(pos)] = nullptr;
    c->hookPos_[id] = -1;
    ++holes;
}

void World::HookList::compact() {
    if (!holes) return;
    size_t out = 0;
    // Writing into the list being read works because `out` never passes the read position. This
    // moves entries, so it must not run while someone walks the list by index.
    for (Component* c : items)
        if (c) {
            c->hookPos_[id] = static_cast<int>(out);
            items[out++] = c;
        }
    items.resize(out);
    holes = 0;
}

template <size_t GameObject::*Place>
void World::PlacedList<Place>::append(GameObject* o) {
    if (holes && items.size() == items.capacity()) compact(); // room without growing
    o->*Place = items.size();
    items.push_back(o);
}

template <size_t GameObject::*Place>
void World::PlacedList<Place>::insertBySerial(GameObject* o) {
    // The back is never a hole, and objects mostly join in creation order: at the end.
    if (items.empty() || items.back()->serial_ < o->serial_) return append(o);
    // The binary search reads serial_ through each pointer, so no hole may remain.
    compact();
    auto at = std::upper_bound(items.begin(), items.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
    at = items.insert(at, o);
    // Everything from the insertion point on has shifted by one. Inserting serial 7 into 2, 5, 9
    // puts it at place 2 and moves 9 from place 2 to 3.
    for (auto it = at; it != items.end(); ++it) (*it)->*Place = static_cast<size_t>(it - items.begin());
}

template <size_t GameObject::*Place>
bool World::PlacedList<Place>::contains(const GameObject* o) const {
    // The stored place alone proves nothing: it is SIZE_MAX after a removal, so both the range and
    // the entry itself are checked.
    const size_t at = o->*Place;
    return at < items.size() && items[at] == o;
}

template <size_t GameObject::*Place>
void World::PlacedList<Place>::remove(GameObject* o) {
    if (!contains(o)) return;
    items[o->*Place] = nullptr;
    o->*Place = SIZE_MAX;
    ++holes;
    // Trims trailing holes, keeping the back a real object as insertBySerial requires. Removing C
    // from A, null, C leaves just A, with holes back at 0.
    while (!items.empty() && !items.back()) {
        items.pop_back();
        --holes;
    }
    // Closing up costs the list's length and comes after at least half as many removals.
    if (holes > 8 && holes * 2 > items.size()) compact();
}

template <size_t GameObject::*Place>
void World::PlacedList<Place>::compact() {
    if (!holes) return;
    size_t out = 0;
    for (GameObject* o : items)
        if (o) {
            o->*Place = out;
            items[out++] = o;
        }
    items.resize(out);
    holes = 0;
}

// The member templates are defined in this source file, so the two lists in use are instantiated
// here for other files to link against.
template struct World::PlacedList<&GameObject::tagPlace_>;
template struct World::PlacedList<&GameObject::rootPlace_>;

// Compacts even though const, and returns the live list: a caller that destroys or adds roots
// while iterating needs its own copy, as replaceScene makes.
const std::vector<GameObject*>& World::roots() const {
    roots_.compact();
    return roots_.items;
}

void World::typeIndexAdd(Component& c) {
    std::vector<Component*>& list = typeIndex_[c.type_];
    c.typePlace_ = list.size();
    list.push_back(&c);
}

void World::typeIndexRemove(Component& c) {
    auto it = typeIndex_.find(c.type_);
    if (it == typeIndex_.end()) return;
    std::vector<Component*>& list = it->second;
    const size_t at = c.typePlace_;
    // Covers a component that is not listed, including one already removed, whose typePlace_ is
    // left stale.
    if (at >= list.size() || list[at] != &c) return;
    // The last entry fills the gap, so removal needs no search or shifting but loses the order:
    // removing A from A, B, C gives C, B. If the component is itself last, it is assigned to
    // itself and then popped.
    list[at] = list.back();
    list[at]->typePlace_ = at;
    list.pop_back();
}

} // namespace engine
