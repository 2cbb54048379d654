/*
 * Runs the hub: it owns the child screens, decides when each may open, and connects the model's
 * events to the song flow, counters, HUD and music. Ordinary screens open at once, while popups
 * wait in a queue that Update drains when no child is open and the phase allows it. OnChildOpening
 * and OnChildClosing mirror each other for pause reasons, HUD state and music, so a change to one
 * often needs its counterpart in the other. Many entry points only look up a child, ask it for an
 * interface by dynamic_cast and skip the call when it has none.
 */
#include "Source/Game/Screens/Hub/MainGameScreen.h"

#include <algorithm>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/Screens/Hub/SongSlot.h"
#include "Source/Game/Screens/Hub/ViralEvents.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

// GetHubChildInfo uses the enum value as the index, and the constructor takes a placeholder's id
// and name from the same row. The rows must therefore stay in the order of HubChild; a row out of
// place would give one child the identity of another.
const HubChildInfo kChildren[kHubChildCount] = {
    {HubChild::Login, kScreenLogin, "Login"},
    {HubChild::SongSettings, kScreenSongSettings, "SongSettings"},
    {HubChild::Shop, kScreenShop, "Shop"},
    {HubChild::AwardPopup, kScreenAwardPopup, "AwardPopup"},
    {HubChild::AssignMusicians, kScreenAssignMusicians, "AssignMusicians"},
    {HubChild::SongComplete, kScreenSongComplete, "SongComplete"},
    {HubChild::SongSalesComplete, kScreenSongSalesComplete, "SongSalesComplete"},
    {HubChild::Challenge, kScreenChallenge, "ChallengeScreen"},
    {HubChild::Training, kScreenTraining, "TrainingScreen"},
    {HubChild::Info, kScreenInfo, "InfoScreen"},
    {HubChild::Mp3Slot, kScreenMp3Slot, "Mp3Slot"},
    {HubChild::Start, kScreenStart, "StartScreen"},
    {HubChild::BandManager, kScreenBandManager, "BandManager"},
    {HubChild::Quests, kScreenQuests, "QuestsScreen"},
    {HubChild::SongCharts, kScreenSongCharts, "SongCharts"},
    {HubChild::RoyaltiesPopup, kScreenRoyaltiesPopup, "RoyaltiesPopup"},
    {HubChild::DrinkAction, kScreenDrinkAction, "DrinkActionScreen"},
    {HubChild::RetentionRewards, kScreenRetentionRewards, "RetentionRewards"},
    {HubChild::ViralEvents, kScreenViralEvents, "ViralEvents"},
    {HubChild::Accounts, kScreenAccounts, "AccountsScreen"},
};

constexpr int32_t kHomeTabLayer = 0;

// These are the phases that play the song's genre music. The writing phases are missing on purpose
// of the split in PlaySongOrMenuMusic, which tests for them first and gives them their own music.
bool IsSongWorkPhase(uint32_t phase) {
    switch (phase) {
        case kPhaseAssignRecording:
        case kPhaseRecording:
        case kPhaseRecordingDone:
        case kPhaseAssignPolisher:
        case kPhasePolishing:
        case kPhasePolishingDone:
            return true;
        default:
            return false;
    }
}

void MainGameScreenSetVisible(ComponentPath& path, bool visible) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetEnabled(visible);
}

bool MainGameScreenIsPlaying(ComponentPath& path, const char* animation) {
    Gantry::Component* c = path.Resolve();
    return c != nullptr && c->IsAnimationPlaying(animation, true);
}

}  // namespace

// The result is null when the popup's host is some other controller than the hub, so callers have
// to check it.
MainGameScreen* PopupSteps::HubOf(const UIController& popup) {
    return dynamic_cast<MainGameScreen*>(HostOf(popup));
}

MainGameScreen* FrontEnd::HubOf(const UIController* controller) {
    return dynamic_cast<MainGameScreen*>(HostOf(controller));
}

const HubChildInfo& GetHubChildInfo(HubChild child) {
    return kChildren[static_cast<size_t>(child)];
}

// The counter is a function static, so it belongs to the process and not to one hub: a second hub
// would carry on from the first one's count.
int32_t& MainGameScreen::FrameCounter() {
    static int32_t frames = 0;
    return frames;
}

