/*
 * Slides the hub's counters and bottom controls in and out, picks which bottom buttons and ghosts
 * show, and runs the menu slider and the number-one banner. ShowHud and ApplyTutorialStep share
 * one path: ShowStepControls switches the buttons off and works out whether the solo is blocked,
 * ApplyButtonGating then switches on those the phase's group and kGating allow, and TintSoloButton
 * applies the blocked result. Build has to run first, since it fills the groups and records the
 * home tab's resting place. ShowBlackout, ShowHud and IsHudShown share a state mark kept on the
 * game controls component. An open slider holds a pause bit and an open-screens bit in BandModel
 * until CloseMenuSlider gives them back.
 */
#include "Source/Game/Screens/Hub/HubHud.h"

#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/HubWidgets.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Hub/SongSlot.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Values of the state mark in the game controls' "comment" property. The code here writes "hiding"
// and the empty string; "hidden" is tested for but not written.
constexpr const char* kControlsHidden = "hidden";
constexpr const char* kControlsHiding = "hiding";
constexpr int32_t kHomeTabSliderLayer = 1;
constexpr int32_t kCounterHiddenLayer = -1;
// The same bit marks the slider as an open screen and as a reason to pause, so both have to be set
// and cleared together.
constexpr uint32_t kPauseMenuSlider = kPauseContextMenu;
const Gantry::Colour kSoloShortTint{128, 128, 128, 255};
const Gantry::Colour kHubHudWhite{255, 255, 255, 255};
constexpr const char* kHubSoloFrame = "nano_button_solo.png";
constexpr const char* kHubSoloFrameGrey = "nano_button_solo_grey.png";
// The info screen's page behind each slider shortcut 0-3.
constexpr int32_t kShortcutPages[] = {1, 3, 4, 2};

// Rows must stay in HubButton order, because the table is indexed by the enum's value. The store
// row as an example: at step 7 its slot moves to the origin and the ghost shows alone (7 is below
// 9 but not above 7), at step 8 button and ghost both show, and from step 9 the button stands
// alone.
const HubButtonGating kGating[kHubButtonCount] = {
    {kHubButtonRecord, &HubPaths::RecordButton, 1, 0, 1, -1},
    {kHubButtonBand, &HubPaths::InfoButton, 0, 13, 0, 12},
    {kHubButtonSolo, &HubPaths::SoloButton, 0, 5, 0, 5},
    {kHubButtonTraining, &HubPaths::TrainingButton, 0, 13, 0, 12},
    {kHubButtonStore, &HubPaths::StoreButton, 7, 9, 0, 7},
    {kHubButtonQuests, &HubPaths::QuestsButton, 3, 5, 0, 3},
};

int32_t HubHudTutorialStep() {
    return BandModel::GetInstance()->GetStat("tutorial");
}

Gantry::Component* Find(ComponentPath& path) {
    return RequireComponent(path);
}

void Play(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = Find(path)) c->PlayAnimation(animation, true);
}

void StopAll(ComponentPath& path) {
    if (Gantry::Component* c = Find(path)) c->StopAllAnimations(true);
}

void HubHudSetVisible(ComponentPath& path, bool visible) {
    if (Gantry::Component* c = Find(path)) c->SetEnabled(visible);
}

// A component that cannot be resolved counts as not playing, so the callers' early returns do not
// fire for it.
bool IsPlaying(ComponentPath& path, const char* animation) {
    Gantry::Component* c = path.Resolve();
    return c != nullptr && c->IsAnimationPlaying(animation, true);
}

// The ghost is a sibling of the button: both sit under the slot, here called the slider, so the
// lookup goes up one level and down again. A missing button, slot or ghost gives null.
Gantry::Component* GhostOf(Gantry::Component* button) {
    Gantry::Component* slider = button != nullptr ? button->GetParent() : nullptr;
    return slider != nullptr ? slider->FindChild("Ghost") : nullptr;
}

// Missing controls or a missing property read as an empty string, the same value ShowHud writes
// for "shown". IsHudShown therefore tests the component separately.
std::string ControlsState() {
    Gantry::Component* controls = HubPaths::GameControls.Resolve();
    auto* comment = controls ? controls->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

void SetControlsState(const char* state) {
    if (Gantry::Component* controls = Find(HubPaths::GameControls))
        controls->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(state));
}

bool IsSoloPhase(uint32_t phase) {
    return phase == kPhaseAssignRecording || phase == kPhaseRecording || phase == kPhaseRecordingDone ||
           phase == kPhaseSolo || phase == kPhaseSoloDone;
}

