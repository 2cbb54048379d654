/*
 * Turns player actions into script calls and passes what comes back on to the screens. Call hands
 * a reply function to the rules back end and reports whether it ran; SendRewardsOnly builds on it
 * and ends in ApplyPendingRewards, which sorts the rewards into currency bits, content list
 * requests and instrument skins. Band level and record label prompts come from comparing the back
 * end's score and statistics with the fixed tables here. The shared model sits in one slot that
 * tests can refill, so the free functions look it up each time instead of keeping a pointer.
 */
#include "Source/Game/Model/BandModel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <json/value.h>
#include <json/writer.h>
#include <pugixml.hpp>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/RulesPlayerProgress.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

// A function-local static, so the slot exists before its first use whatever the order of static
// initialisation.
std::unique_ptr<BandModel>& BandModelSlot() {
    static std::unique_ptr<BandModel> instance;
    return instance;
}

// Not owned. It may be set before or after the model is made, so both the constructor and
// SetKeyBindings bind the key.
IKeyBindings* g_keyBindings = nullptr;

// Reaches the model of the moment: tests replace it.
bool OnFastModeKey() {
    return BandModel::GetInstance()->OnFastModeBinding();
}

// Thresholds must stay in ascending order, because LevelForScore runs a binary search over them. A
// row's threshold is the score at which its title ends, not where it starts.
const BandModel::BandTitle kBandTitles[] = {
    {6, "Bedroom Band"},
    {12, "Prom Band"},
    {18, "Garage Band"},
    {24, "Jingle Writers"},
    {30, "Wedding Band"},
    {36, "Cover Band"},
    {42, "Tribute Act"},
    {48, "Support Act"},
    {54, "State Heroes"},
    {60, "Radio Band"},
    {66, "Touring Band"},
    {72, "Front Pagers"},
    {78, "Featured Artists"},
    {84, "National Heroes"},
    {90, "Household Names"},
    {96, "Hotel Trashers"},
    {102, "Viral Phenomenon"},
    {108, "Internet Smash"},
    {114, "TV Stars"},
    {120, "Groupie Magnets"},
    {126, "Entourage Band"},
    {132, "Big Show Headliners"},
    {138, "International Stars"},
    {144, "News Headliners"},
    {150, "Fame Masters"},
    {156, "Music Magnates"},
    {162, "Industry Kingpins"},
    {168, "Musical Luminaries"},
    {174, "Pop Culture Icons"},
    {180, "Global Superstars"},
    {186, "Intergalactic Megastars"},
    {192, "Immortals"},
    {198, "Legends"},
    {204, "Myth"},
};

struct LabelPrompt {
    const char* superGenre;
    const char* statistic;
    const char* prompt;
    int32_t threshold;
    uint32_t bit;
    const char* label;
};

// Each super genre has rows at totals 4, 6 and 7, and only the row at 7 carries a label. Every row
// needs a bit of its own, since that bit in "tutorial3" is what holds the row back.
const LabelPrompt kLabelPrompts[] = {
    {"punk", "total_punk", "splitliprecordsAboutToUnlock", 4, 1, ""},
    {"punk", "total_punk", "splitliprecordsAboutToUnlock2", 6, 2, ""},
    {"punk", "total_punk", "splitliprecordsUnlocked", 7, 0x40000, "Split Lip Records"},
    {"rock", "total_rock", "rockmonsterrecordsAboutToUnlock", 4, 4, ""},
    {"rock", "total_rock", "rockmonsterrecordsAboutToUnlock2", 6, 8, ""},
    {"rock", "total_rock", "carboottunesUnlocked", 7, 0x80000, "Rock Monster Records"},
    {"metal", "total_metal", "shadowforgedmetalAboutToUnlock", 4, 16, ""},
    {"metal", "total_metal", "shadowforgedmetalAboutToUnlock2", 6, 32, ""},
    {"metal", "total_metal", "shadowforgedmetalUnlocked", 7, 0x100000, "Shadow Forged Metal"},
    {"urban", "total_urban", "bigmoneybeatsAboutToUnlock", 4, 64, ""},
    {"urban", "total_urban", "bigmoneybeatsAboutToUnlock2", 6, 128, ""},
    {"urban", "total_urban", "bigmoneybeatsUnlocked", 7, 0x200000, "Big Money Beats"},
    {"electronica", "total_electronica", "subsubterraneanAboutToUnlock", 4, 256, ""},
    {"electronica", "total_electronica", "subsubterraneanAboutToUnlock2", 6, 512, ""},
    {"electronica", "total_electronica", "subsubterraneanUnlocked", 7, 0x400000, "Sub-Subterranean Music"},
    {"world music", "total_world music", "sixbillionsoundsAboutToUnlock", 4, 1024, ""},
    {"world music", "total_world music", "sixbillionsoundsAboutToUnlock2", 6, 2048, ""},
    {"world music", "total_world music", "sixbillionsoundsUnlocked", 7, 0x800000, "Six Billion Sounds"},
    {"jazz", "total_jazz", "jellyrolljazzAboutToUnlock", 4, 4096, ""},
    {"jazz", "total_jazz", "jellyrolljazzAboutToUnlock2", 6, 8192, ""},
    {"jazz", "total_jazz", "jellyrolljazzUnlocked", 7, 0x1000000, "Jelly Roll Jazz"},
    {"pop", "total_pop", "overfedanthemcorpAboutToUnlock", 4, 0x4000, ""},
    {"pop", "total_pop", "overfedanthemcorpAboutToUnlock2", 6, 0x8000, ""},
    {"pop", "total_pop", "overfedanthemcorpUnlocked", 7, 0x2000000, "Overfed Anthem Corp."},
    {"country", "total_country", "dustyboottunesAboutToUnlock", 4, 0x10000, ""},
    {"country", "total_country", "dustyboottunesAboutToUnlock2", 6, 0x20000, ""},
    {"country", "total_country", "dustyboottunesUnlocked", 7, 0x4000000, "Dusty Boot Tunes"},
};