MainGameScreen::MainGameScreen(const ScreenSeams& seams,
                               const std::array<HubChildMaker, kHubChildCount>& makers)
    : UIController(kScreenMainHub),
      seams_(seams),
      counters_(seams.audio, seams.studio, nullptr),
      widgets_(seams.audio, seams.effects, seams.studio),
      hud_(*this),
      buttons_(*this),
      notifications_(*this),
      songFlow_(*this),
      tickers_(seams.audio, seams.effects) {
    tickers_.SetPickups(&pickups_);
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kSequenceName);
    // Every slot ends up filled: a null maker, or one that returns nothing, gets a PendingScreen
    // with the id and name from the table. Other methods rely on this and use GetChild results
    // such as Login or Shop without a null check.
    for (size_t i = 0; i < kHubChildCount; ++i) {
        if (makers[i] != nullptr) children_[i] = makers[i]();
        if (!children_[i])
            children_[i] = std::make_unique<PendingScreen>(kChildren[i].screenId, kChildren[i].name);
    }
    // The counters need the Challenge screen, which does not exist yet while the member
    // initialisers run. They are first built with null and replaced here, after the loop has made
    // the children.
    counters_ = HubCounters(seams.audio, seams.studio, GetChild(HubChild::Challenge));

    // Each listener added here has its removal in the destructor. A new one needs both, because
    // the model would otherwise call into a hub that is gone.
    BandModel* model = BandModel::GetInstance();
    model->OnCurrencyChanged.AddListener(this, &MainGameScreen::OnCurrencyChanged);
    model->OnPhaseChanged.AddListener(this, &MainGameScreen::OnPhaseChanged);
    model->OnRoyaltiesPaid.AddListener(this, &MainGameScreen::OnRoyaltiesPaid);
    model->OnGameReset.AddListener(this, &MainGameScreen::OnGameResetEvent);
    model->BandChangedListeners.push_back(BandModel::BandListener(this, &MainGameScreen::OnBandListChanged));
    model->OnSongsCharted.AddListener(this, &MainGameScreen::OnSongsCharted);
    model->OnSongLeftCharts.AddListener(this, &MainGameScreen::OnSalesFinished);
    BoolSettingsStore::GetInstance()->GetChangeEvent().AddListener(this, &MainGameScreen::OnSettingChanged);
}

MainGameScreen::~MainGameScreen() {
    // The shared menu goes first: it may still sit in the child list.
    DestroyContextualMenu();
    BandModel* model = BandModel::GetInstance();
    model->OnCurrencyChanged.RemoveListener(this, &MainGameScreen::OnCurrencyChanged);
    model->OnPhaseChanged.RemoveListener(this, &MainGameScreen::OnPhaseChanged);
    model->OnRoyaltiesPaid.RemoveListener(this, &MainGameScreen::OnRoyaltiesPaid);
    model->OnGameReset.RemoveListener(this, &MainGameScreen::OnGameResetEvent);
    std::erase(model->BandChangedListeners,
               BandModel::BandListener(this, &MainGameScreen::OnBandListChanged));
    model->OnSongsCharted.RemoveListener(this, &MainGameScreen::OnSongsCharted);
    model->OnSongLeftCharts.RemoveListener(this, &MainGameScreen::OnSalesFinished);
    BoolSettingsStore::GetInstance()->GetChangeEvent().RemoveListener(this,
                                                                      &MainGameScreen::OnSettingChanged);
    // The bus keeps persistent subscriptions for the life of the process; the
    // hub lives as long (tests reset the bus with it).
    EventBus::GetInstance()->RemoveOneShotListener(this);
    // The children go last to first, here in the body, while the song flow, HUD and other members
    // still exist. Left to the member destructors, the moment would depend on the order of
    // declaration.
    for (size_t i = kHubChildCount; i-- > 0;) children_[i].reset();
}

// The counters, widgets and tickers hold their own pointers to the seams, so updating seams_ alone
// would leave them on the old ones. A new member that keeps such a pointer has to be added here
// too.
void MainGameScreen::SetSeams(const ScreenSeams& seams) {
    seams_ = seams;
    counters_.SetAudio(seams.audio);
    counters_.SetStudio(seams.studio);
    widgets_.SetAudio(seams.audio);
    widgets_.SetEffects(seams.effects);
    widgets_.SetStudio(seams.studio);
    tickers_.SetAudio(seams.audio);
    tickers_.SetEffects(seams.effects);
}

// Neither controller is owned here, and either may be null. They are compared by address with
// opening and closing children, so they must be the same objects that are pushed.
void MainGameScreen::SetUnownedControllers(UIController* contextualMenu, HintController* hintController) {
    contextMenu_ = contextualMenu;
    hintController_ = hintController;
}

void MainGameScreen::HandSpecialItemToHints(const std::string& itemName) {
    if (hintController_ != nullptr) hintController_->SetSpecialItem(itemName);
}

// ---- life cycle ----

void MainGameScreen::Build() {
    // The two screens are displayed first because the steps after them look up components by path.
    // Both HUD parts are then switched off, and Update plays the entrance later.
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.DisplayScreen(kHudScreen);
    ui.DisplayScreen(kMainScreen);
    EventBus::GetInstance()->AddListener(this, "MusicianDidStartSolo");
    EventBus::GetInstance()->AddListener(this, "MusicianAboutToFinishSolo");
    counters_.SetRollSounds();
    // The HUD enters once a band and the studio are there.
    MainGameScreenSetVisible(HubPaths::MainScreen, false);
    MainGameScreenSetVisible(HubPaths::Buckets, false);
    hud_.Build();
    buttons_.Build();
    tickers_.Build();
    if (Gantry::Component* banner = RequireComponent(HubPaths::Achievement))
        banner->OnAnimationFinishedEvent.AddListener(this, &MainGameScreen::OnAchievementEnded);
    if (Gantry::Component* tab = RequireComponent(HubPaths::HomeButtonTab)) tab->SetLayer(kHomeTabLayer);
}

int MainGameScreen::OnOpened() {
    PushChild(GetChild(HubChild::Start));
    return 0;
}

