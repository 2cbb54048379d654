// The assistant's hints over the hub, the real model and rules back end and
// the bundle's "Hints" screen and translations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HintTable.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/DialogPopup.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kRoot = "Hints";
constexpr const char* kHintControllerPanel = "Hints.ScreenAnchor.AssBoxPanel";
constexpr const char* kText = "Hints.ScreenAnchor.AssBoxPanel.HintText";
constexpr const char* kMain = "Hints.ScreenAnchor.AssBoxPanel.MainButton";
constexpr const char* kSecondary = "Hints.ScreenAnchor.AssBoxPanel.SecondaryButton";
constexpr const char* kFaceBook = "Hints.ScreenAnchor.AssBoxPanel.FaceBookButton";

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int32_t TouchLayer() {
    return Gantry::UIManager::GetInstance().GetModalLayer();
}

// ---- the table ----

TEST(HintTable, KeepsTheOrderThatNumbersAndChainsHints) {
    ASSERT_EQ(GetHintCount(), 208u);
    EXPECT_STREQ(GetHint(207).name, "SpecialWarning");
    EXPECT_STREQ(GetHint(kAnalyticsHintRows - 1).name, "OpenStudioCC");
    // The first of the two rows wins a lookup.
    ASSERT_NE(FindHint("hireNoBasementError"), nullptr);
    EXPECT_STREQ(FindHint("hireNoBasementError")->mood, "teaching");
    EXPECT_EQ(FindHintIndex("hireNoBasementError"), 116);
    EXPECT_EQ(FindHint("nothing"), nullptr);
    for (const char* follower :
         {"FirstMusoC", "FirstMusoCC", "intergalacticOfferC", "soloBoosterIntroC", "truckIconC", "viralHitC",
          "viralHitCC", "hire_timer_tutorialC", "ChooseBandC", "FirstFreeJamC", "FirstSalesInC",
          "FirstSoloAppearC", "FirstSongSettingsC", "BillyIntroC", "OpenStudioC", "OpenStudioCC",
          "RechargeChallengeC"}) {
        SCOPED_TRACE(follower);
        const int32_t index = FindHintIndex(follower);
        ASSERT_GT(index, 0);
        const std::string name = follower;
        EXPECT_EQ(GetHint(static_cast<size_t>(index) - 1).name, name.substr(0, name.size() - 1));
    }
    // Targets chosen for the damaged paths, and the layouts.
    EXPECT_STREQ(FindHint("NextSong")->targetPath, kTargetRecordButton);
    EXPECT_STREQ(FindHint("DrinkDone")->targetPath, kTargetQuestsButton);
    EXPECT_STREQ(FindHint("StoreChallenge")->targetPath, kTargetStoreButton);
    EXPECT_NE(FindHintImageLayout("noEnergyRecord"), nullptr);
    EXPECT_EQ(FindHintImageLayout("noEnergyRecordC"), nullptr);
}

// ---- the popup over the hub ----

class Hints : public ScreenHarness {
public:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        UseTranslations();
        controller = &PlugHintController();
        // The training screen, opened here as a plain child, would post its
        // first-opening hint.
        model->SetStat("tutorial2", 1);
        Listen(HintController::kDismissedEvent);
        audio.sounds.clear();
        ASSERT_EQ(model->GetPauseReasons(), 0u);
    }
    void Post(const char* name, UIController* owner = nullptr) {
        EventBus::GetInstance()->Post(name, reinterpret_cast<intptr_t>(owner));
    }
    std::string Translation(const char* key) { return controller->ExpandTokens(TranslateHintText(key)); }
    // Steps until the popup is open and its slide-in has run: the slide
    // starts after the hint's delay (at most 1.5 s).
    bool StepUntilShown() {
        for (int i = 0; i < kStepCap && !controller->IsOpen(); ++i) Step();
        if (!controller->IsOpen()) return false;
        StepFrames(kLongestDelayFrames);
        return StepUntilAnimationEnded(kRoot, "slideIn");
    }
    static constexpr int kLongestDelayFrames = 100;
    // Steps until the test holds; false (and a failure) at the step cap.
    template <typename Test>
    bool StepUntil(Test test) {
        for (int i = 0; i < kStepCap; ++i) {
            if (test()) return true;
            Step();
        }
        ADD_FAILURE() << "not reached after " << kStepCap << " steps";
        return false;
    }
    HintController* controller = nullptr;
};

TEST_F(Hints, EveryHintNameHasItsText) {
    // A missing text shows only the target, or nothing new.
    for (size_t i = 0; i < GetHintCount(); ++i) {
        SCOPED_TRACE(GetHint(i).name);
        EXPECT_TRUE(controller->HasTranslation(GetHint(i).name));
    }
    EXPECT_FALSE(controller->HasTranslation("noSuchHint"));
}

