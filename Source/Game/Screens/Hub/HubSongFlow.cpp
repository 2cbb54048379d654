/*
 * Carries a song through the hub, from its settings through musician assignment and recording to
 * completion, charts and sales. Phase changes, closing screens and replies from BandModel drive
 * it: each handler updates the hub, then pushes the next child screen or sends the model its next
 * request. Steps that depend on a reply run in that request's completion and stop there when it
 * reports an error. Finished sales go into the notice queue, which is given this object at
 * construction, and the methods near the end present banners, awards and results. Child screens
 * are reached through interface casts, so a screen lacking the interface is still pushed, just
 * without its data.
 */
#include "Source/Game/Screens/Hub/HubSongFlow.h"

#include <algorithm>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Hub/SongSlot.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

constexpr int32_t kSoundCrowdAwesome = 106;
constexpr int32_t kSoundAchievementUnlocked = 164;
// Compared with a strict greater-than, so a tutorial stat of 8 still hides the drink counter and 9
// is the first value that shows it.
constexpr int32_t kDrinksShownFromTutorial = 8;
constexpr int32_t kTutorialFirstSales = 7;
// Accepted quest slot indexes run from 0 to 4.
constexpr int32_t kModelEntryCount = 5;

// A stand-in settings screen chooses nothing: the song takes the first
// genre, lyrical style and unlocked label the model lists.
SongSettingsChoice DefaultChoice(const BandModel& model) {
    SongSettingsChoice choice;
    choice.name = "Untitled";
    // front() on an empty list is undefined, so an empty genre or style list leaves that field as
    // the choice was constructed.
    if (!model.GetGenres().empty()) choice.genre = model.GetGenres().front().name;
    if (!model.GetLyricalStyles().empty()) choice.lyricalStyle = model.GetLyricalStyles().front().name;
    // Locked labels are passed over; if none is unlocked, recordLabel keeps its initial value.
    for (const BandModel::LabelEntry& label : model.GetRecordLabels()) {
        if (!label.unlocked) continue;
        choice.recordLabel = label.name;
        break;
    }
    return choice;
}

// A stand-in assign screen puts the band's members on the phase's roles in order.
std::vector<BandModel::Assignment> DefaultAssignments(const BandModel& model) {
    // The set makes the order of the roles ascending and drops duplicates, so the same band and
    // roles give the same pairing each time.
    std::set<uint32_t> roles;
    model.GetPhaseRoles(roles);
    std::vector<BandModel::Assignment> assignments;
    const std::vector<MusicianHandle*>& band = model.GetBand();
    size_t next = 0;
    for (uint32_t role : roles) {
        // Must come before the modulo below, which would divide by zero with no band members.
        if (band.empty()) break;
        // Members are reused when there are more roles than people: three roles and a band of two
        // take members 0, 1 and 0.
        assignments.push_back({role, band[next % band.size()]});
        ++next;
    }
    return assignments;
}

}  // namespace

HubSongFlow::HubSongFlow(MainGameScreen& hub) : hub_(hub), notices_(*this) {}

HubSongFlow::~HubSongFlow() {
    // The scheduled delegate points at this object, so a post still waiting out its delay would
    // otherwise call into a destroyed flow. The object and method pair must match the one given to
    // Schedule.
    EventBus::GetInstance()->CancelScheduled(
        EventBus::DelayedDelegate(this, &HubSongFlow::RunSongCompletePost));
}

// ---- phases ----