// This builds a screen ahead of time without opening it. An unknown kind, or a controller that has
// not been set, builds nothing.
void MainGameScreen::PrebuildScreen(int32_t kind) {
    UIController* target = nullptr;
    switch (kind) {
        case 1:
            target = GetChild(HubChild::Login);
            break;
        case 2:
            target = GetChild(HubChild::Start);
            break;
        case 3:
            target = contextMenu_;
            break;
        case 4:
            target = GetChild(HubChild::DrinkAction);
            break;
        case 5:
            target = GetChild(HubChild::Mp3Slot);
            break;
        case 0:
            target = hintController_;
            break;
        default:
            break;
    }
    if (target != nullptr) target->EnsureBuilt();
}

// ---- children ----

int MainGameScreen::PushChild(UIController* child) {
    // A popup is only queued here, once however often it is pushed, and OpenNextPopup opens it
    // later. The return value is 0 in every case, so it does not tell a caller whether the child
    // is open; IsChildOpenOrQueued does.
    if (child == nullptr) return 0;
    if (child->GetScreenIdCode() & kScreenIsPopup) {
        if (std::find(pendingPopups_.begin(), pendingPopups_.end(), child) == pendingPopups_.end())
            pendingPopups_.push_back(child);
        return 0;
    }
    OpenChild(child);
    return 0;
}

void MainGameScreen::OpenChild(UIController* child) {
    if (child == nullptr) return;
    CloseContextualMenuIfOpen();
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // A screen closed earlier in this frame still waits for its unload: run
    // it now, so the child builds over a fresh screen and binds once. Most
    // controllers answer "Undefined" by name, so their screen file counts.
    const std::string file = child->GetScreenFileName();
    if (ui.GetScreens().IsRemovalQueued(child->GetName().c_str()) ||
        (!file.empty() && ui.GetScreens().IsRemovalQueued(file.c_str())))
        ui.ProcessScreenRemovals();
    // A child still in the popup queue is not opened, or it would be shown now and once more when
    // its turn came.
    if (std::find(pendingPopups_.begin(), pendingPopups_.end(), child) != pendingPopups_.end()) return;
    UIController::PushChild(child);
}

bool MainGameScreen::IsChildOpenOrQueued(UIController* child) const {
    const auto& open = GetChildren();
    if (std::find(open.begin(), open.end(), child) != open.end()) return true;
    return (child->GetScreenIdCode() & kScreenIsPopup) &&
           std::find(pendingPopups_.begin(), pendingPopups_.end(), child) != pendingPopups_.end();
}

UIController* MainGameScreen::GetTopControllerPointer() const {
    return GetChildren().empty() ? nullptr : GetChildren().back();
}

void MainGameScreen::OpenNextPopup() {
    if (pendingPopups_.empty()) return;
    // RetentionRewards goes ahead of whatever else is waiting, and the rest keep their order: a
    // queue of A, B and RetentionRewards opens as RetentionRewards, A, B.
    auto it = std::find(pendingPopups_.begin(), pendingPopups_.end(), GetChild(HubChild::RetentionRewards));
    if (it == pendingPopups_.end()) it = pendingPopups_.begin();
    UIController* popup = *it;
    // The entry must leave the queue before OpenChild, which refuses a child it still finds there.
    // The pointer is copied first because erasing invalidates the iterator.
    pendingPopups_.erase(it);
    OpenChild(popup);
}

// Idle here means that a queued popup or the special item hint may come up. Writing, recording and
// polishing count as well, since the work runs on by itself; the assignment phases do not, and a
// popup pushed during one waits.
bool MainGameScreen::IsIdlePhase(uint32_t phase) const {
    return phase == kPhaseIdle || phase == kPhaseWriting || phase == kPhaseWritingDone ||
           phase == kPhaseRecording || phase == kPhasePolishing;
}

// ---- opening and closing ----