// OnHomeTabPushed tests the same stretch of phases as a numeric range, so a song phase added here
// has to fall within that range too.
bool IsSongPhase(uint32_t phase) {
    return phase == kPhaseAssignWriters || phase == kPhaseWriting || phase == kPhaseWritingDone ||
           phase == kPhaseAssignPolisher || phase == kPhasePolishing || phase == kPhasePolishingDone;
}

// A path that yields no push button is skipped and its control stays unbound.
template <typename Handler>
void HubHudBindPush(ComponentPath& path, HubHud* hud, Handler handler) {
    if (auto* button = path.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(hud, handler));
}

}  // namespace

const HubButtonGating& GetHubButtonGating(HubButton button) {
    return kGating[button];
}

// Any phase in neither list, including one added later, falls to the idle group.
HubHud::ButtonGroup HubHud::GroupForPhase(uint32_t phase) {
    if (IsSoloPhase(phase)) return kSoloGroup;
    if (IsSongPhase(phase)) return kSongGroup;
    return kIdleGroup;
}

void HubHud::Build() {
    for (auto& group : groups_) group.clear();
    // The solo button belongs to the solo group alone, and record, training and band to the idle
    // group; store and quests are in all three. A button outside the current group stays hidden
    // even when its tutorial step would allow it.
    groups_[kSoloGroup] = {kHubButtonSolo, kHubButtonQuests, kHubButtonStore};
    groups_[kSongGroup] = {kHubButtonQuests, kHubButtonStore};
    groups_[kIdleGroup] = {kHubButtonRecord, kHubButtonTraining, kHubButtonBand, kHubButtonQuests,
                           kHubButtonStore};
    menuSliderOpen_ = false;
    // Read here, before the slider can move the tab: CloseMenuSlider sends the tab back to this
    // point, and a position read later could be one from the middle of a move.
    if (Gantry::Component* tab = Find(HubPaths::HomeButtonTab))
        homeTabRest_ = ComponentNodeAdapter::GetForComponent(tab)->GetPosition();

    HubHudBindPush(HubPaths::HomeButtonPush, this, &HubHud::OnHomeTabPush);
    HubHudBindPush(HubPaths::SliderHomeButton, this, &HubHud::OnSliderHome);
    HubHudBindPush(HubPaths::SoundButton, this, &HubHud::OnSoundButton);
    HubHudBindPush(HubPaths::MusicButton, this, &HubHud::OnMusicButton);
    // The five shortcuts share one handler, which finds out which was pushed by resolving these
    // paths again. The count must match the loop in OnSliderShortcut.
    for (int32_t i = 0; i < 5; ++i) {
        ComponentPath shortcut = ComponentPath::ComponentPathWithIndex(HubPaths::SliderHomeButton_, i);
        HubHudBindPush(shortcut, this, &HubHud::OnSliderShortcut);
    }
    if (Gantry::Component* dismiss = Find(HubPaths::DismissHack)) {
        dismiss->OnTouchDownEvent.AddListener(this, &HubHud::OnDismissTouchDown);
        dismiss->OnTouchUpEvent.AddListener(this, &HubHud::OnDismiss);
    }
    if (Gantry::Component* filter = Find(HubPaths::NumberOneClickFilter)) {
        filter->OnTouchDownEvent.AddListener(this, &HubHud::HoldTouch);
        filter->OnTouchUpEvent.AddListener(this, &HubHud::OnNumberOneTap);
    }
    if (Gantry::Component* banner = Find(HubPaths::NumberOneScreen))
        banner->OnAnimationFinishedEvent.AddListener(this, &HubHud::OnNumberOneEnded);
    for (ComponentPath* counter :
         {&HubPaths::FameButton, &HubPaths::CashButton, &HubPaths::InspiradoButton, &HubPaths::DrinkCounter})
        if (Gantry::Component* c = Find(*counter))
            c->OnAnimationFinishedEvent.AddListener(this, &HubHud::OnCounterEnded);
}

// ---- showing and hiding ----

void HubHud::SetHudEnabled(bool enabled) {
    HubHudSetVisible(HubPaths::GameControls, enabled);
    HubHudSetVisible(HubPaths::Buckets, enabled);
}