// Every bracketed word in a hint's text is one the hints fill in; any other
// would reach the player as written.
TEST_F(Hints, EveryHintTextUsesOnlyTokensTheHintsFill) {
    const std::set<std::string> filled = {"[MUSO]",     "[BESTATTR]", "[BANDNAME]", "[ROLE]",
                                          "[HESHE]",    "[HISHER]",   "[HIMHER]",   "[CHART NUMBER]",
                                          "[ITEM]",     "[HOURS]",    "[GENRE]",    "[LYRICS]",
                                          "[SONGNAME]", "[PTS]",      "[NRESTORED]"};
    for (size_t i = 0; i < GetHintCount(); ++i) {
        const std::string text = TranslateHintText(GetHint(i).name);
        for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
            const size_t close = text.find(']', open);
            const std::string token =
                text.substr(open, close == std::string::npos ? close : close - open + 1);
            EXPECT_TRUE(filled.count(token)) << GetHint(i).name << ": " << text;
        }
    }
}

// The repeat warning comes while the next song is being chosen, when a game
// just loaded has no current song to take a genre from (seen after a restart
// at the third song): its text reads whole without one.
TEST_F(Hints, TheRepeatWarningReadsWholeWithoutACurrentSong) {
    ASSERT_EQ(model->GetCurrentSong(), nullptr);
    Post("goOnRepeatGenre");
    ASSERT_TRUE(StepUntilShown());
    const std::string shown = Text(kText);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.find('['), std::string::npos) << shown;
    EXPECT_EQ(shown.find('*'), std::string::npos) << shown;
}

TEST_F(Hints, AChainShowsInTurnAndTheLastPressDismisses) {
    Post("FirstMuso");
    ASSERT_EQ(controller->GetQueueLength(), 3);
    // A hub hint waits among the hub's popups until the hub is idle.
    EXPECT_FALSE(controller->IsOpen());
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(controller->GetParent(), hub.get());
    EXPECT_EQ(model->GetPauseReasons() & kPauseHint, static_cast<uint32_t>(kPauseHint));
    EXPECT_EQ(TouchLayer(), HintController::kHintLayer);
    EXPECT_EQ(Text(kText), Translation("FirstMuso"));
    EXPECT_EQ(audio.CountSound(kSoundWhooshIn), 1);

    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(Text(kText), Translation("FirstMusoC"));
    EXPECT_TRUE(IsPlaying(kHintControllerPanel, "popText"));
    EXPECT_TRUE(IsEnabled("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image1"));
    ASSERT_TRUE(StepUntilAnimationEnded(kHintControllerPanel, "popText"));
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(Text(kText), Translation("FirstMusoCC"));
    EXPECT_EQ(CountPosted(HintController::kDismissedEvent), 0);

    ASSERT_TRUE(StepUntilAnimationEnded(kHintControllerPanel, "popText"));
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(CountPosted(HintController::kDismissedEvent), 1);
    EXPECT_TRUE(controller->IsDismissed());
    EXPECT_EQ(controller->GetLastHintName(), "FirstMusoCC");
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_EQ(TouchLayer(), -1);
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    // The slide-out ends with the root and the panel switched off.
    EXPECT_TRUE(StepUntil([&] { return !IsEnabled(kRoot); }));
    EXPECT_FALSE(IsEnabled(kHintControllerPanel));
}

TEST_F(Hints, DuplicatesAreDroppedAndOneShotsReArmOnReset) {
    Post("lessThanFourError");
    Post("lessThanFourError");
    EXPECT_EQ(controller->GetQueueLength(), 1);

    controller->ClearQueue();
    Post("FirstMuso");
    EXPECT_EQ(controller->GetQueueLength(), 3);
    controller->ClearQueue();
    Post("FirstMuso");
    EXPECT_EQ(controller->GetQueueLength(), 0);
    controller->ResetHints();
    Post("FirstMuso");
    EXPECT_EQ(controller->GetQueueLength(), 3);
    Post("noSuchHint");
    EXPECT_EQ(controller->GetQueueLength(), 3);
    // Names other screens post that have no row are ignored, as is the band
    // manager's "notenoughcash", a notification only.
    controller->ClearQueue();
    for (const char* name :
         {"Item special", "newAccountNoBandName", "internationalTopTenPeak", "notenoughcash"}) {
        Post(name);
        EXPECT_EQ(FindHint(name), nullptr) << name;
    }
    EXPECT_EQ(controller->GetQueueLength(), 0);
}

TEST_F(Hints, APopupEmptiedWhileItWaitedClosesAndLeavesTheModelRunning) {
    hub->OpenChild(hub->GetChild(HubChild::Training));
    Post("lessThanFourError");
    ASSERT_EQ(hub->GetPendingPopups().size(), 1u);
    controller->ClearQueue();
    hub->GetChild(HubChild::Training)->Close();
    StepFrames(3);
    EXPECT_TRUE(hub->GetPendingPopups().empty());
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    EXPECT_EQ(TouchLayer(), -1);
}