void MainGameScreen::PlaySongOrMenuMusic(bool quiet, bool openingScreen) {
    if (seams_.audio == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    const SongRecord* song = model->GetCurrentSong();
    const uint32_t phase = model->GetPhase();
    // Assigning writers counts as writing only when a screen closes. Opening a screen in that
    // phase falls through to the menu music, while closing one with a current song plays the
    // writing music. Without a song both song branches are skipped, leaving menu music on opening
    // and studio music on closing.
    const bool writing = phase == kPhaseWriting || phase == kPhaseWritingDone ||
                         (!openingScreen && phase == kPhaseAssignWriters);
    if (song != nullptr && writing) {
        seams_.audio->PlayWritingMusic(quiet);
    } else if (song != nullptr && IsSongWorkPhase(phase)) {
        seams_.audio->PlayGenreMusic(song->genre, quiet);
    } else if (openingScreen) {
        seams_.audio->PlayMenuMusic();
    } else {
        seams_.audio->PlayStudioMusic(false);
    }
}

void MainGameScreen::OnChildOpening(UIController* child) {
    const uint32_t id = child->GetScreenIdCode();
    BandModel* model = BandModel::GetInstance();
    AnalyticsReporter::GetInstance().exitScreen = static_cast<int32_t>(id);
    Gantry::NamedEvent("OnMainMenu").Send();

    Gantry::UIManager::GetInstance().SetFocus(nullptr);
    if (seams_.studio != nullptr) {
        seams_.studio->OnPointerCancelled();
        seams_.studio->HideSelectionMarker();
    }

    // The reason is worked out from the screen id alone, and OnChildClosing works it out again the
    // same way. That keeps pausing and unpausing matched without storing anything per child.
    const uint32_t reason = PauseReasonForScreen(id);
    model->Pause(reason);
    model->AddOpenScreens(reason);

    if (id & kScreenMenuMusic) PlaySongOrMenuMusic(true, true);

    if (child == contextMenu_ && seams_.studio != nullptr) seams_.studio->SetMenuMark(true);
    if (IsChild(child, HubChild::AssignMusicians) && seams_.studio != nullptr)
        seams_.studio->SetAssigningMark(true);

    if (id & kScreenDisablesHud) SetHudEnabled(false);

    if (id & kScreenHidesHud) {
        const uint32_t phase = model->GetPhase();
        // Musicians are assigned for writing over the studio, HUD and all.
        const bool assignOverHud = IsChild(child, HubChild::AssignMusicians) &&
                                   (phase == kPhaseAssignWriters || phase == kPhaseWriting);
        // An import or unlock announced over the hub leaves the HUD in place.
        const auto* shop = dynamic_cast<const IStoreScreen*>(child);
        const bool shopAnnouncing = shop != nullptr && (shop->IsImportArrivedMode() || shop->IsUnlockMode());
        // The answer is kept for the closing, where the shop is asked only about its unlock mode.
        // Without it, a shop opened for an import would bring in a HUD that had never left.
        if (shop != nullptr) shopOpenedOverHud_ = shopAnnouncing;
        if (!assignOverHud && !shopAnnouncing) {
            ShowBlackout();
            HideMenuButtons();
            if (IsChild(child, HubChild::SongCharts)) {
                // The charts bring their own backdrop.
                if (Gantry::Component* blackout = RequireComponent(HubPaths::Blackout)) {
                    blackout->StopAllAnimations(true);
                    blackout->PlayAnimation("fadeOutBlackout", true);
                }
            }
        }
    }
}

void MainGameScreen::OnChildClosing(UIController* child) {
    const uint32_t id = child->GetScreenIdCode();
    BandModel* model = BandModel::GetInstance();
    AnalyticsReporter::GetInstance().exitScreen = 0;
    studioHint_ = 0;

    if (id & kScreenMenuMusic) PlaySongOrMenuMusic(false, false);
    if (id & kScreenDisablesHud) SetHudEnabled(true);

    if (id & kScreenHidesHud) {
        const auto* shop = dynamic_cast<const IStoreScreen*>(child);
        // SongSettings does not bring the HUD back when it closes, and neither does a shop that
        // opened over it. For the other screens that hide the HUD it returns here, with the drink
        // counter except after Challenge.
        const bool keepsHud = IsChild(child, HubChild::SongSettings) ||
                              (shop != nullptr && (shopOpenedOverHud_ || shop->IsUnlockMode()));
        if (!keepsHud) {
            if (!IsChild(child, HubChild::Challenge)) ShowEnergyDrinkCounter();
            ShowHud();
        }
    }

    const uint32_t reason = PauseReasonForScreen(id);
    model->Unpause(reason);
    model->RemoveOpenScreens(reason);

    // Closing the login screen starts play: the studio music comes first, then the intro event is
    // posted, and the phase moves on last, so whatever follows the phase finds both already done.
    if (IsChild(child, HubChild::Login)) {
        if (seams_.audio != nullptr) seams_.audio->PlayStudioMusic(true);
        EventBus::GetInstance()->Post("BillyIntro", 0);
        model->SetPhase(kPhaseAdvance);
    }

    // The song flow moves on as its screens close.
    if (IsChild(child, HubChild::AssignMusicians)) {
        songFlow_.OnAssignMusiciansClosed(child);
        if (seams_.studio != nullptr) seams_.studio->SetAssigningMark(false);
        // The phase is read after the song flow has handled the closing, so a change made there
        // already decides whether the genre music starts.
        const uint32_t phase = model->GetPhase();
        if ((phase == kPhaseAssignRecording || phase == kPhaseAssignPolisher) &&
            model->GetCurrentSong() != nullptr && seams_.audio != nullptr)
            seams_.audio->PlayGenreMusic(model->GetCurrentSong()->genre, false);
    }
    if (IsChild(child, HubChild::SongCharts)) songFlow_.OnSongChartsClosed();
    // A hint that closes with the song already finished starts the song-complete sequence from
    // here. In other phases its closing has no such effect.
    if (child == hintController_ && model->GetPhase() == kPhaseSongFinished)
        songFlow_.StartSongCompleteSequence();
    if (IsChild(child, HubChild::SongSettings)) songFlow_.OnSongSettingsClosed(child);
    if (IsChild(child, HubChild::SongComplete)) {
        // ResetHub sets this flag when it closes SongComplete itself. It is cleared below in
        // either case, so it holds back the charts for one closing only. The song is handed over
        // before the push, so the charts have it when they open.
        if (!skipChartsAfterSongComplete_) {
            UIController* charts = GetChild(HubChild::SongCharts);
            if (auto* screen = dynamic_cast<ISongScreen*>(charts)) screen->SetSong(model->GetCurrentSong());
            PushChild(charts);
        }
        skipChartsAfterSongComplete_ = false;
    }
    const bool restartsGenre = IsChild(child, HubChild::SongComplete) || IsChild(child, HubChild::Training) ||
                               IsChild(child, HubChild::BandManager) || IsChild(child, HubChild::Shop) ||
                               IsChild(child, HubChild::Info);
    // The phase is read again because the steps above may have moved it. Closing the shop while
    // polishing restarts the song's genre music, but closing it in a writing phase changes nothing
    // here.
    const uint32_t phase = model->GetPhase();
    if (restartsGenre &&
        (phase == kPhaseRecording || phase == kPhaseRecordingDone || phase == kPhasePolishing) &&
        model->GetCurrentSong() != nullptr && seams_.audio != nullptr)
        seams_.audio->PlayGenreMusic(model->GetCurrentSong()->genre, false);
}

void MainGameScreen::OnGameEvent(const GameEvent* event) {
    // The solo's end reaches the solo screen through the phase change.
    if (event == nullptr || event->name != "MusicianDidStartSolo") return;
    ISoloScreen* challenge = GetSoloScreen();
    if (challenge == nullptr) return;
    challenge->OnMusicianDidStartSolo();
}

// ---- per frame ----

void MainGameScreen::Update(float dt) {
    UIController::Update(dt);
    BandModel* model = BandModel::GetInstance();

    // The HUD enters once both the band and the studio are ready, in whichever order that happens.
    // The pending flag is cleared before the entrance, so it is not played again on the next
    // frame.
    if (bandHasMembers_ && hudEntrancePending_ && model->IsStudioSetUp()) {
        hudEntrancePending_ = false;
        PlayHudEntrance();
    }
    tickers_.UpdateSalesTickers();

    const uint32_t phase = model->GetPhase();
    if (phase == kPhaseWriting || phase == kPhaseRecording || phase == kPhasePolishing)
        if (Mp3Slot* slot = GetSongSlot()) slot->SetPhaseProgress(phase, model->GetPhaseProgress());

    // Opening a child adds a pause reason, so notices stay in their queue while the model is
    // paused and are taken up again when the last reason is gone.
    if (model->GetPauseReasons() == 0) songFlow_.GetNotices().Process();

    counters_.RunFameRoll();
    counters_.RunDelayedUpdates(dt);

    int32_t& frames = FrameCounter();
    // The alert check runs once every kFramesPerAlertCheck frames. The count starts over even when
    // the check is then skipped, so a hidden HUD puts it off by a whole round.
    if (++frames >= kFramesPerAlertCheck) {
        frames = 0;
        Gantry::Component* controls = HubPaths::GameControls.Resolve();
        // The slide state of the controls is read from their "comment" property. Missing controls,
        // or controls without that property, count as shown and do not hold the check back.
        auto* state = controls != nullptr ? controls->FindProperty<Gantry::AsciiString>("comment") : nullptr;
        const std::string shown = state != nullptr ? state->GetValue().CStr() : "";
        if (shown != "hidden" && shown != "hiding" && model->GetPauseReasons() == 0) CheckChallengeAlert();
    }

    buttons_.RunBandAlerts(dt);
    // Returning popups are queued before the queue is looked at, so one can open in the same
    // frame. At most one popup opens per frame, and the next waits until no child is open.
    notifications_.QueueReturningPopups();
    if (IsIdlePhase(model->GetPhase()) && !HasOpenChild()) {
        OpenNextPopup();
        buttons_.RunSpecialItemHint(dt);
    }
    buttons_.RunSoloNudge(dt);
    // Royalties wait and imports queue while a screen covers the hub or a
    // popup waits to.
    model->Economy().SetTimersHeld(HasOpenChild() || !pendingPopups_.empty());
    buttons_.UpdateFlames();
    notifications_.RunRatePrompt(dt);
}

// ---- model events ----

void MainGameScreen::OnCurrencyChanged(uint32_t mask, BandModel*, intptr_t silent) {
    counters_.OnCountersChanged(mask, silent != 0);
    // The sales results wait for one change that brings both the payout's
    // cash and its fame.
    BandModel* model = BandModel::GetInstance();
    // A change of cash alone collects nothing and leaves both flags set, and so does fame alone;
    // one mask has to hold both bits. Clearing the flags afterwards makes each payout count once.
    if (model->GetPostSalesFlagA() && model->GetPostSalesFlagB() && (mask & kCounterMaskCash) &&
        (mask & kCounterMaskFame)) {
        if (auto* sales = dynamic_cast<ISongScreen*>(GetChild(HubChild::SongSalesComplete)))
            sales->CollectEarnings();
        model->SetPostSalesFlagA(false);
        model->SetPostSalesFlagB(false);
    }
}

void MainGameScreen::OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel*, intptr_t flag) {
    // A non-zero flag marks a change the song flow must not react to, so no screen opens for it.
    // OnSalesFinished and OnGameResetEvent follow the same rule.
    if (flag != 0) return;
    songFlow_.OnPhaseChanged(phase, previous);
}

