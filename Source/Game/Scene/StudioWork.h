// The band's work on the studio floor: a record for each musician at work in
// a running phase, the attribute points it releases over the phase (icons
// over the musician, sparks along the cables to the HUD), the inspirado
// pickups that fly from the musicians to the HUD, and the scores shown when
// a phase ends.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

class MusicianHandle;
class PolylinePath;
class StudioScene;
struct RoomLocation;

inline constexpr int32_t kAttributeCount = 5;
inline constexpr int32_t kGlowPoolSize = 150;
inline constexpr int32_t kSpritePoolSize = 240;

// One band member at work in the running phase.
struct WorkRecord {
    RoomLocation* location = nullptr;
    uint32_t activity = 0;
    int32_t released[kAttributeCount] = {};
    int32_t fizzled[kAttributeCount] = {};
    bool zeroEnergy = false;
};

// An inspirado pickup in flight.
struct PickupRecord {
    int32_t kind = 0;
    Gantry::SmartPtr<SpriteNode> sprite;
    Gantry::SmartPtr<SpriteNode> shadow;
    int32_t amount = 1;
    float timeLeft = 0.95f;
};

// Attribute share released at phase progress p, 0..1: attribute i starts i
// seconds into a phase of D seconds and is complete 4 - i seconds before
// its end. In a phase of exactly 4 s each attribute comes whole when its
// second is reached; in a shorter one the ramp runs backwards and is clamped
// (the later attributes due at once, the first never); a phase of no length,
// or any 0/0, releases the attribute whole.
float WorkReleaseFraction(float progress, int32_t attribute, float phaseSeconds);

// The current song's five totals for an activity; false without a song or an entry.
bool CurrentSongTotals(uint32_t activity, int32_t totals[kAttributeCount], bool* zeroEnergy = nullptr);

class StudioWork {
public:
    // The scene (its actors, room root, HUD and camera) outlives the piece.
    explicit StudioWork(StudioScene& scene) : scene_(scene) {}

    // The cable glows' pool under the room's root, and the sprites the
    // pickups fly.
    void Load(SceneNode* roomRoot);
    // Takes its nodes off the room's root, which outlives the scene.
    void Unload(SceneNode* roomRoot);

    void ClearRecords() { records_.clear(); }
    void AddRecord(const WorkRecord& record) { records_.push_back(record); }
    // Releases the points due at phase progress `progress` and now and then
    // throws an inspirado pickup from a worker.
    void Update(float progress);
    void UpdatePickups(float dt);
    void ShowWorkIcon(MusicianHandle* musician, int32_t attribute, int32_t amount, bool fizzle);
    void ShowCableGlows(PolylinePath* path, int32_t attribute, int32_t count);
    void SpawnInspiradoPickup(MusicianHandle* musician);
    // Each worker's points over their head; after recording with the solos' bonuses.
    void ShowPhaseScores(bool withBonuses);
    void ShowPhaseScore(int32_t points, SpriteNode* actor, int32_t index, bool polish);
    const WorkRecord* FindBestRecord() const;
    int32_t CountPendingPickups() const;

    const std::vector<WorkRecord>& GetRecords() const { return records_; }
    const std::vector<PickupRecord>& GetPickups() const { return pickups_; }
    size_t GetGlowPoolSize() const { return glowPool_.size(); }

private:
    void ReturnGlow(SceneNode* glow);
    SpriteNode* NextPoolSprite();

    StudioScene& scene_;
    std::vector<WorkRecord> records_;
    std::vector<Gantry::SmartPtr<SceneNode>> glowPool_;
    Gantry::SmartPtr<SpriteNode> glowContainer_;
    std::vector<Gantry::SmartPtr<SpriteNode>> spritePool_;
    int32_t spritePoolIndex_ = -1;
    std::vector<PickupRecord> pickups_;
    float lastEventProgress_ = 0.0f;
};

}  // namespace Tunemoor
