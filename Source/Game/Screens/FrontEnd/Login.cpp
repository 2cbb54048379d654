/*
 * Runs the screen on which the player picks four musicians, names the band and sends the choice
 * off. Build wires the listeners and ShowStarterBandChoice fills the slots; after that, state_
 * moves from choosing to naming on the first go press and back again on the back button. The
 * second go press stores the name, and its success leads through OnBandNameStored,
 * ChooseStarterBand and OnStarterBandChosen to the reveal. The picks are kept twice, as star to
 * candidate in bandPositions_ and as a flag per candidate in picked_, and the two must change
 * together. One UISequence serves both the shuffle's delay and the start button's show and hide.
 */
#include "Source/Game/Screens/FrontEnd/Login.h"

#include <json/json.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/FrontEnd/LoginPaths.h"
#include "Source/Game/ScriptNames.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTextInput.h"

namespace Tunemoor {

namespace {

using namespace LoginPaths;

enum LoginSound : int32_t {
    kSoundStarReveal = 97,  // 97..100, one per star
    kSoundSelect = 137,
    kSoundRemove = 138,
    kSoundPickDrop = 139,
    kSoundMembersDrop = 140,
    kSoundConfirmName = 142,
};

// The UI manager's touch layer while the details pane is up, and with none.
constexpr int32_t kDetailsLayer = 1;
constexpr int32_t kNoTouchLayer = -1;
constexpr const char* kShadowFrame = "tm_shadow.png";
constexpr const char* kRandomClicked = "randomClicked";
// Has to outlast the shuffle in OnRandomBandButton, since input comes back when it ends. The timed
// steps for the last star add up to 0.4 + 0.005 + 0.6 + 0.4 + 0.2 = 1.605 seconds, and those of an
// unpicked slot to 0.4 + 0.8 + 0.01 + 0.4 = 1.61.
constexpr float kRandomBandSettles = 1.7f;
constexpr float kMembersDropDelay = 0.9f;
// Heights of jumps: negative is up.
constexpr float kJumpHigh = -200.0f;
constexpr float kJumpLow = -20.0f;
// The band walks off to the nearer side of the 960-wide stage.
constexpr float kLoginStageMiddle = 480.0f;
constexpr float kLoginWalkOff = 1500.0f;
// The text entry sits this low while the keyboard is down.
constexpr float kEntryRestY = 440.0f;
// While the text entry's y is below this, OnBandNameChanged leaves the start button as it is.
constexpr float kEntryLiveY = 100.0f;

// Ends the lists of Sequence::Create and Spawn::Create.
TimedAction* const kLoginEndOfList = nullptr;

// A missing component or property reads as the origin, so callers can pass the result of Resolve()
// unchecked but cannot tell a missing component from one placed at 0, 0.
Gantry::Vector2 PositionOf(Gantry::Component* c) {
    auto* p = c != nullptr ? c->FindProperty<Gantry::Vector3>("position") : nullptr;
    return p != nullptr ? Gantry::Vector2{p->GetValue().x, p->GetValue().y} : Gantry::Vector2{};
}

float FloatOf(Gantry::Component* c, const char* name) {
    auto* p = c != nullptr ? c->FindProperty<float>(name) : nullptr;
    return p != nullptr ? p->GetValue() : 0.0f;
}

// Falls back to 1, not 0: UpdateButtons takes a zero scale to mean that the go button is already
// away.
float ScaleX(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    auto* p = c != nullptr ? c->FindProperty<Gantry::Vector3>("scale") : nullptr;
    return p != nullptr ? p->GetValue().x : 1.0f;
}

// Falls back to 0, so a missing title counts as faded and its fade is not played.
uint8_t Alpha(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    auto* p = c != nullptr ? c->FindProperty<Gantry::Colour>("colour") : nullptr;
    return p != nullptr ? p->GetValue().a : 0;
}

// The comment property serves as a small flag on the component. OnRandomBandButton writes
// kRandomClicked into the random button's, and UpdateButtons reads and clears it.
std::string Comment(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    auto* p = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return p != nullptr ? std::string(p->GetValue().CStr()) : std::string();
}

void SetComment(ComponentPath& path, const char* text) {
    if (Gantry::Component* c = FrontEnd::Find(path))
        c->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(text));
}

Gantry::SmartPtr<ComponentNodeAdapter> Adapter(Gantry::Component* c) {
    return ComponentNodeAdapter::GetForComponent(c);
}

// Adds the action beside whatever the component is already running; StopAndRun replaces it
// instead. Without an adapter neither of them does anything.
void Run(Gantry::Component* c, TimedAction* action) {
    Gantry::SmartPtr<ComponentNodeAdapter> adapter = Adapter(c);
    if (adapter) adapter->RunAction(action);
}

void StopAndRun(Gantry::Component* c, TimedAction* action) {
    Gantry::SmartPtr<ComponentNodeAdapter> adapter = Adapter(c);
    if (!adapter) return;
    adapter->StopAllActions();
    adapter->RunAction(action);
}

ComponentMusicianDragDropArea* AsArea(Gantry::Component* c) {
    return dynamic_cast<ComponentMusicianDragDropArea*>(c);
}

}  // namespace

Login::Login() : MusicianSelectScreen(kScreenLogin), reveal_(*this) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kSequenceName);
}

// Covers a screen destroyed without Close. After a Close the layer is already lowered and this
// call returns early.
Login::~Login() {
    SetTouchLayer(false);
}

std::unique_ptr<UIController> Login::Create() {
    return std::make_unique<Login>();
}

int Login::DefaultRandom() {
    return SceneRand();
}

// ---- life cycle ----

