// The scene's pool of particle emitter instances, apart from the UI's
// emitter component. Effects are known by the hash of their name. The game
// registers no effect definitions, so HasEffect answers false and nothing is
// spawned; the bookkeeping still gives the callers defined answers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Tunemoor {

struct ParticleEffectDefinition {
    uint32_t nameHash = 0;
    uint8_t layerCount = 0;
};

struct EmitterInstance {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float extra[3] = {0.0f, 0.0f, 0.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float transform[3] = {1.0f, 0.0f, 1.0f};
    uint8_t flags[2] = {0, 0};
    const ParticleEffectDefinition* definition = nullptr;
    EmitterInstance* next = nullptr;
    int32_t* owner = nullptr;  // cleared through on release
    int32_t userValue = 0;
    int32_t active = 0;
};

class ParticleEffectPool {
public:
    static constexpr int32_t kInstanceCount = 1024;
    // The last free instance is never handed out.
    static constexpr int32_t kMinimumFree = 2;

    static ParticleEffectPool& GetInstance();
    static void ResetForTests();

    bool HasEffect(uint32_t nameHash) const;
    // Null when fewer than two instances are free or the effect is unknown
    // (then 0 is stored through the owner handle).
    EmitterInstance* SpawnEmitter(uint32_t nameHash, int32_t* owner, int32_t userValue);
    void ReleaseEmitter(EmitterInstance* instance);
    void ReleaseAll();

    // Makes the instance array and its free list (the game never does).
    void AllocateInstances();
    void AddDefinition(const ParticleEffectDefinition& definition) { definitions_.push_back(definition); }
    int32_t GetFreeCount() const { return static_cast<int32_t>(freeList_.size()); }
    const EmitterInstance* GetActiveList() const { return activeList_; }
    bool NeedsReset() const { return needsReset_; }
    float GetGlobalScale() const { return globalScale_; }

private:
    ParticleEffectPool() = default;
    const ParticleEffectDefinition* FindDefinition(uint32_t nameHash) const;

    float globalScale_ = 1.0f;
    std::unique_ptr<EmitterInstance[]> instances_;
    bool needsReset_ = false;
    EmitterInstance* activeList_ = nullptr;
    std::vector<ParticleEffectDefinition> definitions_;
    std::vector<EmitterInstance*> freeList_;
};

}  // namespace Tunemoor
