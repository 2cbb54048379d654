/*
 * Keeps achievement points per user in memory, between 0 and the achievement's range, and
 * exchanges them with the game network as percentages. Configure reads the achievement table in
 * which the other calls look up ids. A change raises the user's GameCenterUserProgress record and
 * marks the id as pending, and Update sends the pending ids together once changes pause or a
 * deadline passes. Update also requests the progress stored on the network, and the reply is
 * merged on the main thread, where it can raise local points but not lower them.
 */
#include "providers/Provider_GameCenter/AchievementService_GameCenter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"

namespace Tunemoor {

namespace {
bool IsOneOf(const char* text, std::initializer_list<const char*> accepted) {
    for (const char* a : accepted)
        if (std::strcmp(text, a) == 0) return true;
    return false;
}

int64_t GameCenterNow() {
    return Gantry::GetClock().WallSeconds();
}
}  // namespace

// ---- per-user progress -----------------------------------------------------------

bool GameCenterUserProgress::GetProgress(const std::string& id, int32_t& points) const {
    auto found = points_.find(id);
    points = found != points_.end() ? found->second : 0;
    return found != points_.end();
}

// Points only grow: a negative delta returns the current points unchanged. The sum is capped at
// the range, so 90 + 20 with a range of 100 stores 100. An unknown id has range 0 and stores 0.
int32_t GameCenterUserProgress::AddProgress(const std::string& id, int32_t delta) {
    const GameCenterAchievement* achievement = service_->FindAchievement(id);
    const int32_t range = achievement != nullptr ? achievement->GetRange() : 0;
    int32_t current = 0;
    GetProgress(id, current);
    if (delta < 0) return current;
    // Summed in 64 bits, since two large int32 values would overflow before the cap applies.
    int64_t points = static_cast<int64_t>(current) + delta;
    if (points < 1) points = 0;
    if (points > range) points = range;
    points_[id] = static_cast<int32_t>(points);
    return static_cast<int32_t>(points);
}

// ---- service -----------------------------------------------------------------------

AchievementService_GameCenter::AchievementService_GameCenter()
    : token_(std::make_shared<AchievementService_GameCenter*>(this)) {}

// Load replies still queued hold a copy of the token, and emptying it tells them that the service
// is gone.
AchievementService_GameCenter::~AchievementService_GameCenter() {
    *token_ = nullptr;
}

const Gantry::AsciiString& AchievementService_GameCenter::GetProviderName() const {
    return Provider_GameCenter::GetStaticName();
}

// isMaster_ is read before the interface check, so it is set even when this returns false because
// the provider has no achievement element. No table is loaded then.
bool AchievementService_GameCenter::Configure() {
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    if (config == nullptr) return false;
    pugi::xml_node master = config->GetProviderElement(Provider_GameCenter::kName, "isMaster");
    isMaster_ = master && IsOneOf(master.attribute("value").as_string(), {"true", "yes", "1"});
    if (!config->GetProviderElement(Provider_GameCenter::kName, kInterfaceName)) return false;
    LoadAchievementTable();
    return true;
}

void AchievementService_GameCenter::LoadAchievementTable() {
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    pugi::xml_node table = config->GetProviderElement(Provider_GameCenter::kName, kInterfaceName);
    for (pugi::xml_node e = table.child("achievement"); e; e = e.next_sibling("achievement")) {
        int32_t range = kDefaultRange;
        if (pugi::xml_attribute r = e.attribute("range")) {
            // strtol gives 0 for text that is not a number, so such a range also ends the table,
            // and the entries after it are not read.
            range = static_cast<int32_t>(std::strtol(r.value(), nullptr, 10));
            if (range < 1) break;  // the table ends here
        }
        pugi::xml_attribute v = e.attribute("visible");
        const bool visible = !v || IsOneOf(v.value(), {"TRUE", "True", "true", "1"});
        auto achievement = std::make_unique<GameCenterAchievement>(
            e.attribute("id").as_string(), e.attribute("name").as_string(),
            e.attribute("providerID").as_string(), range, visible);
        byId_.emplace(achievement->GetId(), achievement.get());  // the first of a duplicated id wins
        achievements_.push_back(std::move(achievement));
    }
}

const GameCenterAchievement* AchievementService_GameCenter::FindAchievement(const std::string& id) const {
    for (const auto& a : achievements_)
        if (id == a->GetId()) return a.get();
    return nullptr;
}

// Creates the record on first use, for a null user too. Records are held by pointer, so those kept
// in pending_ stay valid when the map grows.
GameCenterUserProgress& AchievementService_GameCenter::ProgressOf(Gantry::User* user) {
    std::unique_ptr<GameCenterUserProgress>& slot = progress_[user];
    if (!slot) slot = std::make_unique<GameCenterUserProgress>(user, this);
    return *slot;
}

void AchievementService_GameCenter::AddAchievementProgress(Gantry::User* user, const char* id,
                                                           int32_t amount) {
    if (id == nullptr || amount < 0) return;
    const GameCenterAchievement* achievement = FindAchievement(id);
    if (achievement == nullptr) return;
    GameCenterUserProgress& progress = ProgressOf(user);
    const int32_t points = progress.AddProgress(id, amount);
    // An amount of 0 schedules no report, but the completion handler is still called if the points
    // are already full.
    if (amount >= 1) ScheduleSubmission(id, &progress);
    if (points >= achievement->GetRange()) OnAchievementCompleted(id);
}

// Turns the value into a step for AddProgress: 40 with 25 already reached adds 15. A lower value
// changes nothing and schedules nothing, though the completion handler is still called when the
// points stand at the range.
void AchievementService_GameCenter::SetAchievementProgress(Gantry::User* user, const char* id,
                                                           int32_t value) {
    if (id == nullptr || byId_.find(id) == byId_.end()) return;
    const GameCenterAchievement* achievement = FindAchievement(id);
    GameCenterUserProgress& progress = ProgressOf(user);
    int32_t current = 0;
    progress.GetProgress(id, current);
    const int64_t delta = static_cast<int64_t>(value) - current;
    const int32_t points = progress.AddProgress(id, delta > INT32_MAX   ? INT32_MAX
                                                    : delta < INT32_MIN ? INT32_MIN
                                                                        : static_cast<int32_t>(delta));
    if (delta > 0) ScheduleSubmission(id, &progress);
    if (points >= achievement->GetRange()) OnAchievementCompleted(id);
}

void AchievementService_GameCenter::UnlockAchievement(Gantry::User* user, const char* id, bool /*announce*/) {
    if (id == nullptr) return;
    const GameCenterAchievement* achievement = FindAchievement(id);
    if (achievement == nullptr) return;
    SetAchievementProgress(user, id, achievement->GetRange());
}

bool AchievementService_GameCenter::GetAchievementProgress(Gantry::User* user, const char* id,
                                                           int32_t& value) {
    value = 0;
    if (id == nullptr) return false;
    auto found = progress_.find(user);
    if (found == progress_.end()) return false;
    return found->second->GetProgress(id, value);
}

const Gantry::Achievement* AchievementService_GameCenter::GetAchievementAt(int32_t index) {
    if (index < 0 || index >= GetAchievementCount()) return nullptr;
    return achievements_[static_cast<size_t>(index)].get();
}

// A null user or an unknown id counts as 0, and 30 points of 120 give 0.25. A range of 0 is
// answered before the division.
float AchievementService_GameCenter::GetCompletion(Gantry::User* user, const char* id) {
    if (user == nullptr || id == nullptr) return 0.0f;
    const GameCenterAchievement* achievement = FindAchievement(id);
    if (achievement == nullptr) return 0.0f;
    if (achievement->GetRange() == 0) return 1.0f;
    int32_t points = 0;
    GetAchievementProgress(user, id, points);
    const float completion = static_cast<float>(points) / static_cast<float>(achievement->GetRange());
    return completion <= 0.0f ? 0.0f : completion > 1.0f ? 1.0f : completion;
}

void AchievementService_GameCenter::OnAchievementCompleted(const std::string& id) {
    if (m_handler) m_handler(id.c_str());
}

// Each change moves submitAfter_ forward, so a burst goes out as one report. submitDeadline_ is
// set by the first change only and bounds the wait when changes do not pause; 0 means that none is
// set.
void AchievementService_GameCenter::ScheduleSubmission(const std::string& id,
                                                       GameCenterUserProgress* progress) {
    const int64_t now = GameCenterNow();
    submitAfter_ = now + kReportDelay;
    if (submitDeadline_ == 0) submitDeadline_ = now + kReportDeadline;
    // One entry per id is enough, because Report reads the points at the moment it sends.
    pending_[id] = progress;
}

void AchievementService_GameCenter::Update() {
    if (!IsActive()) return;
    const int64_t now = GameCenterNow();
    if (!loadRequested_ && now >= nextLoadTime_) {
        nextLoadTime_ = now + kLoadRetryDelay;
        loadRequested_ = true;
        // The reply may come after the service has been destroyed, so the callbacks hold the token
        // instead of this.
        std::shared_ptr<AchievementService_GameCenter*> token = token_;
        GameNetwork::Network::GetInstance().LoadAchievements(
            [token](const std::vector<GameNetwork::AchievementProgress>& loaded,
                    const GameNetwork::MaybeError& error) {
                if (error) return;  // not tried again in this run
                // The list is copied into the task because loaded is only a reference to the
                // caller's data. The token is read when the task runs, not when it is posted.
                Gantry::MainThreadQueue::GetInstance().Post([token, loaded] {
                    if (AchievementService_GameCenter* self = *token) self->OnAchievementsLoaded(loaded);
                });
            });
    }
    // Without the check for pending ids, a submitDeadline_ of 0 would make this true on every
    // update.
    if ((now >= submitAfter_ || now >= submitDeadline_) && !pending_.empty()) Report(now);
}

void AchievementService_GameCenter::Report(int64_t now) {
    submitDeadline_ = 0;
    std::vector<GameNetwork::AchievementProgress> reports;
    for (const auto& [id, progress] : pending_) {
        const GameCenterAchievement* achievement = FindAchievement(id);
        if (achievement == nullptr) continue;
        int32_t points = 0;
        progress->GetProgress(id, points);
        // The network takes a share of the whole: 45 points of a range of 60 are sent as 75.
        const float percent =
            static_cast<float>(points) / static_cast<float>(achievement->GetRange()) * 100.0f;
        reports.push_back({achievement->GetProviderId(), percent});
    }
    submitAfter_ = now + kReportDelay;
    pending_.clear();
    if (reports.empty()) return;

    // A failed report is only logged: that progress goes out again when it
    // changes again.
    const bool oneCall = CompareVersionNumbers(GameNetwork::Network::GetInstance().GetSystemVersion(),
                                               kHandlerSystemVersion) >= 0;
    if (oneCall) {
        GameNetwork::Network::GetInstance().ReportAchievements(
            reports, [](const GameNetwork::MaybeError& error) {
                if (error)
                    Gantry::WarningPrint("Failed to submit achievements: %s\n", error->description.c_str());
                else
                    Gantry::DebugPrint("Achievements submitted successfully\n");
            });
    } else {
        // Older systems report one achievement per call.
        for (const GameNetwork::AchievementProgress& report : reports) {
            // Copied for the callback, since reports is gone once this method has returned.
            const std::string identifier = report.identifier;
            GameNetwork::Network::GetInstance().ReportAchievements(
                {report}, [identifier](const GameNetwork::MaybeError& error) {
                    if (error)
                        Gantry::WarningPrint("Failed to submit achievement '%s': %s\n", identifier.c_str(),
                                             error->description.c_str());
                    else
                        Gantry::DebugPrint("Achievement '%s' Submitted successfully\n", identifier.c_str());
                });
        }
    }
}

// Merges the network's progress into the records without scheduling reports or calling the
// completion handler. The sync of the service list comes last, so that it runs on the merged
// points.
void AchievementService_GameCenter::OnAchievementsLoaded(
    const std::vector<GameNetwork::AchievementProgress>& loaded) {
    GANTRY_ASSERT_MAIN_THREAD();
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    Gantry::User* primary = manager.GetPrimaryUser();
    // Makes sure that the primary user has a record, since the loop below reaches existing records
    // only.
    ProgressOf(primary);
    for (const GameNetwork::AchievementProgress& item : loaded) {
        const GameCenterAchievement* achievement = nullptr;
        for (const auto& a : achievements_) {
            if (a->GetProviderId() == item.identifier) {
                achievement = a.get();
                break;
            }
        }
        if (achievement == nullptr || *achievement->GetId() == '\0') continue;
        // The negated comparison that follows also turns a NaN into 0.
        double points = item.percentComplete / 100.0 * achievement->GetRange();
        // A reply outside 0..100 % cannot raise progress beyond the range.
        if (!(points > 0.0)) points = 0.0;
        if (points > achievement->GetRange()) points = achievement->GetRange();
        // Fractions are cut off: 50 percent of a range of 25 is 12.5 and counts as 12, so rounding
        // cannot complete an achievement early.
        const int32_t loadedPoints = static_cast<int32_t>(std::trunc(points));
        for (auto& [user, progress] : progress_) {
            int32_t current = 0;
            progress->GetProgress(achievement->GetId(), current);
            // Local points that are ahead give a negative difference, which AddProgress ignores:
            // 12 loaded against 20 keeps 20, while against 5 it adds 7.
            progress->AddProgress(achievement->GetId(), loadedPoints - current);
        }
    }
    if (auto* list = manager.GetServiceList<Gantry::IAchievementService>()) list->SyncAchievements(primary);
}

}  // namespace Tunemoor