void Login::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.DisplayScreen(kScreenFile);
    // The screen stays disabled after loading until ShowStarterBandChoice has candidates to put on
    // it.
    if (Gantry::Component* root = ui.FindComponent("Login")) root->SetEnabled(false);

    if (Gantry::Component* field = FrontEnd::Find(NameField)) {
        field->OnPropertyChangedEvent.AddListener(this, &Login::OnBandNameChanged);
        field->OnTouchUpHeldOutsideEvent.AddListener(this, &Login::OnBandNameTouchUpHeldOutside);
        field->OnFocusLostEvent.AddListener(this, &Login::OnKeyboardHidden);
    }
    // Both buttons share one handler, which goes by state_ to tell a confirmed band from a
    // confirmed name.
    for (ComponentPath* go : {&GoButton, &StartButton})
        if (auto* b = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(*go)))
            b->pushEvent.AddListener(this, &Login::OnGoButton);
    if (auto* b = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(BackButton)))
        b->pushEvent.AddListener(this, &Login::OnBackButton);
    if (auto* b = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(RandomNameButton)))
        b->pushEvent.AddListener(this, &Login::OnRandomNameButton);
    if (auto* b = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(RandomBandButton)))
        b->pushEvent.AddListener(this, &Login::OnRandomBandButton);
    if (Gantry::Component* choose = FrontEnd::Find(ChooseBand)) {
        choose->OnTouchDownEvent.AddListener(this, &Login::OnChooseBandTouchDown);
        choose->OnTouchUpEvent.AddListener(this, &Login::OnChooseBandTouchUp);
    }
    if (Gantry::Component* details = FrontEnd::Find(DetailsArea))
        details->OnAnimationFinishedEvent.AddListener(this, &Login::OnDetailsAnimationFinished);
    for (ComponentPath* details : {&DetailsArea, &DetailsPane, &DetailsBlackout})
        if (Gantry::Component* c = FrontEnd::Find(*details))
            c->OnTouchDownEvent.AddListener(this, &Login::OnDetailsTouchDown);
    if (auto* b = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(ActionButton)))
        b->pushEvent.AddListener(this, &Login::OnActionButton);
    if (Gantry::Component* go = FrontEnd::Find(GoButton))
        go->OnAnimationFinishedEvent.AddListener(this, &Login::OnGoButtonAnimationFinished);
    for (int i = 0; i < kStarCount; ++i)
        if (Gantry::Component* star = FrontEnd::Find(Star(i)))
            star->OnTouchDownEvent.AddListener(this, &Login::OnStarTouchDown);

    // A slot that is not found is stored as null instead of being skipped. That keeps the index in
    // candidateSlots_ equal to the candidate's number, which bandPositions_, picked_ and
    // candidateHomes_ all rely on.
    candidateSlots_.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        Gantry::Component* slot = FrontEnd::Find(CandidateSlot(i));
        candidateSlots_.push_back(slot);
        if (slot == nullptr) continue;
        slot->OnTouchUpEvent.AddListener(this, &Login::OnCandidateTouchUp);
        // Home is read here, before OnOpened lifts the slots for their drop. HideDetails and the
        // shuffle send unpicked musicians back to this point.
        candidateHomes_[static_cast<size_t>(i)] = PositionOf(slot);
    }
    reveal_.Reset();
}

// Starts a fresh choice: it clears the name, the picks and the details, then hands the candidates
// out to the slots. Build must have run first, because the slots come from there. Candidates
// beyond kSlotCount are dropped.
void Login::ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) {
    if (BalanceSettings::GetInstance()->starterPrompt != 0) EventBus::GetInstance()->Post("ChooseBand", 0);
    if (Gantry::Component* root = Gantry::UIManager::GetInstance().FindComponent("Login"))
        root->SetEnabled(true);
    state_ = kStateChoosing;
    startHiding_ = false;
    FrontEnd::Enable(NameArea, false);
    FrontEnd::Enable(RandomBandButton, true);
    FrontEnd::Enable(ChooseBand, true);
    ClearName();
    detailsSlot_ = nullptr;
    // -1 marks an empty star.
    bandPositions_.fill(-1);
    picked_.fill(false);
    RaiseBandMembers();
    SetTouchLayer(false);

    candidates_.assign(candidates.begin(),
                       candidates.begin() + std::min<size_t>(candidates.size(), kSlotCount));
    for (size_t i = 0; i < candidateSlots_.size(); ++i) {
        ComponentMusicianDragDropArea* area = AsArea(candidateSlots_[i]);
        if (area == nullptr) continue;
        // The old figure is removed before the check for a candidate, so a slot left over from a
        // longer list does not keep it. With seven candidates, slots 0 to 6 get figures and the
        // slots after them are emptied and disabled.
        area->RemoveNode(true);
        area->SetEnabled(i < candidates_.size());
        if (i >= candidates_.size()) continue;
        Gantry::SmartPtr<SpriteNode> figure(new SpriteNode());
        figure->SetSpriteFrame(FrontEnd::MusicianFigure(candidates_[i]).Get());
        Gantry::SmartPtr<SpriteNode> shadow(new SpriteNode());
        shadow->SetSpriteFrameByName(kShadowFrame);
        shadow->SetPosition(Gantry::Vector2{0.0f, 110.0f});
        area->SetNode(figure.Get());
        area->SetBackNode(shadow.Get());
    }
}