void MainGameScreen::OnSongsCharted(const std::vector<SongRecord*>& songs, BandModel*, intptr_t) {
    songFlow_.OnSongsCharted(songs);
}

void MainGameScreen::OnSalesFinished(SongRecord* song, BandModel*, intptr_t flag) {
    if (flag == 0) songFlow_.OnSalesFinished(song);
}

void MainGameScreen::OnAchievementEnded(Gantry::Component*, const Gantry::AsciiString& animation, bool&) {
    // The banner's other animations also end here, but only the end of "Pulse" tells the notice
    // queue that the achievement has been shown.
    if (std::string(animation.CStr()) == "Pulse") songFlow_.GetNotices().OnAchievementBannerEnded();
}

// ---- reset ----

void MainGameScreen::OnGameLoaded() {
    // Under the start screen, or under a screen that hides the HUD, the HUD
    // comes back when that screen closes.
    if (IsStartScreenOpen()) return;
    // Hints and the contextual menu are left out because they lie over the hub without hiding the
    // HUD. If they counted, an open hint would keep the HUD away after loading.
    for (const UIController* child : GetChildren())
        if (child->IsOpen() && child != hintController_ && child != contextMenu_) return;
    // A HUD on screen takes the loaded step where it stands.
    if (hud_.IsHudShown()) {
        hud_.ApplyTutorialStep();
        return;
    }
    ShowEnergyDrinkCounter();
    ShowHud();
}