TEST_F(Hints, AnOwnedHintGoesFirstAndOpensOverItsOwnerWhileTheHubsWaits) {
    UIController* training = hub->GetChild(HubChild::Training);
    hub->OpenChild(training);
    Post("lessThanFourError");
    StepFrames(5);
    EXPECT_FALSE(controller->IsOpen());

    Post("fireFourError", training);
    EXPECT_TRUE(controller->IsOpen());
    EXPECT_EQ(controller->GetParent(), training);
    // Behind the other owned hint, ahead of the hub's.
    Post("basementFourError", training);
    ASSERT_EQ(controller->GetQueueLength(), 3);
    EXPECT_EQ(controller->GetQueue()[0]->name, "fireFourError");
    EXPECT_EQ(controller->GetQueue()[1]->name, "basementFourError");
    EXPECT_EQ(controller->GetQueue()[2]->name, "lessThanFourError");

    StepFrames(kLongestDelayFrames);
    ASSERT_TRUE(StepUntilAnimationEnded(kRoot, "slideIn"));
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(controller->GetParent(), training);
    EXPECT_EQ(Text(kText), Translation("basementFourError"));
    ASSERT_TRUE(StepUntilAnimationEnded(kHintControllerPanel, "popText"));
    ASSERT_TRUE(Press(kMain));
    // The next one belongs to the hub: the popup leaves the training screen
    // and waits for the hub to be idle.
    EXPECT_FALSE(controller->IsOpen());
    StepFrames(30);
    EXPECT_FALSE(controller->IsOpen());
    // Nothing of the finished hint stays drawn over the screen meanwhile.
    EXPECT_FALSE(IsEnabled(kRoot)) << Text(kText);
    training->Close();
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(controller->GetParent(), hub.get());
    EXPECT_EQ(Text(kText), Translation("lessThanFourError"));
}

// An owned hint posted while another shows queues behind it (the shown one's
// button finishes the front hint), and moves the popup to its owner when its
// turn comes, sliding in whole and holding the touches.
TEST_F(Hints, AnOwnedHintWaitsForTheOneOnShowThenMovesToItsOwner) {
    Post("lessThanFourError");
    ASSERT_TRUE(StepUntilShown());
    UIController* training = hub->GetChild(HubChild::Training);
    hub->OpenChild(training);
    Post("fireFourError", training);
    ASSERT_EQ(controller->GetQueueLength(), 2);
    EXPECT_EQ(controller->GetQueue().front()->name, "lessThanFourError");
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(controller->GetLastHintName(), "lessThanFourError");
    ASSERT_TRUE(StepUntilShown());
    StepFrames(30);
    EXPECT_EQ(controller->GetParent(), training);
    EXPECT_TRUE(IsEnabled(kRoot));
    EXPECT_TRUE(IsEnabled(kHintControllerPanel));
    EXPECT_EQ(Text(kText), Translation("fireFourError"));
    EXPECT_EQ(TouchLayer(), HintController::kHintLayer);
}

TEST_F(Hints, TheSecondaryButtonActsAndEmptiesTheQueue) {
    server->SetStat("energy_drinks", 0);
    Post("recordZeroEnergy");
    Post("lessThanFourError");
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(controller->GetSecondaryAction(), HintSecondaryAction::OpenDrinksStore);
    ASSERT_TRUE(IsEnabled(kSecondary));
    ASSERT_TRUE(Press(kSecondary));
    EXPECT_EQ(controller->GetQueueLength(), 0);
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    EXPECT_EQ(TouchLayer(), -1);
}

// The first solo's hint holds the solo panel's OK; a second after its last
// page the hub gives the panel its OK back.
TEST_F(Hints, TheFirstSolosHintGivesThePanelItsOkASecondAfterItEnds) {
    constexpr const char* kSoloOk = "ChallengeScreen.ScreenAnchor.SoloPanel@OkButton";
    server->SetStat("tutorial", 5);
    ISoloScreen* solo = hub->GetSoloScreen();
    ASSERT_NE(solo, nullptr);
    solo->OpenForMusician(model->GetBand().front());
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(Text(kText), Translation("FirstSoloAppear"));
    ASSERT_TRUE(Press(kMain));
    ASSERT_TRUE(StepUntilAnimationEnded(kHintControllerPanel, "popText"));
    EXPECT_EQ(Text(kText), Translation("FirstSoloAppearC"));
    ASSERT_TRUE(Press(kMain));
    auto okTakesTouches = [&] {
        Gantry::Component* ok = Find(kSoloOk);
        return ok != nullptr && ok->FindProperty<bool>("inputEnabled")->GetValue();
    };
    EXPECT_FALSE(okTakesTouches());
    StepFrames(54);  // 0.9 s
    EXPECT_FALSE(okTakesTouches());
    StepFrames(12);
    EXPECT_TRUE(okTakesTouches());
}