void HubHud::ShowBlackout() {
    StopAll(HubPaths::GameControls);
    StopAll(HubPaths::HomeButtonTab);
    if (IHubTickers* tickers = hub_.GetTickers()) tickers->HideTickers();
    const std::string state = ControlsState();
    // Keeps a second blackout from starting the slide again. The "hiding" mark stays set until
    // ShowHud clears it, and it also makes IsHudShown answer false as soon as the slide begins.
    if (state != kControlsHidden && state != kControlsHiding) {
        Play(HubPaths::GameControls, "slideOut");
        Play(HubPaths::HomeButtonTab, "slideOut");
        SetControlsState(kControlsHiding);
    }
    HubHudSetVisible(HubPaths::Blackout, true);
    Play(HubPaths::Blackout, "fadeInBlackout");
    if (Mp3Slot* slot = hub_.GetSongSlot()) slot->Hide();
}

void HubHud::HideMenuButtons() {
    // The fame counter stands for all four in this test: if it is already sliding out, the whole
    // bar is left alone.
    if (IsPlaying(HubPaths::FameButton, "slideOut")) return;
    for (ComponentPath* p :
         {&HubPaths::FameButton, &HubPaths::CashButton, &HubPaths::InspiradoButton, &HubPaths::DrinkCounter})
        StopAll(*p);
    hub_.GetCounters().ResetCounterRays();
    Play(HubPaths::Buckets, "slideOut");
}

void HubHud::ShowEnergyDrinkCounter() {
    // While the bar is sliding in, the whole call is dropped, including the refresh of the drink
    // counter's look and visibility.
    if (IsPlaying(HubPaths::FameButton, "slideIn")) return;
    SetComponentEnabledLook(RequireVisual(HubPaths::DrinkCounter), true);
    for (ComponentPath* p : {&HubPaths::FameButton, &HubPaths::CashButton, &HubPaths::InspiradoButton,
                             &HubPaths::DrinkCounter}) {
        StopAll(*p);
        // Stopping a wobble can leave a counter part way through it; jumping to the animation's
        // end gives it a settled pose before the bar slides in.
        if (Gantry::Component* c = Find(*p)) c->SetAnimationToEnd("wobble", true);
    }
    // Before the slide: a hidden counter does not slide in.
    ShowDrinkCounterForStep();
    hub_.GetCounters().ResetCounterRays();
    Play(HubPaths::Buckets, "slideIn");
}

void HubHud::ShowDrinkCounterForStep() {
    const int32_t tutorial = HubHudTutorialStep();
    // Both limits are exclusive. At step 9 the counter shows; with no drinks left the plus sign
    // still waits for step 13, and at step 13 with 2 drinks it stays hidden.
    HubHudSetVisible(HubPaths::DrinkCounter, tutorial > kDrinksShownFromTutorial);
    const int32_t drinks = BandModel::GetInstance()->GetStat("energy_drinks");
    HubHudSetVisible(HubPaths::DrinkPlus, drinks <= 0 && tutorial > kTutorialOver);
}

// Leaves the buttons switched off, so a caller has to follow with ApplyButtonGating or the bottom
// row stays empty.
bool HubHud::ShowStepControls(bool entrance) {
    const int32_t tutorial = HubHudTutorialStep();
    // Goes through the whole table and not just the current group, because ApplyButtonGating
    // visits only that group and would leave the buttons of an earlier phase on screen.
    for (const HubButtonGating& gating : kGating) {
        Gantry::Component* button = gating.path->Resolve();
        if (button == nullptr) continue;
        if (entrance && button->GetParent() != nullptr) button->GetParent()->StopAllAnimations(true);
        button->SetEnabled(false);
        if (Gantry::Component* ghost = GhostOf(button)) ghost->SetEnabled(false);
    }

    // Having exactly the cost is enough: with a cost of 10, 9 spendable is short and 10 is not.
    // When short, step 12 blocks the button, while from step 13 the button stays usable and shows
    // the plus sign instead.
    const bool inspiradoShort =
        hub_.GetCounters().GetSpendableInspirado() < BalanceSettings::GetInstance()->soloInspiradoCost;
    const bool tutorialOver = tutorial > kTutorialOver;
    HubHudSetVisible(HubPaths::SoloPlus, inspiradoShort && tutorialOver);
    const bool blocked = inspiradoShort && !tutorialOver;

    // The tab slides in with the HUD's entrance, or when the step first offers it.
    Gantry::Component* tab = Find(HubPaths::HomeButtonTab);
    // Has to be read before the next line changes the tab's visibility; afterwards a tab offered
    // for the first time would look as if it had been there already, and would not slide in.
    const bool tabWasShown = tab != nullptr && tab->IsEnabled();
    HubHudSetVisible(HubPaths::HomeButtonTab, tutorialOver);
    if (tutorialOver && (entrance || !tabWasShown)) Play(HubPaths::HomeButtonTab, "slideIn");
    return blocked;
}

