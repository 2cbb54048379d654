// Local notifications, the returning-player popups and the rate prompt.
#include <gtest/gtest.h>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Screens/Hub/HubNotifications.h"
#include "config/Deployment.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Checks which local notifications are scheduled for a given set of delays, and when the hub shows
// its rate prompt and reward popups. The table test needs no hub: it hands NotificationTimes to
// HubNotifications::Schedule and compares what a recording notifier caught. The HubReturning tests
// drive a running hub, setting server stats and stepping frames before they look at dialogs,
// opened URLs and pending popups. Two of them change the shared BalanceSettings singleton and put
// it back before asserting.
constexpr int32_t kNone = NotificationTimes::kNone;

// Keeps each call as "key@delay:data", so a whole schedule, order included, compares as one vector
// of strings. CancelAll also empties the list, so anything scheduled ahead of the cancel would be
// missing from the result.
class RecordingNotifier : public ILocalNotifier {
public:
    void CancelAll() override {
        ++cancels;
        scheduled.clear();
    }
    void Schedule(const std::string& key, int32_t delay, const char* data) override {
        // Null data becomes an empty tail, since appending a null pointer to a std::string is
        // undefined.
        scheduled.push_back(key + "@" + std::to_string(delay) + ":" + (data != nullptr ? data : ""));
    }
    int cancels = 0;
    std::vector<std::string> scheduled;
};

std::vector<std::string> Scheduled(const NotificationTimes& times) {
    RecordingNotifier notifier;
    HubNotifications::Schedule(times, notifier);
    EXPECT_EQ(notifier.cancels, 1);
    return notifier.scheduled;
}

// Step 13 lies past the tutorial, so the ordinary rules apply. Whatever a case leaves out stays
// kNone or empty and should send nothing.
NotificationTimes Times(int32_t energy, int32_t royalties, int32_t audition = kNone, int32_t import = kNone,
                        std::vector<int32_t> contacts = {}) {
    NotificationTimes t;
    t.tutorial = 13;
    t.energy = energy;
    t.royalties = royalties;
    t.audition = audition;
    t.import = import;
    t.contacts = std::move(contacts);
    return t;
}

TEST(HubNotificationTable, WhatGoesOutWhenTheGameLeaves) {
    struct Case {
        const char* what;
        NotificationTimes times;
        std::vector<std::string> expected;
    };
    // Every other delay is filled in too, so this case shows that step 12 suppresses them all, the
    // free gifts included.
    NotificationTimes tutorial = Times(1200, 900, 50, 60, {700});
    tutorial.tutorial = 12;
    NotificationTimes retention = Times(kNone, kNone);
    retention.retention = {{"Back1", 3600}, {"Back2", 86400}};
    // In the contacts row, each expected delay is 600 less than its input: 700 gives 100 and 2000
    // gives 1400. 730 would give 130, within 60 of 100, so it merges; 500 would fall below zero
    // and sends nothing. The input is unsorted, yet the result ascends.
    const Case cases[] = {
        {"tutorial step 12: that one alone", tutorial, {"TutorialNotification@10800:tutorial_notification"}},
        {"royalties before energy", Times(1200, 900), {"RoyaltiesNotification@900:royalties_notification"}},
        {"royalties inactive", Times(1200, kNone), {"RechargeNotification@1200:energy_notification"}},
        {"energy before royalties", Times(600, 900), {"RechargeNotification@600:energy_notification"}},
        {"nothing to wait for", Times(kNone, kNone), {}},
        {"audition before import",
         Times(kNone, kNone, 300, 400),
         {"AuditionNotification@300:audition_notification"}},
        {"import before audition",
         Times(kNone, kNone, 500, 400),
         {"UpgradeNotification@400:upgrade_notification"}},
        {"contacts merge within a minute",
         Times(kNone, kNone, kNone, kNone, {2000, 730, 700, 500}),
         {"HurryHireNotification@100:contact_expire_notification",
          "HurryHireNotification@1400:contact_expire_notification"}},
        {"the retention list replaces the free gifts",
         retention,
         {"Back1@3600:retention_notification", "Back2@86400:retention_notification"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected = c.expected;
        // Without a retention list, the two free gifts close every list after the tutorial.
        if (c.times.tutorial > 12 && c.times.retention.empty()) {
            // 169200 and 342000 seconds are 47 and 95 hours, each one hour short of the number in
            // its data string.
            expected.push_back("FreeCoinNotification@169200:retention48_notification");
            expected.push_back("FreeDrinksNotification@342000:retention96_notification");
        }
        const std::vector<std::string> got = Scheduled(c.times);
        EXPECT_EQ(got, expected);
    }
}

// Answers with index 1, the second button, and logs to the same list as the harness, so dialog
// counts carry on across a change of responder.
int32_t PressSecondButton(const Gantry::Dialog& dialog) {
    ScreenHarness::dialogs.push_back(dialog.GetTitle() + "|" + dialog.GetButtonText(0) + "|" +
                                     dialog.GetButtonText(1));
    return 1;
}

class HubReturning : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // A fatal failure here makes gtest skip the test body, so the tests use the hub without
        // checking it.
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
    }
};