void MainGameScreen::ResetHub() {
    resetting_ = true;
    if (auto* training = dynamic_cast<IHubResetScreen*>(GetChild(HubChild::Training)))
        training->ResetForHub();
    tickers_.ForgetTickers();
    // Emptying the hint controller's queue closes the popup at once and
    // re-arms the one-shot hints.
    if (hintController_ != nullptr) hintController_->ResetHints();
    pendingPopups_.clear();
    if (hud_.IsMenuSliderOpen()) hud_.CloseMenuSlider();
    // While the login or start screen is open the children stay as they are, since the reset then
    // happens underneath it and closing everything would take that screen away too.
    if (!GetChild(HubChild::Login)->IsOpen() && !GetChild(HubChild::Start)->IsOpen()) {
        // This has to be set before CloseAllChildren: OnChildClosing pushes the charts when
        // SongComplete closes, which would open a new screen in the middle of the reset.
        if (GetChild(HubChild::SongComplete)->IsOpen()) skipChartsAfterSongComplete_ = true;
        CloseAllChildren();
    }
    if (seams_.audio != nullptr) seams_.audio->PlayStudioMusic(false);
    widgets_.HideMenuSlider();
    if (seams_.studio != nullptr) seams_.studio->RestoreInteraction();
    resetting_ = false;
}

void MainGameScreen::ResumeNotices() {
    if (seams_.studio != nullptr) seams_.studio->RemoveTemporaryEffects(0.0f);
    ReleaseNotices(kNoticeHeldForResume);
}

void MainGameScreen::OnGameResetEvent(BandModel*, intptr_t flag) {
    if (flag == 0) OnGameReset();
}

void MainGameScreen::OnGameReset() {
    // The hub is reset before the HUD is shown, because ResetHub closes the screens and the menu
    // slider that would otherwise stand over it.
    ResetHub();
    pickups_.ClearPickups();
    ShowHud();
}

ISoloScreen* MainGameScreen::GetSoloScreen() {
    auto* challenge = dynamic_cast<ISoloScreen*>(GetChild(HubChild::Challenge));
    // The hub is handed over on each fetch, so the screen has it before any call that follows.
    // EnableSoloOkButton makes its own lookup and leaves this step out.
    if (challenge != nullptr) challenge->SetHub(this);
    return challenge;
}

void MainGameScreen::OnPurchasesRestored() {
    if (auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop))) shop->OnPurchasesRestored();
}

void MainGameScreen::StartSolo() {
    if (ISoloScreen* challenge = GetSoloScreen()) challenge->StartSolo();
}

void MainGameScreen::CleanUpAfterSolo() {
    if (ISoloScreen* challenge = GetSoloScreen()) challenge->EndSoloCleanup();
    if (auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop))) shop->HideAnnouncement();
}

Mp3Slot* MainGameScreen::GetSongSlot() const {
    return dynamic_cast<Mp3Slot*>(GetChild(HubChild::Mp3Slot));
}

void MainGameScreen::ShowSongSlotRaised() {
    if (Mp3Slot* slot = GetSongSlot()) slot->ShowRaised();
}

void MainGameScreen::OnRoyaltiesPaid(const BandModel::RoyaltyPayment& payment) {
    counters_.OnRoyaltyPayment(payment.amount);
}

void MainGameScreen::OnBandListChanged(const std::vector<MusicianHandle*>& band, BandModel*, intptr_t) {
    // Only the fact is stored here. Update combines it with the state of the studio and starts the
    // entrance, so this event may come before the studio is set up.
    bandHasMembers_ = !band.empty();
}

void MainGameScreen::OnSettingChanged(const char* name) {
    const std::string setting = name != nullptr ? name : "";
    // Two settings have a button on the hub; other names, and a null one, end at the check below.
    // The button then jumps to the start of its "Muted" or "Unmuted" animation to show the stored
    // value.
    ComponentPath* button = setting == "sound_mute"   ? &HubPaths::SoundButton
                            : setting == "music_mute" ? &HubPaths::MusicButton
                                                      : nullptr;
    if (button == nullptr) return;
    if (Gantry::Component* c = button->Resolve())
        c->SetAnimationTime(BoolSettingsStore::GetInstance()->Get(setting) ? "Muted" : "Unmuted", 0.0f, true);
}

// ---- HUD ----