int Login::OnOpened() {
    FrontEnd::Enable(Blackout, true);
    FrontEnd::SetColour(Blackout, Gantry::Colour{0, 0, 0, 255});
    FrontEnd::Play(Blackout, "fadeFromBlack");
    FrontEnd::PoseAtStart(Title, "fadeTitleOut");
    FrontEnd::PoseAtStart(RandomBandButton, "slideIn");
    FrontEnd::PoseAtStart(BackButton, "slideBackButtonIn");
    FrontEnd::PoseAtEnd(GoButton, "slideOut");
    FrontEnd::PoseAtStart(Root, "zoom");
    FrontEnd::PoseAtEnd(BackButton, "zoom");
    SetNamingInput(true);

    // Each slot is lifted 1000 units and falls back by the same amount, so it ends where it
    // started. The start is staggered by 0.05 seconds: slot 0 lands after 0.4 + 0.75 = 1.15
    // seconds, slot 4 after 1.35.
    for (size_t k = 0; k < candidateSlots_.size(); ++k) {
        Gantry::Component* slot = candidateSlots_[k];
        Gantry::SmartPtr<ComponentNodeAdapter> adapter = Adapter(slot);
        if (!adapter) continue;
        const Gantry::Vector2 home = adapter->GetPosition();
        adapter->SetPosition(Gantry::Vector2{home.x, home.y - 1000.0f});
        adapter->RunAction(Sequence::Create(
            DelayTime::Create(0.4f + 0.05f * static_cast<float>(k)),
            EaseIn::Create(MoveBy::Create(0.75f, Gantry::Vector2{0.0f, 1000.0f}), 2.0f), kLoginEndOfList));
    }
    // The thud as the first candidates land.
    Run(FrontEnd::Find(Root), Sequence::Create(DelayTime::Create(kMembersDropDelay),
                                               PlaySoundAction::Create(kSoundMembersDrop), kLoginEndOfList));
    reveal_.Reset();
    // Clears a mark left by an earlier shuffle, which UpdateButtons would otherwise take for a new
    // one.
    SetComment(RandomBandButton, "");
    AnalyticsReporter::GetInstance().TrackTutorialStep("T000");
    return 0;
}

// Besides driving the reveal, this notices a keyboard that went away while the text entry is still
// raised. It then gives up the field's focus and runs the same steps as the focus-lost event.
void Login::Update(float dt) {
    UIController::Update(dt);
    reveal_.Update(dt);
    Gantry::Component* entry = TextEntryArea.Resolve();
    if (entry == nullptr || entry->IsAnimationPlaying("", false)) return;
    // At 440 or more the entry is already down, and while the keyboard is shown it has to stay up;
    // neither case needs the hide steps.
    if (PositionOf(entry).y >= kEntryRestY || Gantry::Keyboard::GetInstance().shown) return;
    Gantry::Component* field = NameField.Resolve();
    if (field != nullptr && field->HasFocus()) field->ReleaseFocus();
    bool handled = false;
    OnKeyboardHidden(field, handled);
}

bool Login::Close() {
    // The details pane's touch layer never outlives the screen.
    SetTouchLayer(false);
    UIController::Close();
    FinishClose();
    Unload();
    return true;
}

// Queues the screen's removal, unless that is already done, and forgets the slot pointers, which
// belong to that screen. The candidates stay, but the loops over both lists also stop at the end
// of candidateSlots_, so they find nothing to work on.
void Login::Unload() {
    SetTouchLayer(false);
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    if (!ui.GetScreens().IsRemovalQueued(kScreenFile)) ui.QueueScreenRemoval(kScreenFile);
    SetBuilt(false);
    AdvanceOpeningGeneration();
    candidateSlots_.clear();
    bandPositions_.fill(-1);
    detailsSlot_ = nullptr;
}

// Lowering is skipped unless this screen raised the layer, so the repeated calls on closing paths
// do not reset a modal layer set elsewhere. Raising is passed on even when the layer is already
// up.
void Login::SetTouchLayer(bool raised) {
    if (raised == touchLayerRaised_ && !raised) return;
    Gantry::UIManager::GetInstance().SetModalLayer(raised ? kDetailsLayer : kNoTouchLayer);
    touchLayerRaised_ = raised;
}

// ---- candidates and stars ----

int Login::GetCandidateIndex(const Gantry::Component* slot) const {
    // The null test matters because missing slots are stored as null: without it, a null
    // detailsSlot_ could match one of them and look like a real candidate.
    for (size_t i = 0; i < candidateSlots_.size(); ++i)
        if (candidateSlots_[i] == slot && slot != nullptr) return static_cast<int>(i);
    return -1;
}

MusicianHandle* Login::GetCandidate(int index) const {
    return index >= 0 && static_cast<size_t>(index) < candidates_.size()
               ? candidates_[static_cast<size_t>(index)]
               : nullptr;
}

// Empty stars hold -1, so without the candidate >= 0 test a lookup of -1 would return the first
// empty star.
int Login::StarOf(int candidate) const {
    for (int p = 0; p < kStarCount; ++p)
        if (bandPositions_[static_cast<size_t>(p)] == candidate && candidate >= 0) return p;
    return -1;
}

bool Login::IsInBand(int candidate) const {
    return StarOf(candidate) >= 0;
}

// Centres the slot on a point 88 units left of the star and sets it one slot height above it. For
// a star at (400, 300) and a slot of 120 by 200, x is 400 - (60 + 88) = 252 and y is 300 - 200 =
// 100.
Gantry::Vector2 Login::GetBandSlotTarget(int star, Gantry::Component* slot) const {
    const Gantry::Vector2 at = PositionOf(Star(star).Resolve());
    return Gantry::Vector2{at.x - (FloatOf(slot, "width") * 0.5f + 88.0f), at.y - FloatOf(slot, "height")};
}

void Login::OnCandidateTouchUp(Gantry::Component* slot, const Gantry::Vector2&, bool& handled) {
    if (state_ != kStateChoosing) return;
    SelectMusician(AsArea(slot));
    // The touch is taken when the tap opened this slot's details. A tap that closed the pane
    // leaves detailsSlot_ null and the touch unhandled.
    if (detailsSlot_ == slot) handled = true;
}

// Finds the touched slot by its world bounds, edges included, and gives it the focus. Where two
// slots overlap, the one with the lower index wins, whatever the drawing order is.
void Login::OnChooseBandTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled) {
    detailsSlot_ = nullptr;
    if (state_ != kStateChoosing) return;
    for (Gantry::Component* slot : candidateSlots_) {
        if (slot == nullptr) continue;
        const Gantry::UIRect r = slot->GetWorldBounds();
        if (point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) {
            // Its touch-up then reaches SelectMusician; nothing below takes
            // the touch (and the focus) from it.
            Gantry::UIManager::GetInstance().SetFocus(slot);
            handled = true;
            return;
        }
    }
}