// Writes input and colour in both cases, so a button blocked earlier recovers once there is enough
// inspirado or the tutorial is over.
void HubHud::TintSoloButton(bool blocked) {
    if (auto* solo = RequireVisual(HubPaths::SoloButton)) {
        solo->SetProperty("inputEnabled", !blocked);
        solo->SetProperty("colour", blocked ? kSoloShortTint : kHubHudWhite);
    }
}

// Sets up the buttons while the controls are still, then slides them in and clears the state mark,
// from which point IsHudShown can answer true. The phase is read once, so the group, the gating
// and the solo art agree.
void HubHud::ShowHud() {
    BandModel* model = BandModel::GetInstance();
    const uint32_t phase = model->GetPhase();
    SetHudEnabled(true);
    StopAll(HubPaths::GameControls);
    StopAll(HubPaths::HomeButtonTab);
    HubHudSetVisible(HubPaths::GameControls, true);
    StopAll(HubPaths::Mp3Slot);
    // Must come before ApplyButtonGating below, which switches the group's buttons back on.
    const bool blocked = ShowStepControls(true);
    auto* solo = RequireVisual(HubPaths::SoloButton);

    if (IHubTickers* tickers = hub_.GetTickers()) tickers->ShowTickersCollapsed();

    const ButtonGroup group = GroupForPhase(phase);
    if (Mp3Slot* slot = hub_.GetSongSlot()) {
        if (group != kIdleGroup)
            slot->Show();
        else
            slot->Hide();
    }
    // Every member has soloed in this song's window: the button greys.
    ISoloScreen* challenge = hub_.GetSoloScreen();
    // Without a solo screen the button counts as still having solos left, so it is not greyed.
    const bool noSolosLeft = challenge != nullptr && challenge->GetSolosLeft() <= 0;
    if (group == kSoloGroup) SetComponentEnabledLook(solo, !noSolosLeft);

    ApplyButtonGating(phase);
    Play(HubPaths::StoreButton, "pulse");

    Play(HubPaths::GameControls, "slideIn");
    // Ends the "hiding" state; without this the next ShowBlackout would take the controls as
    // already gone and skip their slide.
    SetControlsState("");
    Play(HubPaths::Blackout, "fadeOutBlackout");
    hub_.CheckChallengeAlert();
    if (Mp3Slot* slot = hub_.GetSongSlot()) slot->WobbleRays();

    TintSoloButton(blocked);
    // While a song records the button shows the solo art, grey once nobody may solo.
    if (solo != nullptr && (phase == kPhaseAssignRecording || phase == kPhaseRecording))
        PopupSteps::ShowSpriteFrame(solo, noSolosLeft ? kHubSoloFrameGrey : kHubSoloFrame);
}

// Turns true as soon as the controls start to slide in, not when they arrive.
bool HubHud::IsHudShown() const {
    const Gantry::Component* main = HubPaths::MainScreen.Resolve();
    const Gantry::Component* controls = HubPaths::GameControls.Resolve();
    const std::string state = ControlsState();
    return main != nullptr && main->IsEnabled() && controls != nullptr && controls->IsEnabled() &&
           state != kControlsHidden && state != kControlsHiding;
}

void HubHud::ApplyTutorialStep() {
    const bool blocked = ShowStepControls(false);
    ApplyButtonGating(BandModel::GetInstance()->GetPhase());
    TintSoloButton(blocked);

    // The drink counter as ShowEnergyDrinkCounter leaves it, without its slide:
    // a "done" phase of the game before may have greyed it.
    SetComponentEnabledLook(RequireVisual(HubPaths::DrinkCounter), true);
    ShowDrinkCounterForStep();
}

// Expects the buttons and ghosts to have been switched off by ShowStepControls, and touches only
// the group of the given phase.
void HubHud::ApplyButtonGating(uint32_t phase) {
    const int32_t tutorial = HubHudTutorialStep();
    for (HubButton which : groups_[GroupForPhase(phase)]) {
        const HubButtonGating& gating = kGating[which];
        Gantry::Component* button = gating.path->Resolve();
        if (button == nullptr) continue;
        Gantry::Component* slider = button->GetParent();
        // The test for 0 keeps "never moved" apart from a tutorial that is itself at step 0.
        if (gating.placedAtStep != 0 && tutorial == gating.placedAtStep && slider != nullptr)
            slider->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{0.0f, 0.0f, 0.0f});
        // A limit of -1 lets the record button show even at step 0, since 0 is above -1.
        button->SetEnabled(gating.shownAbove < 0 || tutorial > gating.shownAbove);
        // The record row has 0 and 1 here, so its ghost shows at step 1 alone, next to the button.
        // Rows with 0 as the exact step gain nothing from it at step 0, as their lower limit
        // already covers that step.
        if (Gantry::Component* ghost = GhostOf(button))
            ghost->SetEnabled(tutorial < gating.ghostBelow || tutorial == gating.ghostAtStep);
    }
}

