#pragma once
// Weak handles. Every reference from one scene object or component to another is a Ref<T>: it
// reads as empty once its target is destroyed, so no game code can hold a dangling pointer.
// Slots carry a generation counter; a destroyed target bumps it and every old handle fails.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {

struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};

/// Process-wide table of live objects. Slot 0 is never used, so a zero handle is empty.
class HandleTable {
public:
    static HandleTable& get();
    void acquire(Object* obj, uint32_t& index, uint32_t& generation);
    void release(uint32_t index);
    Object* resolve(uint32_t index, uint32_t generation) const {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const HandleSlot& s = slots_[index];
        return s.generation == generation ? s.ptr : nullptr;
    }

private:
    std::vector<HandleSlot> slots_{1};
    std::vector<uint32_t> free_;
};

} // namespace detail

/// Base of everything a handle can name: scene objects and components.
class Object {
public:
    Object() { detail::HandleTable::get().acquire(this, handleIndex_, handleGeneration_); }
    virtual ~Object() { detail::HandleTable::get().release(handleIndex_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return handleGeneration_; }

private:
    uint32_t handleIndex_ = 0;
    uint32_t handleGeneration_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            index_ = static_cast<const Object*>(target)->handleIndex();
            generation_ = static_cast<const Object*>(target)->handleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or null once it is destroyed. Never keep the pointer past the current call.
    T* get() const {
        Object* o = detail::HandleTable::get().resolve(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool valid() const { return get() != nullptr; }
    void reset() { index_ = generation_ = 0; }

    /// Empty when the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
