/*
 * Hands out emitter instances from one fixed array, moving them between a free list and a linked
 * list of active ones. AllocateInstances must run first; until then the free list is empty and
 * SpawnEmitter returns null. An owner's handle is zeroed when its emitter is released.
 */
#include "Source/Game/Scene/ParticleEffectPool.h"

namespace Tunemoor {

ParticleEffectPool& ParticleEffectPool::GetInstance() {
    static ParticleEffectPool pool;
    return pool;
}

void ParticleEffectPool::ResetForTests() {
    ParticleEffectPool& pool = GetInstance();
    // Must come before the array is freed, as it walks the instances and writes to their owners.
    // It also sets needsReset_, which is therefore cleared last.
    pool.ReleaseAll();
    pool.instances_.reset();
    pool.freeList_.clear();
    pool.definitions_.clear();
    pool.activeList_ = nullptr;
    pool.needsReset_ = false;
}

void ParticleEffectPool::AllocateInstances() {
    if (instances_) return;
    instances_ = std::make_unique<EmitterInstance[]>(kInstanceCount);
    freeList_.reserve(kInstanceCount);
    // Filled from the highest index down, so the first spawn takes instance 0 from the back.
    for (int32_t i = kInstanceCount - 1; i >= 0; --i)
        freeList_.push_back(&instances_[static_cast<size_t>(i)]);
}

const ParticleEffectDefinition* ParticleEffectPool::FindDefinition(uint32_t nameHash) const {
    for (const ParticleEffectDefinition& d : definitions_) {
        if (d.nameHash == nameHash) return &d;
    }
    return nullptr;
}

bool ParticleEffectPool::HasEffect(uint32_t nameHash) const {
    return FindDefinition(nameHash) != nullptr;
}

EmitterInstance* ParticleEffectPool::SpawnEmitter(uint32_t nameHash, int32_t* owner, int32_t userValue) {
    // With all 1024 free, 1023 spawns succeed and the next is refused. This exit leaves the
    // owner's handle untouched.
    if (GetFreeCount() < kMinimumFree) return nullptr;
    const ParticleEffectDefinition* definition = FindDefinition(nameHash);
    if (definition == nullptr) {
        if (owner != nullptr) *owner = 0;
        return nullptr;
    }
    EmitterInstance* instance = freeList_.back();
    freeList_.pop_back();
    *instance = EmitterInstance{};
    instance->definition = definition;
    instance->owner = owner;
    instance->userValue = userValue;
    instance->active = 1;
    instance->next = activeList_;
    activeList_ = instance;
    return instance;
}

void ParticleEffectPool::ReleaseEmitter(EmitterInstance* instance) {
    if (instance == nullptr) return;
    // Walking the links rather than the instances lets the head be removed like any other.
    for (EmitterInstance** link = &activeList_; *link != nullptr; link = &(*link)->next) {
        if (*link == instance) {
            *link = instance->next;
            break;
        }
    }
    if (instance->owner != nullptr) *instance->owner = 0;
    instance->owner = nullptr;
    instance->next = nullptr;
    instance->active = 0;
    if (static_cast<int32_t>(freeList_.size()) < kInstanceCount) freeList_.push_back(instance);
}

// Ends because each release unlinks the current head.
void ParticleEffectPool::ReleaseAll() {
    while (activeList_ != nullptr) ReleaseEmitter(activeList_);
    needsReset_ = true;
}

}  // namespace Tunemoor
