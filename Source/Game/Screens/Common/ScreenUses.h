// What a controller uses of its screen files, for the sample-data lint: each
// component path with the class the code reads it as, and each animation the
// code plays, poses or waits for.
#pragma once

#include <string>
#include <vector>

namespace Tunemoor {

struct ScreenUse {
    const char* screen;     // file below xml/ui/screens, without ".uiscreen"
    const char* path;       // as the code resolves it from the UI root
    const char* type;       // the class the code reads it as (itself or a base)
    const char* animation;  // an animation the code plays on it, or null
};

// A path built on the spot, kept for the program's life so that a ScreenUse
// can point at it.
const char* KeptUsePath(const std::string& path);

std::vector<ScreenUse> GetMainGameScreenUses();
// The hub's popups (royalties, retention rewards, viral events) and the
// parts of the sales ticker prototype the tickers read.
std::vector<ScreenUse> GetHubPopupUses();
// The start screen (with its slots and credits) and the new-band screen.
std::vector<ScreenUse> GetFrontEndScreenUses();
// The contextual menu and its option prototype.
std::vector<ScreenUse> GetContextualMenuUses();
// The energy drink action (in the hub's own screens).
std::vector<ScreenUse> GetDrinkActionUses();
// The account popup.
std::vector<ScreenUse> GetAccountsUses();
// The assign screen: slots, drop zones, energy bars, drink targets, the hand.
std::vector<ScreenUse> GetAssignMusiciansUses();
// The charts screen: row prototype, frame, icons.
std::vector<ScreenUse> GetSongChartsUses();
// The sales results with the label popup and the chart level-up popups.
std::vector<ScreenUse> GetSongSalesCompleteUses();
// The band manager: its panels, slots, details window and templates.
std::vector<ScreenUse> GetBandManagerUses();

}  // namespace Tunemoor
