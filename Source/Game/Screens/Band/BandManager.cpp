/*
 * Runs the band screen: it shows the player's band and slides between that view and the VIP, hire,
 * contacts and swap panels. Build displays the screen file and binds its listeners, and OnOpened
 * then refreshes the data, poses the parts and starts the intro. Panel changes go through one
 * shared sequence, which is cleared, filled and started again, while changes that need no waiting
 * are made directly. Leaving is driven by animation: SlideOut plays it and the root's finish event
 * calls Close. Close and SetSuspended must release the musicians' textures before Unload empties
 * the maps that name them.
 */
#include "Source/Game/Screens/Band/BandManager.h"

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Band/ChallengeScreenStudio.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPicker.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

// From this value of the "tutorial" stat on, opening the screen may post "MyBandPost"; at 12 it
// does not.
constexpr int32_t kTutorialOver = 13;
// Each of these constants is a separate bit of the "tutorial2" stat, so one hint's mark does not
// hide another hint.
constexpr int32_t kBitMyBandPost = 0x400000;
constexpr int32_t kBitHireTimerTutorial = 0x1000000;
constexpr int32_t kBitVipLoungeInstructions = 0x4000000;
constexpr float kCounterRollSeconds = 0.5f;
// Smallest band the player may leave the screen with: at 3 members the back button posts an error,
// at 4 the screen slides out.
constexpr int kMinimumBand = 4;

ComponentRollingText* Rolling(ComponentPath& path) {
    return path.ResolveAs<ComponentRollingText>();
}

}  // namespace

// One map serves all instances, created on the first call. Its keys are raw pointers to components
// of the screen file, so it has to be emptied before that file is removed.
std::map<Gantry::Component*, std::string>& BandManager::ContactEntryMap() {
    static std::map<Gantry::Component*, std::string> map;
    return map;
}

std::map<Gantry::Component*, std::string>& BandManager::LoungeSlotMap() {
    static std::map<Gantry::Component*, std::string> map;
    return map;
}

BandManager::BandManager() : UIController(kScreenBandManager) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
}

// The model is a singleton that does not belong to this screen, so a listener left on it would be
// called on a destroyed object when a hire timer expires.
BandManager::~BandManager() {
    BandModel::GetInstance()->OnHireTimerExpired.RemoveListener(this, &BandManager::OnHireTimerExpired);
}

std::unique_ptr<UIController> BandManager::Create() {
    return std::make_unique<BandManager>();
}

// ---- helpers shared by the parts ----

MainGameScreen* BandManager::Hub() const {
    return PopupSteps::HubOf(*this);
}

int32_t BandManager::HubCash() const {
    // With a hub this is the number its counter currently shows, which can differ from the stat
    // while the counter is still rolling. Without a hub the stat itself is used.
    MainGameScreen* hub = Hub();
    return hub != nullptr ? hub->GetCounters().Get(kCounterCash).shown
                          : BandModel::GetInstance()->GetStat("cash");
}

int32_t BandManager::HubDrinks() const {
    MainGameScreen* hub = Hub();
    return hub != nullptr ? hub->GetCounters().Get(kCounterDrinks).shown
                          : BandModel::GetInstance()->GetStat("energy_drinks");
}

