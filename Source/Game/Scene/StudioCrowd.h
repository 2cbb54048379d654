// The studio's fans: room nodes "crowd_lvl_<row>_<column>" shown row by row
// as the band's fame grows, bobbing while the band records, three of them
// flashing like cameras and one wandering across the room in hops.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "engine/core/math/Vector.h"

namespace Tunemoor {

class StudioRoom;
class SceneNode;

// Rows of fans shown for a fame value, 0..10.
int32_t CrowdLevelForFame(int32_t fame);

inline constexpr int32_t kCrowdWanderTag = 1010;
inline constexpr char kCrowdWanderer[] = "crowd_lvl_9_7";

// Hops its node to a random spot, and again whenever a hop ends; never done.
class CrowdWanderAction : public Action {
public:
    static constexpr float kHopSeconds = 2.5f;
    static constexpr float kHopHeight = -100.0f;

    static CrowdWanderAction* Create() { return new CrowdWanderAction(); }
    bool IsDone() const override { return false; }
    void StartWithTarget(SceneNode* node) override;
    void Step(float dt) override;
    void Stop() override;
    // A new hop from where the node stands, at once (the player tapped it).
    void PickDestination();
    JumpBy* GetHop() const { return hop_.Get(); }

private:
    Gantry::Vector2 PickOffset() const;

    Gantry::SmartPtr<JumpBy> hop_;
};

class StudioCrowd {
public:
    static constexpr int32_t kMaxLevel = 10;
    static constexpr int32_t kColumns = 9;

    explicit StudioCrowd(StudioRoom& room);

    // Shows the rows for the fame; false (nothing touched) when the level
    // did not change. The first change in the program's life starts the
    // fans' motions, paused until a recording resumes them.
    bool Update(int32_t fame);
    int32_t GetLevel() const { return level_; }

    // Every fan of rows 0..10, columns 0..9.
    void ResumeAll();
    void PauseAllButWanderer();
    SceneNode* FindFan(int32_t row, int32_t column) const;
    static bool IsStill(const std::string& name);
    // Taps on the wanderer send it elsewhere.
    SceneNode* GetWanderer() const;

    // The motions start once per program; tests start them again.
    static void ResetForTests();

private:
    void StartAnimations();

    StudioRoom& room_;
    int32_t level_ = -1;
};

}  // namespace Tunemoor