void MainGameScreen::OpenContextualMenu(const float actorRect[4], MusicianHandle* musician) {
    // The musician is remembered even when the controller set as the menu is not a ContextualMenu
    // and nothing can open.
    contextMusician_ = musician;
    if (auto* menu = dynamic_cast<ContextualMenu*>(contextMenu_)) menu->OpenFor(musician, actorRect);
}

void MainGameScreen::CloseContextualMenuIfOpen() {
    // A real contextual menu is told to fade without asking whether it is open, while a different
    // controller in its place is closed only when it is.
    if (auto* menu = dynamic_cast<ContextualMenu*>(contextMenu_)) {
        menu->FadeOut();
    } else if (contextMenu_ != nullptr && contextMenu_->IsOpen()) {
        contextMenu_->RequestClose();
    }
}

bool MainGameScreen::IsHudSliding() const {
    for (ComponentPath* panel : {&HubPaths::Buckets, &HubPaths::GameControls})
        if (MainGameScreenIsPlaying(*panel, "slideIn") || MainGameScreenIsPlaying(*panel, "slideOut"))
            return true;
    return false;
}

bool MainGameScreen::FindInspiradoIcon(Gantry::Vector2& uiPoint) const {
    if (HasOpenChild()) return false;
    Gantry::Component* icon = HubPaths::InspiradoButton.Resolve();
    if (icon == nullptr) return false;
    // One switched-off parent is enough to hide the icon, so the whole chain is checked. On every
    // false return uiPoint keeps the caller's value.
    for (const Gantry::Component* c = icon; c != nullptr; c = c->GetParent())
        if (!c->IsEnabled()) return false;
    const Gantry::UIRect bounds = icon->GetWorldBounds();
    // The centre of the icon is returned: bounds from 10 to 50 across give x = 30.
    uiPoint = {(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f};
    return true;
}

// ---- entry points ----

void MainGameScreen::OpenShop(const char* category, const char* item, UIController* parent) {
    // The category and item are set before the push, so the shop opens on the right page; null
    // stands for an empty name. With a parent given, the shop becomes that controller's child and
    // this hub's PushChild is not used.
    if (auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop)))
        shop->OpenOnCategory(category ? category : "", item ? item : "");
    (parent != nullptr ? parent : this)->PushChild(GetChild(HubChild::Shop));
}

void MainGameScreen::OpenRoyaltiesPopup() {
    if (auto* royalties = dynamic_cast<IRoyaltiesScreen*>(GetChild(HubChild::RoyaltiesPopup)))
        royalties->SetIntroMode(true);
    PushChild(GetChild(HubChild::RoyaltiesPopup));
}

void MainGameScreen::OpenBandManager() {
    UIController* band = GetChild(HubChild::BandManager);
    if (!band->IsOpen()) PushChild(band);
}

void MainGameScreen::CloseFrontEnd() {
    UIController* start = GetChild(HubChild::Start);
    if (start->IsOpen()) start->RequestClose();
    UIController* accounts = GetChild(HubChild::Accounts);
    if (accounts->IsOpen()) accounts->RequestClose();
}

void MainGameScreen::OpenShopForUnlock(const std::string& item) {
    auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop));
    if (shop == nullptr) return;
    // The shop opens itself here, with the band manager as its parent, so nothing is pushed from
    // this side.
    shop->OpenForUnlock(item, GetChild(HubChild::BandManager));
}

void MainGameScreen::UpdateShopBadges() {
    if (auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop))) shop->RefreshNewItemBadges();
}

bool MainGameScreen::IsShopOpen() const {
    auto* shop = dynamic_cast<const IStoreScreen*>(GetChild(HubChild::Shop));
    return shop != nullptr && shop->IsStoreOpen();
}

void MainGameScreen::ShowAssignHandHintNow() {
    if (auto* assign = dynamic_cast<IAssignScreen*>(GetChild(HubChild::AssignMusicians)))
        assign->ShowHandHintNow();
}

bool MainGameScreen::IsAssignTouchActive() const {
    auto* assign = dynamic_cast<const IAssignScreen*>(GetChild(HubChild::AssignMusicians));
    return assign != nullptr && assign->IsTouchActive();
}

void MainGameScreen::EnableSoloOkButton() {
    if (auto* solo = dynamic_cast<ISoloScreen*>(GetChild(HubChild::Challenge))) solo->EnableOkButton();
}

void MainGameScreen::DestroyContextualMenu() {
    // The hub's pointer is cleared before the instance is destroyed, so nothing that runs during
    // the destruction can reach the menu through it. Later calls treat the menu as absent.
    contextMenu_ = nullptr;
    ContextualMenu::DestroyInstance();
}

void MainGameScreen::CloseAccountsPopup() {
    UIController* accounts = GetChild(HubChild::Accounts);
    if (accounts->IsOpen()) accounts->RequestClose();
}

void MainGameScreen::CloseWaitingIndicator() {
    if (Gantry::Component* spinner = HubPaths::LoadingSpinner.Resolve()) spinner->SetEnabled(false);
}

void MainGameScreen::RefreshStartScreen() {
    if (auto* start = dynamic_cast<IStartScreen*>(GetChild(HubChild::Start))) start->ResetOnlineReady();
}

void MainGameScreen::RefreshStartPlayButton() {
    if (auto* start = dynamic_cast<IStartScreen*>(GetChild(HubChild::Start))) start->RefreshPlayButton();
}