void BandManager::PlaySound(int32_t id) const {
    MainGameScreen* hub = Hub();
    // Without a hub, or with a hub that has no audio, the sound is skipped.
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

void BandManager::Post(const char* hint) {
    EventBus::GetInstance()->Post(hint, reinterpret_cast<intptr_t>(this));
}

void BandManager::PostOnce(const char* hint, int32_t bit) {
    // The hint goes out only while its bit is clear in "tutorial2". With the bit set the call
    // returns before posting, so callers need no check of their own.
    BandModel* model = BandModel::GetInstance();
    if ((model->GetStat("tutorial2") & bit) != 0) return;
    Post(hint);
    model->SetStat("tutorial2", bit);
}

void BandManager::QueueShow(const std::string& path, bool shown) {
    // The component is looked up when the action is queued, not when it runs, so the screen must
    // already be displayed and the queue must not outlive it.
    const size_t i =
        sequence_->AddAction(shown ? UISequenceActionType::Enable : UISequenceActionType::Disable);
    sequence_->GetAction(i).SetComponent(Gantry::UIManager::GetInstance().FindComponent(path.c_str()));
}

void BandManager::QueueInput(const std::string& path, bool on) {
    const size_t i =
        sequence_->AddAction(on ? UISequenceActionType::EnableInput : UISequenceActionType::DisableInput);
    sequence_->GetAction(i).SetComponent(Gantry::UIManager::GetInstance().FindComponent(path.c_str()));
}

void BandManager::QueuePlay(const std::string& path, const char* animation, bool wait) {
    const size_t i = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    UISequenceAction& action = sequence_->GetAction(i);
    action.SetComponent(Gantry::UIManager::GetInstance().FindComponent(path.c_str()));
    action.name = animation;
    // With wait set, the actions behind this one hold until the animation ends; a time of 0 lets
    // them start alongside it.
    action.time = wait ? UISequenceAction::kUntilEnded : 0.0f;
}

void BandManager::QueueCallback(void (BandManager::*method)()) {
    const size_t i = sequence_->AddAction(UISequenceActionType::Callback);
    sequence_->GetAction(i).callback = Gantry::Delegate0<void>(this, method);
}

void BandManager::SetCounter(const std::string& path, int32_t value, bool roll) {
    auto* counter =
        dynamic_cast<ComponentRollingText*>(Gantry::UIManager::GetInstance().FindComponent(path.c_str()));
    // A path that finds no rolling text is ignored, so callers need not test for the counter
    // first.
    if (counter == nullptr) return;
    // Without a roll both the shown value and the target are set, and the text is rebuilt at once.
    // Going from 100 to 250 this way shows 250 immediately; with a roll the shown value stays at
    // 100 and the counter moves towards 250.
    if (!roll) counter->shownValue = value;
    counter->SetTargetValue(value, roll);
    if (!roll) counter->RebuildText();
}

void BandManager::RollCashCounter() {
    SetCounter(CashValue.GetPath(), HubCash(), true);
}

void BandManager::RollDrinksCounter() {
    SetCounter(DrinksValue.GetPath(), HubDrinks(), true);
}

// ---- life cycle ----

void BandManager::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.DisplayScreen(kScreen);
    // The screen stays hidden between Build and OnOpened, which shows it once the parts are posed.
    SetShown(Root, false);

    // A path that does not resolve to a button is skipped, so a missing button leaves the others
    // bound.
    auto bind = [this](ComponentPath& path, void (BandManager::*method)(ComponentButtonPush*)) {
        if (ComponentButtonPush* button = AsButton(Find(path)))
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, method));
    };
    bind(OKButton, &BandManager::OnOkButton);
    bind(CancelButtonX, &BandManager::OnCancelButton);
    bind(HurryButton, &BandManager::OnHurryButton);
    bind(GetDrinksButton, &BandManager::OnGetDrinksButton);
    // Back is shown on the band view and BackButton on the sub-panels. Both share a handler,
    // because OnBackPressed decides by the panel that is showing.
    bind(Back, &BandManager::OnBackButton);
    bind(BackButton, &BandManager::OnBackButton);
    bind(CloseButton, &BandManager::OnCloseDetailsButton);
    bind(VIP, &BandManager::OnVipButton);
    bind(Hire, &BandManager::OnHireButton);
    bind(Contacts, &BandManager::OnContactsButton);
    for (ComponentPath* reminder : {&ContactsNoMoreAuditions, &HireNoMoreAuditions})
        if (ComponentButtonPush* go = AsButton(Below(*reminder, "@GoToStore")))
            go->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &BandManager::OnGoToStoreButton));

    // Only this screen's listener goes: others may listen to the expiry too.
    BandModel* model = BandModel::GetInstance();
    // Removing before adding keeps a single registration when Build runs again after Unload: the
    // model stays, whereas the screen's own components go with their file.
    model->OnHireTimerExpired.RemoveListener(this, &BandManager::OnHireTimerExpired);
    model->OnHireTimerExpired.AddListener(this, &BandManager::OnHireTimerExpired);

    for (int i = 0; i < kBandSlots; ++i) {
        if (ComponentButtonPush* slot = AsButton(Below(BandMemberGroup, "." + std::to_string(i))))
            slot->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &BandManager::OnBandMemberButton));
    }
    if (auto* picker = BandPicker.ResolveAs<ComponentPicker>())
        picker->SelectionChanged.AddListener(this, &BandManager::OnBandPicker);
    if (auto* picker = VIPPicker.ResolveAs<ComponentPicker>())
        picker->SelectionChanged.AddListener(this, &BandManager::OnVipPicker);
    bind(SwapButton, &BandManager::OnSwapButton);

    InitVipLoungeList();
    auditionRunning_ = false;

    // The finish events below carry control onwards: the shines restart themselves, the root
    // closes the screen after its slide-out, and the menu buttons pop in.
    if (Gantry::Component* shines = Find(Shines))
        shines->OnAnimationFinishedEvent.AddListener(this, &BandManager::OnShinesFinished);
    if (Gantry::Component* root = Find(Root))
        root->OnAnimationFinishedEvent.AddListener(this, &BandManager::OnRootAnimationFinished);
    for (ComponentPath* button : {&VIP, &Hire, &Contacts})
        if (Gantry::Component* c = Find(*button))
            c->OnAnimationFinishedEvent.AddListener(this, &BandManager::OnMenuButtonAnimationFinished);
    SetBuilt(true);
}

