// The hub's royalties and retention popups over the real back end: what they
// show, what OK grants, and that a second press or close grants nothing.
#include <gtest/gtest.h>

#include <locale>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Hub/RetentionRewards.h"
#include "Source/Game/Screens/Hub/RoyaltiesPopup.h"
#include "Source/Game/TextFormat.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Plays both popups the way a player meets them: back-end state is set first, the popup opens from
// the hub's queue, its OK button is pressed, and the stats are compared with values read before
// the opening. HubPopupsTest supplies the running hub with a band and the helpers that step frames
// until a popup has opened or closed. Reward amounts live in the back end, while the popup, the
// pause bits and the hub's cash counter have to agree with it. Order matters: a popup needs its
// amount and mode before it is pushed.
constexpr const char* kRoyaltiesPopup = "Royalties.RoyaltiesPopup";
constexpr const char* kRoyaltiesPanel = "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel";
constexpr const char* kRetentionAnchor = "RetentionRewards@CenterAnchor";

// The classic locale groups no digits, so this facet supplies the commas. The string "\3" is one
// character of value 3, and the last group size repeats: 1234567 becomes 1,234,567.
struct EnglishGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

class HubPopupsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ActionManager::GetInstance().Reset();
        // The locale takes ownership of the new facet and deletes it with the last locale that
        // uses it, so there is no delete here. The display locale outlives the test, which is why
        // TearDown puts the classic one back.
        SetDisplayLocale(std::locale(std::locale::classic(), new EnglishGrouping));
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
    }
    void TearDown() override {
        SetDisplayLocale(std::locale::classic());
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // A frame of the game's update with the scene's actions, which pop the
    // OK buttons in.
    void Frame() {
        Step();
        ActionManager::GetInstance().Update(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Returns false instead of failing when the popup has not opened within kStepCap frames, so
    // callers wrap it in ASSERT_TRUE. It suits only popups that stay open: one that shuts itself
    // at once would use up the cap.
    bool OpenFromQueue(UIController* popup) {
        hub->PushChild(popup);
        for (int i = 0; i < kStepCap && !popup->IsOpen(); ++i) Frame();
        if (!popup->IsOpen()) return false;
        Frames(90);  // slid in, OK popped in
        return true;
    }
    bool FramesUntilClosed(UIController* popup) {
        for (int i = 0; i < kStepCap && popup->IsOpen(); ++i) Frame();
        return !popup->IsOpen();
    }
    RoyaltiesPopup* Royalties() {
        return dynamic_cast<RoyaltiesPopup*>(hub->GetChild(HubChild::RoyaltiesPopup));
    }
    RetentionRewards* Retention() {
        return dynamic_cast<RetentionRewards*>(hub->GetChild(HubChild::RetentionRewards));
    }
};

TEST_F(HubPopupsTest, RoyaltiesShowGroupedAndCollectOnceIntoEarnedCash) {
    RoyaltiesPopup* popup = Royalties();
    ASSERT_NE(popup, nullptr);
    // The back end's pending sum and the popup's displayed amount are set separately. Giving both
    // the same number lets one value check the text as well as the payment.
    server->SetPendingRoyalties(1234567);
    const int32_t cash = server->GetStat("cash");
    const int32_t earned = server->GetStat("cash_earned");
    popup->SetIntroMode(false);
    popup->SetAmount(1234567);
    ASSERT_TRUE(OpenFromQueue(popup));
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_EQ(model->GetPauseReasons() & kPauseScreen, kPauseScreen);
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + "@CashRoyalties"), "1,234,567");
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + "@RoyaltiesLabel"), "WelcomeBackRoyalties");
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + ".OkButton.ComponentText"), "COLLECT");
    // The amount beside its coin, and everything on the popup's own panel.
    ASSERT_TRUE(StepUntilAnimationEnded(kRoyaltiesPopup, "slideIn"));
    // World bounds move with a sliding panel, so they are read only once "slideIn" has ended. The
    // coin's right edge may touch the amount's left edge but not pass it.
    const Gantry::UIRect coin = Find(std::string(kRoyaltiesPanel) + "@RoyaltiesIcon")->GetWorldBounds();
    const Gantry::UIRect amount = Find(std::string(kRoyaltiesPanel) + "@CashRoyalties")->GetWorldBounds();
    EXPECT_LE(coin.x1, amount.x0) << "the coin does not sit under the amount";
    for (const char* part : {"@CashRoyalties", "@RoyaltiesIcon", "@RoyaltiesLabel", ".OkButton"})
        EXPECT_TRUE(StandsOnOpaquePanel(std::string(kRoyaltiesPanel) + part, kRoyaltiesPanel)) << part;

    Press(std::string(kRoyaltiesPanel) + ".OkButton");
    // The popup is still sliding out: neither a second press nor the hub's
    // close collects again.
    Press(std::string(kRoyaltiesPanel) + ".OkButton");
    popup->RequestClose();
    // Two presses and a close request came before this, and cash was read before the opening. A
    // repeated payment would leave the stat a further 1,234,567 too high.
    EXPECT_EQ(server->GetStat("cash"), cash + 1234567);
    EXPECT_EQ(server->GetStat("cash_earned"), earned + 1234567);
    EXPECT_EQ(server->GetPendingRoyalties(), 0);

    ASSERT_TRUE(FramesUntilClosed(popup));
    EXPECT_FALSE(popup->IsBuilt()) << "the screen loads afresh at the next opening";
    // The hub's close released the popup's pause once, and nothing else.
    EXPECT_EQ(model->GetPauseReasons() & kPauseScreen, 0u);
}

