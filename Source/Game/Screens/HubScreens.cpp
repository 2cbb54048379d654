/*
 * Pairs hub children with the functions that construct their controllers. MakeTable fills an array
 * indexed by HubChild, and GetHubChildMakers builds that array once and hands the same constant
 * table to its callers. The table holds makers rather than controllers, so no screen is
 * constructed until a maker is called.
 */
#include "Source/Game/Screens/HubScreens.h"

#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/FrontEnd/Accounts.h"
#include "Source/Game/Screens/FrontEnd/Login.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/Hub/AwardPopup.h"
#include "Source/Game/Screens/Hub/RetentionRewards.h"
#include "Source/Game/Screens/Hub/RoyaltiesPopup.h"
#include "Source/Game/Screens/Hub/SongSlot.h"
#include "Source/Game/Screens/Hub/ViralEvents.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/Screens/Song/SongComplete.h"
#include "Source/Game/Screens/Song/SongSalesComplete.h"
#include "Source/Game/Screens/Song/SongSettings.h"
#include "Source/Game/Screens/Store/DrinkAction.h"
#include "Source/Game/Screens/Store/Shop.h"

namespace Tunemoor {

namespace {

// One line per child; a child left null opens as a PendingScreen with its
// real id.
std::array<HubChildMaker, kHubChildCount> MakeTable() {
    // The empty braces set each entry to null first; the fallback for children without a maker
    // depends on that.
    std::array<HubChildMaker, kHubChildCount> makers{};
    // The enum value is the array index, so the order of the lines below has no effect, and a
    // second line for one child would replace the first. Indexing is unchecked: a child's value
    // must stay below kHubChildCount.
    auto set = [&makers](HubChild child, HubChildMaker maker) { makers[static_cast<size_t>(child)] = maker; };
    set(HubChild::Mp3Slot, [] { return std::unique_ptr<UIController>(std::make_unique<Mp3Slot>()); });
    set(HubChild::RoyaltiesPopup, &RoyaltiesPopup::Create);
    set(HubChild::RetentionRewards, &RetentionRewards::Create);
    set(HubChild::ViralEvents, &ViralEvents::Create);
    set(HubChild::Login, &Login::Create);
    set(HubChild::Start, &StartScreen::Create);
    set(HubChild::DrinkAction, &DrinkActionScreen::Create);
    set(HubChild::Accounts, &AccountsScreen::Create);
    set(HubChild::AssignMusicians, &AssignMusicians::Create);
    set(HubChild::AwardPopup, &AwardPopup::Create);
    set(HubChild::Challenge, &ChallengeScreen::Create);
    set(HubChild::SongSettings, &SongSettings::Create);
    set(HubChild::SongComplete, &SongComplete::Create);
    set(HubChild::Shop, &Shop::Create);
    set(HubChild::Training, &TrainingScreen::Create);
    set(HubChild::SongCharts, &SongCharts::Create);
    set(HubChild::SongSalesComplete, &SongSalesComplete::Create);
    set(HubChild::BandManager, &BandManager::Create);
    set(HubChild::Info, &InfoScreen::Create);
    set(HubChild::Quests, &QuestsScreen::Create);
    return makers;
}

}  // namespace

const std::array<HubChildMaker, kHubChildCount>& GetHubChildMakers() {
    // Built on the first call, which avoids depending on the initialisation order of globals in
    // other files. The returned reference stays valid until the program's statics are destroyed.
    static const std::array<HubChildMaker, kHubChildCount> makers = MakeTable();
    return makers;
}

}  // namespace Tunemoor
