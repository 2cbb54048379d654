// A musician's energy as up to seven segments in a bar frame, with the
// animations of gaining, spending, showing a cost, recharging and running
// empty. The studio hangs one above each actor; ComponentEnergyBar wraps one
// for the screens.
#pragma once

#include <array>
#include <cstdint>

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

enum class EnergyBarType : int32_t { Small = 0, Medium = 1, Large = 2 };

class EnergyBarNode : public SpriteNode {
public:
    static constexpr int32_t kSegmentCount = 7;

    explicit EnergyBarNode(int32_t type);
    ~EnergyBarNode() override;

    // Types outside small..large are ignored: the bar keeps its frames.
    void SetType(int32_t type);
    // Immediate: the level shows at once. Otherwise one segment is added per
    // call (callers call every frame) and spent segments all go at once.
    void SetLevel(int32_t count, bool immediate);
    void ShowSegments();
    void SetSegmentVisible(int32_t segment, bool visible);
    void AddSegment();
    void SpendSegments(int32_t n);
    // Marks the top n of the filled segments in the cost's fill.
    void ShowCost(int32_t n);
    // The same for a bar filling up to `top`: the segments still to come
    // take their fill now and show it as they pop in.
    void ShowCost(int32_t n, int32_t top);
    void ClearCost();
    void PulseNextSegment();
    void Refresh();
    void StartEmptyPulse();
    void StopEmptyPulse();
    void FlashSegments(int32_t n, float duration, float startTime);

    int32_t GetType() const { return type_; }
    int32_t GetLevel() const { return level_; }
    bool IsCharging() const { return charging_; }
    bool IsEmptyPulseRunning() const { return emptyPulseRunning_; }
    int32_t GetCostCount() const { return costCount_; }
    SpriteNode* GetSegment(int32_t index) const;

    // Set by the bar's owner: while set, level 0 stops the empty flash
    // instead of starting it.
    bool emptyFlashSuppressed = false;

private:
    void SetSegmentFill(int32_t index, bool cost);

    int32_t type_ = 0;
    int32_t level_ = kSegmentCount;
    std::array<Gantry::SmartPtr<SpriteNode>, kSegmentCount> segments_;
    bool charging_ = false;
    bool emptyPulseRunning_ = false;
    int32_t costCount_ = 0;
};

}  // namespace Tunemoor
