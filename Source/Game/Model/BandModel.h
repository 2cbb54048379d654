// The game model: what every screen calls. Each player action becomes a named
// script call to the rules back end with a JSON argument text; the model reads
// the XML reply, applies the pending rewards, keeps the band's phase machine,
// the songs and charts, the musician handles and the content lists, and tells
// the screens through its events.
//
// Script calls are synchronous: a reply runs inside the call, so a caller sees
// its effects when the action returns. An action with a completion always
// completes: 0 success, 5 refused in the wrong band phase, 8 failed (also when
// the back end gave no reply at all).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Model/BandPhaseMachine.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"

namespace Json {
class Value;
}

namespace pugi {
class xml_node;
}

namespace Tunemoor {

class LocalScriptServer;
class RulesPlayerProgress;

// The compact JSON text of script arguments: one line, members in ascending
// key order, a newline at the end; "" for an object without members.
std::string WriteScriptArguments(const Json::Value& arguments);

class BandModel {
public:
    struct LabelEntry {
        std::string name;
        bool unlocked = false;
        float unlockProgress = 0.0f;
        std::string superGenre;
    };
    struct GenreEntry {
        int32_t index = 0;
        std::string name;
        std::string group;
        int32_t flag = 0;
    };
    struct LyricalStyleEntry {
        std::string name;
        int32_t flag = 0;
    };
    struct TrainingType {
        std::string id;
        std::string name;
        int32_t cost = 0;
        int32_t energyCost = 0;
        uint32_t attributeMask = 0;  // bit 0 lyrics .. bit 4 polish
        int32_t creativity = 0;
        int32_t lyrics = 0;
        int32_t polish = 0;
        int32_t melody = 0;
        int32_t rhythm = 0;
        std::string animation;
    };
    struct AuditionCampaignEntry {
        std::string name;
        int32_t cost = 0;
        int32_t duration = 0;
    };
    struct RecoveryEntry {
        MusicianHandle* musician = nullptr;
        int32_t seconds = 0;
    };
    struct RoyaltyPayment {
        std::string text;
        int32_t amount = 0;
    };
    struct QuestSlot {
        std::string name;
        int32_t value = 0;
    };
    struct BandTitle {
        int32_t threshold;
        const char* title;
    };

    // Completions. Song actions hand back the caller's context word first.
    using SongCompletion = Gantry::Delegate<void(intptr_t, SongRecord*, BandModel*, int)>;
    using NameCompletion = Gantry::Delegate<void(int, BandModel*, int)>;
    using ListsCompletion = Gantry::Delegate<void(intptr_t, BandModel*, int)>;
    using TrainCompletion = Gantry::Delegate<void(int, MusicianHandle*, BandModel*, int)>;
    using AuditionCompletion = Gantry::Delegate<void(const std::vector<MusicianHandle*>&, BandModel*, int)>;
    using PurchaseCompletion = Gantry::Delegate<void(const std::string&, const std::string&, int32_t, int)>;

    // Events.
    using RoyaltiesEvent = Gantry::Event<Gantry::Delegate<void(const RoyaltyPayment&)>>;
    using ModelEvent = Gantry::Event<Gantry::Delegate<void(BandModel*, intptr_t)>>;
    using CurrencyEvent = Gantry::Event<Gantry::Delegate<void(uint32_t, BandModel*, intptr_t)>>;
    using HandleEvent = Gantry::Event<Gantry::Delegate<void(MusicianHandle*)>>;
    using PhaseEvent = Gantry::Event<Gantry::Delegate<void(uint32_t, uint32_t, BandModel*, intptr_t)>>;
    using SongsEvent =
        Gantry::Event<Gantry::Delegate<void(const std::vector<SongRecord*>&, BandModel*, intptr_t)>>;
    using SongEvent = Gantry::Event<Gantry::Delegate<void(SongRecord*, BandModel*, intptr_t)>>;
    using RemovedEvent = Gantry::Event<Gantry::Delegate<void(MusicianHandle*, BandModel*)>>;
    using LevelEvent = Gantry::Event<Gantry::Delegate<void(int32_t, bool)>>;
    // (item name, catalogue key, value); the key is empty for an item the catalogue lacks.
    using PurchaseEvent =
        Gantry::Event<Gantry::Delegate<void(const std::string&, const std::string&, int32_t)>>;
    using BandListener = Gantry::Delegate<void(const std::vector<MusicianHandle*>&, BandModel*, intptr_t)>;
    using MusicianListener = Gantry::Delegate<void(MusicianHandle*, BandModel*, intptr_t)>;