int BandManager::OnOpened() {
    // Held from opening until Close clears it again.
    holdHireTimers_ = true;
    BandModel* model = BandModel::GetInstance();
    IPlayerProgress& progress = model->Progress();
    model->RefreshRoster();
    RebuildVipLounge();
    RebuildContacts();

    SetShown(Root, true);
    StopAll(Root);
    // The parts are put at the first or last frame of their animations now, so that the queued
    // intro moves them from there and does not jump.
    PoseAtStart(Root, "slideIn", false);
    PoseAtStart(BandMemberGroup, "showBand", true);
    PoseAtEnd(AvailableCashArea, "hideCash", true);
    PoseAtEnd(AvailableDrinksArea, "hideDrinks", true);
    SetShown(HirePanel, false);
    Input(AuditionButtons, true);

    // An audition counts as running only while time remains; exactly 0 counts as finished.
    auditionRunning_ = model->Economy().GetAuditionTimeRemaining() > 0.0f;
    pressedAuditionButton_ = -1;
    auditionCampaignName_.clear();
    auditionType_ = -1;
    hurryPending_ = false;
    fireStep_ = FireStep::Closed;
    if (auditionRunning_) StartAuditionCountdown();
    RefreshAuditionButtons();

    // Pending results need at least one contact entry to show. A stat of 1 with no entries is
    // written back as 0, so it does not steer the next opening into a panel.
    resultsPending_ = progress.GetStat("audition_results_pending") != 0 && !GetContactEntries().empty();
    progress.SetFlagStat("audition_results_pending", resultsPending_ ? 1 : 0);
    newCharactersAdded_ = progress.GetStat("new_characters_added") >= 1;

    if (ComponentRollingText* cash = Rolling(CashValue)) {
        cash->SetRollDownSound(kSoundCoinTallyDown);
        // The opening value appears without a roll; the duration set below applies to later
        // changes.
        SetCounter(CashValue.GetPath(), HubCash(), false);
        cash->rollDuration = kCounterRollSeconds;
    }
    if (ComponentRollingText* drinks = Rolling(DrinksValue)) {
        SetCounter(DrinksValue.GetPath(), HubDrinks(), false);
        drinks->rollDuration = kCounterRollSeconds;
    }

    if (model->GetStat("tutorial") >= kTutorialOver) PostOnce("MyBandPost", kBitMyBandPost);

    SetText(BandName, GetPlayerBandName(), false);
    SetShown(MyBandPanel, true);
    Play(MyBandPanel, "test");

    FillBandMembers();
    ReturnToMyBand();

    sequence_->Clear();
    // When the screen opens straight into a panel, the menu buttons stay hidden, input is off and
    // both intro animations must end before the callback runs. Otherwise the buttons slide in
    // together with the root and the band follows.
    if (openIntoPanel_ || resultsPending_) {
        Input(Root, false);
        SetShown(ButtonGroup, false);
        QueuePlay(Root.GetPath(), "slideIn", true);
        QueuePlay(BandMemberGroup.GetPath(), "showBand", true);
        QueueCallback(&BandManager::OnResultsIntroDone);
    } else {
        SetShown(ButtonGroup, true);
        QueuePlay(ButtonGroup.GetPath(), "slideIn", false);
        QueuePlay(Root.GetPath(), "slideIn", true);
        QueuePlay(BandMemberGroup.GetPath(), "showBand", false);
    }
    sequence_->Start();
    if (resultsPending_) QueuePlay(Contacts.GetPath(), "Shine", false);
    if (newCharactersAdded_) QueuePlay(VIP.GetPath(), "Shine", false);
    sequence_->Start();

    Play(Shines, "continueShine");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().ShowMenuSlider(false);
    // While this flag is set, Update does nothing beyond the base class's work.
    suspended_ = false;
    return 0;
}

