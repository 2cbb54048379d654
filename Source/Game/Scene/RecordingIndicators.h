// The recording sign, the speaker wall's animation and the five level-meter
// visualisers that bounce while the band records.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class StudioRoom;

struct VisualiserMeter {
    static constexpr int kBars = 7;
    float level = 0, peak = 1, speed = 0, target = 1;
    bool rising = true;
    std::vector<Gantry::SmartPtr<SpriteNode>> bars;  // bar 0 first
};

class RecordingIndicators {
public:
    static constexpr int kVisualisers = 5;  // purple, yellow, green, blue, red

    explicit RecordingIndicators(StudioRoom& room) : room_(room) {}

    // Start values and bars of the visualisers; finds the speaker wall.
    void Create();

    void SetRecordingSign(bool on);
    // Sign, speaker wall and visualiser peaks together.
    void SetRecordingMode(bool on);
    void SetSpeakerWallPlaying(bool on);
    void SetVisualisersActive(bool on);
    void UpdateVisualisers(float dt);
    void SetVisualiserBars(int visualiser, int32_t count);
    void SetAllVisualiserBars(const int32_t counts[kVisualisers]);

    bool IsRecording() const { return recording_; }
    bool AreVisualisersActive() const { return visualisersActive_; }
    const VisualiserMeter& GetMeter(int index) const { return meters_[index]; }
    VisualiserMeter& GetMeterForTests(int index) { return meters_[index]; }

private:
    void SetPeaksFromSong();
    void ResetBars();

    StudioRoom& room_;
    bool recording_ = false;
    bool visualisersActive_ = false;
    SpriteNode* speakerWall_ = nullptr;  // a room node; the tree owns it
    VisualiserMeter meters_[kVisualisers];
};

}  // namespace Tunemoor
