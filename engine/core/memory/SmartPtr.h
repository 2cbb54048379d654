// The owning pointer to a reference-counted object (RefCountedBase). Assigning
// adds a reference to the new object first, swaps atomically, then releases
// the old one, so two threads assigning one holder each release exactly what
// they displaced. Reading the pointer gives no protection against another
// thread releasing the object at the same time.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/core/Atomic.h"
#include "engine/core/memory/RefCountedBase.h"

namespace Gantry {

// A pointer changed only through atomic exchange or compare-exchange.
template <typename T>
class InterlockedPointer {
public:
    constexpr InterlockedPointer() = default;
    constexpr explicit InterlockedPointer(T* pointer) : m_pointer(pointer) {}

    T* Load() const { return __atomic_load_n(&m_pointer, __ATOMIC_ACQUIRE); }
    T* Exchange(T* pointer) { return AtomicExchangePointer(&m_pointer, pointer); }
    T* CompareExchange(T* exchange, T* comparand) {
        return AtomicCompareExchangePointer(&m_pointer, exchange, comparand);
    }

private:
    T* m_pointer = nullptr;
};

template <typename T>
class SmartPtr {
public:
    constexpr SmartPtr() = default;
    constexpr SmartPtr(std::nullptr_t) {}
    SmartPtr(T* object) { Assign(object); }
    SmartPtr(const SmartPtr& other) { Assign(other.Get()); }
    SmartPtr(SmartPtr&& other) noexcept : m_pointer(other.m_pointer.Exchange(nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr(const SmartPtr<U>& other) {
        Assign(other.Get());
    }
    ~SmartPtr() { Reset(); }

    SmartPtr& operator=(const SmartPtr& other) {
        Assign(other.Get());
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept {
        if (this != &other) {
            T* old = m_pointer.Exchange(other.m_pointer.Exchange(nullptr));
            if (old != nullptr) ReleaseObject(old);
        }
        return *this;
    }
    SmartPtr& operator=(T* object) {
        Assign(object);
        return *this;
    }
    SmartPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Safe with the object already held: the new reference comes first.
    void Assign(T* object) {
        if (object != nullptr) AddRefObject(object);
        T* old = m_pointer.Exchange(object);
        if (old != nullptr) ReleaseObject(old);
    }
    void Reset() {
        T* old = m_pointer.Exchange(nullptr);
        if (old != nullptr) ReleaseObject(old);
    }

    // Takes over a reference the caller already owns.
    static SmartPtr Adopt(T* object) {
        SmartPtr result;
        result.m_pointer.Exchange(object);
        return result;
    }

    T* Get() const { return m_pointer.Load(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const SmartPtr& a, const SmartPtr& b) { return a.Get() == b.Get(); }
    friend bool operator==(const SmartPtr& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const SmartPtr& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    static void AddRefObject(T* object) { static_cast<const RefCountedBase*>(object)->AddRef(); }
    static void ReleaseObject(T* object) { static_cast<const RefCountedBase*>(object)->Release(); }

    InterlockedPointer<T> m_pointer;
};

template <typename T, typename... Args>
SmartPtr<T> MakeSmart(Args&&... args) {
    return SmartPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Gantry