// Ends the intro that leads into a panel. The choice of panel is left to the next Update because
// the Show methods clear and refill the very sequence that is running this callback.
void BandManager::OnResultsIntroDone() {
    openIntoPanel_ = false;
    Input(Root, true);
    pickPanelOnUpdate_ = true;
}

void BandManager::Update(float dt) {
    UIController::Update(dt);
    // The base update has run by now; the rest touches screen components, which are gone while the
    // screen is suspended or closed.
    if (suspended_ || !IsOpen()) return;
    if (auditionRunning_) UpdateAuditionCountdown();
    // The flag is dropped before the choice, so the panel is picked once. Contacts come first,
    // then auditions with candidates, and the VIP lounge is the fallback.
    if (pickPanelOnUpdate_) {
        pickPanelOnUpdate_ = false;
        IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
        bool candidates = false;
        // The loop stops at the first campaign that has candidates, since one is enough to prefer
        // the hire panel.
        for (int campaign = 0; campaign < kCampaignButtons && !candidates; ++campaign)
            candidates = economy.HasAuditionCandidates(campaign);
        if (!GetContactEntries().empty())
            ShowContactsPanel();
        else if (candidates)
            ShowHirePanel();
        else
            ShowVipPanel();
    }
    if (rebuildLoungeOnUpdate_) {
        // Clearing the flag first means several requests between two updates cost one rebuild.
        rebuildLoungeOnUpdate_ = false;
        RebuildVipLounge();
    }
    if (IsShown(ContactsPanel)) UpdateContactTimers();
}

// ---- navigation ----

bool BandManager::IsSubPanelShown() {
    // OnBackPressed and ReturnToMyBand rely on this test, so a new sub-panel has to be added here,
    // or back would try to leave the screen while it shows.
    return IsShown(VipPanel) || IsShown(HirePanel) || IsShown(ContactsPanel) || IsShown(SwapPanel);
}