void MainGameScreen::ShowAccountConflict(const std::string& first, const std::string& second) {
    UIController* accounts = GetChild(HubChild::Accounts);
    // The screen is built before it is given the accounts, so its components exist by then, and it
    // is pushed last. The reset and login variants below keep the same order.
    accounts->EnsureBuilt();
    if (auto* screen = dynamic_cast<IAccountsScreen*>(accounts)) screen->SetAccounts(first, second);
    PushChild(accounts);
}

void MainGameScreen::ShowAccountsResetConfirm() {
    UIController* accounts = GetChild(HubChild::Accounts);
    accounts->EnsureBuilt();
    if (auto* screen = dynamic_cast<IAccountsScreen*>(accounts)) screen->PrepareResetConfirm();
    PushChild(accounts);
}

void MainGameScreen::ShowAccountsLogin() {
    UIController* accounts = GetChild(HubChild::Accounts);
    accounts->EnsureBuilt();
    if (auto* screen = dynamic_cast<IAccountsScreen*>(accounts)) screen->PrepareLogin();
    PushChild(accounts);
}

void MainGameScreen::ClearQueuedHints() {
    if (hintController_ != nullptr) hintController_->ClearQueue();
}

void MainGameScreen::ReturnToHubAfterReply() {
    ShowHud();
    if (auto* assign = dynamic_cast<IAssignScreen*>(GetChild(HubChild::AssignMusicians)))
        assign->ResetSelection();
}

void MainGameScreen::ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) {
    UIController* login = GetChild(HubChild::Login);
    login->EnsureBuilt();
    // A login screen that is already open is not given new candidates, so the choice does not
    // change while the player looks at it.
    if (auto* choice = dynamic_cast<IStarterBandChoice*>(login); choice != nullptr && !login->IsOpen())
        choice->ShowStarterBandChoice(candidates);
    PushChild(login);
}

// The request becomes a notice and waits with the others until the model is not paused. Two fields
// change name on the way: extra1 becomes value2, and extra2 becomes hold.
void MainGameScreen::QueuePopup(const HubPopupRequest& popup) {
    HubNotice notice;
    notice.kind = popup.kind;
    notice.text1 = popup.text;
    notice.text2 = popup.secondText;
    notice.value1 = popup.value;
    notice.value2 = popup.extra1;
    notice.hold = popup.extra2;
    AddNotice(notice);
}

void MainGameScreen::ShowChartEvent(const std::string& textKey, SongRecord* song, MusicianHandle* musician,
                                    ChartEvent* event) {
    if (auto* viral = dynamic_cast<ViralEvents*>(GetChild(HubChild::ViralEvents)))
        viral->Setup(textKey, song, musician, event);
    PushChild(GetChild(HubChild::ViralEvents));
}

void MainGameScreen::AddPendingCounterAmount(SongRecord* song, int32_t bursts) {
    tickers_.AddTickerDrinkBursts(song, bursts);
}

void MainGameScreen::CloseShop() {
    UIController* shop = GetChild(HubChild::Shop);
    if (shop->IsOpen()) shop->RequestClose();
}

void MainGameScreen::ShowImportArrived(const std::string& item) {
    if (auto* shop = dynamic_cast<IStoreScreen*>(GetChild(HubChild::Shop)))
        shop->OpenForImportArrived(item, this);
}

bool MainGameScreen::IsImportNoticeSuppressed() {
    return HasOpenChild();
}

bool MainGameScreen::HoldsDeliveries() {
    // The open store delivers imports itself, announcing each.
    return GetChild(HubChild::Shop)->IsOpen();
}

// This is stricter than IsImportNoticeSuppressed: a popup still waiting in the queue is enough to
// make the hub busy, even with no screen open.
bool MainGameScreen::IsHubIdle() {
    return !HasOpenChild() && pendingPopups_.empty();
}

bool MainGameScreen::IsHireTimerRunning() {
    auto* manager = dynamic_cast<const IHireTimerHolder*>(GetChild(HubChild::BandManager));
    // Without a band manager that can hold the timers, they count as running.
    return manager == nullptr || !manager->HoldsHireTimers();
}

bool MainGameScreen::IsPopupShowing() {
    for (UIController* child : GetChildren())
        if (child->GetScreenIdCode() & kScreenIsPopup) return true;
    return false;
}

bool MainGameScreen::IsStartScreenOpen() {
    UIController* start = GetChild(HubChild::Start);
    return start != nullptr && start->IsOpen();
}

bool MainGameScreen::IsStartScreenSettled() const {
    const UIController* child = GetChild(HubChild::Start);
    const auto* start = dynamic_cast<const IStartScreen*>(child);
    return start != nullptr && child->IsOpen() && start->IsOnlineReady();
}

bool MainGameScreen::ContinueSavedBand(std::string* why) {
    auto* start = dynamic_cast<IStartScreen*>(GetChild(HubChild::Start));
    if (start == nullptr) {
        *why = "there is no start screen";
        return false;
    }
    return start->ContinueSavedBand(why);
}

intptr_t MainGameScreen::GetTopController() {
    // The address serves as a plain number, which is 0 when no child is open.
    return reinterpret_cast<intptr_t>(GetTopControllerPointer());
}

}  // namespace Tunemoor
