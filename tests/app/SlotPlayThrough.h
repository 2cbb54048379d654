// Offline play-throughs that start the game, press Play and take slot 1, with
// every dialog the game shows recorded (and cancelled) so a test reads what
// the player was told.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "PlayThrough.h"

namespace Tunemoor::PlayThrough {

class SlotPlayThrough : public GamePlayThrough {
protected:
    void SetUp() override {
        GamePlayThrough::SetUp();
        // Offline: the start screen offers the local slots at once.
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        setenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS", "0.1", 1);
    }
    void TearDown() override {
        GamePlayThrough::TearDown();
        unsetenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS");
    }

    static std::vector<std::string>& Dialogs() {
        static std::vector<std::string> shown;
        return shown;
    }
    static int32_t RecordDialog(const Gantry::Dialog& dialog) {
        Dialogs().push_back(dialog.GetMessage());
        return dialog.GetCancelIndex();
    }

    void PlaySlotOne() {
        OpenGame();
        Gantry::Dialog_Linux::SetResponder(&RecordDialog);
        ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                                kNetworkWaitFrames, "the start screen"));
        ASSERT_TRUE(
            FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button"));
        ASSERT_TRUE(TapComponent(kPlayButton));
        ASSERT_TRUE(TapFirstSlotOnceShown());
    }
};

}  // namespace Tunemoor::PlayThrough