TEST_F(Hints, ButtonsAndSecondaryActionByHint) {
    struct Case {
        const char* hint;
        int32_t drinks;
        HintSecondaryAction action;
        bool main, secondary, facebook;
        const char* caption = "";
    };
    const Case cases[] = {
        {"recordZeroEnergy", 0, HintSecondaryAction::OpenDrinksStore, true, true, false, "BUY DRINKS"},
        {"recordZeroEnergy", 2, HintSecondaryAction::GiveEnergyDrink, true, true, false, "GIVE DRINK"},
        {"freejamZeroEnergy", 2, HintSecondaryAction::None, true, false, false},
        {"hireNoBasementError", 0, HintSecondaryAction::UpgradeVipLounge, true, true, false},
        {"FacebookPrompt", 0, HintSecondaryAction::None, false, true, true, "NOT NOW"},
        {"SpecialWarning", 0, HintSecondaryAction::None, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hint) + " with drinks " + std::to_string(c.drinks));
        controller->ResetHints();
        server->SetStat("energy_drinks", c.drinks);
        Post(c.hint);
        ASSERT_TRUE(StepUntilShown());
        EXPECT_EQ(controller->GetSecondaryAction(), c.action);
        EXPECT_EQ(IsEnabled(kMain), c.main);
        EXPECT_EQ(IsEnabled(kSecondary), c.secondary);
        EXPECT_EQ(IsEnabled(kFaceBook), c.facebook);
        EXPECT_EQ(IsEnabled("Hints@SaleSticker"), std::string(c.hint) == "SpecialWarning");
        // Every button shown says what it does, not what an earlier hint's said.
        if (c.secondary && c.action != HintSecondaryAction::UpgradeVipLounge)
            EXPECT_EQ(Text("Hints.ScreenAnchor.AssBoxPanel.SecondaryButton.ButtonText"), c.caption);
    }
    controller->ResetHints();
    Post("hireNoBasementError");
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(Text("Hints.ScreenAnchor.AssBoxPanel.SecondaryButton.ButtonText"),
              "BUY X" + std::to_string(server->GetVipLoungeUpgradeCost()));
}

// An unlock hint, once read, lights the store button's badge for the skin the
// rules just unlocked; another hint leaves the badge alone.
TEST_F(Hints, AnUnlockHintLightsTheStoreBadgeForWhatItUnlocked) {
    const std::string badge = HubPaths::StoreNewItemArea.GetPath();
    ASSERT_NE(Find(badge), nullptr);
    server->SetStat("tutorial", 13);
    server->SetStat("unlock_checkmate", 1);  // as the rules leave it when the skin unlocks
    for (const char* hint : {"lessThanFourError", "checkmateUnlock"}) {
        SCOPED_TRACE(hint);
        Find(badge)->SetEnabled(false);
        Post(hint);
        ASSERT_TRUE(StepUntilShown());
        ASSERT_TRUE(Press(kMain));
        EXPECT_EQ(IsEnabled(badge), std::string(hint) == "checkmateUnlock");
        ASSERT_TRUE(StepUntil([&] { return !IsEnabled(kRoot); }));
    }
}

// Raised for a hint, the quests button keeps the hub's challenge alert: a
// challenge done lights its flame again, however the flame went out.
TEST_F(Hints, TheRaisedQuestsButtonShowsTheChallengeAlert) {
    QuestRecord done("quest_hint_alert", "hint_alert_test", 1, "", 0, 0, 0, 0, "", 0);
    QuestRecord** slots = server->GetActiveQuests();
    QuestRecord* saved[3] = {slots[0], slots[1], slots[2]};
    slots[0] = &done;
    slots[1] = slots[2] = nullptr;
    server->SetStat("hint_alert_test", 1);
    server->SetStat("challenge_alert_played", 0);
    server->SetStat("tutorial", 14);
    hub->ShowHud();
    Gantry::Component* quests = Find(kTargetQuestsButton);
    ASSERT_NE(quests, nullptr);
    Post("DrinkDone");
    ASSERT_TRUE(StepUntilShown());
    ASSERT_TRUE(Press(kMain));
    ASSERT_TRUE(controller->IsPointing());
    // The flame goes out while the panel slides away.
    hub->GetWidgets().ExtinguishButtonFlame(quests);
    ASSERT_TRUE(StepUntil([&] { return quests->GetLayer() == HintController::kHintLayer; }));
    ASSERT_NE(hub->GetWidgets().GetFlameFlag(quests), nullptr);
    EXPECT_TRUE(*hub->GetWidgets().GetFlameFlag(quests)) << "the done challenge shows no alert";
    EXPECT_EQ(audio.CountSound(53), 1) << "the challenge alert";
    for (int i = 0; i < 3; ++i) slots[i] = saved[i];
}

