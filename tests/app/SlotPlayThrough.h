// Play-throughs of the local save slots: the game beside the online stand-in
// (it loads only once the service gives it the server time), its balance
// settings naming the local XML files as where the player state is loaded
// from and saved to. The shipped settings name the online service, so a
// player reaches the slots only through those settings; the slots' reader
// and writer are tested here through the real start screen. Every dialog
// the game shows is recorded (and cancelled) so a test reads what the player
// was told.
#pragma once

#include <string>
#include <vector>

#include "PlayThrough.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/State/CloudServices.h"
#include "engine/core/events/Delegate.h"

namespace Tunemoor::PlayThrough {

class SlotPlayThrough : public GamePlayThrough {
protected:
    void SetUp() override {
        GamePlayThrough::SetUp();
        BalanceSettings* settings = BalanceSettings::GetInstance();
        shippedBackends_ = {settings->loadBackend, settings->saveBackend};
        settings->loadBackend = SaveBackends::kLocal;
        settings->saveBackend = SaveBackends::kLocal;
    }
    void TearDown() override {
        GamePlayThrough::TearDown();
        BalanceSettings* settings = BalanceSettings::GetInstance();
        settings->loadBackend = shippedBackends_.first;
        settings->saveBackend = shippedBackends_.second;
    }

    static std::vector<std::string>& Dialogs() {
        static std::vector<std::string> shown;
        return shown;
    }
    static int32_t RecordDialog(const Gantry::Dialog& dialog) {
        Dialogs().push_back(dialog.GetMessage());
        return dialog.GetCancelIndex();
    }

    // The start screen with its slots on offer, at once: the local backend
    // waits for no online user.
    void OpenTheStartScreen() {
        OpenGame();
        Gantry::Dialog_Linux::SetResponder(&RecordDialog);
        ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                                kNetworkWaitFrames, "the start screen", true));
        ASSERT_TRUE(
            FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button"));
        // The sign-in that made PLAY live also started a cloud refresh, which
        // loads the online save when the user's next sync lands. A slot picked
        // before that would be loaded over by it, so the player here waits
        // for the sync as a player at a slow connection would not.
        GameServices::CloudUser* user = GameServices::GetPrimaryUser();
        ASSERT_NE(user, nullptr);
        const GameServices::UserChangeListener synced = Gantry::MakeDelegate(&OnUserSynced);
        SyncsSeen() = 0;
        user->AddChangeListener(synced);
        const bool landed =
            FramesUntil([] { return SyncsSeen() > 0; }, kNetworkWaitFrames, "the cloud refresh");
        user->RemoveChangeListener(synced);
        ASSERT_TRUE(landed);
    }

    void PlaySlotOne() {
        OpenTheStartScreen();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TapComponent(kPlayButton));
        ASSERT_TRUE(TapFirstSlotOnceShown());
    }

private:
    static int& SyncsSeen() {
        static int seen = 0;
        return seen;
    }
    static void OnUserSynced() { ++SyncsSeen(); }

    std::pair<std::string, std::string> shippedBackends_;
};

}  // namespace Tunemoor::PlayThrough