    static BandModel* GetInstance();
    // Replaces the model by a fresh one; for tests only.
    static void ResetForTests();
    // The input bindings the model binds its keys to: when it is made, and
    // at once for a model made before the app installed them.
    static void SetKeyBindings(IKeyBindings* bindings);
    // Whether the app has installed them; the game does not start without.
    static bool HasKeyBindings();

    BandModel();
    ~BandModel();
    BandModel(const BandModel&) = delete;
    BandModel& operator=(const BandModel&) = delete;

    void SetSeams(const BandModelSeams& seams) { seams_ = seams; }
    const BandModelSeams& GetSeams() const { return seams_; }

    // The one way the scene, the game's widgets and the screens reach the
    // player's progress outside script calls. The model makes the back end's
    // forwarding object when it takes its back end.
    IPlayerProgress& Progress();
    IPlayerEconomy& Economy();
    IPlayerAccount& Account();

    RoyaltiesEvent OnRoyaltiesPaid;
    ModelEvent OnGameLoaded;
    // Raised (flag 0) when a loaded or new game replaces whatever ran before,
    // before the model sets it up.
    ModelEvent OnGameReset;
    CurrencyEvent OnCurrencyChanged;
    ModelEvent OnHireTimerExpired;
    HandleEvent OnEnergyDrinkGiven;
    std::vector<BandListener> BandChangedListeners;
    std::vector<MusicianListener> MusicianChangedListeners;
    PhaseEvent OnPhaseChanged;
    SongsEvent OnSongsCharted;
    SongEvent OnSongLeftCharts;
    RemovedEvent OnMusicianRemoved;
    LevelEvent OnBandLevelChanged;
    PurchaseEvent OnItemPurchased;
    // Raised when instrument skins are applied (a game's start of play, skin
    // rewards) and by the tick when the back end hands over a royalty, an
    // import or a due hire: the studio room re-reads the props that wait on
    // a statistic.
    ModelEvent OnChanged;

    // ---- rewards, band level and prompts ----
    void ApplyPendingRewards();
    void ApplyInstrumentSkins(const std::map<std::string, int32_t>& rewards);
    bool UpdateBandLevel();
    // Row of the band title table for a progress score.
    static int32_t LevelForScore(int32_t score);
    const std::vector<BandTitle>& GetBandTitles() const { return bandTitles_; }
    int32_t GetBandLevel() const { return bandLevel_; }
    void ShowLabelUnlockPrompt(const SongRecord& song);

    // ---- phases, pauses and the tick ----
    void Tick(float dt);
    void SetPhase(uint32_t phase);
    uint32_t GetPhase() const { return phases_.GetPhase(); }
    uint32_t GetPreviousPhase() const { return phases_.GetPreviousPhase(); }
    uint64_t GetPhaseDuration() const { return phases_.GetDuration(); }
    float GetPhaseElapsed() const { return phases_.GetElapsed(); }
    float GetPhaseProgress() const { return phases_.GetProgress(); }
    bool IsBusy() const { return phases_.IsBusy(); }
    // Reasons are bits: an unpause clears its bits whoever else set them.
    void Pause(uint32_t reasons);
    void Unpause(uint32_t reasons);
    uint32_t GetPauseReasons() const { return pauseReasons_; }
    // Whether the studio room takes the player's touches under the reasons
    // now held: only while nothing but a solo or its prompt holds the band
    // (and always in the tutorial's drink steps).
    bool StudioTakesTouches() const;
    // How long the band held by the first solo's prompt alone waits before
    // the prompt comes back.
    static constexpr float kSoloRePromptSeconds = 20.0f;
    // Lets go of the band and the charts held for the first solo's prompt.
    void DropSoloPromptHold();
    // Reason bits of the screens that are open; set and cleared by the screens.
    void AddOpenScreens(uint32_t reasons) { openScreens_ |= reasons; }
    void RemoveOpenScreens(uint32_t reasons) { openScreens_ &= ~reasons; }
    uint32_t GetOpenScreens() const { return openScreens_; }
    // The screens change the chart hold reasons directly.
    uint32_t chartHoldReasons = 0;
    void RebuildPhaseDurations();
    // Toggles fast mode (the app binds it to a key); true.
    bool OnFastModeBinding();
    bool IsFastMode() const;
    void ClearHireTimer() { hireTimer_.reset(); }

