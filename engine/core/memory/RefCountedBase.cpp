#include "engine/core/memory/RefCountedBase.h"

#include "engine/core/Atomic.h"

namespace Gantry {

RefCountedBase::~RefCountedBase() {
    // Another thread can take a weak reference after the last release found
    // none (its last look at an object on its way out): the object's own
    // reference to that block goes with the object, and locks on it fail.
    // Most objects never had one: a load finds that without a locked
    // exchange, and a block taken after it is no different from one taken
    // after the exchange.
    if (AtomicLoadPointer(&m_weakBlock) == nullptr) return;
    WeakReferenceBlock* block =
        AtomicExchangePointer(&m_weakBlock, static_cast<WeakReferenceBlock*>(nullptr));
    if (block != nullptr) {
        AtomicExchange(&block->m_alive, 0);
        block->Release();
    }
}

void RefCountedBase::Destroy() {
    delete this;
}

int32_t RefCountedBase::GetRefCount() const {
    return AtomicLoad(&m_count);
}

bool RefCountedBase::TryAddRef() const {
    int32_t count = AtomicLoad(&m_count);
    while (count > 0) {
        const int32_t old = AtomicCompareExchange(&m_count, count + 1, count);
        if (old == count) return true;
        count = old;
    }
    return false;
}

int32_t RefCountedBase::ReleaseLast() const {
    WeakReferenceBlock* block = AtomicLoadPointer(&m_weakBlock);
    if (block == nullptr) {
        // No weak reference was ever taken, and none can be now: the count
        // is 0, so nobody holds the object to take one from.
        const_cast<RefCountedBase*>(this)->Destroy();
        return 0;
    }
    // A locker that has raised `alive` may still be looking at this object;
    // the last one of them to lower it destroys the object instead of us.
    if (AtomicDecrement(&block->m_alive) != 0) return 1;
    DestroyAfterLastRelease();
    return 0;
}

void RefCountedBase::DestroyAfterLastRelease() const {
    WeakReferenceBlock* block =
        AtomicExchangePointer(&m_weakBlock, static_cast<WeakReferenceBlock*>(nullptr));
    if (block != nullptr) block->Release();
    const_cast<RefCountedBase*>(this)->Destroy();
}

WeakReferenceBlock* RefCountedBase::AcquireWeakBlock() const {
    WeakReferenceBlock* block = AtomicLoadPointer(&m_weakBlock);
    if (block != nullptr) return block;
    WeakReferenceBlock* fresh = new WeakReferenceBlock();
    fresh->AddRef();  // the object's own reference
    fresh->m_alive = 1;
    WeakReferenceBlock* installed =
        AtomicCompareExchangePointer(&m_weakBlock, fresh, static_cast<WeakReferenceBlock*>(nullptr));
    if (installed == nullptr) return fresh;
    fresh->Release();  // another thread was first
    return installed;
}

bool RefCountedBase::LockWeak(const RefCountedBase* object, WeakReferenceBlock* block) {
    if (block == nullptr || object == nullptr) return false;
    int32_t alive = AtomicLoad(&block->m_alive);
    while (alive != 0) {
        const int32_t old = AtomicCompareExchange(&block->m_alive, alive + 1, alive);
        if (old == alive) break;
        alive = old;
    }
    if (alive == 0) return false;
    // While `alive` stays raised the object cannot be destroyed. A count of 0
    // means its last release is under way: never bring it back from there.
    const bool locked = object->TryAddRef();
    if (AtomicDecrement(&block->m_alive) == 0) object->DestroyAfterLastRelease();
    return locked;
}

bool WeakReferenceBlock::IsAlive() const {
    return AtomicLoad(&m_alive) != 0;
}

}  // namespace Gantry
