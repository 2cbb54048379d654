// The tutorial after a load: a step that a restart cut short is taken again
// or moved on, unless the start screen is showing.
#include "Source/Game/EventBus.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveHost.h"

namespace Tunemoor {

namespace {

// Activity code of a musician resting in the spa.
constexpr int32_t kTutorialRecSpa = 0x480000;

}  // namespace

void PlayerState::RestoreTutorialState() {
    const int32_t t = GetStat("tutorial");
    SaveHost* host = GameServices::GetSaveHost();
    const bool startOpen = host && host->IsStartScreenOpen();
    if (host) host->ClearQueuedHints();
    EventBus* bus = EventBus::GetInstance();
    if (t == 4 && !startOpen) bus->Post("ReleaseFirst", 0);
    bool skipToThree = false;
    if (t >= 8 && t <= 11) {
        if (GetStat("recspalevel") == 1) {
            stats["tutorial"] = 9;
            for (MusicianRecord* m : band) {
                if (m->state == kTutorialRecSpa) m->state = 0;
            }
            if (startOpen)
                skipToThree = true;
            else
                bus->Post("ReturnToTutorial", 0);
        }
        if (!skipToThree && t == 11 && !startOpen) {
            stats["tutorial"] = 10;
            bus->Post("RechargeChallengeC", 0);
        }
    }
    if ((t == 7 || (t == 8 && GetStat("recspalevel") == 0)) && !startOpen) {
        bus->Post("FirstSalesDone", 0);
        stats["tutorial"] = 8;
    }
    if (t == 1 && !startOpen) bus->Post("BillyIntro", 0);
}

}  // namespace Tunemoor