// Slides the counters, controls and tab in without choosing buttons or touching the state mark;
// those are ShowHud's part.
void HubHud::PlayHudEntrance() {
    HubHudSetVisible(HubPaths::MainScreen, true);
    HubHudSetVisible(HubPaths::Buckets, true);
    for (ComponentPath* p : {&HubPaths::FameButton, &HubPaths::CashButton, &HubPaths::InspiradoButton}) {
        HubHudSetVisible(*p, true);
        Play(*p, "slideIn");
    }
    HubHudSetVisible(HubPaths::DrinkCounter, HubHudTutorialStep() > kDrinksShownFromTutorial);
    Play(HubPaths::DrinkCounter, "slideIn");
    HubHudSetVisible(HubPaths::GameControls, true);
    Play(HubPaths::GameControls, "slideIn");
    Play(HubPaths::HomeButtonTab, "slideIn");
}

// ---- menu slider ----

void HubHud::OnHomeTabPushed() {
    Gantry::Component* main = Find(HubPaths::MainScreen);
    if (main == nullptr) return;
    // A slider still sliding out finishes first.
    if (!menuSliderOpen_ && main->IsAnimationPlaying("menuSliderOut", false)) return;
    main->StopAnimation("menuSliderOut", false);
    main->StopAnimation("menuSliderIn", false);
    if (menuSliderOpen_) {
        CloseMenuSlider();
        return;
    }
    BandModel* model = BandModel::GetInstance();
    // Raises the tab for as long as the slider is out; the action started in CloseMenuSlider sets
    // its layer again after the move back.
    if (Gantry::Component* tab = Find(HubPaths::HomeButtonTab)) tab->SetLayer(kHomeTabSliderLayer);
    HubHudSetVisible(HubPaths::SliderMenu, true);
    main->PlayAnimation("menuSliderIn", true);
    Play(HubPaths::PlayerAttributes, "menuSliderIn");
    if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlaySound(kSoundWhooshIn, -1);
    menuSliderOpen_ = true;
    // Reached only with the slider closed, so the bits are not taken twice. CloseMenuSlider
    // releases them in reverse order.
    model->AddOpenScreens(kPauseMenuSlider);
    model->Pause(kPauseMenuSlider);
    const uint32_t phase = model->GetPhase();
    // Relies on the song phases being numbered without a gap from assigning writers to polishing
    // done. Within that range the slider's home button takes no input and fades to alpha 100.
    const bool outsideSong = phase < kPhaseAssignWriters || phase > kPhasePolishingDone;
    if (auto* home = RequireVisual(HubPaths::SliderHomeButton)) {
        home->SetProperty("inputEnabled", outsideSong);
        home->SetProperty("colour", Gantry::Colour(255, 255, 255, outsideSong ? 255 : kInSongAlpha));
    }
    hub_.CloseContextualMenuIfOpen();
}

// Does not test menuSliderOpen_ itself; OnHomeTabPushed and OnDismiss do so before they call it.
void HubHud::CloseMenuSlider() {
    Gantry::Component* main = Find(HubPaths::MainScreen);
    if (main == nullptr) return;
    // Returning here leaves the open flag, the pause and the open-screens bit as they are, so all
    // three still match a slider that stays out.
    if (main->IsAnimationPlaying("menuSliderIn", true)) return;
    main->PlayAnimation("menuSliderOut", true);
    // The tab leaves the slider's layer once it is back in its place.
    if (Gantry::Component* tab = Find(HubPaths::HomeButtonTab))
        ComponentNodeAdapter::GetForComponent(tab)->RunAction(
            MoveToAndSetLayer::Create(kHomeTabReturnSeconds, homeTabRest_, tab));
    if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlaySound(kSoundWhooshOut, -1);
    Play(HubPaths::PlayerAttributes, "menuSliderOut");
    menuSliderOpen_ = false;
    BandModel* model = BandModel::GetInstance();
    model->Unpause(kPauseMenuSlider);
    model->RemoveOpenScreens(kPauseMenuSlider);
}