TEST_F(HubReturning, TheRatePromptAsksASecondAfterTheSalesAndRatesOnce) {
    hub->ScheduleRatePrompt();
    // 0.9 s and then 0.2 s more straddle the one-second delay: nothing at 0.9, one dialog by 1.1.
    Step(0.9f);
    EXPECT_TRUE(dialogs.empty());
    Step(0.2f);
    ASSERT_EQ(dialogs.size(), 1u);  // the harness answers "CODE_NO_THANKS"
    EXPECT_TRUE(urls.empty());
    // Declining must leave the stat below kRatedBuild, or the next sales could not bring the
    // prompt back.
    EXPECT_LT(server->GetStat("game_rated"), HubNotifications::kRatedBuild);
    StepFrames(120);
    EXPECT_EQ(dialogs.size(), 1u) << "asked twice for one sales result";

    // Asked again after the next sales; this time the player rates.
    Gantry::Dialog_Linux::SetResponder(&PressSecondButton);
    hub->ScheduleRatePrompt();
    StepFrames(70);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs.back(), "*CODE_LOVE_TUNEMOOR|*CODE_NO_THANKS|*CODE_RATE_NOW");
    EXPECT_EQ(urls, std::vector<std::string>{Config::Get("REVIEW_URL")});
    EXPECT_EQ(server->GetStat("game_rated"), HubNotifications::kRatedBuild);

    // A player who rated at this build is not asked again.
    hub->ScheduleRatePrompt();
    // The same 70 frames brought up the second dialog above, so an unchanged count means the
    // prompt was withheld, not merely late.
    StepFrames(70);
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(HubReturning, TheRetentionListOfTheBalanceSettingsIsWhatIsScheduled) {
    BalanceSettings& balance = *BalanceSettings::GetInstance();
    const std::vector<RetentionNotification> before = balance.retentionNotifications;
    balance.retentionNotifications = {{"Back1", 3600}, {"Back2", 86400}};
    // Must run between the change and the restore. The result owns its strings, so it can be
    // checked after the settings are back.
    const NotificationTimes times = HubNotifications::GatherTimes();
    balance.retentionNotifications = before;
    EXPECT_EQ(times.retention,
              (std::vector<std::pair<std::string, int32_t>>{{"Back1", 3600}, {"Back2", 86400}}));
}

// The free gifts' notifications keep their own delays whatever the balance's
// reward times say.
TEST_F(HubReturning, TheFreeGiftsWaitTheirFixedDelays) {
    BalanceSettings& balance = *BalanceSettings::GetInstance();
    const std::vector<RetentionNotification> list = balance.retentionNotifications;
    const int32_t coin = balance.retentionCoinRewardTime, drinks = balance.retentionDrinkRewardTime;
    // A non-empty list would replace the free gifts and leave nothing to check.
    balance.retentionNotifications.clear();
    // If the delays came from the balance, the result would read @100 and @200.
    balance.retentionCoinRewardTime = 100;
    balance.retentionDrinkRewardTime = 200;
    NotificationTimes times = HubNotifications::GatherTimes();
    balance.retentionNotifications = list;
    balance.retentionCoinRewardTime = coin;
    balance.retentionDrinkRewardTime = drinks;
    times.tutorial = 13;
    // Clears whatever the hub's own state contributed, leaving the two gifts alone in the list.
    times.energy = times.royalties = times.audition = times.import = kNone;
    times.contacts.clear();
    EXPECT_EQ(Scheduled(times),
              (std::vector<std::string>{"FreeCoinNotification@169200:retention48_notification",
                                        "FreeDrinksNotification@342000:retention96_notification"}));
}

TEST_F(HubReturning, OwedRoyaltiesAndRetentionRewardsQueueTheirPopupsOnce) {
    UIController* royalties = hub->GetChild(HubChild::RoyaltiesPopup);
    UIController* retention = hub->GetChild(HubChild::RetentionRewards);
    hub->OpenChild(hub->GetChild(HubChild::Training));  // keeps the popups waiting
    server->SetPendingRoyalties(1234567);
    server->SetStat("short_retention_reward", 1);
    // Several frames with both rewards owed, so a popup queued anew on each frame would show up as
    // a duplicate.
    StepFrames(3);
    EXPECT_EQ(hub->GetPendingPopups(), (std::vector<UIController*>{royalties, retention}));
    hub->GetChild(HubChild::Training)->Close();
    Step();
    // The retention popup is last in the pending list but opens first: the list is served from its
    // back.
    EXPECT_TRUE(retention->IsOpen());
    EXPECT_FALSE(royalties->IsOpen());

    // Nothing owed: nothing queued. The popups slide out before they go.
    retention->Close();
    // Cleared before the hub steps again, so the closing popup has no reason to be queued a second
    // time.
    server->SetPendingRoyalties(0);
    server->SetStat("short_retention_reward", 0);
    ASSERT_TRUE(StepUntilClosed(retention));
    Step();
    // Royalties were queued while still owed, and that entry opens even though the amount is now
    // zero.
    EXPECT_TRUE(royalties->IsOpen());
    royalties->Close();
    ASSERT_TRUE(StepUntilClosed(royalties));
    StepFrames(3);
    EXPECT_TRUE(hub->GetPendingPopups().empty());
    EXPECT_FALSE(hub->HasOpenChild());
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
