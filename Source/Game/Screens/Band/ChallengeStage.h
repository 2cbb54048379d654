// The solo's stage around the tap game: the inspirado sprites flown from the
// solo button to the musician, the dust motes drifting through the
// spotlight, the room's figures on the overlays, the equalizer, and the
// point areas in the picked attribute's colours.
#pragma once

#include <array>
#include <cstdint>

namespace Tunemoor {

class ISoloStudio;
class MusicianHandle;
class SoloRules;

class ChallengeStage {
public:
    static constexpr int32_t kEqColumns = 8;
    static constexpr int32_t kEqCells = 14;

    // Inspirado sprites, dust motes, overlays and flying points set for a
    // new game.
    void Prepare();
    // The room's figures on the stage: the musician, and the drum kit or the
    // decks for a drummer or a DJ.
    void ShowRoom(ISoloStudio* studio, MusicianHandle* musician);
    // The flying points and the point areas in the colours of the solo.
    void SetupHud(int32_t soloIndex);
    // One inspirado sprite along the flight path, `order` tenths of a second late.
    void LaunchFlight(int32_t slot, int32_t order);

    // A new game: the equalizer's level unknown, a lead column drawn.
    void ResetEqualizer();
    void UpdateEqualizer(float dt, const SoloRules& rules);
    // The time is up: the columns start falling after a short random wait.
    void StartEqualizerFall();
    float GetEqHeight(int32_t column) const { return eqHeights_[column]; }

    void ResetSparkles() { sparkleTimer_ = 1.0f; }
    // Every second or so six motes change which sparkle they light.
    void UpdateSparkles(float dt);
    float GetSparkleTimer() const { return sparkleTimer_; }
    // Stops the motes' drift; with a fade they go out over a moment.
    void StopDust(bool fade);
    void ClearOverlays();

private:
    int32_t eqLevel_ = -1;
    std::array<float, kEqColumns> eqTimers_{};
    std::array<float, kEqColumns> eqHeights_{};
    int32_t eqLeadColumn_ = 0;
    float sparkleTimer_ = 1.0f;
};

}  // namespace Tunemoor