void Login::OnChooseBandTouchUp(Gantry::Component* component, const Gantry::Vector2&, bool&) {
    if (component != nullptr && component->HasFocus()) component->ReleaseFocus();
    detailsSlot_ = nullptr;
}

// Opens the details pane for a tapped candidate, or closes it if it is already open. It leaves the
// band itself alone; OnActionButton changes that later, using the detailsSlot_ recorded here.
void Login::SelectMusician(ComponentMusicianDragDropArea* area) {
    if (state_ != kStateChoosing || area == nullptr) return;
    Gantry::Component* details = DetailsArea.Resolve();
    if (details != nullptr && details->IsEnabled() && !details->IsAnimationPlaying("fadeOut", true)) {
        FrontEnd::StopAll(GoButton);
        HideDetails();
        return;
    }
    // A tap during the fade is dropped, because the end of fadeOut disables the pane and would
    // fall into a new selection.
    if (FrontEnd::IsPlaying(DetailsArea, "fadeOut")) return;

    const int candidate = GetCandidateIndex(area);
    MusicianHandle* handle = GetCandidate(candidate);
    if (handle == nullptr) return;
    detailsSlot_ = area;
    // The chosen slot gets the same layer that SetTouchLayer raises below, and the others go back
    // to -1, so a slot chosen earlier does not stay on the details layer.
    for (Gantry::Component* slot : candidateSlots_)
        if (slot != nullptr) slot->SetLayer(-1);
    area->SetLayer(kDetailsLayer);
    auto* scale = area->FindProperty<Gantry::Vector3>("scale");
    // Slots that a shuffle left unpicked stand at scale 0.82 and grow back here; a slot at full
    // size skips the animation.
    if (scale != nullptr && scale->GetValue().x < 1.0f) area->PlayAnimation("popIn", true);
    Run(area, EaseSineInOut::Create(JumpTo::Create(0.35f, Gantry::Vector2{173.0f, 145.0f}, kJumpHigh, 1)));

    FrontEnd::Enable(DetailsArea, true);
    FrontEnd::StopAll(DetailsArea);
    FrontEnd::Play(DetailsArea, "popIn");
    FrontEnd::Play(RandomBandButton, "hideRamdomButton");

    for (ComponentPath* text : {&MusicianName, &MusicianBio})
        if (Gantry::ComponentText* c = text->ResolveText()) {
            c->SetProperty<bool>("localiseText", false);
            c->SetUpperCase(true);
        }
    FrontEnd::SetText(MusicianName, handle->name);
    SaveHost* host = GameServices::GetSaveHost();
    // A musician named "drummer" has its text under the key "drummer_desc". Without a save host
    // the key itself is shown between the quotes.
    const std::string bioKey = handle->name + "_desc";
    FrontEnd::SetText(MusicianBio,
                      "\"" + (host != nullptr ? host->Translate(bioKey.c_str()) : bioKey) + "\"");
    SetTouchLayer(true);

    // Three cases: a member of the band can be removed, anyone else can be picked while a star is
    // free, and with a full band the button turns transparent and takes no input.
    const bool starFree = std::find(bandPositions_.begin(), bandPositions_.end(), -1) != bandPositions_.end();
    if (IsInBand(candidate)) {
        FrontEnd::SetLive(ActionButton, true);
        FrontEnd::SetText(ActionLabel, "REMOVE");
    } else if (starFree) {
        FrontEnd::SetLive(ActionButton, true);
        FrontEnd::SetText(ActionLabel, "PICK");
    } else {
        FrontEnd::SetInput(ActionButton, false);
        FrontEnd::SetColour(ActionButton, Gantry::Colour{255, 255, 255, 0});
        FrontEnd::SetText(ActionLabel, "PICK");
    }
    UpdateButtons();
    // Has to follow UpdateButtons, which plays showRandomButton if a shuffle was still marked; the
    // random button would otherwise come back under the open pane.
    FrontEnd::Play(RandomBandButton, "hideRandomButton");
    FrontEnd::PlaySound(this, kSoundSelect);
    if (Alpha(Title) == 255) FrontEnd::Play(Title, "fadeTitleOut");
}

// Takes the lowest empty star and writes both records of the pick. With a full band neither
// changes.
void Login::AddToBand(int candidate) {
    for (int p = 0; p < kStarCount; ++p) {
        if (bandPositions_[static_cast<size_t>(p)] != -1) continue;
        bandPositions_[static_cast<size_t>(p)] = candidate;
        picked_[static_cast<size_t>(candidate)] = true;
        return;
    }
}

// Leaves a gap and does not move the others up: after star 1 is emptied, the members on stars 2
// and 3 stay there and the next pick goes to star 1.
void Login::RemoveFromBand(int candidate) {
    const int star = StarOf(candidate);
    if (star >= 0) bandPositions_[static_cast<size_t>(star)] = -1;
    picked_[static_cast<size_t>(candidate)] = false;
}

// The slots draw in their order under one parent, each with its shadow: the
// band on the stars goes last, so no shadow of the roster's lower row lies
// over a member standing on the floor. The rest keep their roster order.
void Login::RaiseBandMembers() {
    for (size_t i = 0; i < candidateSlots_.size() && i < picked_.size(); ++i)
        if (candidateSlots_[i] != nullptr && !picked_[i]) candidateSlots_[i]->BringToFront();
    for (int candidate : bandPositions_)
        if (candidate >= 0 && static_cast<size_t>(candidate) < candidateSlots_.size() &&
            candidateSlots_[static_cast<size_t>(candidate)] != nullptr)
            candidateSlots_[static_cast<size_t>(candidate)]->BringToFront();
}

