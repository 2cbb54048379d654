/*
 * Builds a named event for each game moment and passes it to Send, which sends it at once or
 * queues it until EnableSending drains the queue. Many events add figures read through Info(),
 * which falls back to a fixed idle game when no info object is set; the session and song events
 * also read the active player's stats. Inspirado changes can be gathered: a Begin call opens an
 * entry for a kind, Track calls add to it, and Flush sends the sum as one event.
 */
#include "Source/Game/AnalyticsReporter.h"

#include <string>

#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

// Created by the first GetInstance call and deleted only by ResetForTests, after which references
// handed out earlier are dangling.
AnalyticsReporter* g_reporter = nullptr;

// A kind outside 0 to count - 1 gives empty text instead of reading past the table, so the count
// passed must match the table's length.
const char* KindText(const char* const* texts, int32_t count, int32_t kind) {
    return kind >= 0 && kind < count ? texts[kind] : "";
}

// In these tables the position is the kind number callers pass, so reordering entries changes what
// is reported. Kinds 4 to 8 here also decide the spent mark in TrackDrinkTransaction.
const char* const kDrinkKinds[] = {"purchased",    "challenge_reward", "retention_reward",
                                   "viral_hit",    "energy",           "audition_hurry",
                                   "import_hurry", "lounge",           "promotion"};
const char* const kCoinKinds[] = {"purchased", "earned", "rewarded", "spent"};
const char* const kInspiradoKinds[] = {"purchased",        "freejam_reward",  "performance_reward",
                                       "challenge_reward", "start_solo_cost", "boost_solo_cost"};
const char* const kEnergyKinds[] = {"training", "recording", "solo", "jamming"};

// The first two masks differ in one bit, 0x800. With only that bit set, GetSongNumber treats a
// song as in production, but the session's exit state is not "recording".
constexpr uint32_t kInProductionMask = 0x7fc0;
constexpr uint32_t kRecordingMask = 0x77c0;
constexpr uint32_t kChallengeMask = 0x30000;

// Gives 0 when no player is active, so events can still be built without one.
int32_t Stat(const char* name) {
    const PlayerState* player = PlayerState::GetActive();
    return player != nullptr ? player->GetStat(name) : 0;
}

}  // namespace

AnalyticsReporter& AnalyticsReporter::GetInstance() {
    if (g_reporter == nullptr) g_reporter = new AnalyticsReporter;
    return *g_reporter;
}

void AnalyticsReporter::ResetForTests() {
    delete g_reporter;
    g_reporter = nullptr;
}

void AnalyticsReporter::SetGameInfo(const AnalyticsGameInfo* info) {
    m_info = info;
}

namespace {

// A game where nothing runs and nothing has charted: what the reporter reads
// before the game installs its own.
class NothingRunsInfo : public AnalyticsGameInfo {
public:
    int32_t GetBestChartType() const override { return 0; }
    // 1000 makes GetChartLevel return 0 before it looks at the chart type.
    int32_t GetBestChartPosition() const override { return 1000; }
    int32_t GetChallengeCount() const override { return 0; }
    int32_t GetRecordedSongCount() const override { return 0; }
    int32_t GetSongListSize() const override { return 0; }
    uint32_t GetStateFlags() const override { return 0; }
    int32_t GetActiveSongCount() const override { return 0; }
    // SendSessionEvent compares the three timers with exactly -1, so these values make it report
    // "none" as baking.
    float GetNextImportTime() const override { return -1.0f; }
    float GetRoyaltyTimeRemaining() const override { return -1.0f; }
    float GetAuditionTimeRemaining() const override { return -1.0f; }
};

}  // namespace

// Chosen anew on each call, so a change through SetGameInfo counts from the next read. The static
// fallback keeps the returned reference valid when nothing is installed.
const AnalyticsGameInfo& AnalyticsReporter::Info() const {
    static const NothingRunsInfo kNothingRuns;
    return m_info != nullptr ? *m_info : kNothingRuns;
}

// Callers fill in the arguments first, so a queued event reports the chart level and counts from
// when it was tracked, not from when it goes out.
void AnalyticsReporter::Send(const Gantry::NamedEvent& event) {
    if (m_enabled)
        event.Send();
    else
        m_queue.push_back(event);
}

void AnalyticsReporter::SetBreadcrumb(const char* key, int32_t value) {
    if (key != nullptr) m_breadcrumbs[key] = value;
}

// 0 for a breadcrumb never set.
int32_t AnalyticsReporter::GetBreadcrumb(const char* key) const {
    // A null key goes straight to end(), because building the map's std::string key from null
    // would be undefined.
    auto it = key != nullptr ? m_breadcrumbs.find(key) : m_breadcrumbs.end();
    return it != m_breadcrumbs.end() ? it->second : 0;
}

// Only the activity is kept, and null clears it; the detail is ignored.
void AnalyticsReporter::SetActivity(const char* activity, const char* /*detail*/) {
    m_activity = activity != nullptr ? activity : "";
}