    // ---- songs, charts and content lists ----
    void AddSong(const SongCompletion& completion, intptr_t context = 0);
    void SetSongSettings(const std::string& name, const std::string& recordLabel, const std::string& genre,
                         const std::string& lyricalStyle, const SongCompletion& completion,
                         intptr_t context = 0);
    using Assignment = std::pair<uint32_t, MusicianHandle*>;
    void RecordSongPhases(std::vector<Assignment> assignments, const SongCompletion& completion,
                          intptr_t context = 0);
    void CompleteSongPost(const SongCompletion& completion, intptr_t context = 0);
    void ReleaseSong(const SongCompletion& completion, intptr_t context = 0);
    void FinishSongSales(int32_t songId);
    void SetSongName(const std::string& name, const NameCompletion& completion);
    void RequestSongList();
    void RequestContentLists(const ListsCompletion& completion, intptr_t context = 0);
    void GetPhaseRoles(std::set<uint32_t>& roles) const;
    bool CanSolo(const MusicianHandle& handle) const;
    // Songs made with this genre and lyrical style (display names).
    int32_t CountSongsMatching(const std::string& genre, const std::string& lyricalStyle) const;
    const LabelEntry& FindLabel(const std::string& name) const;
    void AddSongEvent(const ChartEvent& event);
    void RecordSolo(const SongSolo& solo);
    const SongSolo& GetLastSolo() const { return lastSolo_; }
    void FastForwardChartSong();
    void PostChartScore(const SongRecord& song);
    void ShowRandomEvent(ChartEvent& event, SongRecord& song);
    // One step of the songs on the charts (the tick runs it when allowed).
    void StepCharts(float dt);

    // Songs the save keeps on the charts: the model takes over a loaded one,
    // and drops one whose finished song the save has let go.
    void AdoptChartedSong(SongRecord* song);
    // A charted song a save load reads: one whose number the charts hold
    // already updates that record (the one the screens show) and is freed.
    void AdoptSavedChartedSong(SongRecord* song);
    void DropChartedSong(SongRecord* song);

    SongRecord* GetCurrentSong() const { return currentSong_; }
    const std::vector<SongRecord*>& GetSongs() const { return songs_; }
    std::vector<SongRecord*>& GetChartedSongs() { return charted_; }
    const std::vector<LabelEntry>& GetRecordLabels() const { return labels_; }
    const std::vector<GenreEntry>& GetGenres() const { return genres_; }
    const std::vector<LyricalStyleEntry>& GetLyricalStyles() const { return styles_; }

    // ---- musicians ----
    void Train(MusicianHandle* handle, const std::string& action, const TrainCompletion& completion);
    void GiveEnergyDrink(MusicianHandle* handle);
    void PollEnergy();
    void RequestStarterCandidates();
    void StartAudition(int32_t campaign, const AuditionCompletion& completion);
    void HurryAudition();
    void SetBasementViewed(const std::string& name);
    void UpgradeVipLounge();
    void HireMusician(const std::string& name);
    void FireMusician(MusicianHandle* handle);
    void RemoveBandMember(int32_t id);
    void SwapBandMember(int32_t bandId, int32_t rosterId);
    void SetMusicianState(MusicianHandle* handle, uint32_t state);
    void AddSoloInspirado(int32_t amount);
    void StartSolo(MusicianHandle* handle, int32_t kind);
    void RefreshRoster();
    MusicianHandle* FindBandMember(const std::string& name) const;
    MusicianHandle* FindRosterMusician(const std::string& name) const;
    MusicianHandle* FindBandMemberById(int32_t id) const;
    bool IsBandFull() const { return bandView_.size() > 4; }
    bool IsBasementFull() const;
    float GetHireTimeRemaining(int32_t id) const;
    float GetImportTimeRemaining(const std::string& itemName) const;
    void GetRecoveryTimes(std::vector<RecoveryEntry>& out) const;
    void GetAuditionCampaigns(std::vector<AuditionCampaignEntry>& out) const;
    MusicianHandle* AddMusicianCounter(int32_t id, int32_t delta);
    void AddStudioPending(int32_t amount);
    void CopyTrainingTypes(std::vector<TrainingType>& out) const;
    const std::vector<MusicianHandle*>& GetBand() const { return bandView_; }
    const std::vector<MusicianHandle*>& GetRoster() const { return rosterView_; }
    const std::vector<MusicianHandle*>& GetAuditionCandidates() const { return auditionView_; }
    const std::vector<MusicianHandle*>& GetStarterCandidates() const { return starterView_; }