void HubSongFlow::OnPhaseChanged(uint32_t phase, uint32_t previous) {
    BandModel* model = BandModel::GetInstance();
    EventBus* bus = EventBus::GetInstance();
    // Work for the phase being left comes before the switch on the new one. The solo is therefore
    // in the song's totals before its finished event is posted and before a song-finished phase
    // starts the completion sequence.
    if (previous == kPhaseSoloDone) {
        AddLastSoloToSong();
        bus->Post("MusicianDidFinishSolo", 0);
    }
    Mp3Slot* slot = hub_.GetSongSlot();
    switch (phase) {
        case kPhaseSoloDone:
            bus->Post("MusicianAboutToFinishSolo", 0);
            break;
        case kPhaseSongFinished:
            if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlayStudioMusic(false);
            StartSongCompleteSequence();
            break;
        case kPhasePolishingDone:
            GreyDrinkCounter();
            break;
        case kPhaseAssignPolisher:
            hub_.PushChild(hub_.GetChild(HubChild::AssignMusicians));
            bus->Post("assignProducerShown", 0);
            break;
        case kPhaseRecordingDone:
            GreyDrinkCounter();
            if (ISoloScreen* challenge = hub_.GetSoloScreen()) challenge->CloseSoloWindow();
            if (auto* solo = RequireVisual(HubPaths::SoloButton)) SetComponentEnabledLook(solo, false);
            break;
        case kPhaseRecording:
            bus->Post("songRecordingStarts", 0);
            // The nudge is set for halfway through recording: a phase duration of 40 gives 20.
            hub_.SetSoloNudgeTimer(static_cast<float>(model->GetPhaseDuration()) * 0.5f);
            break;
        case kPhaseAssignRecording:
            if (Gantry::Component* solo = RequireComponent(HubPaths::SoloButton))
                solo->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(""));
            hub_.PushChild(hub_.GetChild(HubChild::AssignMusicians));
            break;
        case kPhaseWritingDone:
            GreyDrinkCounter();
            break;
        case kPhaseWriting:
            // Either the slot or the current song can be missing here, and the match is shown only
            // when both exist.
            if (slot != nullptr && model->GetCurrentSong() != nullptr)
                slot->ShowMatch(model->GetCurrentSong()->genreStyleMatch);
            if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlayWritingMusic(false);
            break;
        case kPhaseSongSettings:
            hub_.GetCounters().ClearSongAttributes();
            break;
        case kPhaseIdle:
            hub_.ClearStudioHint();
            break;
        case kPhaseBandFormed:
            ShowCountersForNewBand();
            break;
        default:
            break;
    }
}

void HubSongFlow::AddLastSoloToSong() {
    BandModel* model = BandModel::GetInstance();
    SongRecord* song = model->GetCurrentSong();
    // With no current song the counters below stay untouched, so they still refer to the last song
    // that was handled.
    if (song == nullptr) return;
    // A solo phase whose result the back end ignored leaves the last solo
    // as it was: it is added once.
    if (song != soloSong_) {
        // A different song starts its own count, so solos counted for the previous one can't hide
        // its first.
        soloSong_ = song;
        solosAdded_ = 0;
    }
    // Example: with one solo counted and two in the list, the new one is added and the count
    // becomes 2; a second call with the list still at two returns here.
    if (song->solos.size() <= solosAdded_) return;
    solosAdded_ = song->solos.size();
    const SongSolo& solo = model->GetLastSolo();
    // The count has already moved on, so a solo with an attribute outside the range is dropped for
    // good rather than tried again. The check also keeps the array index below within bounds.
    if (solo.attributeIndex < 0 || solo.attributeIndex >= kSongAttributeCount) return;
    song->attributeTotals[solo.attributeIndex] += solo.amount;
}

void HubSongFlow::GreyDrinkCounter() {
    if (auto* drinks = RequireVisual(HubPaths::DrinkCounter)) SetComponentEnabledLook(drinks, false);
}

void HubSongFlow::ShowCountersForNewBand() {
    BandModel* model = BandModel::GetInstance();
    if (Gantry::Component* main = RequireComponent(HubPaths::MainScreen)) main->SetEnabled(true);
    if (Gantry::Component* buckets = RequireComponent(HubPaths::Buckets)) {
        buckets->SetEnabled(true);
        buckets->PlayAnimation("slideIn", true);
    }
    if (Gantry::Component* drinks = RequireComponent(HubPaths::DrinkCounter))
        drinks->SetEnabled(model->GetStat("tutorial") > kDrinksShownFromTutorial);
    // The phase moves on last, once the counters have been enabled.
    model->SetPhase(kPhaseAdvance);
}

// ---- song complete ----