// Turns the pick of the shown candidate on or off. The band must change before HideDetails runs,
// since that looks the candidate up with StarOf to decide whether the figure jumps to a star or
// goes home.
void Login::OnActionButton(ComponentButtonPush*) {
    const int candidate = GetCandidateIndex(detailsSlot_);
    if (candidate < 0) return;
    if (IsInBand(candidate))
        RemoveFromBand(candidate);
    else
        AddToBand(candidate);
    RaiseBandMembers();
    // Blocks a second press while the pane fades, which would have no slot left to act on;
    // SelectMusician sets the button up again.
    FrontEnd::SetInput(ActionButton, false);
    HideDetails();
    UpdateButtons();
    FrontEnd::Play(RandomBandButton, "showRandomButton");
}

void Login::OnDetailsTouchDown(Gantry::Component*, const Gantry::Vector2&, bool&) {
    FrontEnd::StopAll(GoButton);
    HideDetails();
}

// The pane is gone once it has faded out.
void Login::OnDetailsAnimationFinished(Gantry::Component* details, const Gantry::AsciiString& name, bool&) {
    if (details != nullptr && name == Gantry::AsciiString("fadeOut")) details->SetEnabled(false);
}

// Fades the pane out and sends the shown musician to its place. The part inside the test runs once
// per fade, so a second touch does not restart the movement; the part after it runs on each call.
void Login::HideDetails() {
    if (!FrontEnd::IsPlaying(DetailsArea, "fadeOut")) {
        FrontEnd::Play(DetailsArea, "fadeOut");
        SetTouchLayer(false);
        Gantry::Component* slot = detailsSlot_;
        const int candidate = GetCandidateIndex(slot);
        if (slot != nullptr && candidate >= 0) {
            slot->StopAllAnimations(true);
            const int star = StarOf(candidate);
            if (star < 0) {
                slot->PlayAnimation("popOut", true);
                StopAndRun(slot, Sequence::Create(
                                     PlaySoundAction::Create(kSoundRemove),
                                     MoveTo::Create(0.25f, candidateHomes_[static_cast<size_t>(candidate)]),
                                     kLoginEndOfList));
            } else {
                // The star picks the sound, 97 for star 0 up to 100 for star 3. The second jump,
                // low and to the same target, is the bounce after landing.
                const Gantry::Vector2 target = GetBandSlotTarget(star, slot);
                StopAndRun(slot,
                           Sequence::Create(PlaySoundAction::Create(kSoundStarReveal + star),
                                            JumpTo::Create(0.4f, target, kJumpHigh, 1),
                                            PlaySoundAction::Create(kSoundPickDrop),
                                            JumpTo::Create(0.2f, target, kJumpLow, 1), kLoginEndOfList));
            }
        }
    }
    FrontEnd::Play(RandomBandButton, "showRandomButton");
    // Cleared before UpdateButtons, which brings the go button in for a full band only when no
    // details are shown.
    detailsSlot_ = nullptr;
    UpdateButtons();
    SetTouchLayer(false);
}

// Brings the go button and the slots in line with the picks. An incomplete band, or an open pane,
// sends the go button away unless its scale is already 0.
void Login::UpdateButtons() {
    const bool full = std::find(bandPositions_.begin(), bandPositions_.end(), -1) == bandPositions_.end();
    if (full && detailsSlot_ == nullptr)
        FrontEnd::Play(GoButton, "slideOKIn");
    else if (ScaleX(GoButton) != 0.0f)
        FrontEnd::Play(GoButton, "slideOKOut");
    // Clearing the mark along with showing the button makes this happen once per shuffle, although
    // UpdateButtons runs after many other steps too.
    if (Comment(RandomBandButton) == kRandomClicked) {
        SetComment(RandomBandButton, "");
        FrontEnd::Play(RandomBandButton, "showRandomButton");
    }
    // Undoes the input lock that OnRandomBandButton puts on the slots.
    for (Gantry::Component* slot : candidateSlots_)
        if (slot != nullptr) slot->SetProperty<bool>("inputEnabled", true);
}

void Login::OnGoButtonAnimationFinished(Gantry::Component* button, const Gantry::AsciiString& name, bool&) {
    if (button != nullptr && name == Gantry::AsciiString("slideOKIn")) {
        AnimateComponentPopIn(button, 0.0f);
    }
}

// Touching an empty star makes the musicians who can still be picked hop; touching an occupied one
// does nothing.
void Login::OnStarTouchDown(Gantry::Component* star, const Gantry::Vector2&, bool&) {
    for (int p = 0; p < kStarCount; ++p)
        if (Star(p).Resolve() == star && bandPositions_[static_cast<size_t>(p)] == -1) {
            HopUnpickedCandidates();
            return;
        }
}

void Login::HopUnpickedCandidates() {
    for (size_t i = 0; i < candidateSlots_.size() && i < candidates_.size(); ++i) {
        ComponentMusicianDragDropArea* area = AsArea(candidateSlots_[i]);
        if (area == nullptr || picked_[i] || area->GetNode() == nullptr) continue;
        SceneNode* figure = area->GetNode();
        // A figure whose hop is still waiting or running is passed over, so quick taps on a star
        // do not pile up jumps.
        if (figure->GetActionByTag(kHopTag) != nullptr) continue;
        const float x = PositionOf(area).x;
        // The delay grows with x, so the hops run across the stage from left to right: none at x =
        // 0, 0.35 seconds at 412.5 and 0.7 at 825. The figure moves inside its slot and lands at
        // the slot's origin, which leaves the slot's own position untouched.
        figure->RunActionWithTag(
            Sequence::Create(
                DelayTime::Create(x / 825.0f * 0.7f),
                EaseLinearCubicBlend::Create(JumpTo::Create(0.3f, Gantry::Vector2{}, -100.0f, 1), 0.61f),
                kLoginEndOfList),
            kHopTag);
    }
}