TEST_F(Hints, APointedButtonTakesOnePressThenGivesBackTheScreen) {
    auto* record = dynamic_cast<ComponentButtonPush*>(Find(kTargetRecordButton));
    ASSERT_NE(record, nullptr);
    const uint32_t listeners = record->pushEvent.GetListenerCount();
    Post("NextSong");
    ASSERT_TRUE(StepUntilShown());
    ASSERT_TRUE(Press(kMain));
    EXPECT_TRUE(controller->IsPointing());
    EXPECT_EQ(CountPosted(HintController::kDismissedEvent), 0);
    ASSERT_TRUE(StepUntil([&] { return record->GetLayer() == HintController::kHintLayer; }));
    EXPECT_FALSE(IsEnabled(kHintControllerPanel));
    EXPECT_EQ(record->GetLayer(), HintController::kHintLayer);
    EXPECT_TRUE(IsPlaying(kTargetRecordButton, "hint"));
    // Lit, then moved to the raised layer.
    ASSERT_NE(hub->GetWidgets().GetFlameFlag(record), nullptr);
    EXPECT_TRUE(*hub->GetWidgets().GetFlameFlag(record));
    auto lastStart = std::find_if(effects.calls.rbegin(), effects.calls.rend(),
                                  [](const EffectCall& c) { return c.what == "start record_flame"; });
    ASSERT_NE(lastStart, effects.calls.rend());
    EXPECT_EQ(lastStart->layer, 1);
    EXPECT_EQ(TouchLayer(), HintController::kHintLayer);

    // A hint posted now waits for the press.
    Post("lessThanFourError");
    EXPECT_EQ(controller->GetQueueLength(), 1);
    EXPECT_FALSE(IsEnabled(kRoot));

    Press(kTargetRecordButton);
    EXPECT_FALSE(controller->IsPointing());
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_EQ(record->GetLayer(), 0);
    EXPECT_FALSE(*hub->GetWidgets().GetFlameFlag(record));
    EXPECT_EQ(TouchLayer(), -1);
    EXPECT_EQ(record->pushEvent.GetListenerCount(), listeners);
    EXPECT_EQ(model->GetPauseReasons() & kPauseHint, 0u);
    // The press refills the panel with the waiting hint but does not slide
    // it in: the hint waits for the next one posted.
    EXPECT_EQ(Text(kText), Translation("lessThanFourError"));
    StepFrames(kLongestDelayFrames);
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_FALSE(IsEnabled(kRoot));
    EXPECT_FALSE(hub->IsChildOpenOrQueued(controller));
    EXPECT_EQ(controller->GetQueueLength(), 1);
    Post("fireFourError");
    ASSERT_TRUE(StepUntilShown());
    EXPECT_EQ(Text(kText), Translation("lessThanFourError"));
    EXPECT_EQ(TouchLayer(), HintController::kHintLayer);
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(Text(kText), Translation("fireFourError"));
    ASSERT_TRUE(StepUntilAnimationEnded(kHintControllerPanel, "popText"));
    ASSERT_TRUE(Press(kMain));
    EXPECT_EQ(controller->GetQueueLength(), 0);
    EXPECT_EQ(TouchLayer(), -1);
    EXPECT_EQ(model->GetPauseReasons() & kPauseHint, 0u);
}

// A target under which no button can be pressed must not hold the popup:
// with its text the hint finishes like a last hint, without it nothing waits
// (and the hint, already out of the queue, is not shown again).
TEST_F(Hints, ATargetWithoutAButtonFinishesTheHint) {
    for (const bool texts : {true, false}) {
        SCOPED_TRACE(texts ? "with its text" : "without its text");
        if (!texts) {
            BandModelSeams seams = model->GetSeams();
            seams.texts = nullptr;
            model->SetSeams(seams);
        }
        controller->ResetHints();
        posted.clear();
        // The store is not on screen: its back button resolves to nothing.
        Post("StoreBack");
        for (int i = 0; i < kStepCap && !controller->IsOpen(); ++i) Step();
        ASSERT_TRUE(controller->IsOpen() || !texts);
        if (texts) {
            StepFrames(kLongestDelayFrames);
            ASSERT_TRUE(StepUntilAnimationEnded(kRoot, "slideIn"));
            ASSERT_TRUE(Press(kMain));
        }
        EXPECT_FALSE(controller->IsPointing());
        EXPECT_FALSE(controller->IsOpen());
        EXPECT_EQ(controller->GetQueueLength(), 0);
        EXPECT_EQ(TouchLayer(), -1);
        EXPECT_EQ(CountPosted(HintController::kDismissedEvent), 1);
        EXPECT_EQ(model->GetPauseReasons() & kPauseHint, 0u);
        StepFrames(30);
        // The next hint is not held back.
        Post("lessThanFourError");
        for (int i = 0; i < kStepCap && !controller->IsOpen(); ++i) Step();
        EXPECT_TRUE(controller->IsOpen());
    }
}

// The game closes the store (a store reply) under its Back hint. On show,
// the hint keeps its panel and its button, which lets everything go; while
// it points at the store's own Back button, a button no one can press any
// more, the pointing ends with the store: before, the popup stayed open with
// the touches held for that button and the model paused.
TEST_F(Hints, AHintOverAScreenThatClosesLetsGo) {
    UIController* shop = hub->GetChild(HubChild::Shop);
    for (const bool pointing : {false, true}) {
        SCOPED_TRACE(pointing ? "pointing" : "on show");
        controller->ResetHints();
        hub->OpenShop("drink", "", nullptr);
        ASSERT_TRUE(shop->IsOpen());
        StepFrames(60);
        Post("StoreBack", shop);
        ASSERT_TRUE(StepUntilShown());
        ASSERT_EQ(controller->GetParent(), shop);
        if (pointing) {
            ASSERT_TRUE(Press(kMain));
            ASSERT_TRUE(controller->IsPointing());
        }
        hub->CloseShop();
        ASSERT_TRUE(StepUntilClosed(shop));
        StepFrames(60);
        if (!pointing) {
            EXPECT_TRUE(IsEnabled(kHintControllerPanel));
            ASSERT_TRUE(Press(kMain));
            // No button of the closed store can take the press: the hint finishes.
            StepFrames(60);
        }
        EXPECT_FALSE(controller->IsPointing());
        EXPECT_FALSE(controller->IsOpen());
        EXPECT_EQ(TouchLayer(), -1);
        EXPECT_EQ(model->GetPauseReasons(), 0u);
        // The next hint slides in.
        Post("lessThanFourError");
        ASSERT_TRUE(StepUntilShown());
        EXPECT_TRUE(IsEnabled(kHintControllerPanel));
        EXPECT_EQ(Text(kText), Translation("lessThanFourError"));
        ASSERT_TRUE(Press(kMain));
        StepFrames(60);
    }
}