void BandManager::ShowVipPanel() {
    BandModel* model = BandModel::GetInstance();
    // The lounge opens only while no song phase is under way; otherwise an error hint is posted
    // and nothing on the screen changes.
    if (model->GetPhase() != kPhaseIdle) {
        Post("basementRecordingError");
        return;
    }
    // Opening the lounge acknowledges the new characters, so the VIP button no longer shines on
    // the return to the band or at the next opening. This happens even if the panel is already
    // showing.
    BandModel::GetInstance()->Progress().SetFlagStat("new_characters_added", 0);
    newCharactersAdded_ = false;
    StopAll(VIP);
    if (IsShown(VipPanel)) return;
    // The instructions are posted only with a full band, when every slot is taken.
    if (model->GetBand().size() == static_cast<size_t>(kBandSlots))
        PostOnce("vipLoungeInstructions", kBitVipLoungeInstructions);
    // The new panel is enabled before the slide and the band view is disabled after it, so both
    // are present while the root moves. Hiding the band view earlier would leave a gap during the
    // animation.
    sequence_->Clear();
    QueueShow(VipPanel.GetPath(), true);
    QueuePlay(Root.GetPath(), "dismissForward", true);
    QueueShow(MyBandPanel.GetPath(), false);
    QueueShow(ButtonGroup.GetPath(), false);
    sequence_->Start();
    SetShown(HirePanel, false);
    SetShown(ContactsPanel, false);
    Play(AvailableCashArea, "hideCash");
    SetShown(AvailableDrinksArea, true);
    Play(AvailableDrinksArea, "showDrinks");
    SetShown(BandName, false);
    SetShown(Title, true);
    SetText(Title, "VIP LOUNGE");
    SetShown(BackButton, true);
    SetShown(Back, false);
    // The band members stay untouchable behind the panel until the queue of ReturnToMyBand turns
    // their input on again.
    Input(BandMemberGroup, false);
}

void BandManager::ShowHirePanel() {
    if (IsShown(HirePanel)) return;
    // Same order as for the lounge: panel on, slide to its end, then the band view off.
    sequence_->Clear();
    QueueShow(HirePanel.GetPath(), true);
    QueuePlay(Root.GetPath(), "dismissForward", true);
    QueueShow(MyBandPanel.GetPath(), false);
    QueueShow(ButtonGroup.GetPath(), false);
    sequence_->Start();
    SetShown(VipPanel, false);
    SetShown(ContactsPanel, false);
    SetShown(BandName, false);
    SetShown(Title, true);
    SetText(Title, "AUDITION_TITLE");
    SetShown(BackButton, true);
    SetShown(Back, false);
    // A running audition shows its timer and the drinks; otherwise the campaign buttons and the
    // cash are shown.
    if (auditionRunning_) {
        ShowAuditionTimerTitle();
        PoseAtEnd(AuditionTimer, "fadeInList", false);
        Play(AvailableCashArea, "hideCash");
        SetShown(AvailableDrinksArea, true);
        Play(AvailableDrinksArea, "showDrinks");
        SetShown(AuditionButtons, false);
    } else {
        RefreshAuditionButtons();
        SetShown(AuditionTimer, false);
        // The campaign buttons give way to the reminder, so this test has to follow
        // RefreshAuditionButtons.
        SetShown(AuditionButtons, !IsShown(HireNoMoreAuditions));
        PoseAtStart(AuditionButtons, "hideButtons", true);
        // The show animation is played only if the area was hidden, so cash that is already
        // visible does not slide in twice.
        if (!IsShown(AvailableCashArea)) {
            SetShown(AvailableCashArea, true);
            Play(AvailableCashArea, "showCash");
        }
        PostOnce("auditionStart", 0x10);
    }
}