void HubSongFlow::StartSongCompleteSequence() {
    BandModel* model = BandModel::GetInstance();
    const ScreenSeams& seams = hub_.GetSeams();
    if (seams.studio != nullptr) seams.studio->SetMenuMark(false);
    hub_.ShowBlackout();
    hub_.GetWidgets().ShowStingerText(kSongCompleteText);
    const SongRecord* song = model->GetCurrentSong();
    // The crowd sound and the removal of temporary effects are extras for a good genre and style
    // match; the blackout, the stinger and the delayed post happen for every score.
    if (song != nullptr && song->genreStyleMatch >= kCrowdSoundFromScore) {
        if (seams.audio != nullptr) seams.audio->PlaySound(kSoundCrowdAwesome, -1);
        if (seams.studio != nullptr) seams.studio->RemoveTemporaryEffects(kSongCompleteEffectsSeconds);
    }
    // The request to complete the song waits so that the stinger text has time on screen before
    // the results cover it. The destructor cancels it if the flow goes first.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &HubSongFlow::RunSongCompletePost),
                                      kSongCompletePostDelay, 0);
}

void HubSongFlow::RunSongCompletePost(intptr_t) {
    BandModel::GetInstance()->CompleteSongPost(
        BandModel::SongCompletion(this, &HubSongFlow::OnSongPostComplete));
}

void HubSongFlow::OnSongPostComplete(intptr_t, SongRecord* song, BandModel*, int error) {
    // On an error the song slot stays visible and no results screen opens.
    if (error != 0) return;
    if (Mp3Slot* slot = hub_.GetSongSlot()) slot->Hide();
    UIController* complete = hub_.GetChild(HubChild::SongComplete);
    // The song is set before the push, so the screen has its data by the time it opens.
    if (auto* screen = dynamic_cast<ISongScreen*>(complete)) screen->SetSong(song);
    hub_.PushChild(complete);
}

// ---- settings to recording ----

void HubSongFlow::OnSongSettingsClosed(UIController* settings) {
    auto* screen = dynamic_cast<ISongSettingsScreen*>(settings);
    // A cancelled screen or a hub reset ends the flow before any song is added. A screen without
    // the settings interface can't report a cancel, so it counts as confirmed.
    if ((screen != nullptr && screen->WasCancelled()) || hub_.IsResetting()) {
        // The settings slid the counters out with the buttons: both come back.
        hub_.ShowEnergyDrinkCounter();
        hub_.ShowHud();
        return;
    }
    // Starts a chain of replies: the song is added, OnSongSettingsAdded applies the chosen
    // settings to it, and OnSongSettingsSet opens the assign screen.
    BandModel::GetInstance()->AddSong(BandModel::SongCompletion(this, &HubSongFlow::OnSongSettingsAdded));
    // A new song opens a new solo window: everyone may solo again.
    if (ISoloScreen* challenge = hub_.GetSoloScreen()) challenge->ResetSoloedMusicians();
    // The blackout stays down until the assign screen.
    if (Gantry::Component* blackout = RequireComponent(HubPaths::Blackout))
        blackout->SetAnimationToEnd("fadeInBlackout", true);
}

void HubSongFlow::OnSongSettingsAdded(intptr_t, SongRecord*, BandModel* model, int error) {
    if (error != 0) return;
    // The reply brings the song and the model but not the screen, so the screen is fetched from
    // the hub again to read the player's choice.
    auto* screen = dynamic_cast<ISongSettingsScreen*>(hub_.GetChild(HubChild::SongSettings));
    const SongSettingsChoice choice = screen != nullptr ? screen->GetChoice() : DefaultChoice(*model);
    model->SetSongSettings(choice.name, choice.recordLabel, choice.genre, choice.lyricalStyle,
                           BandModel::SongCompletion(this, &HubSongFlow::OnSongSettingsSet));
}

void HubSongFlow::OnSongSettingsSet(intptr_t, SongRecord*, BandModel*, int error) {
    if (error != 0) return;
    hub_.PushChild(hub_.GetChild(HubChild::AssignMusicians));
}

void HubSongFlow::OnAssignMusiciansClosed(UIController* assign) {
    BandModel* model = BandModel::GetInstance();
    auto* screen = dynamic_cast<IAssignScreen*>(assign);
    model->RecordSongPhases(screen != nullptr ? screen->GetAssignments() : DefaultAssignments(*model),
                            BandModel::SongCompletion(this, &HubSongFlow::IgnoreReply));
}

void HubSongFlow::OnSongChartsClosed() {
    notices_.Release(kNoticeHeldForCharts);
    BandModel::GetInstance()->ReleaseSong(BandModel::SongCompletion(this, &HubSongFlow::IgnoreReply));
}

// ---- charts and sales ----