struct SkinPrefix {
    const char* prefix;
    const char* instrument;
};
const SkinPrefix kSkins[] = {
    {"guitar_skin", "guitar"}, {"bass_skin", "bass"},     {"decks_skin", "dj"}, {"drums_skin", "drums"},
    {"horns_skin", "horns"},   {"keys_skin", "keyboard"}, {"mic_skin", "mic"},
};

// A text shorter than the prefix simply compares unequal, so "cash" against "unlock_genre" is
// false and nothing is read out of range.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whole reply documents hold player data: they go to the console only,
// never to the debug log file.
void LogScriptReply(int32_t mask, const char* title, const ScriptReply& reply) {
    // Any shared bit is enough: with the starting mask 12 (8 + 4), a reply logged under 4 or 8
    // prints and one under 1 does not.
    if ((mask & BandModel::DebugMask()) == 0) return;
    std::printf("%s%s\n", title, reply.text ? reply.text : "");
    std::fflush(stdout);
}

// Calls the model's reply function exactly as the back end invokes it.
struct ReplyTrampoline {
    // Points at the caller's function without owning it, so it must not outlive the call that made
    // it.
    const std::function<void(const ScriptReply&)>* function = nullptr;
    bool replied = false;
    void OnReply(const ScriptReply& reply) {
        // Only the first reply gets through; a second one would apply the same result twice.
        if (replied) return;
        replied = true;
        (*function)(reply);
    }
};

}  // namespace

std::string WriteScriptArguments(const Json::Value& arguments) {
    // Only null and an object without members give the empty text; an empty array is still written
    // out.
    if (arguments.isNull() || (arguments.isObject() && arguments.empty())) return std::string();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, arguments) + "\n";
}

int32_t& BandModel::DebugMask() {
    // Returned by reference, so a caller changes the mask by assigning to the result.
    static int32_t mask = 12;
    return mask;
}

BandModel* BandModel::GetInstance() {
    std::unique_ptr<BandModel>& slot = BandModelSlot();
    // The slot is still empty while the constructor runs, so nothing the constructor calls may
    // come back here, or a second model would be built.
    if (!slot) slot = std::make_unique<BandModel>();
    return slot.get();
}

void BandModel::SetKeyBindings(IKeyBindings* bindings) {
    g_keyBindings = bindings;
    // A model made before the bindings came binds its key now.
    if (bindings != nullptr && BandModelSlot()) bindings->SetBindingHandler("FastMode", &OnFastModeKey);
}

bool BandModel::HasKeyBindings() {
    return g_keyBindings != nullptr;
}

void BandModel::ResetForTests() {
    // The old model is destroyed before the new one is built, so the two never exist together.
    // Pointers taken from GetInstance earlier are dead after this.
    BandModelSlot().reset();
    BandModelSlot() = std::make_unique<BandModel>();
}

// The server pointer has to be set first, as the "tutorial" statistic is written through it.
// Making a model therefore sets that statistic back to 0 in the back end.
BandModel::BandModel() {
    server_ = LocalScriptServer::GetInstance();
    progress_ = std::make_unique<RulesPlayerProgress>();
    RebuildPhaseDurations();
    if (g_keyBindings != nullptr) g_keyBindings->SetBindingHandler("FastMode", &OnFastModeKey);
    server_->SetStat("tutorial", 0);
    for (int i = 0; i < 5; ++i) questSlots_[i].name = "QUEST" + std::to_string(i + 1);
    bandTitles_.assign(std::begin(kBandTitles), std::end(kBandTitles));
}

