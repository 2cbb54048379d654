/*
 * Holds the assistant's hints as one constant table and finds rows in it by position or by name. A
 * second, much smaller table maps hint names to a text that places one or more pictures. Both
 * tables are private to this file, so other code reaches them through the five functions at the
 * end: two read the hint table by position, two search it by name and one searches the layouts.
 * Nothing here changes at run time, so the functions keep no state and may be called in any order.
 */
#include "Source/Game/Screens/Hub/HintTable.h"

#include <cstring>
#include <iterator>

namespace Tunemoor {

namespace {

// Order matters: see the header. Rows after "SpecialWarning" give texts to
// names that other screens post for the assistant to say: the deep link's
// special item, the empty band name and the first international top ten.
// "notenoughcash" has no row on purpose: a hire the cash cannot cover is
// normally not offered, and the post is only a notification.
const HintDefinition kHintTableHints[] = {
    {"BillyIntro", "Excited", nullptr, nullptr, 0, 0.0f},
    {"BillyIntroC", "Explaining", kTargetRecordButton, nullptr, 0, 0.0f},
    {"ChallengeOpen", "Explaining", nullptr, nullptr, 1, 1.0f},
    {"FirstSongSettings", "Explaining", nullptr, nullptr, 1, 1.0f},
    {"FirstSongSettingsC", "Teaching", nullptr, nullptr, 0, 0.0f},
    {"FirstMuso", "Neutral", nullptr, nullptr, 1, 1.0f},
    {"FirstMusoC", "Excited", nullptr, "staticons.png", 0, 0.0f},
    {"FirstMusoCC", "Thinking", nullptr, "badge_write.png", 0, 0.0f},
    {"LookPoints", "Excited", nullptr, nullptr, 1, 0.0f},
    {"LookCharts", "Teaching", nullptr, nullptr, 0, 0.0f},
    {"EndWriting", "Teaching", nullptr, nullptr, 1, 0.0f},
    {"EndWriting2", "Explaining", nullptr, nullptr, 0, 1.0f},
    {"EndRecording", "Teaching", nullptr, nullptr, 1, 1.0f},
    {"ShowResults", "excited", nullptr, nullptr, 1, 1.0f},
    {"ReleaseFirst", "Explaining", kTargetQuestsButton, nullptr, 0, 0.0f},
    {"NextSong", "Explaining", kTargetRecordButton, nullptr, 1, 0.0f},
    {"FirstSoloPrompt", "tutorial_click.png", nullptr, nullptr, 0, 0.0f},
    {"FirstSoloAppear", "Explaining", nullptr, "3dinspirado_large.png", 1, 1.0f},
    {"FirstSoloAppearC", "teaching", nullptr, nullptr, 0, 0.0f},
    {"FirstSalesIn", "Excited", nullptr, nullptr, 1, 1.0f},
    {"FirstSalesInC", "Explaining", nullptr, "3dfame_large.png", 0, 0.0f},
    {"FirstSalesDone", "Explaining", kTargetQuestsButton, nullptr, 0, 0.0f},
    {"StoreChallenge", "Explaining", kTargetStoreButton, nullptr, 1, 0.0f},
    {"StoreOpen", "Explaining", ".Shop.CenterAnchor.FloatingContainer@ButtonUpgrades", nullptr, 1, 0.0f},
    {"StoreUpgradesOpen", "Explaining", ".Shop.CenterAnchor.FloatingContainer@BuyButtonTutorialTarget",
     nullptr, 1, 0.0f},
    {"StorePurchase", "Explaining", ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ConfirmButton", nullptr,
     1, 0.0f},
    {"StoreBack", "Explaining", ".Shop.CenterAnchor.FloatingContainer.HeaderArea.BackButton", nullptr, 0,
     0.0f},
    {"StoreLeakerPurchased", "Explaining", kTargetQuestsButton, nullptr, 1, 0.0f},
    {"RechargeChallenge", "Teaching", nullptr, nullptr, 1, 0.0f},
    {"RechargeChallengeC", "tutorial_spa.png", kTargetGameLayer, nullptr, 0, 0.0f},
    {"DrinkChallenge", "tutorial_drink.png", kTargetGameLayer, nullptr, 1, 0.0f},
    {"DrinkDone", "Teaching", kTargetQuestsButton, nullptr, 1, 0.0f},
    {"OpenStudio", "Explaining", nullptr, nullptr, 1, 0.0f},
    {"OpenStudioC", "Explaining", nullptr, "nano_button_band.png", 0, 0.0f},
    {"OpenStudioCC", "tutorial_hire.png", nullptr, nullptr, 0, 0.0f},
    {"FacebookPrompt", "excited", nullptr, nullptr, 0, 0.0f},
    {"ChallengePost", "teaching", nullptr, nullptr, 1, 0.0f},
    {"MyBandPost", "teaching", nullptr, nullptr, 1, 0.0f},
    {"hiredCharLevel4Unlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"hiredCharLevel3Unlock1", "excited", nullptr, nullptr, 0, 0.0f},
    {"buy6trackUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"nationalChartsReachedUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"have6CharBandUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"twoMillionSpentUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"crittersOrInternationalUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"hiredCharLevel5Unlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"monstersOrInternationalUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"localTopTen", "teaching", nullptr, nullptr, 1, 0.0f},
    {"localNumberOne", "explaining", nullptr, nullptr, 1, 0.0f},
    {"nationalNumberOne", "excited", nullptr, nullptr, 1, 0.0f},
    {"internationalNumberOne", "excited", nullptr, nullptr, 1, 0.0f},
    {"intergalacticOffer", "explaining", nullptr, nullptr, 1, 0.0f},
    {"intergalacticOfferC", "excited", nullptr, "chart_icon_intergalactic.png", 0, 0.0f},
    {"intergalacticFail", "unimpressed", nullptr, nullptr, 1, 0.0f},
    {"internationalTopTenDebut", "excited", nullptr, nullptr, 1, 0.0f},
    {"intergalacticTopTenPeak", "excited", nullptr, nullptr, 1, 0.0f},
    {"intergalacticNumberOne", "excited", nullptr, nullptr, 1, 0.0f},
    {"FirstFreeJam", "Explaining", nullptr, "3dinspirado_large.png", 1, 0.0f},
    {"FirstFreeJamC", "Teaching", nullptr, nullptr, 0, 0.0f},
    {"criticalHit", "Excited", nullptr, nullptr, 1, 0.0f},
    {"firstTrainingIntro", "Explaining", nullptr, nullptr, 1, 0.0f},
    {"firstTrainingIntro2", "Explaining", nullptr, nullptr, 0, 0.0f},
    {"firstTrainingGood", "thinking", nullptr, nullptr, 1, 0.0f},
    {"trainingFailed", "explaining", nullptr, nullptr, 1, 0.0f},
    {"emptyAudition", "explaining", nullptr, nullptr, 0, 0.0f},
    {"auditionStart", "teaching", nullptr, nullptr, 1, 0.0f},
    {"auditionShowMusos", "explaining", nullptr, nullptr, 1, 0.0f},
    {"hireButtonFull", "thinking", nullptr, nullptr, 0, 0.0f},
    {"splitliprecordsUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"rockmonsterrecordsUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"shadowforgedmetalUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"bigmoneybeatsUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"subsubterraneanUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"sixbillionsoundsUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"jellyrolljazzUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"overfedanthemcorpUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"dustyboottunesUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"nagUpgrade", "explaining", nullptr, nullptr, 1, 0.0f},
    {"storeNoMoney", "thinking", nullptr, nullptr, 1, 0.0f},
    {"nagCounterfeit", "teaching", nullptr, nullptr, 1, 0.0f},
    {"nagInspirado", "explaining", nullptr, nullptr, 1, 0.0f},
    {"buy5track", "excited", nullptr, nullptr, 1, 0.0f},
    {"buy5trackUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"buy6track", "excited", nullptr, nullptr, 1, 0.0f},
    {"splitliprecordsAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"splitliprecordsAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"rockmonsterrecordsAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"rockmonsterrecordsAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"shadowforgedmetalAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"shadowforgedmetalAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"bigmoneybeatsAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"bigmoneybeatsAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"subsubterraneanAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"subsubterraneanAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"sixbillionsoundsAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"sixbillionsoundsAboutToUnlock2", "teaching", nullptr, nullptr, 0, 0.0f},
    {"jellyrolljazzAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"jellyrolljazzAboutToUnlock2", "teaching", nullptr, nullptr, 0, 0.0f},
    {"overfedanthemcorpAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"overfedanthemcorpAboutToUnlock2", "teaching", nullptr, nullptr, 0, 0.0f},
    {"goOnRepeatGenre", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"do3solosUnlock", "excited", nullptr, nullptr, 0, 0.0f},
    {"hiredCharLevel3Unlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"dustyboottunesAboutToUnlock", "explaining", nullptr, nullptr, 0, 0.0f},
    {"dustyboottunesAboutToUnlock2", "excited", nullptr, nullptr, 0, 0.0f},
    {"basementRecordingError", "explaining", nullptr, nullptr, 0, 0.0f},
    {"freejamZeroEnergy", "explaining", nullptr, nullptr, 0, 0.0f},
    {"recordZeroEnergy", "explaining", nullptr, nullptr, 0, 0.0f},
    {"recordZeroEnergyTute", "explaining", nullptr, nullptr, 0, 0.0f},
    {"questBillyDone", "excited", nullptr, nullptr, 0, 0.0f},
    {"questSongDone", "excited", nullptr, nullptr, 0, 0.0f},
    {"lessThanFourError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"fireFourError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"basementFourError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"fireWhileRecordingNoBasementError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"fireWhileRecordingBasementError", "None", nullptr, nullptr, 0, 0.0f},
    {"hireNoBasementError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"auditionSixBasementError", "teaching", nullptr, nullptr, 0, 0.0f},
    {"noEnergyRecord", "unimpressed", nullptr, "icon_lyrics_fizzler.png", 1, 0.0f},
    {"noEnergyRecord2", "unimpressed", nullptr, nullptr, 1, 0.0f},
    {"checkmateUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"nightaxeUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"stingerUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"shadowmanUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"rainbowspinnersUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"technicalspecialsUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"thetinklerUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"shermanclassicUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"stildgenzhollowsUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"theperfectorUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"5trackdeskUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"6trackdeskUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"soloboosterUnlock", "excited", nullptr, nullptr, 1, 0.0f},
    {"repetitionMinor", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"repetitionMajor", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"soloBoosterBuy", "teaching", nullptr, nullptr, 1, 0.0f},
    {"soloBoosterNag", "excited", nullptr, nullptr, 0, 0.0f},
    {"soloBoosterIntro", "teaching", nullptr, " ", 1, 0.0f},
    {"soloBoosterIntroC", "excited", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsPerfectFirstTime", "excited", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsPerfect", "excited", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsBad", "teaching", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsPerfectRepeated", "explaining", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsAverageRepeated", "explaining", nullptr, nullptr, 0, 0.0f},
    {"genreLyricsBadRepeated", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"truckIcon", "explaining", nullptr, "delivery_truck.png", 1, 0.0f},
    {"truckIconC", "excited", nullptr, "3denergydrink_large.png", 0, 0.0f},
    {"viralHit", "explaining", nullptr, nullptr, 1, 1.5f},
    {"viralHitC", "excited", nullptr, "3denergydrink_large.png", 0, 0.0f},
    {"viralHitCC", "teaching", "ViralEvents@SlamItButton", nullptr, 0, 0.0f},
    {"trainingMaxed", "explaining", nullptr, nullptr, 0, 0.0f},
    {"purchase_inspirator", "teaching", nullptr, nullptr, 0, 0.0f},
    {"good_event_1", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_2", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_3", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_4", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_5", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_6", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_7", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_8", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_9", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_10", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_11", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_12", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_13", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_14", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_15", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_16", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_17", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_18", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_19", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_20", "excited", nullptr, nullptr, 0, 0.0f},
    {"good_event_21", "excited", nullptr, nullptr, 0, 0.0f},
    {"bad_event_1", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_2", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_3", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_4", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_5", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_6", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_7", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_8", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_9", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_10", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_11", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_12", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_13", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"bad_event_14", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"restoreFailed", "explaining", nullptr, nullptr, 0, 0.0f},
    {"restoreSuccess", "explaining", nullptr, nullptr, 0, 0.0f},
    {"hire_timer_tutorial", "teaching", nullptr, nullptr, 0, 0.0f},
    {"hire_timer_tutorialC", "explaining", nullptr, nullptr, 0, 0.0f},
    {"hire_timer_remainder", "explaining", nullptr, nullptr, 0, 0.0f},
    {"hire_timer_expired", "unimpressed", nullptr, nullptr, 0, 0.0f},
    {"hire_timer_notification", "explaining", nullptr, nullptr, 0, 0.0f},
    {"goto_mysongs", "teaching", nullptr, nullptr, 0, 0.0f},
    {"custom_somethingweird", "excited", nullptr, nullptr, 0, 0.0f},
    {"tutorial1", "explained", nullptr, nullptr, 0, 0.0f},
    {"tutorial2", "explained", nullptr, nullptr, 0, 0.0f},
    {"ReturnToTutorial", "explaining", kTargetQuestsButton, nullptr, 0, 0.0f},
    {"hireBasementFullError", "explaining", nullptr, nullptr, 0, 0.0f},
    {"hireBasementFullNoDrinksError", "explaining", nullptr, nullptr, 0, 0.0f},
    {"hireNoBasementError", "explaining", nullptr, nullptr, 0, 0.0f},
    {"canUnlockVipLounge", "excited", nullptr, nullptr, 0, 0.0f},
    {"vipLoungeInstructions", "explaining", nullptr, nullptr, 0, 0.0f},
    {"ChooseBand", "excited", nullptr, nullptr, 0, 0.0f},
    {"ChooseBandC", "explaining", nullptr, nullptr, 0, 0.0f},
    {"SpecialUnlocked", "excited", nullptr, nullptr, 0, 0.0f},
    {"SpecialWarning", "explaining", nullptr, nullptr, 0, 0.0f},
};

// Ties a hint name to an arrangement of pictures. The name is the only link to the hint table and
// nothing checks it, so a hint that is renamed there must be renamed here too, or
// FindHintImageLayout returns nullptr for the new name.
struct HintImageLayout {
    // Must not be null: the search tests only the name passed in, not the one in the row, before
    // it calls strcmp.
    const char* name;
    // Text in the shape of JSON but with single quotes, which standard JSON does not accept, so
    // whatever reads it has to allow them. The images list holds one entry per picture, with its
    // file name in img and its position in x and y, which may be negative.
    const char* layout;
};

// Adjacent string literals join with nothing between them, so the commas that separate the entries
// have to stand inside the quotes. In noEnergyRecord the three pictures sit at x -80, 0 and 80, an
// even 80 apart, with y at 16, 0 and 10. Its row in the hint table names the lyrics icon, which is
// also the middle entry here. The row of freejamZeroEnergy names no image, so for that hint the
// drink picture is named only in this text.
const HintImageLayout kLayouts[] = {
    {"noEnergyRecord",
     "{'images':[{'img':'icon_creativity_fizzler.png','x':-80,'y':16},"
     "{'img':'icon_lyrics_fizzler.png','x':0,'y':0},"
     "{'img':'icon_polish_fizzler.png','x':80,'y':10}]}"},
    {"freejamZeroEnergy", "{'images':[{'img':'3denergydrink_large.png','x':0,'y':0}]}"},
};

}  // namespace

// The count is worked out from the array at compile time, so adding or removing a row needs no
// change here. It counts rows and not distinct names: hireNoBasementError stands in two rows and
// counts twice.
size_t GetHintCount() {
    return std::size(kHintTableHints);
}

// Does no range check, so the caller must pass an index below GetHintCount(). A result of
// FindHintIndex has to be tested for -1 first, because as a size_t that becomes the largest value
// there is. Index 0 gives BillyIntro and index 2 gives ChallengeOpen. The reference is to the
// table row itself, so it stays valid while the program runs and must not be freed.
const HintDefinition& GetHint(size_t index) {
    return kHintTableHints[index];
}

// Returns the row's position counted from 0, or -1 when the name is null or has no row. A name
// without a row is an ordinary case, as with notenoughcash, so callers must be ready for -1.
// Positions shift when a row is inserted higher up: BillyIntroC is at 1, and a new first row would
// move it to 2. An index is therefore no lasting key for a hint, while the name is.
int32_t FindHintIndex(const char* name) {
    // Has to come before the loop, since strcmp on a null pointer is undefined behaviour.
    if (name == nullptr) return -1;
    // strcmp compares the whole name and minds upper and lower case, so viralHit does not match
    // viralHitC, and billyintro finds nothing. For FirstMusoC the loop passes rows 0 to 5 and
    // returns 6. The first match ends the search, so when a name occurs twice the upper row is
    // found: hireNoBasementError gives the row with the mood teaching, not the later one with
    // explaining.
    for (size_t i = 0; i < std::size(kHintTableHints); ++i)
        if (std::strcmp(kHintTableHints[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

// Leaves the search to FindHintIndex, so both functions agree on which row a name means, even a
// repeated one. The caller gets nullptr for a null or unknown name and must test for it before
// reading the row. Otherwise the pointer leads into the constant table, so it must not be deleted,
// and two lookups of the same name give the same address.
const HintDefinition* FindHint(const char* name) {
    const int32_t index = FindHintIndex(name);
    // The sign is tested before the array is indexed, since -1 would address memory ahead of the
    // first row. Index 0 is a real hit, BillyIntro, so only values below zero count as not found.
    return index < 0 ? nullptr : &kHintTableHints[index];
}

// Returns nullptr for a null name and for hints without a layout, which is the usual case. It does
// not mean that the hint is unknown: FirstMusoC has a row and a picture in the hint table, yet
// gets nullptr here. The text returned is a string literal, so the caller must neither free nor
// change it.
const char* FindHintImageLayout(const char* name) {
    if (name == nullptr) return nullptr;
    // Inside the loop the variable layout is the whole row and layout.layout its text. The pointer
    // returned leads to the literal and not to the loop variable, so it outlives the loop.
    for (const HintImageLayout& layout : kLayouts)
        if (std::strcmp(layout.name, name) == 0) return layout.layout;
    return nullptr;
}

}  // namespace Tunemoor
