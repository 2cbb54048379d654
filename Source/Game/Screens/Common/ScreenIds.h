// Screen ids of the controllers that open under the main hub. The low bits
// of an id choose how the hub treats the child while it is open; the upper
// bits only make the id unique. Two popups share an id, so children are
// compared by identity, never by id.
#pragma once

#include <cstdint>

#include "Source/Game/Model/BandPhases.h"

namespace Tunemoor {

enum ScreenIdBits : uint32_t {
    // Hides the HUD behind the blackout while open.
    kScreenHidesHud = 0x1,
    // Disables the hub's controls and counters while open.
    kScreenDisablesHud = 0x2,
    // Queued by the hub and opened one at a time when it is idle.
    kScreenIsPopup = 0x4,
    // Plays the menu music while open.
    kScreenMenuMusic = 0x10,
};

enum ScreenId : uint32_t {
    kScreenMainHub = 0x0,
    kScreenLogin = 0x20001,
    kScreenSongSettings = 0x111,
    kScreenShop = 0x10001B,
    kScreenAwardPopup = 0x800004,
    kScreenAssignMusicians = 0x211,
    kScreenSongComplete = 0x401,
    kScreenSongSalesComplete = 0x806,
    kScreenChallenge = 0x10001,
    kScreenTraining = 0x2011,
    kScreenInfo = 0x40011,
    kScreenMp3Slot = 0x200002,
    kScreenStart = 0x4000001,
    kScreenBandManager = 0x8011,
    kScreenQuests = 0x8000010,
    kScreenSongCharts = 0x10000001,
    kScreenRoyaltiesPopup = 0x20000004,
    kScreenDrinkAction = 0x40000006,
    kScreenRetentionRewards = 0x20000004,
    kScreenViralEvents = 0x80000006,
    kScreenAccounts = 0x400000,
    kScreenContextualMenu = 0x1000,
    kScreenHintController = 0x80004,
};

// The game model's pause reason a child holds while it is open.
constexpr uint32_t PauseReasonForScreen(uint32_t screenId) {
    switch (screenId) {
        case kScreenContextualMenu:
            return kPauseContextMenu;
        case kScreenBandManager:
        case kScreenAccounts:
            return kPauseBandScreen;
        case kScreenChallenge:
            return kPauseChallenge;
        case kScreenHintController:
            return kPauseHint;
        case kScreenShop:
            return kPauseShop;
        case kScreenSongCharts:
            return kPauseCharts;
        default:
            return kPauseScreen;
    }
}

}  // namespace Tunemoor