// Defined here and not in the header, where RulesPlayerProgress is only declared and the
// unique_ptr could not delete it.
BandModel::~BandModel() = default;

// Progress, Economy and Account are three interfaces of the same object, so a change made through
// one acts on the state behind the others.
IPlayerProgress& BandModel::Progress() {
    return *progress_;
}

IPlayerEconomy& BandModel::Economy() {
    return *progress_;
}

IPlayerAccount& BandModel::Account() {
    return *progress_;
}

// ---------------------------------------------------------------------------
// Script calls

bool BandModel::Call(const char* script, const std::string& arguments, const ReplyFunction& onReply) {
    // Lives on this stack frame, which works only because the reply arrives before RunScript
    // returns. A back end that answered later would call into a dead object.
    ReplyTrampoline trampoline;
    trampoline.function = &onReply;
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&trampoline, &ReplyTrampoline::OnReply);
    target.subject = reinterpret_cast<intptr_t>(this);
    // The observer sees the call before it runs, so it is told even of calls that get no reply.
    observer_.Invoke(script, arguments);
    server_->RunScript(script, arguments.c_str(), target);
    return trampoline.replied;
}

bool BandModel::CallScript(const char* script, const Json::Value& arguments, const ScreenReply& onReply) {
    return Call(script, WriteScriptArguments(arguments), onReply);
}

pugi::xml_node BandModel::ResultOf(const ScriptReply& reply) {
    // Callers may read the returned node without a check: a missing document or path gives
    // pugixml's null node, whose children and attributes read as empty.
    if (reply.document == nullptr) return pugi::xml_node();
    return reply.document->select_node("/reply/scripts/run/result").node();
}

void BandModel::PostServerError() {
    EventBus::GetInstance()->Post("serverError", 0);
}

void BandModel::ReturnToHub() {
    if (seams_.hub) seams_.hub->ReturnToHubAfterReply();
}

void BandModel::SendRewardsOnly(const char* script, const std::string& arguments, int32_t logMask,
                                bool skipOnError) {
    Call(script, arguments, [this, logMask, skipOnError](const ScriptReply& reply) {
        // Logged before the error check, so a failed reply still shows in the log. A mask of 0
        // means the caller wants no log.
        if (logMask != 0) LogScriptReply(logMask, "", reply);
        if (skipOnError && reply.errorFlag) return;
        ApplyPendingRewards();
    });
}

void BandModel::NotifyBandChanged() {
    // A listener may add listeners; walk a copy.
    const std::vector<BandListener> listeners = BandChangedListeners;
    for (const BandListener& l : listeners) l.Invoke(bandView_, this, 0);
}

void BandModel::NotifyMusicianChanged(MusicianHandle* handle) {
    // Copied for the same reason as in NotifyBandChanged: growing the vector during the walk would
    // invalidate the iterators.
    const std::vector<MusicianListener> listeners = MusicianChangedListeners;
    for (const MusicianListener& l : listeners) l.Invoke(handle, this, 0);
}

// ---------------------------------------------------------------------------
// Pending rewards and progress

void BandModel::ApplyPendingRewards() {
    std::map<std::string, int32_t> rewards;
    server_->TakePendingRewards(rewards);
    // Gathers one bit per kind of reward, so a batch raises OnCurrencyChanged once: cash and
    // energy drinks together give 2 + 8 = 10. Unlock keys set no bit, and a batch with nothing
    // else raises no currency event.
    uint32_t bits = 0;
    bool unlock = false;
    for (const auto& [key, amount] : rewards) {
        if (StartsWith(key, "unlock_genre") || StartsWith(key, "unlock_lyrics")) {
            // An unlock key with any other amount is ignored, and it does not fall through to the
            // catch-all bit.
            if (amount == 1) unlock = true;
        } else if (key == "cash") {
            bits |= 2;
            if (seams_.audio) seams_.audio->PlaySound(8, -1);
        } else if (key == "fame") {
            // The first registered leaderboard service only.
            Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
            if (auto* board = services.GetService<Gantry::ILeaderboardService>()) {
                board->SubmitScore(services.GetPrimaryUser(), kFansLeaderboard, static_cast<int64_t>(amount),
                                   Gantry::ScoreCallback());
            }
            bits |= 1;
        } else if (key == "inspirado") {
            bits |= 4;
        } else if (key == "energy_drinks") {
            bits |= 8;
        } else {
            // Instrument skin keys land here too, so a skin reward raises OnCurrencyChanged with
            // 16 as well as OnChanged below.
            bits |= 16;
        }
    }
    // Asked for once after the loop, however many genres or lyric styles were unlocked.
    if (unlock) RequestContentLists(ListsCompletion());
    if (bits != 0) OnCurrencyChanged.Raise(bits, this, 0);
    ApplyInstrumentSkins(rewards);
}

