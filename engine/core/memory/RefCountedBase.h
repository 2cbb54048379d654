// Intrusive reference counting. Classes inherit RefCountedBase virtually, so
// that one reached through several paths still has exactly one count, and are
// held through SmartPtr. Objects observed without being kept alive hand out
// WeakPtr references that share one WeakReferenceBlock.
#pragma once

#include <cstdint>

#include "engine/core/Atomic.h"

namespace Gantry {

class WeakReferenceBlock;

class RefCountedBase {
public:
    RefCountedBase() : m_count(0), m_weakBlock(nullptr) {}
    // A copy is a new object: it starts with no references of its own.
    RefCountedBase(const RefCountedBase&) : m_count(0), m_weakBlock(nullptr) {}
    RefCountedBase& operator=(const RefCountedBase&) { return *this; }
    virtual ~RefCountedBase();

    // Called by the last release; deletes the object.
    virtual void Destroy();

    void AddRef() const { AtomicIncrement(&m_count); }
    // The count left, or 0 when this call destroyed the object. A count that
    // reaches 0 while a WeakPtr::Lock is under way returns 1: that locker
    // finishes the destruction.
    int32_t Release() const {
        // The only reference, with no weak one that could lock the object
        // again: nobody else can be counting, and the locked decrement is
        // not needed. The count still reads 0 while the object goes.
        if (AtomicLoad(&m_count) == 1 && AtomicLoadPointer(&m_weakBlock) == nullptr) {
            __atomic_store_n(&m_count, 0, __ATOMIC_RELEASE);
            const_cast<RefCountedBase*>(this)->Destroy();
            return 0;
        }
        const int32_t count = AtomicDecrement(&m_count);
        return count != 0 ? count : ReleaseLast();
    }
    int32_t GetRefCount() const;

    // Internals of WeakPtr: the block (created on first need, without a
    // reference for the caller) and the lock protocol against the last release.
    WeakReferenceBlock* AcquireWeakBlock() const;
    static bool LockWeak(const RefCountedBase* object, WeakReferenceBlock* block);

protected:
    // The first reference to an object no other thread can reach yet (just
    // made, not handed out): a plain store instead of an atomic add.
    void AddFirstRef() const { m_count = 1; }
    // For an owner that drops many objects at once: when its reference is
    // the only one and no weak one exists, the count is set to 0 and true
    // is returned, and the owner destroys the object itself.
    bool TakeSoleReference() const {
        if (AtomicLoad(&m_count) != 1 || AtomicLoadPointer(&m_weakBlock) != nullptr) return false;
        __atomic_store_n(&m_count, 0, __ATOMIC_RELEASE);
        return true;
    }

private:
    int32_t ReleaseLast() const;
    bool TryAddRef() const;
    void DestroyAfterLastRelease() const;

    mutable int32_t m_count;
    mutable WeakReferenceBlock* m_weakBlock;
};

// The virtual base of the game's scene classes.
class RefCountedObject : public RefCountedBase {};

// Shared by an object and its weak references; outlives the object while weak
// references exist. `alive` is 1 while the object lives, raised by one for
// each lock in progress, and 0 once the object is being destroyed.
class WeakReferenceBlock : public RefCountedBase {
public:
    bool IsAlive() const;

private:
    friend class RefCountedBase;
    int32_t m_alive = 0;
};

}  // namespace Gantry