    // ---- loading, store and statistics ----
    void LoadGame(int32_t slot, int32_t mode);
    void Reset();
    void OnGameLoadedFromStore(int errorFlag);
    void BeginPlay();
    void PurchaseItem(const std::string& itemName, const PurchaseCompletion& completion);
    void CompletePurchase(const std::string& itemName, const PurchaseCompletion& completion);
    // The finished import, or null; the tick asks the same.
    ImportEntry* UpdateImports(float dt, bool held);
    void OnPurchasesRestored(int32_t result);
    int32_t GetRestoreResult() const { return restoreResult_; }
    void GrantRetentionCoins();
    int32_t GetStat(const std::string& name) const;
    void SetStat(const std::string& name, int32_t value);
    void IncrementStat(const std::string& name, int32_t delta, bool challenge, bool rewardFlag);
    void SetUserValues(const std::string& nickname, const std::string& bandName,
                       const NameCompletion& completion);
    void CollectRoyalties(int32_t amount);
    // True when the back end paid a royalty.
    bool UpdateRoyalties(float dt);
    // The sales results wait for the payout's cash (A) and fame (B).
    void SetPostSalesFlagA(bool value) { postSalesA_ = value; }
    void SetPostSalesFlagB(bool value) { postSalesB_ = value; }
    bool GetPostSalesFlagA() const { return postSalesA_; }
    bool GetPostSalesFlagB() const { return postSalesB_; }
    void SetQuestSlot(int index, const std::string& name, int32_t value);
    const QuestSlot& GetQuestSlot(int index) const { return questSlots_[index]; }
    // The record label of the last label-unlock popup; the hub writes it.
    std::string settingsText;
    void ClearSettingsText() { settingsText.clear(); }
    void SetCrowdFromFame(int32_t fame);
    bool IsStarted() const { return started_; }
    // Set once the studio room has been built for the loaded band; the hub's
    // first entrance waits for it.
    void SetStudioSetUp(bool setUp) { studioSetUp_ = setUp; }
    bool IsStudioSetUp() const { return studioSetUp_; }

    // The debug mask of the reply logs (debug builds only).
    static int32_t& DebugMask();

    // A script call a screen makes itself; the arguments are written with
    // the JSON writer, so player text can never end its string. True when
    // the back end answered (the reply function ran).
    using ScreenReply = std::function<void(const ScriptReply&)>;
    bool CallScript(const char* script, const Json::Value& arguments, const ScreenReply& onReply);