// Draws a new band in place of the current one, picks included, and animates the slots to match.
// The picks are recorded at once, while input and the go button wait for OnRandomBandSettled.
void Login::OnRandomBandButton(ComponentButtonPush*) {
    // Only filled slots take part; with fewer than four there is no band to draw.
    const int filled = static_cast<int>(std::min(candidates_.size(), candidateSlots_.size()));
    if (filled < kStarCount) return;
    std::vector<int> order(static_cast<size_t>(filled));
    for (int i = 0; i < filled; ++i) order[static_cast<size_t>(i)] = i;
    // Shuffles by swapping entry i with one of the entries 0 to i, after which the first four are
    // the band. random_ must not return a negative number, since the remainder would be negative
    // too and index outside the list.
    for (int i = 1; i < filled; ++i)
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(random_() % (i + 1))]);

    // picked_ needs clearing because the old band may not be drawn again; bandPositions_ does not,
    // as the loop below overwrites all four stars.
    picked_.fill(false);
    for (int i = 0; i < filled; ++i)
        if (auto adapter = Adapter(candidateSlots_[static_cast<size_t>(i)])) adapter->StopAllActions();
    for (int star = 0; star < kStarCount; ++star) {
        const int c = order[static_cast<size_t>(star)];
        picked_[static_cast<size_t>(c)] = true;
        bandPositions_[static_cast<size_t>(star)] = c;
        Gantry::Component* slot = candidateSlots_[static_cast<size_t>(c)];
        const Gantry::Vector2 target = GetBandSlotTarget(star, slot);
        const Gantry::Vector2 now = PositionOf(slot);
        // The slot leaves upwards, is placed 1000 units above its star out of view of the move,
        // returns to full size and then drops in. The delay of 0.2 seconds per star makes the
        // members land one after another.
        Run(slot, Sequence::Create(
                      MoveTo::Create(0.4f, Gantry::Vector2{now.x, now.y - 1000.0f}),
                      Place::Create(Gantry::Vector2{target.x, target.y - 1000.0f}),
                      ScaleTo::Create(0.005f, 1.0f), DelayTime::Create(0.2f * static_cast<float>(star)),
                      PlaySoundAction::Create(kSoundStarReveal + star),
                      JumpTo::Create(0.4f, target, kJumpHigh, 1), PlaySoundAction::Create(kSoundPickDrop),
                      JumpTo::Create(0.2f, target, kJumpLow, 1), kLoginEndOfList));
    }
    RaiseBandMembers();
    for (int k = 0; k < filled; ++k) {
        if (picked_[static_cast<size_t>(k)]) continue;
        Gantry::Component* slot = candidateSlots_[static_cast<size_t>(k)];
        const Gantry::Vector2 now = PositionOf(slot);
        const Gantry::Vector2 home = candidateHomes_[static_cast<size_t>(k)];
        // The rest leave in the same way but come back to their homes at scale 0.82, which sets
        // them apart from the band.
        Run(slot, Sequence::Create(MoveTo::Create(0.4f, Gantry::Vector2{now.x, now.y - 1000.0f}),
                                   Place::Create(Gantry::Vector2{home.x, home.y - 1000.0f}),
                                   DelayTime::Create(0.8f), ScaleTo::Create(0.01f, 0.82f),
                                   MoveTo::Create(0.4f, home), kLoginEndOfList));
    }
    if (ScaleX(GoButton) != 0.0f) FrontEnd::Play(GoButton, "slideOKOut");
    FrontEnd::Play(RandomBandButton, "hideRamdomButton");
    SetComment(RandomBandButton, kRandomClicked);

    // The sequence is shared with the start button, so leftover steps are dropped before the
    // settling callback goes in.
    sequence_->Clear();
    const size_t settle = sequence_->AddAction(UISequenceActionType::Callback);
    UISequenceAction& action = sequence_->GetAction(settle);
    action.callback = Gantry::Delegate0<void>(this, &Login::OnRandomBandSettled);
    action.delay = kRandomBandSettles;
    sequence_->Start();

    if (Alpha(Title) == 255) FrontEnd::Play(Title, "fadeTitleOut");
    // Keeps the slots from being tapped while they fly; UpdateButtons turns input on again when
    // the sequence calls back.
    for (Gantry::Component* slot : candidateSlots_)
        if (slot != nullptr) slot->SetProperty<bool>("inputEnabled", false);
}

void Login::OnRandomBandSettled() {
    UpdateButtons();
}

// ---- naming and the choice ----

void Login::SetNamingInput(bool on) {
    for (ComponentPath* p : {&StartButton, &NameField, &RandomNameButton, &BackButton})
        FrontEnd::SetInput(*p, on);
}

// What the player typed (or the dice drew): while the field is empty its
// "text" shows the prompt, which is no name.
std::string Login::TypedName() {
    auto* field = NameField.ResolveTextInput();
    return field != nullptr ? field->GetTypedText() : std::string();
}

void Login::ClearName() {
    if (auto* field = NameField.ResolveTextInput()) field->Clear();
}

// The typed text goes in before the "text" property, because the property's change leads to
// OnBandNameChanged, which reads the typed text to decide whether to show the start button.
void Login::SetName(const std::string& name) {
    auto* field = NameField.ResolveTextInput();
    if (field == nullptr) return;
    field->SetTypedText(name);
    field->ApplyFocusColour(true);
    field->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(name.c_str()));
}

