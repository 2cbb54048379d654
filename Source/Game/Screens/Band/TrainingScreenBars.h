// The training result's attribute bars: one bar for each raised attribute
// (up to three), laid out by how many there are; the row of landed stars
// under each, fed into its bar a level's worth at a time; the bar filling
// as the stars arrive, and the level-up on the attribute's label with its
// particle burst.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Source/Game/Model/BandModel.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class TrainingScreen;

// A star in a bar's row: flying, landing, then landed.
struct TrainingStarRecord {
    int32_t state = 0;  // 0 flying, 1 landing, 2 landed
    Gantry::Component* star = nullptr;
    float timer = 0.0f;
    int32_t slot = 0;
};

struct TrainingBar {
    int32_t attribute = -1;
    float value = 0.0f;
    float target = 0.0f;
    float speed = 0.0f;
    bool levelUp = false;
    int32_t levelUps = 0;
    std::vector<TrainingStarRecord> row;
    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
};

class TrainingScreenBars {
public:
    static constexpr int kAttributeCount = 5;
    static constexpr int kMaxBars = 3;

    // The screen (its components, hub and sounds) outlives the piece.
    explicit TrainingScreenBars(TrainingScreen& screen) : screen_(screen) {}

    void Reset();
    // No bar moves until stars reach it.
    void StopFilling();
    // The rows and bars go with the opening.
    void Forget();
    // A bar for each attribute the training raises, in attribute order.
    void Assign(const BandModel::TrainingType* training);
    // The rows' ends in the training stage's coordinates, and the bars'
    // colours.
    void MeasureRows();
    // The bars start from the values the labels show.
    void StartFrom(const int32_t shownValues[kAttributeCount]);
    void LayOut(int raised);
    // The attribute labels move to their bars and back; the others fade.
    void MoveLabels(bool toBars);
    // The stars are all out: the bars wait a moment, then take them.
    void BeginFeeding(float wait);
    void HoldAfterDone(float seconds) { timer_ = seconds; }
    // Fills the moving bars and feeds the next row; true once every row is
    // fed and no bar moves.
    bool Update(float dt);
    // Bursts up to a level's worth of the row into bar `k`; the seconds the
    // burst takes.
    float Feed(int k);
    void InitForTest(int bar, int32_t attribute, float value, int landedStars);

    int32_t GetCount() const { return count_; }
    int32_t BarOf(int attribute) const { return barOfAttribute_[attribute]; }
    TrainingBar& GetBar(int k) { return bars_[k]; }
    const TrainingBar& GetBar(int k) const { return bars_[k]; }

private:
    float BurstStarsIntoBar(int k, int32_t count);
    void Draw(int k);
    void PlayLevelUp(int k);
    void MoveAttributeLabel(int attribute, int bar, bool toBar);
    // Delayed calls, dropped when the screen's opening goes.
    void OnStarReachedBar(intptr_t bar);
    void OnLevelUpParticle(intptr_t attribute);

    TrainingScreen& screen_;
    std::array<TrainingBar, kMaxBars> bars_{};
    int32_t count_ = 0;
    std::array<int32_t, kAttributeCount> barOfAttribute_{-1, -1, -1, -1, -1};
    float timer_ = 0.0f;
    float wait_ = 0.0f;
    std::array<float, kAttributeCount> labelMoves_{};
};

}  // namespace Tunemoor
