// The training result's stars in flight: one star component per point
// gained (up to a bar's worth), queued in batches of one energy unit each,
// thrown from the musician in a hop with two trailing sprites, landing in
// the row under their bar, and the row spaced again as it fills.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Source/Game/Model/BandModel.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class TrainingScreenBars;
class TrainingScreen;

class TrainingScreenStarFlight {
public:
    static constexpr int kAttributeCount = 5;
    // Stars prepared per bar; a bigger gain shows as this many.
    static constexpr int kMaxStarsPerBar = 20;

    // The screen (its components and sounds) and its bars outlive the piece.
    TrainingScreenStarFlight(TrainingScreen& screen, TrainingScreenBars& bars)
        : screen_(screen), bars_(bars) {}

    // Star components for each barred attribute's change, hidden.
    void Prepare(const int32_t change[kAttributeCount]);
    // The prepared stars and the rows go.
    void Clear();
    // The stars and batches go with the opening (their components go with the file).
    void Forget();
    // One batch per energy unit the training costs, from the back end's
    // per-unit gains; the queue takes the prepared stars, the last unit's
    // first, and a batch holds only the stars that were prepared for it.
    void QueueBatches(const BandModel::TrainingType* training, const int32_t* gains);
    bool HasBatches() const { return !batches_.empty(); }
    bool IsQueueEmpty() const { return queue_.empty(); }
    // Throws the next batch's stars; the seconds until the next batch.
    float SpawnNextBatch();
    // Stars in the air land; a landing past the tenth respaces its row.
    void UpdateRecords(float dt);

    size_t CountPrepared() const { return prepared_.size(); }
    size_t CountQueued() const { return queue_.size(); }

private:
    struct QueuedStar {
        int32_t attribute = 0;
        Gantry::Component* star = nullptr;
    };
    // Stars of each attribute in one energy unit.
    using StarBatch = std::array<int32_t, kAttributeCount>;

    void SpawnStar(int32_t number);
    void LaunchStar(Gantry::Component* star, const Gantry::Vector2& landing, float delay, int bar);
    void RespaceBarStars(int bar, int32_t slot);
    // A delayed call, dropped when the screen's opening goes.
    void OnStarLaunched(intptr_t);

    TrainingScreen& screen_;
    TrainingScreenBars& bars_;
    std::vector<StarBatch> batches_;
    std::vector<QueuedStar> queue_;
    std::vector<QueuedStar> prepared_;
    int32_t serial_ = 0;
};

}  // namespace Tunemoor