void HubSongFlow::OnSongsCharted(const std::vector<SongRecord*>& songs) {
    // Each song is announced once.
    IHubTickers* tickers = hub_.GetTickers();
    for (SongRecord* song : songs) {
        // insert reports false for a song already in the set, which skips it. Songs are told apart
        // by pointer, so two records with equal contents count as two songs.
        if (!seenSongs_.insert(song).second) continue;
        if (tickers != nullptr) tickers->AddSalesTicker(song);
    }
}

void HubSongFlow::OnSalesFinished(SongRecord* song) {
    HubNotice notice;
    notice.kind = kNoticeSales;
    notice.song = song;
    // Queued rather than shown at once, so that the notice queue decides when the results appear.
    notices_.Add(notice);
}

// ---- notices ----

void HubSongFlow::PostNoticeEvent(const std::string& name) {
    EventBus::GetInstance()->Post(name.c_str(), 0);
}

void HubSongFlow::ShowAchievementBanner(const std::string& title, const std::string& description) {
    // Tracked before any component is looked up, so the achievement is reported even when the
    // banner is missing.
    AnalyticsReporter::GetInstance().TrackAchievement(title.c_str());
    Gantry::Component* banner = RequireComponent(HubPaths::Achievement);
    if (banner != nullptr) banner->SetEnabled(true);
    if (Gantry::Component* text = RequireComponent(HubPaths::AchievementTitle))
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(title.c_str()));
    if (Gantry::Component* text = RequireComponent(HubPaths::AchievementDesc))
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(description.c_str()));
    // Pulses after both texts are set, so the animation starts with the new achievement's words.
    if (banner != nullptr) banner->PlayAnimation("Pulse", true);
    if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlaySound(kSoundAchievementUnlocked, -1);
}

bool HubSongFlow::StoreModelEntry(int32_t index, const std::string& text, int32_t value) {
    // An index outside the range is refused with false and leaves the model unchanged.
    if (index < 0 || index >= kModelEntryCount) return false;
    BandModel::GetInstance()->SetQuestSlot(index, text, value);
    return true;
}

void HubSongFlow::ShowAward(const std::string& name, int32_t value1, int32_t value2) {
    UIController* award = hub_.GetChild(HubChild::AwardPopup);
    if (auto* screen = dynamic_cast<IAwardScreen*>(award)) screen->SetAward(name, value1, value2);
    hub_.PushChild(award);
}

bool HubSongFlow::IsSalesScreenBusy() {
    UIController* sales = hub_.GetChild(HubChild::SongSalesComplete);
    auto* screen = dynamic_cast<ISongScreen*>(sales);
    // A stand-in screen is busy for as long as it is there.
    const bool busy = screen == nullptr || screen->GetState() == 1;
    // Both conditions are needed: a screen in state 1 that is neither open nor queued isn't busy,
    // and an open one that has left state 1 isn't either.
    return busy && hub_.IsChildOpenOrQueued(sales);
}

void HubSongFlow::ShowSalesResults(SongRecord* song) {
    BandModel* model = BandModel::GetInstance();
    // Matches one tutorial value exactly, so sales that finish at a stat of 6 or 8 post no event.
    if (model->GetStat("tutorial") == kTutorialFirstSales) EventBus::GetInstance()->Post("FirstSalesIn", 0);
    if (IHubTickers* tickers = hub_.GetTickers()) tickers->OnSongSalesFinished(song);
    UIController* sales = hub_.GetChild(HubChild::SongSalesComplete);
    if (auto* screen = dynamic_cast<ISongScreen*>(sales)) screen->SetSong(song);
    hub_.PushChild(sales);
}

void HubSongFlow::ShowReleaseResults(const std::string& labelKey, const std::string& text) {
    BandModel* model = BandModel::GetInstance();
    model->settingsText = labelKey;
    // The lists are requested with an empty completion, so nothing here waits for them and the
    // screen is pushed straight away.
    model->RequestContentLists(BandModel::ListsCompletion());
    UIController* sales = hub_.GetChild(HubChild::SongSalesComplete);
    // Release results share the screen used for sales; SetRelease takes the place of SetSong to
    // fill it.
    if (auto* screen = dynamic_cast<ISongScreen*>(sales)) screen->SetRelease(labelKey, text);
    hub_.PushChild(sales);
}

}  // namespace Tunemoor