void AnalyticsReporter::EnableSending() {
    // A session event sent after this reports screen 0 until the field is written again.
    exitScreen = 0;
    m_enabled = true;
    // A listener may report again while the queue drains; that goes out at once.
    std::vector<Gantry::NamedEvent> queued;
    // The swap leaves m_queue empty before the first send, so the loop walks a list that Send
    // cannot grow, and calling this again does not repeat the events.
    queued.swap(m_queue);
    for (const Gantry::NamedEvent& event : queued) event.Send();
}

// Turns chart type and position into one number that rises as the position gets better. Position
// 10 gives 30 on type 0, 80 on type 1 and 180 on type 2; an unknown type gives -10.
int32_t AnalyticsReporter::GetChartLevel() const {
    const int32_t position = Info().GetBestChartPosition();
    if (position == 1000) return 0;
    switch (Info().GetBestChartType()) {
        case 0:
            return 40 - position;
        case 1:
            return 90 - position;
        case 2:
            return 190 - position;
        default:
            return 0 - position;
    }
}

// While a production bit is set, the song being made is taken to be in the list already; otherwise
// the number is that of the next song. With 3 songs, flag 0x40 gives 3 and no flags give 4.
int32_t AnalyticsReporter::GetSongNumber() const {
    const int32_t count = Info().GetSongListSize();
    return (Info().GetStateFlags() & kInProductionMask) == 0 ? count + 1 : count;
}

void AnalyticsReporter::TrackTutorialStep(const char* step) {
    Gantry::NamedEvent event("tutorial");
    event.SetString("event", step);
    Send(event);
}

void AnalyticsReporter::TrackBillyBark(int32_t number) {
    // Number 3 is sent as the tutorial step "billy_bark_3".
    const std::string step = "billy_bark_" + std::to_string(number);
    TrackTutorialStep(step.c_str());
}

void AnalyticsReporter::TrackDrinkTransaction(int32_t balanceBefore, int32_t change, int32_t kind) {
    Gantry::NamedEvent event("virtualTransaction");
    event.SetString("currency_type", "energy_drink");
    event.SetInt("currency_change", change);
    event.SetInt("currency_balance_before", balanceBefore);
    event.SetInt("chart_level", GetChartLevel());
    event.SetString("transaction_type", KindText(kDrinkKinds, 9, kind));
    // Energy, the two hurries, lounge and promotion count as spending; purchases, rewards, viral
    // hits and unknown kinds get empty text.
    event.SetString("subtype3", kind >= 4 && kind <= 8 ? "spent" : "");
    Send(event);
}

// Unlike drinks and inspirado, coins carry no subtype3, as "spent" is a transaction type of its
// own here.
void AnalyticsReporter::TrackCoinTransaction(int32_t balanceBefore, int32_t change, int32_t kind) {
    Gantry::NamedEvent event("virtualTransaction");
    event.SetString("currency_type", "coin");
    event.SetInt("currency_change", change);
    event.SetInt("currency_balance_before", balanceBefore);
    event.SetInt("chart_level", GetChartLevel());
    event.SetString("transaction_type", KindText(kCoinKinds, 4, kind));
    Send(event);
}

// Shared by single changes and flushed sums. It takes the kind as text because open entries are
// keyed by that text.
void AnalyticsReporter::SendInspirado(int32_t balanceBefore, int32_t change, const std::string& kindText) {
    Gantry::NamedEvent event("virtualTransaction");
    event.SetString("currency_type", "inspirado");
    event.SetInt("currency_change", change);
    event.SetInt("currency_balance_before", balanceBefore);
    event.SetInt("chart_level", GetChartLevel());
    event.SetString("transaction_type", kindText.c_str());
    const bool spent = kindText == "start_solo_cost" || kindText == "boost_solo_cost";
    event.SetString("subtype3", spent ? "spent" : "");
    Send(event);
}

void AnalyticsReporter::TrackInspiradoTransaction(int32_t balanceBefore, int32_t change, int32_t kind) {
    const std::string text = KindText(kInspiradoKinds, 6, kind);
    auto open = m_openInspirado.find(text);
    if (open != m_openInspirado.end()) {
        // While an entry is open, this call's balanceBefore is ignored and nothing is sent. Begin
        // at 100 followed by changes of -30 and -5 makes Flush send a balance of 100 and a change
        // of -35.
        open->second.change += change;
        return;
    }
    SendInspirado(balanceBefore, change, text);
}

void AnalyticsReporter::BeginInspiradoTransaction(int32_t balance, int32_t kind) {
    // try_emplace leaves an existing entry alone, so a second Begin for an open kind keeps the
    // first balance and the sum so far.
    m_openInspirado.try_emplace(KindText(kInspiradoKinds, 6, kind), PendingTransaction{balance, 0});
}

void AnalyticsReporter::FlushInspiradoTransaction(int32_t kind) {
    const std::string text = KindText(kInspiradoKinds, 6, kind);
    auto open = m_openInspirado.find(text);
    if (open == m_openInspirado.end()) return;
    // Copied because erase destroys the entry. Erasing before the send closes the kind, so a
    // change tracked by a listener during the send goes out as its own event.
    const PendingTransaction pending = open->second;
    m_openInspirado.erase(open);
    SendInspirado(pending.balanceBefore, pending.change, text);
}