    // Sees every script call the model sends (name, argument text).
    using ScriptObserver = Gantry::Delegate<void(const char*, const std::string&)>;
    void SetScriptObserver(const ScriptObserver& observer) { observer_ = observer; }

private:
    friend class BandModelTestAccess;
    using ReplyFunction = std::function<void(const ScriptReply&)>;
    // Sends one script call; true when the back end answered (the reply ran).
    bool Call(const char* script, const std::string& arguments, const ReplyFunction& onReply);
    static pugi::xml_node ResultOf(const ScriptReply& reply);
    void PostServerError();
    void ReturnToHub();
    void NotifyBandChanged();
    void NotifyMusicianChanged(MusicianHandle* handle);
    void ReadSongResults(const ScriptReply& reply, SongRecord& song, const char* title);
    // One record per listed song: a list read again updates the records it gave.
    void ReadSongList(const pugi::xml_node& result);
    void ReadRecordLabels(const pugi::xml_node& result);
    void ReadGenres(const pugi::xml_node& result);
    void ReadLyricalStyles(const pugi::xml_node& result);
    void ReadTrainingTypes(const ScriptReply& reply);
    void OnPhaseCompleteReply(const ScriptReply& reply);
    void SendSongCompletePhases();
    void RunPhaseClock(float dt);
    // Each true when the back end handed over something (a due hire, a
    // finished import).
    bool UpdateHireAnnouncements(float dt);
    bool RunDeliveries(float dt);
    void OnPurchaseReply(const std::string& itemName, const PurchaseCompletion& completion,
                         const ScriptReply& reply, int32_t value);
    void FinishChartRun(SongRecord& song);
    void PlaceSavedChartedSong(SongRecord& song);
    void TakeOutOfBand(MusicianHandle* handle);
    void RemoveFromBand(MusicianHandle* handle);
    MusicianHandle* NewHandle(std::vector<std::unique_ptr<MusicianHandle>>& owner,
                              std::vector<MusicianHandle*>& view);
    void ClearHandles(std::vector<std::unique_ptr<MusicianHandle>>& owner,
                      std::vector<MusicianHandle*>& view);
    void RebuildBandById();
    SongRecord* NewSong();
    void SendRewardsOnly(const char* script, const std::string& arguments, int32_t logMask, bool skipOnError);

    LocalScriptServer* server_ = nullptr;
    std::unique_ptr<RulesPlayerProgress> progress_;
    BandModelSeams seams_;
    ScriptObserver observer_;

    // Song records, owned; the vectors below point into this.
    std::vector<std::unique_ptr<SongRecord>> songStore_;
    // Records the model has let go of (a dropped song) stay alive with the
    // model: a screen closing after the drop still reads its song, and no
    // new record takes the address of one a queued notice holds.
    std::vector<std::unique_ptr<SongRecord>> retiredSongs_;
    SongRecord* currentSong_ = nullptr;
    std::vector<SongRecord*> songs_;
    std::vector<SongRecord*> charted_;
    SongSolo lastSolo_;

    // Musician handles, owned; the views hold them in order.
    std::vector<std::unique_ptr<MusicianHandle>> bandStore_, rosterStore_, auditionStore_, starterStore_;
    std::vector<MusicianHandle*> bandView_, rosterView_, auditionView_, starterView_;
    std::map<int32_t, MusicianHandle*> bandById_;

    std::vector<LabelEntry> labels_;
    std::vector<GenreEntry> genres_;
    std::vector<LyricalStyleEntry> styles_;
    std::vector<TrainingType> trainingTypes_;

    BandPhaseMachine phases_;
    uint32_t pauseReasons_ = 0;
    uint32_t openScreens_ = 0;
    bool studioSetUp_ = false;
    bool started_ = false;
    float rePromptTimer_ = 0.0f;
    float idleAccumulator_ = 0.0f;

    QuestSlot questSlots_[5];
    std::vector<BandTitle> bandTitles_;
    int32_t bandLevel_ = -1;
    // A copy of the hire entry to announce; the back end's list may change.
    std::optional<HireEntry> hireTimer_;
    RoyaltyPayment royaltyPayment_;
    bool postSalesA_ = false;
    bool postSalesB_ = false;
    int32_t restoreResult_ = 0;
    int32_t contentReplies_ = 0;
    int32_t userValueReplies_ = 0;
};

// Distinct chart positions for songs that each keep their shown position or
// fall back to their current one; see the chart step.
std::vector<int32_t> ChooseDistinctChartPositions(const std::vector<int32_t>& shown,
                                                  const std::vector<int32_t>& current,
                                                  const std::vector<int32_t>& chartSizes);

// The player's band name.
std::string GetPlayerBandName();

// The online leaderboard the band's fans are posted to.
constexpr const char* kFansLeaderboard = "FANS";

// Queues the achievement popup on the main hub when it exists.
void ShowAchievementPopup(const char* name);

// The song is on the model's charts now.
bool IsSongCharting(const SongRecord* song);
// Orders songs by their current chart position, highest place first.
bool CompareSongsByCurrentChart(const SongRecord* a, const SongRecord* b);

}  // namespace Tunemoor
