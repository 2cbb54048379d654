// The end of a solo: the points counted down on the stage and flown to the
// song's attribute icon, one added to the song per landing, then the stage
// wound down and the drummer's unlock counted.
#pragma once

#include <cstdint>

namespace Tunemoor {

class ChallengeScreen;
class ChallengeStage;

class ChallengeCollection {
public:
    ChallengeCollection(ChallengeScreen& screen, ChallengeStage& stage) : screen_(screen), stage_(stage) {}

    // Records the result and starts the count-down, the flights and the
    // finish, timed on the screen so a closed screen drops them.
    void Tally();

private:
    // Six sprites per kind carry the points to the song's attribute icon.
    void FlyPoints(int32_t standard, int32_t bonus);
    void OnStandardCountDown(intptr_t);
    void OnBonusCountDown(intptr_t);
    void OnAddToSong(intptr_t);
    void Finish(intptr_t);

    ChallengeScreen& screen_;
    ChallengeStage& stage_;
    int32_t tallyStandard_ = 0;
    int32_t tallyBonus_ = 0;
};

}  // namespace Tunemoor