void HubHud::OnSliderHome(ComponentButtonPush*) {
    CloseMenuSlider();
    hub_.PushChild(hub_.GetChild(HubChild::Start));
}

void HubHud::HoldTouch(Gantry::Component* area, const Gantry::Vector2&, bool& handled) {
    area->RequestFocus();
    handled = true;
}

void HubHud::OnDismissTouchDown(Gantry::Component* area, const Gantry::Vector2& point, bool& handled) {
    // With the slider closed, neither the focus nor the handled flag is touched.
    if (menuSliderOpen_) HoldTouch(area, point, handled);
}

void HubHud::OnDismiss(Gantry::Component* area, const Gantry::Vector2&, bool& handled) {
    // Comes before the test because the slider may have closed between touch down and touch up,
    // and the area must not keep the focus then.
    area->ReleaseFocus();
    if (!menuSliderOpen_) return;
    CloseMenuSlider();
    handled = true;
}

void HubHud::OnSliderShortcut(ComponentButtonPush* button) {
    int32_t index = -1;
    for (int32_t i = 0; i < 5; ++i) {
        ComponentPath shortcut = ComponentPath::ComponentPathWithIndex(HubPaths::SliderHomeButton_, i);
        // The handler gets only the button, so its index comes from comparing it with each
        // shortcut's component; a button that matches none leaves -1 and is ignored.
        if (shortcut.Resolve() == button) index = i;
    }
    if (index < 0) return;
    // Has to be caught before the page lookup, since kShortcutPages has entries for 0 to 3 only.
    // This path leaves the slider open.
    if (index == 4) {
        ShowFansLeaderboard();
        return;
    }
    UIController* info = hub_.GetChild(HubChild::Info);
    // The page is chosen before the screen is pushed; shortcut 2, for instance, opens page 4.
    if (auto* screen = dynamic_cast<IInfoScreen*>(info)) screen->SetPage(kShortcutPages[index]);
    if (!info->IsOpen()) CloseMenuSlider();
    hub_.PushChild(info);
}

void HubHud::ShowFansLeaderboard() {
    // With no dashboard, or one that cannot show leaderboards, the tap does nothing.
    Gantry::IDashboardService* dashboard = HubWidgets::FindDashboardProvider(nullptr);
    if (dashboard == nullptr || !dashboard->IsScreenSupported(Gantry::IDashboardService::kLeaderboardScreen))
        return;
    dashboard->ShowScreen(Gantry::IDashboardService::kLeaderboardScreen, "");
}

void HubHud::OnSoundButton(ComponentButtonPush*) {
    BoolSettingsStore::GetInstance()->Toggle("sound_mute");
}

void HubHud::OnMusicButton(ComponentButtonPush*) {
    BoolSettingsStore::GetInstance()->Toggle("music_mute");
}

// ---- number-one banner and counters ----

void HubHud::OnNumberOneTap(Gantry::Component* filter, const Gantry::Vector2&, bool&) {
    // Gives back the focus HoldTouch took, ahead of the early returns, so an ignored tap does not
    // keep it.
    filter->ReleaseFocus();
    Gantry::Component* banner = Find(HubPaths::NumberOneScreen);
    if (banner == nullptr || !banner->IsEnabled()) return;
    // A tap during either slide is ignored; otherwise tapping again could restart the slide out,
    // whose end opens the next screen.
    if (banner->IsAnimationPlaying("slideIn", true) || banner->IsAnimationPlaying("slideOut", true)) return;
    banner->PlayAnimation("slideOut", true);
}

void HubHud::OnNumberOneEnded(Gantry::Component* banner, const Gantry::AsciiString& animation, bool&) {
    // The event also reports other animations, such as the banner's slide in. Only the end of the
    // slide out hides the banner and moves on to the sales screen.
    if (std::string(animation.CStr()) != "slideOut") return;
    banner->SetEnabled(false);
    hub_.PushChild(hub_.GetChild(HubChild::SongSalesComplete));
}

// Drops a counter to layer -1 once it has slid out; the end of a wobble or a slide in is left
// unhandled.
void HubHud::OnCounterEnded(Gantry::Component* button, const Gantry::AsciiString& animation, bool& handled) {
    if (std::string(animation.CStr()) != "slideOut") return;
    handled = true;
    button->SetLayer(kCounterHiddenLayer);
}

}  // namespace Tunemoor