// In the choosing state this lines the band up and opens the naming step; in the naming state it
// sends the name. In other states the press does nothing.
void Login::OnGoButton(ComponentButtonPush* button) {
    if (state_ == kStateChoosing) {
        for (size_t i = 0; i < candidateSlots_.size() && i < candidates_.size(); ++i) {
            ComponentMusicianDragDropArea* area = AsArea(candidateSlots_[i]);
            if (area == nullptr) continue;
            const int star = StarOf(static_cast<int>(i));
            // Only the figure and the shadow inside an unpicked slot move or fade. The slot stays
            // where it is, so OnBackButton can restore the musician by returning the figure to the
            // slot's origin.
            if (star < 0) {
                if (SceneNode* figure = area->GetNode()) {
                    figure->StopAllActions();
                    figure->RunAction(MoveTo::Create(0.35f, Gantry::Vector2{0.0f, -900.0f}));
                }
                if (SceneNode* shadow = area->GetBackNode()) {
                    shadow->StopAllActions();
                    shadow->RunAction(FadeOut::Create(0.2f));
                }
                continue;
            }
            // The place in the line follows the star, not the order in the roster: the member on
            // star 2 stands two steps after the first place.
            const Gantry::Vector2 lineUp{kLineUpX + kLineUpStep * static_cast<float>(star), kLineUpY};
            StopAndRun(area, Sequence::Create(Spawn::Create(JumpTo::Create(0.4f, lineUp, kJumpHigh, 1),
                                                            ScaleTo::Create(0.4f, 0.82f), kLoginEndOfList),
                                              PlaySoundAction::Create(kSoundPickDrop), kLoginEndOfList));
        }
        FrontEnd::Play(BackgroundScene, "fadeStarsOut");
        FrontEnd::Enable(RandomBandButton, false);
        FrontEnd::Play(GoButton, "slideOKOut");
        FrontEnd::Play(BackButton, "slideBackButtonIn");
        FrontEnd::Enable(NameArea, true);
        FrontEnd::Play(NameArea, "fadeIn");
        state_ = kStateNaming;
        return;
    }
    if (state_ != kStateNaming) return;
    const std::string name = TypedName();
    // An empty name posts its event and leaves the screen in the naming state with its input still
    // on.
    if (name.empty()) {
        EventBus::GetInstance()->Post("newAccountNoBandName", reinterpret_cast<intptr_t>(this));
        return;
    }
    // Remembered so that ReturnToNaming can give input back to the very button that was pressed.
    pressedGoButton_ = button;
    nameRefused_ = false;
    if (button != nullptr) button->SetProperty<bool>("inputEnabled", false);
    FrontEnd::PlaySound(this, kSoundConfirmName);
    // Input goes off before the call, not after it: a refusal runs ReturnToNaming inside
    // SetUserValues, and switching off afterwards would undo that and leave the player stuck.
    SetNamingInput(false);
    // The back end answers at once: the choice, its reply and the reveal's
    // start all run inside this call.
    BandModel::GetInstance()->SetUserValues(std::string(), name,
                                            BandModel::NameCompletion(this, &Login::OnBandNameStored));
}

void Login::OnBandNameStored(int stored, BandModel*, int status) {
    // The model may still report the other value's success after a refusal.
    if (nameRefused_) return;
    if (stored == 0 || status != kModelStatusOk) {
        nameRefused_ = true;
        // The name was refused (too long for any screen): back to naming.
        EventBus::GetInstance()->Post("serverError", 0);
        ReturnToNaming();
        return;
    }
    ChooseStarterBand();
}

// Sends the picked musicians to the script as name1 to name4. They go in roster order, not star
// order: stars holding candidates 7, 2, 5 and 0 are sent as 0, 2, 5, 7.
void Login::ChooseStarterBand() {
    std::vector<MusicianHandle*> chosen;
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (picked_[i] && candidates_[i] != nullptr) chosen.push_back(candidates_[i]);
    for (MusicianHandle* m : chosen) AnalyticsReporter::GetInstance().TrackHire(m->name.c_str(), 1);
    Json::Value args(Json::objectValue);
    for (size_t i = 0; i < chosen.size() && i < kStarCount; ++i)
        args["name" + std::to_string(i + 1)] = chosen[i]->name;
    // Reset before the call because OnStarterBandChosen sets it while CallScript is still running.
    choiceSucceeded_ = false;
    const bool answered = BandModel::GetInstance()->CallScript(
        ScriptNames::kChooseStarterBand, args,
        [this](const ScriptReply& reply) { OnStarterBandChosen(reply); });
    // No answer means that the callback did not deal with the failure, so it is reported here. A
    // refused band was already reported there and ends at the choiceSucceeded_ test below.
    if (!answered) {
        EventBus::GetInstance()->Post("serverError", 0);
        ReturnToNaming();
        return;
    }
    if (!choiceSucceeded_) return;
    BandModel::GetInstance()->SetStat("tutorial", 1);
    BandModel::GetInstance()->Account().SaveNow();
    FrontEnd::FadeOutMusic(this);
}

// A reply without a document gives an empty node, whose status reads as an empty string and so
// counts as a refusal. Success needs both a zero error flag and the status "ok".
void Login::OnStarterBandChosen(const ScriptReply& reply) {
    const pugi::xml_node run = reply.document != nullptr
                                   ? reply.document->select_node("/reply/scripts/run").node()
                                   : pugi::xml_node();
    const bool ok = reply.errorFlag == 0 && std::string(run.attribute("status").as_string()) == "ok";
    if (!ok) {
        // A refused band is reported, and the player can try again.
        EventBus::GetInstance()->Post("serverError", 0);
        ReturnToNaming();
        return;
    }
    Gantry::DebugPrint("Starter band Chosen %s\n", reply.text != nullptr ? reply.text : "");
    choiceSucceeded_ = true;
    BandModel::GetInstance()->PollEnergy();
    StartBandReveal();
}

// Undoes the input lock of the second go press. The picks and the typed name are left alone, so
// the player can try again straight away.
void Login::ReturnToNaming() {
    state_ = kStateNaming;
    SetNamingInput(true);
    if (pressedGoButton_ != nullptr) pressedGoButton_->SetProperty<bool>("inputEnabled", true);
}

void Login::StartBandReveal() {
    reveal_.Start();
}