TEST_F(Hints, EveryResetClosesAtOnceAndFreesTheScreen) {
    struct Case {
        const char* name;
        void (*reset)(Hints&);
    };
    const Case cases[] = {
        {"ResetHints", [](Hints& t) { t.controller->ResetHints(); }},
        {"ClearQueue", [](Hints& t) { t.controller->ClearQueue(); }},
        {"the hub's ClearQueuedHints", [](Hints& t) { t.hub->ClearQueuedHints(); }},
        {"the hub's reset after a load", [](Hints& t) { t.hub->ResetHub(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->ResetHints();
        Post("lessThanFourError");
        Post("fireFourError");
        ASSERT_TRUE(StepUntilShown());
        ASSERT_EQ(TouchLayer(), HintController::kHintLayer);
        c.reset(*this);
        EXPECT_EQ(controller->GetQueueLength(), 0);
        EXPECT_FALSE(controller->IsOpen());
        EXPECT_FALSE(IsEnabled(kRoot));
        EXPECT_EQ(TouchLayer(), -1);
        EXPECT_FALSE(hub->HasOpenChild());
        EXPECT_EQ(model->GetPauseReasons(), 0u);
        // A popup raised over the hint (the sign-in box) keeps its hold.
        controller->ResetHints();
        Post("lessThanFourError");
        ASSERT_TRUE(StepUntilShown());
        Gantry::UIManager::GetInstance().SetModalLayer(1);
        c.reset(*this);
        EXPECT_FALSE(controller->IsOpen());
        EXPECT_EQ(TouchLayer(), 1);
        Gantry::UIManager::GetInstance().SetModalLayer(-1);
    }
}

// The game's own message box (a connection error, say) holds the touches on
// the game's top UI layer, which is the hint's 2 too. A reset lets go of the
// hint's own hold only: the box keeps the touches while it is up, and once it
// is answered the screen takes touches again, whatever the order.
class HintsUnderADialog : public Hints {
public:
    void SetUp() override {
        Hints::SetUp();
        previousResponder_ = Gantry::Dialog_Linux::SetResponder(nullptr);
        previousPresenter_ = Gantry::Dialog_Linux::SetPresenter(&popup);
        Gantry::Dialog_Linux::SetRoute(Gantry::DialogRoute::kGameOnly);
    }
    void TearDown() override {
        Gantry::DialogManager::GetInstance().Clear();
        Gantry::Dialog_Linux::SetRoute(Gantry::DialogRoute::kSystemBoxFirst);
        Gantry::Dialog_Linux::SetPresenter(previousPresenter_);
        Gantry::Dialog_Linux::SetResponder(previousResponder_);
        Hints::TearDown();
    }
    void RaiseDialog() {
        Gantry::DialogManager::GetInstance().ShowDialog1(
            "Connection error", "Try again.", "OK",
            Gantry::DialogCallback(this, &HintsUnderADialog::Answered), true);
    }
    void Answered(int32_t) { ++answers; }
    // The layer the app gives its message box: the top one the game draws.
    static constexpr int32_t kDialogLayer = 2;
    Gantry::DialogPopup popup{kDialogLayer};
    int answers = 0;

private:
    Gantry::DialogResponder previousResponder_ = nullptr;
    Gantry::IDialogPresenter* previousPresenter_ = nullptr;
};

TEST_F(HintsUnderADialog, AResetLeavesTheBoxItsHoldAndTheScreenTakesTouchesOnceItIsAnswered) {
    struct Case {
        const char* name;
        bool hintShown;  // a hint is up when the box comes
        bool answerBeforeReset;
    };
    const Case cases[] = {
        {"the box alone", false, false},
        {"the box over a hint, reset first", true, false},
        {"the box over a hint, answered first", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->ResetHints();
        ASSERT_EQ(TouchLayer(), -1);
        if (c.hintShown) {
            Post("lessThanFourError");
            ASSERT_TRUE(StepUntilShown());
            ASSERT_EQ(TouchLayer(), HintController::kHintLayer);
        }
        answers = 0;
        RaiseDialog();
        Step();
        ASSERT_TRUE(popup.IsUp());
        ASSERT_EQ(TouchLayer(), kDialogLayer);
        if (c.answerBeforeReset) {
            ASSERT_TRUE(popup.HandleKey(Gantry::DialogPopup::Key::kAccept));
            EXPECT_EQ(TouchLayer(), HintController::kHintLayer)
                << "the hint under the box holds the touches again";
        }
        hub->ResetHub();
        EXPECT_FALSE(controller->IsOpen());
        if (!c.answerBeforeReset) {
            EXPECT_EQ(TouchLayer(), kDialogLayer) << "the reset freed the box's hold while it is up";
            ASSERT_TRUE(popup.IsUp());
            ASSERT_TRUE(popup.HandleKey(Gantry::DialogPopup::Key::kAccept));
        }
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(popup.IsUp());
        EXPECT_EQ(TouchLayer(), -1) << "the screen is left taking no touches";
    }
}

// Once the box over a hint is answered, the hint's own buttons take the
// touches, also when the box came in the frame the hint's slide-in set 64 and
// the hint's first step set its 2 under the box.
TEST_F(HintsUnderADialog, AnsweredTheHintUnderItTakesTouches) {
    struct Case {
        const char* name;
        int32_t layerWhenTheBoxComes;
    };
    const Case cases[] = {
        {"the box over the shown hint", HintController::kHintLayer},
        {"the box in the frame the hint set 64", HintController::kSlideInLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->ResetHints();
        Post("lessThanFourError");
        ASSERT_TRUE(StepUntil([&] { return TouchLayer() == c.layerWhenTheBoxComes; }));
        RaiseDialog();
        ASSERT_TRUE(popup.IsUp());
        ASSERT_EQ(TouchLayer(), kDialogLayer);
        ASSERT_TRUE(StepUntilShown());
        ASSERT_TRUE(popup.HandleKey(Gantry::DialogPopup::Key::kAccept));
        EXPECT_EQ(TouchLayer(), HintController::kHintLayer) << "the layer after the box";
        Step();
        EXPECT_TRUE(Press(kMain)) << "the hint's button takes no touch";
        StepFrames(120);
        EXPECT_FALSE(controller->IsOpen());
        EXPECT_EQ(TouchLayer(), -1);
    }
}

TEST_F(Hints, PictureAndImagesFollowTheHint) {
    MusicianHandle* member = model->GetBand().front();
    ASSERT_NE(member->GetRecord(), nullptr);
    const std::string big = "textures/" + member->GetRecord()->sprite + "_big.tex";
    struct Case {
        const char* hint;
        std::string picture;
        bool shadow;
        int images;  // enabled images, from Image1
    };
    const Case cases[] = {
        {"lessThanFourError", "ass_teaching.png", true, 0},
        {"FirstSoloPrompt", "tutorial_click.png", false, 0},
        {"good_event_1", big, true, 0},
        {"noEnergyRecord", "ass_unimpressed.png", true, 3},
        {"truckIcon", "ass_explaining.png", true, 1},
        {"soloBoosterIntro", "ass_teaching.png", true, 1},  // its image is a blank name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        controller->ResetHints();
        controller->SetMusician(member);
        Post(c.hint);
        ASSERT_TRUE(StepUntilShown());
        Gantry::Component* picture = Find("Hints.ScreenAnchor.AssBoxPanel.AssistantImage");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(
            std::string(picture->FindProperty<Gantry::AsciiString>("SpriteFrameName")->GetValue().CStr()),
            c.picture);
        auto* drawn = dynamic_cast<Gantry::ComponentTexture*>(picture);
        ASSERT_NE(drawn, nullptr);
        EXPECT_NE(drawn->GetTexture(), nullptr) << "the picture has its frame";
        EXPECT_EQ(IsEnabled("Hints.ScreenAnchor.AssBoxPanel.AssistantShadow"), c.shadow);
        EXPECT_EQ(IsEnabled("Hints.ScreenAnchor.AssBoxPanel.HintImages"), c.images > 0);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(IsEnabled("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image" + std::to_string(i)),
                      c.images > 0 && i <= c.images)
                << i;
        const float height = Find(kText)->FindProperty<float>("height")->GetValue();
        EXPECT_EQ(height, c.images > 0 ? 180.0f : 300.0f);
        const Gantry::Vector3 at = Find(kText)->FindProperty<Gantry::Vector3>("position")->GetValue();
        EXPECT_EQ(at.y, c.images > 0 ? -70.0f : -17.0f);
        if (std::string_view(c.hint) == "soloBoosterIntro") {
            // The blank name keeps the text beside the picture's place and draws nothing there.
            auto* image = dynamic_cast<Gantry::ComponentTexture*>(
                Find("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image1"));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetTexture(), nullptr);
        }
    }
    // The layout's third image sits where its JSON puts it.
    const Gantry::Vector3 third = Find("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image3")
                                      ->FindProperty<Gantry::Vector3>("position")
                                      ->GetValue();
    EXPECT_EQ(third.x, 80.0f);
    EXPECT_EQ(third.y, 10.0f);
}

// The band button's hint labels the button's picture in words a player
// reads, not a string-table key marked as missing.
TEST_F(Hints, TheBandButtonsPictureIsLabelledInWords) {
    Post("OpenStudio");
    ASSERT_TRUE(StepUntilShown());
    ASSERT_TRUE(Press(kMain));
    ASSERT_EQ(Text(kText), Translation("OpenStudioC"));
    auto* label =
        dynamic_cast<Gantry::ComponentText*>(Find("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image1.Text"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsEnabled());
    const std::string key = label->FindProperty<Gantry::AsciiString>("text")->GetValue().CStr();
    EXPECT_EQ(key, "MY BAND");
    // The label translates its text: without a row the player reads "*MY BAND".
    EXPECT_TRUE(label->FindProperty<bool>("localiseText")->GetValue());
    EXPECT_TRUE(controller->HasTranslation(key.c_str())) << key;
    // It stands clear of the picture it names, inside the panel.
    Step();
    auto* picture = dynamic_cast<Gantry::ComponentVisual*>(label->GetParent());
    auto* panel = dynamic_cast<Gantry::ComponentVisual*>(Find("Hints.ScreenAnchor.AssBoxPanel.Backdrop"));
    ASSERT_TRUE(picture != nullptr && panel != nullptr);
    const Gantry::UIRect caption = label->GetWorldBounds();
    const auto apart = [](const Gantry::UIRect& a, const Gantry::UIRect& b) {
        return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
    };
    EXPECT_TRUE(apart(caption, picture->GetWorldBounds())) << "the caption lies over the picture";
    const Gantry::UIRect box = panel->GetWorldBounds();
    EXPECT_TRUE(caption.x0 >= box.x0 && caption.x1 <= box.x1 && caption.y0 >= box.y0 && caption.y1 <= box.y1)
        << "the caption leaves the panel";
}

// ---- text tokens ----

TEST_F(Hints, TokensExpandAsATable) {
    ASSERT_FALSE(model->GetBand().empty());
    MusicianHandle* member = model->GetBand().front();
    MusicianRecord* record = member->GetRecord();
    ASSERT_NE(record, nullptr);
    record->gender = "M";
    record->lyrics = record->creativity = record->melody = record->rhythm = record->polish = 40;
    server->GetPlayer().bandName = "The [BANDNAME]";

    controller->SetMusician(nullptr);
    EXPECT_EQ(controller->ExpandTokens("[MUSO] [BESTATTR] [HESHE] [HISHER] [HIMHER] [UNKNOWN]"),
              "[MUSO] [BESTATTR] She her her [UNKNOWN]");

    controller->SetMusician(member);
    controller->SetChartNumber(7);
    controller->SetSpecialOffer("Polish", 12);
    controller->SetRole("dj");
    struct Case {
        const char* text;
        std::string expanded;
    };
    const Case cases[] = {
        {"[BESTATTR]", "POLISH"},
        {"[HESHE] [HISHER] [HIMHER]", "He his him"},
        {"[MUSO]", Upper(TranslateHintText(record->name))},
        {"[BANDNAME]!", "THE [BANDNAME]!"},
        {"[ROLE]", "DECKS"},
        {"#[CHART NUMBER] [ITEM] [HOURS]h", "#7 POLISH 12h"},
        {"[NRESTORED]", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(controller->ExpandTokens(c.text), c.expanded);
    }
    EXPECT_EQ(controller->GetTokens().role, "decks");

    // A name without a translation reads as any missing text does.
    controller->SetSpecialOffer("no_such_item", 12);
    EXPECT_EQ(controller->ExpandTokens("[ITEM]!"), "*NO_SUCH_ITEM!");
    EXPECT_EQ(controller->FormatText("good_event_7", nullptr, "Polka Noir", "hit"),
              "A *POLKA NOIR magazine gave 'HIT' five stars!");

    // A later attribute wins a tie; lyrics must beat all four alone.
    record->polish = 10;
    EXPECT_EQ(controller->ExpandTokens("[BESTATTR]"), "MELODY");
    record->lyrics = 90;
    EXPECT_EQ(controller->ExpandTokens("[BESTATTR]"), "LYRICS");
}

// A timed sale passing ten minutes left hands the controller its item and
// raises the offer-warning flag the ending-offer hint is shown from.
TEST_F(Hints, AnEndingSaleRaisesTheOfferWarning) {
    RulesServices services = server->GetServices();
    services.hints = controller;
    server->SetServices(services);
    if (server->GetTimedSaleNames().empty()) server->RegisterTimedStats();
    EXPECT_EQ(controller->GetOfferWarning(), 0);
    server->SetStat("inap_drinks_01_sale", 600500);
    server->Update(1.0f);
    EXPECT_EQ(server->GetStat("inap_drinks_01_sale"), 599500);
    EXPECT_EQ(controller->GetOfferWarning(), 1);
    EXPECT_EQ(controller->GetTokens().itemName, "inap_drinks_01");
}

TEST_F(Hints, FormatTextFillsSongAndGenreAndRestoresTheValues) {
    controller->SetMusician(nullptr);
    const std::string text =
        controller->FormatText("viralHit", model->GetBand().front(), "Polish", "my song");
    EXPECT_EQ(text, "'MY SONG' has gone viral!");
    EXPECT_EQ(controller->GetTokens().musicianName, "");
    EXPECT_EQ(controller->GetTokens().songName, "");
    EXPECT_EQ(controller->GetTokens().genre, "");
    controller->PrepareEventText("good_event_7", nullptr, "Polish", "hit");
    EXPECT_EQ(controller->GetPreparedEventText(), "A POLISH magazine gave 'HIT' five stars!");
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