void BandManager::ShowContactsPanel() {
    if (IsShown(ContactsPanel)) return;
    sequence_->Clear();
    QueueShow(ContactsPanel.GetPath(), true);
    // The drinks fade out alongside the slide, as this action does not wait; the area itself is
    // disabled only at the end of the queue.
    QueuePlay(AvailableDrinksArea.GetPath(), "hideDrinks", false);
    QueuePlay(Root.GetPath(), "dismissForward", true);
    QueueShow(MyBandPanel.GetPath(), false);
    QueueShow(ButtonGroup.GetPath(), false);
    QueueShow(AvailableDrinksArea.GetPath(), false);
    sequence_->Start();
    SetShown(VipPanel, false);
    SetShown(HirePanel, false);
    SetShown(BandName, false);
    SetShown(Title, true);
    SetText(Title, "CONTACTS_TITLE");
    SetShown(BackButton, true);
    SetShown(Back, false);
    Input(BandMemberGroup, false);
    if (!IsShown(AvailableCashArea)) {
        SetShown(AvailableCashArea, true);
        Play(AvailableCashArea, "showCash");
    }
    SetText(NoContactsReminder, "no_contacts_reminder_desc", true);
    // Entries put the list up and bring the new ones into focus; with none, the reminder takes the
    // list's place.
    if (!GetContactEntries().empty()) {
        SetShown(ContactsList, true);
        SetShown(NoContactsReminder, false);
        FocusNewContacts();
        PostOnce("hire_timer_tutorial", kBitHireTimerTutorial);
    } else {
        SetShown(ContactsList, false);
        SetShown(NoContactsReminder, true);
        // With no contacts and an audition still running, the player is sent on to the hire panel.
        // That works because HirePanel was hidden above: ShowHirePanel returns at once if its
        // panel is showing. Its Clear also replaces the queue started here.
        if (auditionRunning_) {
            SetShown(AvailableCashArea, false);
            ShowHirePanel();
        } else {
            RefreshContactButtons();
        }
    }
}

void BandManager::OnBackPressed() {
    // From a sub-panel, back leads only to the band view and the size of the band does not matter;
    // the minimum is checked when leaving the screen.
    if (IsSubPanelShown()) {
        ReturnToMyBand();
        return;
    }
    if (BandModel::GetInstance()->GetBand().size() >= static_cast<size_t>(kMinimumBand))
        SlideOut();
    else
        Post("lessThanFourError");
}

// Slides from a sub-panel back to the band view, and does nothing if no sub-panel is showing.
// Input on Back and on the band is off for the length of the queue, so a press cannot start
// another change halfway.
void BandManager::ReturnToMyBand() {
    if (!IsSubPanelShown()) return;
    sequence_->Clear();
    QueueInput(Back.GetPath(), false);
    QueueShow(BandMemberGroup.GetPath(), true);
    QueueInput(BandMemberGroup.GetPath(), false);
    QueuePlay(AvailableCashArea.GetPath(), "hideCash", false);
    QueuePlay(AvailableDrinksArea.GetPath(), "hideDrinks", false);
    // The band view must be enabled before the slide and the panels disabled after it, the reverse
    // of the Show methods.
    QueueShow(MyBandPanel.GetPath(), true);
    QueuePlay(Root.GetPath(), "dismissBack", true);
    // The shine is queued again for whatever the player has not looked at yet.
    if (resultsPending_) QueuePlay(Contacts.GetPath(), "Shine", false);
    if (newCharactersAdded_) QueuePlay(VIP.GetPath(), "Shine", false);
    for (ComponentPath* path :
         {&HirePanel, &VipPanel, &ContactsPanel, &SwapPanel, &AvailableCashArea, &AvailableDrinksArea})
        QueueShow(path->GetPath(), false);
    // Input returns last, once the slide has ended and the panels are off.
    QueueInput(Back.GetPath(), true);
    QueueInput(BandMemberGroup.GetPath(), true);
    sequence_->Start();
    // These changes do not wait for the queue: the title and the two back buttons switch as the
    // slide begins.
    SetShown(ButtonGroup, true);
    SetShown(BandName, true);
    SetShown(Title, false);
    SetShown(BackButton, false);
    SetShown(Back, true);
}

// Only starts the exit. Input is turned off so nothing can be pressed during the animation, and
// OnRootAnimationFinished closes the screen when "slideOut" ends.
void BandManager::SlideOut() {
    Input(Root, false);
    Play(Root, "slideOut");
    if (MainGameScreen* hub = Hub()) hub->GetWidgets().HideMenuSlider();
}

// ---- animation listeners ----

