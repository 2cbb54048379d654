/*
 * Turns the game's running timers into local notifications, queues the popups for owed royalties
 * and gifts, and runs a delayed rate prompt. GatherTimes reduces model, economy and balance data
 * to plain seconds, and Schedule turns those into notifier calls, working only from its arguments.
 * Schedule cancels the earlier notifications first, so repeated calls do not pile up. The rate
 * prompt needs ScheduleRatePrompt to arm its timer and RunRatePrompt to count it down.
 */
#include "Source/Game/Screens/Hub/HubNotifications.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Hub/RetentionRewards.h"
#include "config/Deployment.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Tunemoor {

namespace {

constexpr const char* kNotificationAction = "GO";
constexpr const char* kNotificationSound = "RetentionNotification.wav";
constexpr int32_t kHubNotificationsTutorialOver = 12;

class LiveLocalNotifier : public ILocalNotifier {
public:
    void CancelAll() override { Gantry::CancelAllLocalNotifications(); }
    void Schedule(const std::string& alertKey, int32_t delaySeconds, const char* data) override {
        // The translation stays in a local so that the pointer from c_str() is valid through the
        // call below.
        const std::string alert = BarkTexts::Translate(alertKey);
        Gantry::ScheduleLocalNotification(alert.c_str(), kNotificationAction, delaySeconds, data,
                                          kNotificationSound);
    }
};

// Whole seconds; a negative time means there is nothing to wait for.
int32_t SecondsOrNone(float seconds) {
    // Zero is a real time and not kNone: 59.9 becomes 59, 0.5 becomes 0, and -0.5 becomes kNone.
    if (seconds < 0.0f) return NotificationTimes::kNone;
    return static_cast<int32_t>(std::floor(seconds));
}

}  // namespace

ILocalNotifier& GetLiveLocalNotifier() {
    static LiveLocalNotifier notifier;
    return notifier;
}

void HubNotifications::OnEnterBackground(bool stampTime) {
    BandModel* model = BandModel::GetInstance();
    if (stampTime) model->Account().StampTime();
    ScheduleLocalNotifications();
    // Comes after scheduling, so GatherTimes reads the royalty stat and time before royalties are
    // switched off here.
    model->Economy().SetRoyaltiesActive(false);
}

void HubNotifications::CancelLocalNotifications() {
    Notifier().CancelAll();
}

void HubNotifications::ScheduleLocalNotifications() {
    Schedule(GatherTimes(), Notifier());
}

NotificationTimes HubNotifications::GatherTimes() {
    BandModel* model = BandModel::GetInstance();
    IPlayerEconomy& economy = model->Economy();
    const BalanceSettings& balance = *BalanceSettings::GetInstance();
    NotificationTimes times;
    times.tutorial = model->GetStat("tutorial");

    std::vector<BandModel::RecoveryEntry> recovery;
    model->GetRecoveryTimes(recovery);
    int32_t longest = 0;
    for (const BandModel::RecoveryEntry& entry : recovery) longest = std::max(longest, entry.seconds);
    // Energy waits for the slowest recovery. With none above zero it keeps kNone, which stops
    // Schedule from making a recharge notification with no delay.
    if (longest > 0) times.energy = longest;

    for (const HireEntry& hire : economy.GetHires()) times.contacts.push_back(SecondsOrNone(hire.countdown));
    times.audition = SecondsOrNone(economy.GetAuditionTimeRemaining());
    times.royalties = model->Progress().GetStat("royalties_active") == 0
                          ? NotificationTimes::kNone
                          : SecondsOrNone(economy.GetRoyaltyTimeRemaining());
    times.import = SecondsOrNone(economy.GetNextImportTime());
    for (const RetentionNotification& entry : balance.retentionNotifications)
        times.retention.emplace_back(entry.key, entry.delaySeconds);
    return times;
}

