// A weak reference: observes a reference-counted object without keeping it
// alive. Lock gives a SmartPtr to the object, or null once it is gone, and is
// safe against a last Release running on another thread.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

template <typename T>
class WeakPtr {
public:
    WeakPtr() = default;
    // The caller holds a strong reference while making the weak one.
    explicit WeakPtr(T* object) { Set(object); }
    explicit WeakPtr(const SmartPtr<T>& object) { Set(object.Get()); }

    WeakPtr& operator=(const SmartPtr<T>& object) {
        Set(object.Get());
        return *this;
    }

    // Never revives an object whose count is 0: one that was never held by a
    // SmartPtr locks to null as well.
    SmartPtr<T> Lock() const {
        WeakReferenceBlock* block = m_block.Get();
        if (block == nullptr || !RefCountedBase::LockWeak(m_base, block)) return SmartPtr<T>();
        return SmartPtr<T>::Adopt(m_object);
    }

    void Reset() {
        m_object = nullptr;
        m_base = nullptr;
        m_block.Reset();
    }
    bool IsEmpty() const { return m_block.Get() == nullptr; }
    // True once the object is gone (or being destroyed); false while it may lock.
    bool IsExpired() const { return m_block.Get() == nullptr || !m_block->IsAlive(); }

private:
    void Set(T* object) {
        m_object = object;
        // Kept apart so that a lock never reads a dead object to find its base.
        m_base = object;
        m_block = object != nullptr ? object->AcquireWeakBlock() : nullptr;
    }

    T* m_object = nullptr;
    const RefCountedBase* m_base = nullptr;
    SmartPtr<WeakReferenceBlock> m_block;
};

}  // namespace Gantry
