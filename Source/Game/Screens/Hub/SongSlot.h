// The song slot: the music-player panel in the game controls that follows
// the song in work. It shows the song's five attribute values (the hub's
// counters drive them), a progress bar over the three timed work phases and
// a match icon that pops when writing starts. Its components live in the
// hub's "mainscreen"; it has no screen of its own.
#pragma once

#include <cstdint>

#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

class UISequence;

class Mp3Slot : public UIController {
public:
    // The bar of the three timed phases: 0-52 writing, 52-160 recording,
    // 160-209 polishing.
    static constexpr float kWritingWidth = 52.0f;
    static constexpr float kRecordingWidth = 108.0f;
    static constexpr float kPolishingWidth = 49.0f;
    static constexpr float kHappyAbove = 0.75f;
    static constexpr float kSadBelow = 0.25f;
    static constexpr float kMatchPopSeconds = 0.8f;

    Mp3Slot();

    int OnOpened() override { return 0; }
    void Build() override { raised_ = false; }

    void Show();
    // Above the solo screen until the next Show.
    void ShowRaised();
    void Hide();
    void SetPhaseProgress(uint32_t phase, float fraction);
    void ShowMatch(float score);
    void WobbleRays();
    bool IsRaised() const { return raised_; }

private:
    UISequence* sequence_ = nullptr;
    bool raised_ = false;
};

}  // namespace Tunemoor