void HubNotifications::Schedule(const NotificationTimes& times, ILocalNotifier& notifier) {
    constexpr int32_t kNone = NotificationTimes::kNone;
    notifier.CancelAll();
    // Up to and including this tutorial step the player gets the tutorial reminder alone; none of
    // the other times are looked at.
    if (times.tutorial <= kHubNotificationsTutorialOver) {
        notifier.Schedule("TutorialNotification", kTutorialNotificationDelay, "tutorial_notification");
        return;
    }
    // Only the sooner of the two is scheduled: royalties at 300 and energy at 900 give one
    // royalties notification at 300. A tie goes to energy. Because kNone is the largest value, a
    // missing time loses to a real one, and two missing times schedule nothing.
    if (times.royalties < times.energy)
        notifier.Schedule("RoyaltiesNotification", times.royalties, "royalties_notification");
    else if (times.energy != kNone)
        notifier.Schedule("RechargeNotification", times.energy, "energy_notification");

    // The same choice between audition and import, with a tie going to import.
    if (times.audition < times.import)
        notifier.Schedule("AuditionNotification", times.audition, "audition_notification");
    else if (times.import != kNone)
        notifier.Schedule("UpgradeNotification", times.import, "upgrade_notification");

    std::vector<int32_t> contacts = times.contacts;
    // Ascending order puts kNone entries last and keeps contact - last from going negative in the
    // loop.
    std::sort(contacts.begin(), contacts.end());
    bool kept = false;
    int32_t last = 0;
    for (int32_t contact : contacts) {
        // The gap is measured from the last kept contact, not the last seen one. With 1000, 1050
        // and 1100, the second merges into the first, but 1100 is 100 past 1000 and is kept, so
        // notifications come at 400 and 500.
        if (contact == kNone || (kept && contact - last <= kContactMerge)) continue;
        kept = true;
        last = contact;
        // A contact with 600 seconds or less left gets no notification, as its delay would not be
        // positive, yet it still counts as kept for merging.
        if (contact > kContactWarning)
            notifier.Schedule("HurryHireNotification", contact - kContactWarning,
                              "contact_expire_notification");
    }

    if (!times.retention.empty()) {
        for (const auto& [key, delay] : times.retention)
            notifier.Schedule(key, delay, "retention_notification");
        return;
    }
    // Used only when the balance settings list no retention entries; the delays are 47 and 95
    // hours.
    notifier.Schedule("FreeCoinNotification", kFreeCoinDelay, "retention48_notification");
    notifier.Schedule("FreeDrinksNotification", kFreeDrinksDelay, "retention96_notification");
}

void HubNotifications::QueueReturningPopups() {
    BandModel* model = BandModel::GetInstance();
    UIController* royalties = hub_.GetChild(HubChild::RoyaltiesPopup);
    auto* royaltiesScreen = dynamic_cast<IRoyaltiesScreen*>(royalties);
    const int32_t pending = model->Economy().GetPendingRoyalties();
    // The open-or-queued test keeps repeated update steps from pushing the same popup twice while
    // the royalties are still pending.
    if (pending >= 1 && (royaltiesScreen == nullptr || !royaltiesScreen->IsShowing()) &&
        !hub_.IsChildOpenOrQueued(royalties) && !hub_.IsStartScreenOpen()) {
        if (royaltiesScreen != nullptr) {
            // A collection, even when the introduction was asked for earlier.
            royaltiesScreen->SetIntroMode(false);
            royaltiesScreen->PrepareCollection(pending);
        }
        hub_.PushChild(royalties);
    }
    UIController* retention = hub_.GetChild(HubChild::RetentionRewards);
    const bool owed = model->Progress().GetStat(RetentionRewards::kDrinksStat) >= 1 ||
                      model->Progress().GetStat(RetentionRewards::kCoinsStat) >= 1;
    // One popup covers both gifts, so owing drinks, coins or both pushes it once.
    if (owed && !hub_.IsChildOpenOrQueued(retention)) hub_.PushChild(retention);
}

void HubNotifications::ScheduleRatePrompt() {
    // Calling this again before the prompt appears restarts the full delay. Once the stat has
    // reached kRatedBuild the timer is no longer armed.
    if (BandModel::GetInstance()->Progress().GetStat("game_rated") < kRatedBuild)
        ratePromptTimer_ = kRatePromptDelay;
}

void HubNotifications::RunRatePrompt(float dt) {
    if (ratePromptTimer_ <= 0.0f) return;
    ratePromptTimer_ -= dt;
    if (ratePromptTimer_ > 0.0f) return;
    // Zero means idle, so the dialog opens once per arming and the first test above returns until
    // the timer is armed again.
    ratePromptTimer_ = 0.0f;
    const std::string title = BarkTexts::Translate("CODE_LOVE_TUNEMOOR");
    const std::string text = BarkTexts::Translate("CODE_PLEASE_RATE");
    const std::string noThanks = BarkTexts::Translate("CODE_NO_THANKS");
    const std::string rateNow = BarkTexts::Translate("CODE_RATE_NOW");
    // Only the rate button has a callback, and it is bound to this object. Declining records
    // nothing, so a later ScheduleRatePrompt can arm the prompt again.
    Gantry::DialogManager::GetInstance().ShowDialog2(
        title.c_str(), text.c_str(), noThanks.c_str(), Gantry::DialogCallback(), rateNow.c_str(),
        Gantry::DialogCallback(this, &HubNotifications::OnRateAnswer), true);
}

void HubNotifications::OnRateAnswer(int32_t) {
    Gantry::OpenExternalUrl(Config::Get("REVIEW_URL").c_str());
    BandModel::GetInstance()->Progress().SetFlagStat("game_rated", kRatedBuild);
}

}  // namespace Tunemoor