void BandManager::OnRootAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    const std::string_view finished = name;
    if (finished == "slideOut") {
        // The screen may have been closed by another route while the animation ran, so the state
        // is checked first.
        if (IsOpen()) Close();
    } else if (finished == "slideIn") {
        if (Gantry::Component* back = Find(Back)) AnimateComponentJiggle(back, 0.0f);
    }
}

void BandManager::OnMenuButtonAnimationFinished(Gantry::Component* button, const Gantry::AsciiString& name,
                                                bool&) {
    const std::string_view finished = name;
    // Only the two animations that bring the buttons into view end in a pop-in; others, such as
    // "Shine", are ignored.
    if (button != nullptr && (finished == "slideIn" || finished == "dismissBack"))
        AnimateComponentPopIn(button, 0.0f);
}

void BandManager::OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    // Restarting on every finish makes a loop out of the single play begun in OnOpened.
    Play(Shines, "continueShine");
}

// ---- children ----

void BandManager::HideForChild() {
    suspended_ = false;
    Play(Root, "hide");
}

void BandManager::UnhideAfterChild() {
    // After Unload the root may no longer exist, and then there is nothing to bring back.
    if (!Root.Exists()) return;
    SetShown(Root, true);
    // Stops whatever still plays on the root, such as "hide", before "unhide" begins.
    StopAll(Root);
    Play(Root, "unhide");
}

void BandManager::OnChildOpening(UIController* child) {
    if (child == nullptr) return;
    const uint32_t id = child->GetScreenIdCode();
    const auto* keeper = dynamic_cast<const IKeepParentScreen*>(child);
    const bool keepsParent = keeper != nullptr && keeper->KeepsParentShown();
    // A shop that asks to keep its parent shown leaves this screen visible; a training screen
    // hides it regardless of that wish.
    if ((id == kScreenShop && !keepsParent) || id == kScreenTraining) HideForChild();
}