void BandModel::ApplyInstrumentSkins(const std::map<std::string, int32_t>& rewards) {
    bool applied = false;
    for (const auto& [key, amount] : rewards) {
        for (const SkinPrefix& skin : kSkins) {
            if (!StartsWith(key, skin.prefix)) continue;
            if (seams_.studio) seams_.studio->SetInstrumentLevel(skin.instrument, amount);
            // Set even without a studio, so listeners to OnChanged still hear of the skins.
            applied = true;
            break;
        }
    }
    if (applied) OnChanged.Raise(this, 0);
}

// Finds the first threshold not below the score and steps one further on an exact match. Score 5
// gives row 0, 6 gives row 1, and 7 also gives row 1. From 204 upwards the index would be 34, past
// the table, so it is held at 33, the last row.
int32_t BandModel::LevelForScore(int32_t score) {
    const BandTitle* end = std::end(kBandTitles);
    const BandTitle* it = std::lower_bound(std::begin(kBandTitles), end, score,
                                           [](const BandTitle& row, int32_t s) { return row.threshold < s; });
    int32_t i = static_cast<int32_t>(it - std::begin(kBandTitles));
    if (it != end && it->threshold == score) ++i;
    return std::min(i, 33);
}

bool BandModel::UpdateBandLevel() {
    const int32_t score = server_->GetProgressScore();
    if (score == 17 && server_->GetStat("unlock_checkmate") == 0) {
        // Written before the post, so a listener that leads back here finds the statistic set and
        // the event is not posted again.
        server_->SetStat("unlock_checkmate", 1);
        EventBus::GetInstance()->Post("checkmateUnlock", 0);
    }
    if (score == 40 && server_->GetStat("unlock_the_perfector") == 0) {
        server_->SetStat("unlock_the_perfector", 1);
        EventBus::GetInstance()->Post("theperfectorUnlock", 0);
    }
    const int32_t level = LevelForScore(score);
    if (level == bandLevel_) return false;
    const int32_t old = bandLevel_;
    // Stored before the event, so listeners that call GetBandLevel read the new level.
    bandLevel_ = level;
    // The level starts at -1, which no score can give, so the first call always raises the event
    // and its flag marks that as an initial value and not a level gained.
    OnBandLevelChanged.Raise(level, old == -1);
    return true;
}

void BandModel::ShowLabelUnlockPrompt(const SongRecord& song) {
    std::string genre = GetSuperGenre(song.genre.c_str());
    // The table's genres are lower case and compared exactly. The unsigned char parameter matters
    // because tolower is undefined for negative values.
    std::transform(genre.begin(), genre.end(), genre.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* prompt = nullptr;
    std::string label;
    for (const LabelPrompt& row : kLabelPrompts) {
        if (genre != row.superGenre) continue;
        // The total must equal the threshold, so a total of 5 shows nothing. With "total_rock" at
        // 7 and bit 0x80000 clear, the pick is "carboottunesUnlocked" with the label "Rock Monster
        // Records".
        if (GetStat(row.statistic) != row.threshold) continue;
        if (static_cast<uint32_t>(GetStat("tutorial3")) & row.bit) continue;
        prompt = row.prompt;
        SetStat("tutorial3", static_cast<int32_t>(row.bit));
        if (*row.label) label = row.label;
        break;
    }
    if (prompt == nullptr || !seams_.hub) return;
    HubPopupRequest popup;
    popup.kind = 4;
    popup.text = prompt;
    popup.secondText = label;
    // 1 goes with a label in secondText, 0 with an about-to-unlock prompt that has none.
    popup.value = label.empty() ? 0 : 1;
    seams_.hub->QueuePopup(popup);
}

void ShowAchievementPopup(const char* name) {
    // Makes the model if there is none yet; a fresh model has had no seams set, so check the hub
    // before using it.
    BandModel* model = BandModel::GetInstance();
    IMainGameScreen* hub = model->GetSeams().hub;
    if (!hub || !name) return;
    HubPopupRequest popup;
    popup.kind = 1;
    popup.text = name;
    // The second text is a key built from the name: "abc" gives "abc_post".
    popup.secondText = std::string(name) + "_post";
    popup.value = -1;
    hub->QueuePopup(popup);
}

}  // namespace Tunemoor