// Reverses the first go press. The picks are kept, which is why the go button can slide back in
// without a check for a full band.
void Login::OnBackButton(ComponentButtonPush*) {
    if (state_ != kStateNaming) return;
    for (size_t i = 0; i < candidateSlots_.size() && i < candidates_.size(); ++i) {
        Gantry::Component* slot = candidateSlots_[i];
        ComponentMusicianDragDropArea* area = AsArea(slot);
        const int star = StarOf(static_cast<int>(i));
        if (star >= 0) {
            // Back to its star: a full slot's width left of it, not the pick's place.
            const Gantry::Vector2 at = PositionOf(Star(star).Resolve());
            const Gantry::Vector2 target{at.x - FloatOf(slot, "width"), at.y - FloatOf(slot, "height")};
            // Run does not stop earlier actions, so growing back to full size goes on alongside
            // the jumps.
            Run(slot, ScaleTo::Create(0.4f, 1.0f));
            Run(slot, Sequence::Create(JumpTo::Create(0.4f, target, kJumpHigh, 1),
                                       JumpTo::Create(0.2f, target, kJumpLow, 1),
                                       PlaySoundAction::Create(kSoundPickDrop), kLoginEndOfList));
        } else if (area != nullptr) {
            if (SceneNode* figure = area->GetNode()) {
                figure->StopAllActions();
                // Back to the slot's origin, from the 900 units above it where OnGoButton sent the
                // figure.
                figure->RunAction(MoveTo::Create(0.35f, Gantry::Vector2{}));
            }
            if (SceneNode* shadow = area->GetBackNode()) {
                shadow->StopAllActions();
                shadow->RunAction(FadeIn::Create(0.2f));
            }
        }
    }
    FrontEnd::Play(BackgroundScene, "fadeStarsIn");
    FrontEnd::Play(NameArea, "fadeOut");
    FrontEnd::Play(BackButton, "slideBackButtonOut");
    FrontEnd::Enable(RandomBandButton, true);
    FrontEnd::Play(RandomBandButton, "slideInFast");
    FrontEnd::Play(GoButton, "slideOKIn");
    state_ = kStateChoosing;
}

// Shows the start button once there is a name and hides it when the name is emptied. Changes to
// properties other than "text" are ignored; the comparison is between property pointers, not
// names.
void Login::OnBandNameChanged(Gantry::Component* field, Gantry::BindablePropertyBase* property, bool&) {
    if (field == nullptr || property == nullptr ||
        property != field->FindProperty<Gantry::AsciiString>("text"))
        return;
    if (PositionOf(TextEntryArea.Resolve()).y < kEntryLiveY) return;
    Gantry::Component* start = StartButton.Resolve();
    if (start == nullptr) return;
    const bool empty = TypedName().empty();
    if (!empty && (!start->IsEnabled() || startHiding_)) {
        // A hide still running would switch the button off under the name
        // just typed: it gives way to the show.
        if (startHiding_) start->StopAllAnimations(true);
        startHiding_ = false;
        // Drops a pending hide, whose last step would disable the button. The new steps enable it
        // before the animation plays, so the slide is visible.
        sequence_->Clear();
        size_t i = sequence_->AddAction(UISequenceActionType::Enable);
        sequence_->GetAction(i).SetComponent(start);
        i = sequence_->AddAction(UISequenceActionType::EnableInput);
        sequence_->GetAction(i).SetComponent(start);
        i = sequence_->AddAction(UISequenceActionType::PlayAnimation);
        sequence_->GetAction(i).SetComponent(start);
        sequence_->GetAction(i).name = "showStartRecording";
        sequence_->GetAction(i).time = UISequenceAction::kUntilEnded;
        sequence_->Start();
    } else if (empty && start->IsEnabled() && !startHiding_) {
        // Marks the hide as under way, so further changes to an empty name do not queue it again.
        // The button is still enabled during the animation, and the flag tells the show branch
        // above that it has to step in.
        startHiding_ = true;
        size_t i = sequence_->AddAction(UISequenceActionType::PlayAnimation);
        sequence_->GetAction(i).SetComponent(start);
        sequence_->GetAction(i).name = "hideStartRecording";
        sequence_->GetAction(i).time = UISequenceAction::kUntilEnded;
        // Queued after an animation step that lasts until its end, so the button is switched off
        // once it has slid away.
        i = sequence_->AddAction(UISequenceActionType::Disable);
        sequence_->GetAction(i).SetComponent(start);
        sequence_->Start();
    }
}

// Lowers the name area and settles the start button without the sequence: off at once for an empty
// name, otherwise on.
void Login::OnKeyboardHidden(Gantry::Component*, bool&) {
    FrontEnd::Play(NameArea, "keyboardHide");
    FrontEnd::Play(BackButton, "keyboardHide");
    if (TypedName().empty()) {
        FrontEnd::Enable(StartButton, false);
    } else {
        // The pending hide must go first, or its last step would disable the button that the next
        // line enables.
        CancelStartHide();
        FrontEnd::Enable(StartButton, true);
        FrontEnd::Play(StartButton, "keyboardHide2");
    }
}

void Login::CancelStartHide() {
    if (!startHiding_) return;
    startHiding_ = false;
    sequence_->Clear();
    if (Gantry::Component* start = StartButton.Resolve()) start->StopAllAnimations(true);
}

// Puts the field back into editing when a touch that began on it is lifted outside it.
void Login::OnBandNameTouchUpHeldOutside(Gantry::Component*, const Gantry::Vector2&, bool&) {
    if (auto* field = dynamic_cast<Gantry::ComponentTextInput*>(NameField.Resolve())) {
        field->RequestFocus();
        field->BeginEdit();
    }
}

// Asks the script for a name and puts it in the field as if it had been typed. A failed reply
// leaves the current name as it was.
void Login::OnRandomNameButton(ComponentButtonPush*) {
    Json::Value args(Json::objectValue);
    args["genre"] = "bandname";
    args["style"] = "bandname";
    BandModel::GetInstance()->CallScript(
        ScriptNames::kGetRandomSongName, args, [this](const ScriptReply& reply) {
            if (reply.document == nullptr || reply.errorFlag != 0) return;
            const pugi::xml_node result = reply.document->select_node("/reply/scripts/run/result").node();
            // A result without a name attribute reads as an empty string, which empties the field.
            SetName(result.attribute("name").as_string());
        });
}

}  // namespace Tunemoor