void BandManager::OnChildClosing(UIController* child) {
    if (child == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    const uint32_t id = child->GetScreenIdCode();
    if (id == kScreenShop) {
        UnhideAfterChild();
        if (Root.Exists()) {
            // Purchases may have changed the stats, so the counters jump to them without a roll.
            // The stats are read directly here, not through the hub's counters, which may still be
            // rolling.
            SetCounter(CashValue.GetPath(), model->GetStat("cash"), false);
            SetCounter(DrinksValue.GetPath(), model->GetStat("energy_drinks"), false);
            UpdateLastFloorPlus();
        }
        RefreshAuditionButtons();
        RefreshContactButtons();
    } else if (id == kScreenTraining) {
        // If the screen was suspended during training, its file has been unloaded and there is
        // nothing to unhide, so the screen closes.
        if (suspended_) {
            Close();
            return;
        }
        UnhideAfterChild();
        if (!IsClosing()) {
            // Training can change a musician, so the band slots and an open details window are
            // filled again.
            FillBandMembers();
            if (detailsMusician_ != nullptr) FillDetailsWindow(detailsMusician_, kDetailsBandMember);
        }
    }
    // This runs for every kind of child, provided the root exists. After the shop the drinks were
    // already set above, so the roll has no distance left to cover.
    if (Root.Exists()) {
        SetCounter(DrinksValue.GetPath(), model->GetStat("energy_drinks"), true);
        Input(Root, true);
    }
}

// ---- closing, suspension and unloading ----

void BandManager::ReleaseScreenContent() {
    BandModel* model = BandModel::GetInstance();
    MusicianTextures& textures = MusicianTextures::Instance();
    // The maps are the record of which musicians have a picture on the screen, so they are walked
    // before being cleared. Each entry gives back one texture; a name that is no longer in the
    // roster is skipped.
    for (auto* map : {&ContactEntryMap(), &LoungeSlotMap()}) {
        for (const auto& [component, name] : *map) {
            MusicianHandle* musician = model->FindRosterMusician(name);
            const char* sprite = musician != nullptr ? musician->LoadTexture() : nullptr;
            if (sprite != nullptr) textures.ReleaseTexture(sprite);
        }
    }
    ClearContacts();
    ClearVipLounge();
    ContactEntryMap().clear();
    LoungeSlotMap().clear();
}

void BandManager::SetSuspended(bool suspended) {
    suspended_ = suspended;
    // The screen file goes while the training screen shows: nothing may keep
    // pointing into it.
    if (suspended) ReleaseScreenContent();
    // This has to follow the release, since Unload empties the two maps that the release walks.
    Unload();
}

// Returns false if the screen is not open, so a second call has no effect. The content is released
// first, then the file and the queue go, and the base class closes last.
bool BandManager::Close() {
    if (!IsOpen()) return false;
    // A suspended screen's content went with its file already.
    if (!suspended_) ReleaseScreenContent();
    Unload();
    // Drops queued actions that still point at components of the removed screen or call back into
    // this object.
    sequence_->Clear();
    // Selections do not carry over, so the next opening starts with no musician chosen.
    detailsMusician_ = nullptr;
    hireFireMusician_ = nullptr;
    swapBandSelection_ = swapVipSelection_ = nullptr;
    pickPanelOnUpdate_ = false;
    holdHireTimers_ = false;
    AdvanceOpeningGeneration();
    return UIController::Close();
}

void BandManager::Unload() {
    // The built flag guards the removal: Close after SetSuspended comes through here a second time
    // and must not queue the same screen again.
    if (IsBuilt()) {
        ContactEntryMap().clear();
        LoungeSlotMap().clear();
        Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    }
    SetBuilt(false);
    // These containers belong to the removed screen's content and are filled afresh after the next
    // Build.
    entryPool_.clear();
    bandPickerMusicians_.clear();
    vipPickerMusicians_.clear();
    AdvanceOpeningGeneration();
}

// ---- button bindings ----

void BandManager::OnBackButton(ComponentButtonPush*) {
    // The bindings from here on drop the sender and forward to a method without a button argument,
    // so the same action can also be called directly, without a press.
    OnBackPressed();
}
void BandManager::OnCloseDetailsButton(ComponentButtonPush*) {
    CloseDetailsWindow();
}
void BandManager::OnVipButton(ComponentButtonPush*) {
    ShowVipPanel();
}
void BandManager::OnHireButton(ComponentButtonPush*) {
    ShowHirePanel();
}
void BandManager::OnContactsButton(ComponentButtonPush*) {
    ShowContactsPanel();
}
void BandManager::OnHurryButton(ComponentButtonPush*) {
    OnHurryPressed();
}
void BandManager::OnGetDrinksButton(ComponentButtonPush*) {
    OnGetDrinksPressed();
}
void BandManager::OnGoToStoreButton(ComponentButtonPush*) {
    OnGoToStorePressed();
}
void BandManager::OnGetCoinButton(ComponentButtonPush*) {
    OnGetCoinPressed();
}
void BandManager::OnOkButton(ComponentButtonPush*) {
    OnHireFireOk();
}
void BandManager::OnCancelButton(ComponentButtonPush*) {
    OnHireFireCancel();
}
void BandManager::OnSwapButton(ComponentButtonPush*) {
    PerformSwap();
}
void BandManager::OnFireButton(ComponentButtonPush*) {
    OnFireButtonPressed();
}
void BandManager::OnRetrieveButton(ComponentButtonPush*) {
    // Retrieving a musician opens the swap panel; the exchange itself happens only when SwapButton
    // calls PerformSwap.
    ShowSwapPanel();
}
void BandManager::OnTrainButton(ComponentButtonPush*) {
    OnTrainButtonPressed();
}
void BandManager::OnPurchaseFloorButton(ComponentButtonPush*) {
    OnPurchaseFloorPressed();
}
void BandManager::OnBandPicker(ComponentPicker*, int32_t index) {
    // The pickers pass on only the selected index; which picker sent it is known from the handler.
    OnBandPickerChanged(index);
}
void BandManager::OnVipPicker(ComponentPicker*, int32_t index) {
    OnVipPickerChanged(index);
}

}  // namespace Tunemoor