// Pause reasons are bits: the popup's close clears reason 1 and its
// open-screen bit, also when another screen had set the same reason.
TEST_F(HubPopupsTest, RoyaltiesCloseClearsTheScreenReasonItHeld) {
    RoyaltiesPopup* popup = Royalties();
    server->SetPendingRoyalties(500);
    popup->SetIntroMode(false);
    popup->SetAmount(500);
    ASSERT_TRUE(OpenFromQueue(popup));
    // Sets a bit that the open popup already holds. If pauses were counted per reason, one close
    // would leave this second one standing and the checks below would fail.
    model->Pause(kPauseScreen);
    Press(std::string(kRoyaltiesPanel) + ".OkButton");
    ASSERT_TRUE(FramesUntilClosed(popup));
    EXPECT_EQ(model->GetPauseReasons() & kPauseScreen, 0u);
    EXPECT_EQ(model->GetOpenScreens() & kPauseScreen, 0u);
}

TEST_F(HubPopupsTest, RoyaltiesBelowOneCloseAtOnceAndKeepThePendingAmount) {
    RoyaltiesPopup* popup = Royalties();
    server->SetPendingRoyalties(0);
    popup->SetIntroMode(false);
    popup->SetAmount(0);
    const int32_t cash = server->GetStat("cash");
    hub->PushChild(popup);
    Frames(3);
    EXPECT_FALSE(popup->IsOpen());
    // IsOpen() is also false for a popup still waiting its turn, so this check rules out that it
    // is merely queued.
    EXPECT_FALSE(hub->IsChildOpenOrQueued(popup));
    EXPECT_EQ(server->GetStat("cash"), cash);
    EXPECT_EQ(model->GetPauseReasons() & kPauseScreen, 0u);
}

TEST_F(HubPopupsTest, RoyaltiesIntroductionTakesTwoPressesAndMakesThePaymentDue) {
    RoyaltiesPopup* popup = Royalties();
    server->GetPlayer().royalties.push_back(RoyaltyEntry("First Song", 10));
    server->GetPlayer().royalties.front().countdown = 500.0f;
    // Unlike the tests above, this one never calls SetIntroMode or SetAmount; the introduction has
    // to appear without the test choosing it.
    hub->OpenRoyaltiesPopup();
    ASSERT_TRUE(OpenFromQueue(popup));
    EXPECT_FALSE(IsEnabled(std::string(kRoyaltiesPanel) + "@CashRoyalties"));
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + "@RoyaltiesLabel"), "KarmaHi");
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + ".OkButton.ComponentText"), "OK");

    Press(std::string(kRoyaltiesPanel) + ".OkButton");
    EXPECT_EQ(Text(std::string(kRoyaltiesPanel) + "@RoyaltiesLabel"), "KarmaHi2");
    EXPECT_TRUE(popup->IsOpen()) << "the first press only turns the page";
    // The countdown began at 500. The bound leaves 100 for time that may run off while frames are
    // stepped, yet still catches a first press that sets it to 0.
    EXPECT_GT(server->GetPlayer().royalties.front().countdown, 400.0f);

    Press(std::string(kRoyaltiesPanel) + ".OkButton");
    EXPECT_EQ(server->GetPlayer().royalties.front().countdown, 0.0f);
    ASSERT_TRUE(FramesUntilClosed(popup));
    EXPECT_FALSE(popup->IsIntroMode());
}

TEST_F(HubPopupsTest, RetentionOkGrantsEachSetRewardOnce) {
    struct Case {
        const char* what;
        bool drinks, coins;
        const char* label;
    };
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    // Both cases reuse the hub's one popup, so the second also shows that it can open again after
    // a close. Stats are read afresh in each round because the first round's grants stay in the
    // back end.
    for (const Case& c :
         {Case{"both set: the drinks show, OK grants both", true, true, "Here's some free drinks!"},
          Case{"coins only", false, true, "Here's some free coin!"}}) {
        SCOPED_TRACE(c.what);
        RetentionRewards* popup = Retention();
        ASSERT_NE(popup, nullptr);
        server->SetStat(RetentionRewards::kDrinksStat, c.drinks ? 1 : 0);
        server->SetStat(RetentionRewards::kCoinsStat, c.coins ? 1 : 0);
        const int32_t drinks = server->GetStat("energy_drinks");
        const int32_t cash = server->GetStat("cash");
        ASSERT_TRUE(OpenFromQueue(popup));
        EXPECT_EQ(Text(std::string(kRetentionAnchor) + ".RewardsPopupPanel.RewardsLabel"), c.label);

        Press(std::string(kRetentionAnchor) + "@OkButton");
        popup->Close();  // a second OK while it slides out
        EXPECT_EQ(server->GetStat("energy_drinks"),
                  drinks + (c.drinks ? balance->retentionDrinkRewardAmount : 0));
        EXPECT_EQ(server->GetStat("cash"), cash + (c.coins ? balance->retentionCoinRewardAmount : 0));
        // With both flags set the label speaks of drinks only, yet the coins are paid too and both
        // flags are cleared. A flag left at 1 would mark a reward as still owed.
        EXPECT_EQ(server->GetStat(RetentionRewards::kDrinksStat), 0);
        EXPECT_EQ(server->GetStat(RetentionRewards::kCoinsStat), 0);
        // The counter on screen has to match the back end's cash already here, while the popup may
        // still be sliding out.
        EXPECT_EQ(hub->GetCounters().Get(kCounterCash).shown, server->GetStat("cash"));
        ASSERT_TRUE(FramesUntilClosed(popup));
        EXPECT_EQ(model->GetPauseReasons() & kPauseScreen, 0u);
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
