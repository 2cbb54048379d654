// The part of the elapsed-time catch-up the player state leaves to the game:
// the back end's timed statistics, which otherwise count down only while the
// game runs, so that a sale would outlast its hours by every absence.
#include <algorithm>
#include <climits>

#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor {

namespace {
// The timed rules take milliseconds in 32 bits: longer absences go in steps,
// and two steps end any timed statistic.
constexpr int64_t kLongestStepSeconds = INT32_MAX / 1000;
}  // namespace

void BandModelSaveHost::ApplyElapsedTime(int64_t seconds) {
    int64_t left = std::min(seconds, 2 * kLongestStepSeconds);
    while (left > 0) {
        const int64_t step = std::min(left, kLongestStepSeconds);
        LocalScriptServer::GetInstance()->ApplyTimedRules(static_cast<float>(step));
        left -= step;
    }
}

}  // namespace Tunemoor