bool AnalyticsReporter::IsInspiradoTransactionOpen(int32_t kind) const {
    return m_openInspirado.count(KindText(kInspiradoKinds, 6, kind)) != 0;
}

void AnalyticsReporter::SendSessionEvent() {
    const AnalyticsGameInfo& info = Info();
    std::string baking;
    // The three timers collapse into one word: import alone gives "import", import with royalties
    // gives "multiple", and an audition on top of that stays "multiple".
    if (info.GetNextImportTime() != -1.0f) baking = "import";
    if (info.GetRoyaltyTimeRemaining() != -1.0f) baking = baking.empty() ? "royalties" : "multiple";
    if (info.GetAuditionTimeRemaining() != -1.0f) baking = baking.empty() ? "auditions" : "multiple";
    if (baking.empty()) baking = "none";

    const uint32_t flags = info.GetStateFlags();
    const char* exitState = "";
    // The first match wins, so recording hides a song on sale, and a song on sale hides a
    // challenge. With none of them the state is empty.
    if ((flags & kRecordingMask) != 0)
        exitState = "recording";
    else if (info.GetActiveSongCount() > 0)
        exitState = "song_on_sale";
    else if ((flags & kChallengeMask) != 0)
        exitState = "challenge";

    Gantry::NamedEvent event("Session");
    event.SetString("baking", baking.c_str());
    // The first session also covers a missing player, for whom Stat gives 0.
    event.SetString("session_type", Stat("session_count") < 2 ? "first" : "ongoing");
    event.SetInt("chart_level", GetChartLevel());
    event.SetInt("challenges", info.GetChallengeCount());
    event.SetInt("songs", info.GetRecordedSongCount());
    event.SetString("exit_state", exitState);
    event.SetInt("exit_screen", exitScreen);
    Send(event);
}

void AnalyticsReporter::TrackSongRecorded() {
    Gantry::NamedEvent event("song_recorded");
    event.SetInt("song_id", GetSongNumber());
    event.SetInt("chart_level", GetChartLevel());
    event.SetInt("trainings", Stat("analytics_song_training_count"));
    event.SetInt("hires", Stat("analytics_song_hire_count"));
    Send(event);
    // The counters belong to one song, so they restart at 0 for the next. Clearing them before the
    // event was built would report zeros.
    if (PlayerState* player = PlayerState::GetActive()) {
        player->SetStat("analytics_song_training_count", 0);
        player->SetStat("analytics_song_hire_count", 0);
    }
}

void AnalyticsReporter::TrackHire(const char* musicianName, int32_t starter) {
    Gantry::NamedEvent event("hire");
    event.SetString("musician_name", musicianName);
    event.SetInt("chart_level", GetChartLevel());
    // Only the exact value 1 marks the starter band; other numbers mean "band".
    event.SetString("hire_type", starter == 1 ? "starter_band" : "band");
    Send(event);
}

void AnalyticsReporter::TrackAchievement(const char* achievementName) {
    Gantry::NamedEvent event("achievement");
    event.SetString("achievement_name", achievementName);
    event.SetInt("chart_level", GetChartLevel());
    Send(event);
}

void AnalyticsReporter::TrackVirtualPurchase(const char* itemName, const char* category) {
    Gantry::NamedEvent event("virtual_purchase");
    event.SetString("item_name", itemName);
    event.SetString("category", category);
    event.SetInt("chart_level", GetChartLevel());
    Send(event);
}

void AnalyticsReporter::TrackStoreHurry(const char* itemName) {
    Gantry::NamedEvent event("store_hurry");
    event.SetString("item_name", itemName);
    event.SetInt("chart_level", GetChartLevel());
    Send(event);
}

void AnalyticsReporter::TrackNotificationResponse(const char* notificationName, int32_t delay) {
    Gantry::NamedEvent event("notification_response");
    event.SetString("notification_name", notificationName);
    event.SetInt("delay", delay);
    event.SetInt("chart_level", GetChartLevel());
    Send(event);
}

// Marked as spent whatever the sign of the change, and tied to the song number, not to the chart
// level.
void AnalyticsReporter::TrackEnergyEvent(int32_t change, int32_t kind) {
    Gantry::NamedEvent event("energy_event");
    event.SetInt("song_id", GetSongNumber());
    event.SetString("type", KindText(kEnergyKinds, 4, kind));
    event.SetInt("currency_change", change);
    event.SetString("event_type", "spent");
    Send(event);
}

void AnalyticsReporter::TrackChartComplete(char chartType, int32_t trainingCount, int32_t hireCount) {
    Gantry::NamedEvent event("chart_complete");
    // Any letter other than L or N is reported as international.
    event.SetString("chart_type", chartType == 'L'   ? "local"
                                  : chartType == 'N' ? "national"
                                                     : "international");
    event.SetInt("song_id", GetSongNumber());
    event.SetInt("training_count", trainingCount);
    event.SetInt("hire_count", hireCount);
    Send(event);
}

}  // namespace Tunemoor
