/*
 * Runs a queue of tutorial hints, shown one at a time in a popup panel. An event whose name
 * matches a row of the hint table becomes a queued hint; the popup opens under that hint's owner,
 * or under the hub when it has none, and the front hint fills the text, buttons and pictures. The
 * main button finishes the front hint, then shows the next one, points at a button elsewhere in
 * the UI, or slides the popup out. Slides and their callbacks run as steps of one shared sequence,
 * cleared before new steps go in. Opening pauses the model and raises a touch layer, and closing
 * has to undo both.
 */
#include "Source/Game/Screens/Hub/HintController.h"

#include <json/value.h>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintTable.h"
#include "Source/Game/Screens/Hub/HubStudioLink.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/JsonReader.h"
#include "engine/core/text/Format.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// The hub's whoosh sounds (ScreenSeams.h) go with this one.
constexpr int32_t kSoundTutorialNotification = 46;

// Passed to the event bus with each follow-up that OnHintFinished schedules.
constexpr float kFollowUpDelay = 1.0f;
// The panel's pictures are numbered from 1 up to and including this, while the entries of a layout
// count from 0.
constexpr int32_t kMaxImages = 5;
// Given to a target once the pointing at it ends. SetTargetLayer treats every layer other than
// kHintLayer as lowered.
constexpr int32_t kLoweredLayer = 0;
// A component's own "layer" when it follows its screen.
constexpr int32_t kScreenLayer = -1;

ComponentPath HintRoot("Hints");
ComponentPath HintPanel("Hints.ScreenAnchor.AssBoxPanel");
ComponentPath AssistantImage("Hints.ScreenAnchor.AssBoxPanel.AssistantImage");
ComponentPath AssistantShadow("Hints.ScreenAnchor.AssBoxPanel.AssistantShadow");
ComponentPath HintText("Hints.ScreenAnchor.AssBoxPanel.HintText");
ComponentPath HintImages("Hints.ScreenAnchor.AssBoxPanel.HintImages");
// Only a prefix: ImageAt appends the number, so 3 gives a path ending in "HintImages.Image3".
ComponentPath ImageBase("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image");
ComponentPath ImageLabel("Hints.ScreenAnchor.AssBoxPanel.HintImages.Image1.Text");
ComponentPath MainButton("Hints.ScreenAnchor.AssBoxPanel.MainButton");
ComponentPath SecondaryButton("Hints.ScreenAnchor.AssBoxPanel.SecondaryButton");
ComponentPath SecondaryIcon("Hints.ScreenAnchor.AssBoxPanel.SecondaryButton.Capsule.Icon");
ComponentPath SecondaryText("Hints.ScreenAnchor.AssBoxPanel.SecondaryButton.ButtonText");
ComponentPath FaceBookButton("Hints.ScreenAnchor.AssBoxPanel.FaceBookButton");
// A prefix too, completed with the marker numbers 0 to kMarkerCount - 1.
ComponentPath MarkerBase("Hints@GameLayerSprite_");
ComponentPath SaleSticker("Hints@SaleSticker");
// The band button the "OpenStudio" hints jiggle.
ComponentPath BandInfoButton(".mainscreen@GameControls@InfoButton");
// The store's leaker entry raises its whole row with its buy button.
ComponentPath LeakerBuyButton(".Shop.CenterAnchor.FloatingContainer@shop_entry_the_leaker@BuyButton");

// Created by the first GetInstance call and deleted by ResetForTests.
HintController* g_hintController = nullptr;

// The event's integer argument carries the address of the controller the popup opens under. An
// event named like a hint must therefore post either 0, meaning no owner, or the address of a
// controller that outlives the queued hint.
UIController* OwnerOf(const GameEvent* event) {
    return reinterpret_cast<UIController*>(event->argument);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    // The lengths are compared first, so std::equal cannot read past the end of b.
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, and a plain char
               // above 127 may be negative, hence the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Compares the address of the type info, so this is an exact match: a type with type info of its
// own does not count, even if it derives from ComponentButtonPush.
bool IsPushButton(Gantry::Component* component) {
    return component != nullptr && &component->GetTypeInfo() == &ComponentButtonPush::StaticTypeInfo();
}

// The component itself when it is a push button, else the first among its
// children, then its grandchildren (each child before its own children).
ComponentButtonPush* FindPushButton(Gantry::Component* component) {
    if (component == nullptr) return nullptr;
    if (IsPushButton(component)) return static_cast<ComponentButtonPush*>(component);
    for (Gantry::Component* child = component->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (IsPushButton(child)) return static_cast<ComponentButtonPush*>(child);
        for (Gantry::Component* grandchild = child->GetFirstChild(); grandchild != nullptr;
             grandchild = grandchild->GetNextSibling())
            if (IsPushButton(grandchild)) return static_cast<ComponentButtonPush*>(grandchild);
    }
    // A button nested deeper than a grandchild is not found, and PointAtTarget then ends the hint
    // instead of pointing.
    return nullptr;
}

void SetEnabled(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetEnabled(enabled);
}

void SetInput(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetProperty("inputEnabled", enabled);
}

void PosePanel(const char* animation) {
    if (Gantry::Component* panel = RequireComponent(HintPanel)) panel->SetAnimationToEnd(animation, true);
}

void SetTextLayout(float height, const Gantry::Vector3& position) {
    if (Gantry::Component* text = RequireComponent(HintText)) {
        text->SetProperty("height", height);
        text->SetProperty("position", position);
    }
}

// Writing the property is followed by applying it when the component is a texture. The type check
// comes first because the cast itself checks nothing.
void HintControllerSetSpriteFrame(Gantry::Component* component, const std::string& frame) {
    if (component == nullptr) return;
    component->SetProperty("SpriteFrameName", Gantry::AsciiString(frame.c_str()));
    if (component->IsA(Gantry::ComponentTexture::StaticTypeInfo().typeId))
        static_cast<Gantry::ComponentTexture*>(component)->ApplySpriteFrameName();
}

// Takes the component's number, counted from 1, not an index.
Gantry::Component* ImageAt(int32_t number) {
    return RequireComponent(ImageBase.GetPath() + std::to_string(number));
}

// Where the band button's caption stands beside the button's picture.
const Gantry::Vector3 kCaptionPlace{-108.0f, -15.0f, 0.0f};

// Works on its own copy, so the caller's string keeps its case.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Handed out by reference so that other code can read and write it. OnHintFinished sets it to
// kHintLayer after "DrinkChallenge" and to 0 after any other hint.
int32_t& ContextualMenuOptionLayer() {
    static int32_t layer = 0;
    return layer;
}

// Nothing locks the check and the creation, so calls have to come from one thread.
HintController& HintController::GetInstance() {
    if (g_hintController == nullptr) g_hintController = new HintController();
    return *g_hintController;
}

void HintController::ResetForTests() {
    delete g_hintController;
    g_hintController = nullptr;
    // The layer is a function's static and outlives the controller, so it has to be reset apart
    // from it.
    ContextualMenuOptionLayer() = 0;
}

HintController::HintController() : UIController(kScreenHintController) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreenName);
}

HintController::~HintController() {
    // Runs while the members are still whole: it takes the press listener off the target button
    // and lowers its layer. The steps after it detach the other callbacks that hold a pointer to
    // this object.
    ForgetTarget();
    CancelFollowUps();
    EventBus::GetInstance()->RemoveListener(this);
    if (Gantry::Component* root = HintRoot.Resolve())
        root->OnAnimationFinishedEvent.RemoveListener(this, &HintController::OnRootAnimationFinished);
    // Both callbacks are removed from all three buttons, though Build gives each button only one
    // of them.
    for (ComponentPath* path : {&MainButton, &FaceBookButton, &SecondaryButton}) {
        if (auto* button = path->ResolveAs<ComponentButtonPush>()) {
            button->pushEvent.RemoveListener(
                ComponentButtonPush::PushListener(this, &HintController::OnMainButton));
            button->pushEvent.RemoveListener(
                ComponentButtonPush::PushListener(this, &HintController::OnSecondaryButton));
        }
    }
}

// ---- building ----

void HintController::Build() {
    // Comes first because the listeners below attach to components of this screen. The root is
    // then switched off until a hint is shown.
    Gantry::UIManager::GetInstance().DisplayScreen(kScreenName);
    SetEnabled(HintRoot, false);
    // The Facebook button shares the main button's handler, so pressing it finishes the front hint
    // in the same way.
    for (ComponentPath* path : {&MainButton, &FaceBookButton}) {
        if (auto* button = path->ResolveAs<ComponentButtonPush>())
            button->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &HintController::OnMainButton));
    }
    if (auto* button = SecondaryButton.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &HintController::OnSecondaryButton));
    if (Gantry::Component* root = RequireComponent(HintRoot))
        root->OnAnimationFinishedEvent.AddListener(this, &HintController::OnRootAnimationFinished);

    EventBus* bus = EventBus::GetInstance();
    // Rows with oneShot 0 stay subscribed for the controller's life. Rows with 1 are subscribed by
    // ArmOneShotHints, reached through ResetHints below; a row with any other value would get no
    // listener.
    for (size_t i = 0; i < GetHintCount(); ++i)
        if (GetHint(i).oneShot == 0) bus->AddListener(this, GetHint(i).name);
    ResetHints();

    // Finishing a hint with one of these names makes OnHintFinished refresh the hub's shop badges.
    // A new unlock hint needs its name here for that.
    unlockHints_ = {"checkmateUnlock",    "nightaxeUnlock",        "stingerUnlock",
                    "shadowmanUnlock",    "rainbowspinnersUnlock", "technicalspecialsUnlock",
                    "thetinklerUnlock",   "shermanclassicUnlock",  "stildgenzhollowsUnlock",
                    "theperfectorUnlock", "5trackdeskUnlock",      "6trackdeskUnlock",
                    "soloboosterUnlock"};
}

void HintController::ArmOneShotHints() {
    EventBus* bus = EventBus::GetInstance();
    // The old one-shot subscriptions go first, so arming again does not leave a hint subscribed
    // twice. Hints that have already fired can fire again afterwards.
    bus->RemoveOneShotListener(this);
    for (size_t i = 0; i < GetHintCount(); ++i)
        if (GetHint(i).oneShot == 1) bus->AddOneShotListener(this, GetHint(i).name);
}

void HintController::ResetHints() {
    ArmOneShotHints();
    ClearQueue();
}

void HintController::ClearQueue() {
    queue_.clear();
    CloseAtOnce();
}

// Back to closed without the slide-out: the parent is told, the model's
// hint pause ends and the hint lets go of the touches it raised. A hold
// another popup took since stands (the sign-in box comes up as a load
// empties the queue; the game's message box may be up over the hint).
void HintController::CloseAtOnce() {
    // Takes the press listener off the target, so a later press cannot end a pointing that is
    // already over.
    ForgetTarget();
    panelCut_ = false;
    // A slide-out may still be queued with FinishCloseStep as its last step. Dropping it keeps the
    // close from being reported a second time after the one below.
    if (sequence_ != nullptr) sequence_->Clear();
    if (Gantry::Component* root = HintRoot.Resolve()) {
        root->StopAllAnimations(true);
        root->SetEnabled(false);
    }
    if (Gantry::Component* panel = HintPanel.Resolve()) panel->SetEnabled(false);
    // Hide leaves FinishClose to the end of its slide-out. With no slide here, Close and
    // FinishClose run back to back.
    if (IsOpen()) {
        BandModel::GetInstance()->Unpause(kPauseHint);
        Close();
        FinishClose();
    } else if (GetPreviousParent() != nullptr) {
        // Its slide-out was cut: the parent still waits to hear of the close.
        FinishClose();
    }
    Gantry::UIManager::GetInstance().ReleaseModalHold(touchHold_);
    touchHold_ = 0;
}

// ---- queueing ----

void HintController::TriggerHint(const GameEvent* event) {
    if (event == nullptr) return;
    // Building resets the queue: it must come before the first hint.
    EnsureBuilt();
    const int32_t index = FindHintIndex(event->name.c_str());
    // An event with no row in the hint table is ignored.
    if (index < 0) return;
    const HintDefinition& row = GetHint(static_cast<size_t>(index));
    auto hint = std::make_shared<QueuedHint>();
    hint->name = row.name;
    hint->mood = row.mood;
    // Table texts may be null. They are stored as empty strings, which later code reads as no
    // target and no picture.
    hint->targetPath = row.targetPath != nullptr ? row.targetPath : "";
    hint->image = row.image != nullptr ? row.image : "";
    hint->delay = row.delay;
    hint->owner = OwnerOf(event);
    Enqueue(hint);
    // A row named like this one plus "C" follows it onto the queue.
    const size_t next = static_cast<size_t>(index) + 1;
    // Only the row directly after this one is looked at, and the call repeats for it, so chains
    // work: "OpenStudioC" brings in "OpenStudioCC" if that row comes next. The follower gets the
    // same argument and so the same owner.
    if (next < GetHintCount() && std::string(GetHint(next).name) == event->name + "C") {
        GameEvent follow{GetHint(next).name, event->argument};
        TriggerHint(&follow);
    }
}

// A hint whose name is already queued is not added again, but the rest still runs, so a repeated
// trigger can get a waiting queue going.
void HintController::Enqueue(const std::shared_ptr<QueuedHint>& hint) {
    const bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const std::shared_ptr<QueuedHint>& q) {
        return q->name == hint->name;
    });
    if (!queued) {
        if (hint->owner != nullptr) {
            // Never ahead of the hint on show: its button finishes the front one.
            auto from = queue_.begin();
            if (IsOpen() && from != queue_.end()) ++from;
            // Owned hints go ahead of ownerless ones and keep their own order of arrival. With the
            // popup open on A and the queue A, B (owned), C (ownerless), a new owned D goes before
            // C, giving A, B, D, C.
            auto firstOwnerless = std::find_if(
                from, queue_.end(), [](const std::shared_ptr<QueuedHint>& q) { return q->owner == nullptr; });
            queue_.insert(firstOwnerless, hint);
        } else {
            queue_.push_back(hint);
        }
    }
    Gantry::Component* root = HintRoot.Resolve();
    Gantry::Component* panel = HintPanel.Resolve();
    // Root on with its panel off is the state that pointing leaves behind once the panel has slid
    // away.
    if (root != nullptr && root->IsEnabled() && panel != nullptr && !panel->IsEnabled()) {
        // A hint pointing with its panel away is cut short by the new one.
        root->StopAllAnimations(true);
        root->SetEnabled(false);
        // Tells OnRootAnimationFinished to skip its switch-off once, for the slide-out that was
        // cut here.
        panelCut_ = true;
    }
    // An enabled root means a hint is still on screen, and the new one waits its turn. It also
    // waits while a target button has yet to be pressed. Pointing at the game layer sets no
    // target, so there the new hint is shown straight away.
    if (root == nullptr || !root->IsEnabled()) {
        if (targetComponent_.Get() != nullptr)
            Gantry::DebugPrint("Waiting till later! ;)\n");
        else
            ShowNext();
    }
}

int HintController::OnOpened() {
    dismissed_ = false;
    // Drops steps left over from an earlier slide-out, which would otherwise go on to finish the
    // close of a popup that is open again.
    if (sequence_ != nullptr) sequence_->Clear();
    // Hide and CloseAtOnce lift this pause with the same kPauseHint.
    BandModel::GetInstance()->Pause(kPauseHint);
    if (!queue_.empty())
        ShowNext();
    else
        Close();
    return 0;
}

// Works in two passes. While the popup is closed it only asks the owner to open it and returns;
// OnOpened then calls it again, and this time the front hint is drawn.
void HintController::ShowNext() {
    if (queue_.empty()) return;
    std::shared_ptr<QueuedHint> front = queue_.front();
    UIController* owner = front->owner != nullptr ? front->owner : hub_;
    // With neither an owner nor a hub the hint stays in the queue until a later call finds one.
    if (owner == nullptr) return;
    // The popup is open under another parent. Hide closes it there and starts a slide-out, which
    // the next block cuts short so that the right owner can open it.
    if (IsOpen() && GetParent() != owner) Hide();
    if (!IsOpen()) {
        // A slide-out still running ends now: its parent hears of the close
        // before the popup opens again.
        if (GetPreviousParent() != nullptr) {
            if (sequence_ != nullptr) sequence_->Clear();
            // The cut slide-out would have switched the finished hint off:
            // nothing of it stays drawn while the next one waits for its
            // owner to open it (the hub waits until no screen is open).
            if (Gantry::Component* root = HintRoot.Resolve()) {
                root->StopAllAnimations(true);
                root->SetEnabled(false);
            }
            SetTouchLayer(kNoTouchLayer);
            FinishClose();
        }
        owner->PushChild(this);
        return;
    }

    // Fills the panel before it is known whether it slides in or is already up, so both ways below
    // find the new content in place.
    ShowHint(*front);
    if (hub_ != nullptr && hub_->GetSeams().studio != nullptr) hub_->GetSeams().studio->RestoreInteraction();
    RunHintSetUp(*front);

    const std::string translated = TranslateHintText(front->name);
    // A leading '*' marks a text with no translation; HasTranslation relies on the same mark. Such
    // a hint still does its work when it has a target, by pointing at it without showing the
    // panel.
    if (!translated.empty() && translated[0] == '*' && !front->targetPath.empty()) {
        // No text: only the target is shown.
        if (Gantry::Component* root = RequireComponent(HintRoot)) {
            root->SetEnabled(true);
            root->PlayAnimation("slideIn", true);
        }
        PlaySound(kSoundWhooshIn);
        const std::string path = front->targetPath;
        // The hint leaves the queue before it points: a target with no button
        // under it finishes the hint at once, and a finish that still found it
        // at the front would show it again, and point again, without end.
        SetTouchLayer(kHintLayer);
        queue_.pop_front();
        PointAtTarget(path);
        return;
    }

    // OnMainButton and Hide switch the buttons' input off, so it has to come back with each hint
    // that shows them.
    SetInput(MainButton, true);
    SetInput(SecondaryButton, true);
    Gantry::Component* root = RequireComponent(HintRoot);
    if (root == nullptr) return;
    // The panel is still up from the previous hint. Its content has been swapped already, so only
    // the text pops and nothing slides.
    if (root->IsEnabled()) {
        if (Gantry::Component* panel = HintText.Resolve() ? HintText.Resolve()->GetParent() : nullptr)
            panel->PlayAnimation("popText", true);
        return;
    }
    root->SetEnabled(true);
    root->StopAllAnimations(true);
    // No slide-out of a cut panel is left to finish.
    panelCut_ = false;
    // Puts the root at the start of the slide before the sequence runs, so the panel does not
    // stand in its final place while the hint's delay passes.
    root->SetAnimationTime("slideIn", 0.0f, true);
    SetEnabled(HintPanel, true);
    if (sequence_ != nullptr) {
        sequence_->Clear();
        AddCallbackStep(&HintController::SetLayerStep);
        // The sequence's callback takes no arguments, so the sounds are left here for
        // PlayQueuedSounds to pick up.
        pendingSounds_[0] = kSoundWhooshIn;
        pendingSounds_[1] = kSoundTutorialNotification;
        const size_t sounds = sequence_->AddAction(UISequenceActionType::Callback);
        sequence_->GetAction(sounds).callback =
            Gantry::Delegate0<void>(this, &HintController::PlayQueuedSounds);
        // The delay sits on the sound step, which comes before the slide, so that sound and
        // movement start together after it.
        sequence_->GetAction(sounds).delay = front->delay;
        const size_t slide = sequence_->AddAction(UISequenceActionType::PlayAnimation);
        sequence_->GetAction(slide).SetComponent(root);
        sequence_->GetAction(slide).name = "slideIn";
        sequence_->Start();
    }
    SetTouchLayer(kSlideInLayer);
}

void HintController::RunHintSetUp(const QueuedHint& hint) {
    IHubStudio* studio = hub_ != nullptr ? hub_->GetSeams().studio : nullptr;
    if (hint.name == "StoreLeakerPurchased" && studio != nullptr) {
        if (SceneNode* spa = studio->FindRoomNode("spa_1")) ShowMarker(spa);
    }
    // These two hints work as a pair. "OpenStudioC" raises and jiggles the band button with its
    // input off, so it can be seen but not pressed; "OpenStudioCC" gives the input back and lets
    // the button follow its screen again. Without the second, the button would stay raised and
    // dead.
    if (hint.name == "OpenStudioC" || hint.name == "OpenStudioCC") {
        Gantry::Component* button = BandInfoButton.ResolveVisual();
        if (button == nullptr) return;
        const bool pointing = hint.name == "OpenStudioC";
        button->SetProperty("inputEnabled", !pointing);
        if (pointing) {
            AnimateComponentJiggle(button, 0.0f);
            button->SetLayer(kHintLayer);
        } else {
            button->SetLayer(kScreenLayer);
        }
    }
}

// ---- filling the panel ----

void HintController::ShowHint(const QueuedHint& hint) {
    const std::string text = ExpandTokens(TranslateHintText(hint.name));
    Gantry::Component* textComponent = RequireComponent(HintText);
    // The text set below is already translated and has its tokens filled in, so the component must
    // not look it up as a key.
    if (textComponent != nullptr) textComponent->SetProperty("localiseText", false);
    // A hint without a translation leaves the panel as it was and is not reported to analytics.
    if (!text.empty() && text[0] == '*') return;

    const int32_t index = FindHintIndex(hint.name.c_str());
    // The report carries the row number in the hint table, so moving rows changes what is
    // reported. Rows from kAnalyticsHintRows on are left out.
    if (index >= 0 && static_cast<size_t>(index) < kAnalyticsHintRows)
        AnalyticsReporter::GetInstance().TrackBillyBark(index);

    if (textComponent != nullptr) textComponent->SetProperty("text", Gantry::AsciiString(text.c_str()));
    // Undoes the pose of the previous hint. It has to come before SetUpButtons, which may put a
    // pose of its own on the panel.
    PosePanel("restore");
    SetEnabled(SaleSticker, false);
    SetUpButtons(hint);
    // Gets the translation with its tokens unexpanded, because ShowPicture searches it for
    // "[MUSO]" and "[GENRE]".
    ShowPicture(hint, TranslateHintText(hint.name));

    if (Gantry::Component* label = RequireComponent(ImageLabel)) {
        if (hint.name == "OpenStudioC") {
            label->SetProperty("text", Gantry::AsciiString("MY BAND"));
            // Here the text is a key for the component to translate, unlike the hint's own text
            // above.
            label->SetProperty("localiseText", true);
            label->SetProperty("colour", Gantry::Colour{255, 255, 255, 255});
            label->SetProperty("position", kCaptionPlace);
            label->SetProperty("fontSize", 30.0f);
            label->SetEnabled(true);
        } else {
            label->SetEnabled(false);
        }
    }
    ShowImages(hint);
}

void HintController::SetUpButtons(const QueuedHint& hint) {
    const std::string& name = hint.name;
    const int32_t drinks = BandModel::GetInstance()->GetStat("energy_drinks");
    // Starts from both ordinary buttons on; each branch below takes away or adds what differs. The
    // order of the branches matters where a name appears in two of them.
    bool main = true, secondary = true, facebook = false, icon = true;
    const char* pose = nullptr;
    if (name == "SpecialUnlocked" || name == "SpecialWarning") {
        secondaryAction_ = HintSecondaryAction::None;
        secondary = false;
        SetEnabled(SaleSticker, true);
    } else if (name == "hireBasementFullError" || name == "hireNoBasementError") {
        secondaryAction_ = HintSecondaryAction::UpgradeVipLounge;
        pose = "buyBasement";
        std::string label;
        // With "BUY" translated as "Buy" and a cost of 5 the button reads "Buy X5".
        Gantry::FormatString(label, "{0} X{1}", TranslateHintText("BUY"),
                             BandModel::GetInstance()->Economy().GetVipLoungeUpgradeCost());
        if (Gantry::Component* text = RequireComponent(SecondaryText))
            text->SetProperty("text", Gantry::AsciiString(label.c_str()));
    } else if (((name == "freejamZeroEnergy" || name == "recordZeroEnergy") && drinks < 1) ||
               name == "hireBasementFullNoDrinksError") {
        secondaryAction_ = HintSecondaryAction::OpenDrinksStore;
        pose = "buyDrinks";
    } else if (name == "recordZeroEnergy") {
        // Reached only with at least one drink left: with 0 the branch above has already sent
        // "recordZeroEnergy" to the store. "freejamZeroEnergy" with drinks left falls through to
        // the last branch and shows the main button alone.
        secondaryAction_ = HintSecondaryAction::GiveEnergyDrink;
        pose = "recordZeroEnergy";
    } else if (name == "FacebookPrompt") {
        secondaryAction_ = HintSecondaryAction::None;
        // The secondary button stays on beside the Facebook one. Its action is None, so pressing
        // it just empties the queue and closes the popup.
        main = false;
        icon = false;
        facebook = true;
        pose = "facebookPrompt";
    } else {
        secondaryAction_ = HintSecondaryAction::None;
        secondary = false;
    }
    // All three buttons are set every time, so none stays up from the hint before.
    SetEnabled(MainButton, main);
    SetEnabled(SecondaryButton, secondary);
    SetEnabled(FaceBookButton, facebook);
    // Buttons that leave the icon alone keep whatever the last hint gave it.
    if (secondary || facebook) SetEnabled(SecondaryIcon, icon);
    if (pose != nullptr) PosePanel(pose);
}

void HintController::ShowPicture(const QueuedHint& hint, const std::string& translated) {
    const bool moodIsPicture = hint.mood.find(".png") != std::string::npos;
    // The mood column holds either a pose or a picture file: "happy" becomes "ass_happy.png",
    // while a name containing ".png" is used as it stands.
    std::string picture = moodIsPicture ? hint.mood : "ass_" + hint.mood + ".png";
    bool genreIcon = false;
    if (hint.name.find("_event_") != std::string::npos) {
        MusicianHandle* musician = FindHintMusician();
        // The musician's portrait wins over the genre icon when the text has both tokens. If the
        // token is there but the musician or genre is not, the assistant's picture stays.
        if (translated.find("[MUSO]") != std::string::npos && musician != nullptr &&
            musician->GetRecord() != nullptr) {
            // The big texture is a frame of its own once loaded.
            MusicianTextures::Instance().LoadPortraitTextures(musician->GetRecord()->sprite);
            picture = MusicianTextures::BigTextureOf(musician->GetRecord()->sprite);
        } else if (translated.find("[GENRE]") != std::string::npos && !tokens_.genre.empty()) {
            std::string superGenre = Lower(GetSuperGenre(tokens_.genre.c_str()));
            // "World Music" is lowered to "world music" and shortened here, giving
            // "icon_genre_world.png". Any other genre keeps its lowered name, so "Rock" gives
            // "icon_genre_rock.png".
            if (superGenre == "world music") superGenre = "world";
            picture = "icon_genre_" + superGenre + ".png";
            genreIcon = true;
        }
    }
    // The shadow goes with an assistant pose or with a portrait replacing one. A genre icon, or a
    // hint whose mood is a picture file, is shown without it.
    SetEnabled(AssistantShadow, !moodIsPicture && !genreIcon);
    HintControllerSetSpriteFrame(RequireComponent(AssistantImage), picture);
}

// Tries three sources in turn: a layout of up to five placed pictures, then the single picture
// named in the hint's row, then text alone. Each path sets the text's height and position, so the
// last hint's layout does not carry over.
void HintController::ShowImages(const QueuedHint& hint) {
    const Gantry::Vector3 besideImages{128.0f, -70.0f, 0.0f};
    if (const char* layout = FindHintImageLayout(hint.name.c_str())) {
        SetEnabled(HintImages, true);
        for (int32_t i = 1; i <= kMaxImages; ++i)
            if (Gantry::Component* image = ImageAt(i)) image->SetEnabled(false);
        SetTextLayout(180.0f, besideImages);
        std::string json = layout;
        // Layouts are written with single quotes, which JSON does not accept. Every one is
        // replaced, so an apostrophe inside a value would end that value early and spoil the
        // parse.
        std::replace(json.begin(), json.end(), '\'', '"');
        Json::Value parsed;
        // The object check has to come before the lookup of "images", since looking up a name
        // needs an object. On failure the pictures stay off and the text keeps its place beside
        // them.
        if (!Gantry::ParseJson(json, parsed) || !parsed.isObject() || !parsed["images"].isArray()) return;
        const Json::Value& images = parsed["images"];
        // Entry 0 goes to Image1, entry 4 to Image5; entries after the fifth are ignored.
        for (Json::ArrayIndex k = 0; k < images.size() && static_cast<int32_t>(k) < kMaxImages; ++k) {
            Gantry::JsonObjectReader entry(images[k]);
            Gantry::Component* image = ImageAt(static_cast<int32_t>(k) + 1);
            if (image == nullptr) continue;
            image->SetEnabled(true);
            image->SetProperty("position", Gantry::Vector3{static_cast<float>(entry.GetInt("x")),
                                                           static_cast<float>(entry.GetInt("y")), 0.0f});
            HintControllerSetSpriteFrame(image, entry.GetString("img", 256));
        }
        return;
    }
    // A blank name ("soloBoosterIntro" has a single space) draws nothing but
    // keeps the text beside the picture's place.
    if (!hint.image.empty()) {
        SetEnabled(HintImages, true);
        if (Gantry::Component* first = ImageAt(1)) {
            first->SetEnabled(true);
            first->SetProperty("position", Gantry::Vector3{0.0f, 0.0f, 0.0f});
            HintControllerSetSpriteFrame(first, hint.image);
        }
        for (int32_t i = 2; i <= kMaxImages; ++i)
            if (Gantry::Component* image = ImageAt(i)) image->SetEnabled(false);
        SetTextLayout(180.0f, besideImages);
        return;
    }
    SetEnabled(HintImages, false);
    // These two show the sale sticker, switched on in SetUpButtons, so the text takes the shorter
    // layout used beside pictures.
    if (hint.name == "SpecialUnlocked" || hint.name == "SpecialWarning")
        SetTextLayout(180.0f, besideImages);
    else
        SetTextLayout(300.0f, Gantry::Vector3{128.0f, -17.0f, 0.0f});
}

// ---- buttons ----

void HintController::OnMainButton(ComponentButtonPush*) {
    // Both buttons go dead at once, so a second tap cannot finish the same hint again. ShowNext
    // gives the input back with the next one.
    SetInput(MainButton, false);
    SetInput(SecondaryButton, false);
    if (!queue_.empty()) {
        // The shared pointer keeps the hint alive should a follow-up clear the queue, and tells it
        // apart from a new front hint when deciding whether to pop.
        const std::shared_ptr<QueuedHint> finished = queue_.front();
        lastHintName_ = finished->name;
        OnHintFinished(finished->name);
        // A follow-up may have emptied or refilled the queue.
        if (!queue_.empty() && queue_.front() == finished) queue_.pop_front();
        // Waiting hints come first: the finished hint's target is pointed at only when nothing is
        // left in the queue.
        if (!queue_.empty()) {
            ShowNext();
            return;
        }
        if (!finished->targetPath.empty()) {
            PointAtTarget(finished->targetPath);
            return;
        }
    }
    EventBus::GetInstance()->Post(kDismissedEvent, 0);
    panelCut_ = false;
    dismissed_ = true;
    Hide();
}

void HintController::OnSecondaryButton(ComponentButtonPush*) {
    BandModel* model = BandModel::GetInstance();
    switch (secondaryAction_) {
        case HintSecondaryAction::OpenDrinksStore:
            if (hub_ != nullptr) hub_->OpenShopDrinks(GetParent());
            break;
        case HintSecondaryAction::GiveEnergyDrink:
            // When no musician is found no drink is given, but the popup still closes.
            if (MusicianHandle* musician = FindHintMusician()) model->GiveEnergyDrink(musician);
            break;
        case HintSecondaryAction::UpgradeVipLounge:
            model->UpgradeVipLounge();
            if (hub_ != nullptr) hub_->OpenShopForUnlock("tut_vip");
            break;
        case HintSecondaryAction::None:
            break;
    }
    // Drops every waiting hint, not just the front one. OnHintFinished is not called either, so
    // this button sets no tutorial stat and starts no follow-up.
    queue_.clear();
    panelCut_ = false;
    Hide();
}

void HintController::OnHintFinished(const std::string& name) {
    BandModel* model = BandModel::GetInstance();
    if (name == "soloBoosterIntro") model->SetStat("tutorial2", 1048576);
    if (name == "BillyIntro") model->SetStat("tutorial", 3);
    if (unlockHints_.count(name) != 0 && hub_ != nullptr) hub_->UpdateShopBadges();
    // Reset for each finished hint and raised again below for "DrinkChallenge" alone, so this line
    // has to stay above that check.
    ContextualMenuOptionLayer() = 0;
    EventBus* bus = EventBus::GetInstance();
    if (name == "RechargeChallengeC")
        bus->Schedule(EventBus::DelayedDelegate(this, &HintController::PointAtSpaLater), kFollowUpDelay, 0);
    if (name == "DrinkChallenge") {
        ContextualMenuOptionLayer() = kHintLayer;
        bus->Schedule(EventBus::DelayedDelegate(this, &HintController::PointAtTiredMusicianLater),
                      kFollowUpDelay, 0);
    }
    if (name == "FirstSoloPrompt")
        bus->Schedule(EventBus::DelayedDelegate(this, &HintController::PickSoloMusicianLater), kFollowUpDelay,
                      0);
    if (name == "FirstMusoCC" && hub_ != nullptr) hub_->ShowAssignHandHintNow();
    if (name == "LookCharts" && hub_ != nullptr) {
        UIController* songComplete = hub_->GetChild(HubChild::SongComplete);
        if (songComplete != nullptr && songComplete->IsOpen()) songComplete->RequestClose();
    }
    if (name == "FirstSoloAppearC")
        bus->Schedule(EventBus::DelayedDelegate(this, &HintController::EnableSoloOkButtonLater),
                      kFollowUpDelay, 0);
}

void HintController::PointAtSpaLater(intptr_t) {
    // The hub and its studio are looked up when the delay is over, not when it is scheduled,
    // because either may have been unset in between.
    if (hub_ != nullptr && hub_->GetSeams().studio != nullptr) hub_->GetSeams().studio->ShowSpaHint();
}

void HintController::PointAtTiredMusicianLater(intptr_t) {
    if (hub_ != nullptr && hub_->GetSeams().studio != nullptr) hub_->GetSeams().studio->ShowLowEnergyHint();
}

void HintController::PickSoloMusicianLater(intptr_t) {
    if (hub_ != nullptr && hub_->GetSeams().studio != nullptr) hub_->GetSeams().studio->PickHintMusician();
}

void HintController::EnableSoloOkButtonLater(intptr_t) {
    if (hub_ != nullptr) hub_->EnableSoloOkButton();
}

// Each scheduled delegate points at this object. A follow-up added to OnHintFinished has to be
// added here too, or the bus could call it after the controller is deleted.
void HintController::CancelFollowUps() {
    EventBus* bus = EventBus::GetInstance();
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &HintController::PointAtSpaLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &HintController::PointAtTiredMusicianLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &HintController::PickSoloMusicianLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &HintController::EnableSoloOkButtonLater));
}

// ---- pointing at a target ----

void HintController::PointAtTarget(const std::string& path) {
    // The whole room is the target here, so there is no button to raise or listen to. The root
    // stays on and its panel slides away, which is how Enqueue later knows that a new hint may cut
    // in.
    if (EqualsNoCase(path, kTargetGameLayer)) {
        ForgetTarget();
        if (Gantry::Component* root = RequireComponent(HintRoot)) root->PlayAnimation("slideOutPanel", true);
        // The room keeps running under the open popup.
        if (IStudioScene* studio = BandModel::GetInstance()->GetSeams().studio) studio->SetInputEnabled(true);
        return;
    }
    // Any earlier target is lowered and its listener removed before a new one is taken, so only
    // one button at a time can end the pointing.
    ForgetTarget();
    ComponentPath targetPath(path.c_str());
    Gantry::Component* target = targetPath.ResolveVisual();
    ComponentButtonPush* button = FindPushButton(target);
    if (button == nullptr) {
        // Nothing the player could press: the hint must not hold the popup.
        Gantry::WarningPrint("Hint target %s has no button\n", path.c_str());
        FinishTargetless();
        return;
    }
    // The two may differ: the target is what gets animated, while the button, found in it or up to
    // two levels below, is what the player presses.
    targetComponent_.Set(target);
    targetButton_.Set(button);
    if (EqualsNoCase(path, kTargetQuestsButton) && hub_ != nullptr)
        hub_->GetWidgets().IgniteButtonFlame(button);
    if (sequence_ != nullptr) {
        sequence_->Clear();
        if (Gantry::Component* root = RequireComponent(HintRoot)) {
            const size_t slide = sequence_->AddAction(UISequenceActionType::PlayAnimation);
            sequence_->GetAction(slide).SetComponent(root);
            sequence_->GetAction(slide).name = "slideOutPanel";
            // Holds back the next steps until the slide is over; otherwise DisablePanelStep would
            // switch the panel off while it is still moving.
            sequence_->GetAction(slide).time = UISequenceAction::kUntilEnded;
        }
        AddCallbackStep(&HintController::DisablePanelStep);
        AddCallbackStep(&HintController::PanelSlidOutStep);
        sequence_->Start();
    }
    button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &HintController::OnTargetPressed));
    panelCut_ = false;
}

void HintController::FinishTargetless() {
    if (!queue_.empty()) {
        // With the root off, ShowNext plays the full slide-in for the waiting hint. Left on, the
        // root would make it pop the text of a panel already on screen.
        if (Gantry::Component* root = HintRoot.Resolve()) {
            root->StopAllAnimations(true);
            root->SetEnabled(false);
        }
        ShowNext();
        return;
    }
    // With nothing waiting, the hint ends in the same way as when the main button dismisses the
    // last one.
    EventBus::GetInstance()->Post(kDismissedEvent, 0);
    panelCut_ = false;
    dismissed_ = true;
    Hide();
}

void HintController::DisablePanelStep() {
    SetEnabled(HintPanel, false);
}

void HintController::OnPanelSlidOut() {
    Gantry::Component* target = targetComponent_.Get();
    // The target may have been forgotten or destroyed while the panel was sliding.
    if (target == nullptr) return;
    SetTargetLayer(targetButton_.Get(), kHintLayer);
    target->PlayAnimation("hint", true);
    auto* scale = target->FindProperty<Gantry::Vector3>("scale");
    // A target scaled to zero is invisible, and a jiggle would leave it so; it pops in instead. A
    // component without a scale property jiggles.
    if (scale != nullptr && scale->GetValue().x == 0.0f && scale->GetValue().y == 0.0f)
        AnimateComponentPopIn(target, 0.0f);
    else
        AnimateComponentJiggle(target, 0.0f);
}

void HintController::SetTargetLayer(Gantry::Component* button, int32_t layer) {
    if (button == nullptr) return;
    if (LeakerBuyButton.Exists() && LeakerBuyButton.Resolve() == button) {
        Gantry::Component* parent = button->GetParent();
        Gantry::Component* row = parent != nullptr ? parent->GetParent() : nullptr;
        // Raises each child of the row but its "Background", so the entry stands out while its
        // backdrop stays where it was.
        for (Gantry::Component* c = row != nullptr ? row->GetFirstChild() : nullptr; c != nullptr;
             c = c->GetNextSibling())
            if (std::strcmp(c->GetId().CStr(), "Background") != 0) c->SetLayer(layer);
    }
    button->SetLayer(layer);
    // The layers are set even without a hub; only the flames need its widgets.
    if (hub_ == nullptr) return;
    HubWidgets& widgets = hub_->GetWidgets();
    ComponentPath quests(kTargetQuestsButton);
    // The quests button's flame is the hub's challenge alert: it burns while
    // a challenge is done, whatever the hint does.
    if (quests.Resolve() == button)
        hub_->CheckChallengeAlert();
    else if (layer == kHintLayer)
        widgets.IgniteButtonFlame(button);
    else
        widgets.ExtinguishButtonFlame(button);
    widgets.RefreshButtonFlame(button, layer == kHintLayer);
}

// Also called by OnParentClosed for a press that never came, where the button may be null.
void HintController::OnTargetPressed(ComponentButtonPush* pressed) {
    // One press ends the pointing; later presses are the button's own.
    if (pressed != nullptr)
        pressed->pushEvent.RemoveListener(
            ComponentButtonPush::PushListener(this, &HintController::OnTargetPressed));
    if (Gantry::Component* target = targetComponent_.Get()) {
        SetTargetLayer(target, kLoweredLayer);
        // Enqueue takes a set target to mean that pointing is still going on, so it has to be
        // cleared before new hints can show.
        targetComponent_.Set(nullptr);
        Hide();
    }
    // The button may be a child of the target, so it is lowered separately. When the two are the
    // same component this just repeats the lowering.
    if (Gantry::Component* button = targetButton_.Get()) {
        targetButton_.Set(nullptr);
        SetTargetLayer(button, kLoweredLayer);
    }
    // Only the panel's content: a waiting hint slides in when the next
    // trigger or opening shows it.
    if (!queue_.empty()) ShowHint(*queue_.front());
}

// A target on the closed screen can no longer be pressed, and the pointing
// holds every touch for it: its press is taken as given.
void HintController::OnParentClosed() {
    if (targetComponent_.Get() != nullptr)
        OnTargetPressed(static_cast<ComponentButtonPush*>(targetButton_.Get()));
}

// Ends the pointing without closing the popup, which OnTargetPressed does as well. Calling it with
// no target set changes nothing.
void HintController::ForgetTarget() {
    if (auto* button = static_cast<ComponentButtonPush*>(targetButton_.Get())) {
        button->pushEvent.RemoveListener(
            ComponentButtonPush::PushListener(this, &HintController::OnTargetPressed));
        SetTargetLayer(button, kLoweredLayer);
    }
    targetButton_.Set(nullptr);
    targetComponent_.Set(nullptr);
}

// ---- closing ----

void HintController::Hide() {
    // The musician's name and role last for one showing of the popup. The other tokens keep their
    // values until they are set again.
    tokens_.musicianName.clear();
    tokens_.role.clear();
    PlaySound(kSoundWhooshOut);
    // Only the first half of closing: the parent hears of it in FinishCloseStep, after the
    // slide-out. Until then ShowNext or CloseAtOnce can cut the slide and finish the close
    // themselves.
    Close();
    SetInput(MainButton, false);
    SetInput(SecondaryButton, false);
    // Touches are let go at the start of the slide-out, so the player need not wait for it.
    SetTouchLayer(kNoTouchLayer);
    BandModel::GetInstance()->Unpause(kPauseHint);
    if (sequence_ == nullptr) return;
    sequence_->Clear();
    // Without a root there is nothing to slide, but the callback step below still runs, so the
    // close gets finished.
    if (Gantry::Component* root = HintRoot.Resolve()) {
        const size_t slide = sequence_->AddAction(UISequenceActionType::PlayAnimation);
        sequence_->GetAction(slide).SetComponent(root);
        sequence_->GetAction(slide).name = "slideOut";
        sequence_->GetAction(slide).time = UISequenceAction::kUntilEnded;
    }
    AddCallbackStep(&HintController::FinishCloseStep);
    sequence_->Start();
}

void HintController::OnRootAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    const std::string finished = name.CStr();
    if (EqualsNoCase(finished, "slideOut") || EqualsNoCase(finished, "slideOutBlack")) {
        // A cut slide-out must not switch off a root or panel that may by now belong to the next
        // hint. The flag covers one finish only and is cleared below.
        if (!panelCut_) {
            SetEnabled(HintRoot, false);
            SetEnabled(HintPanel, false);
        }
        panelCut_ = false;
    } else if (EqualsNoCase(finished, "slideOutPanel")) {
        // Only the panel goes off. The root stays on, since the hint is still open and pointing.
        SetEnabled(HintPanel, false);
    }
}

// ---- markers ----

void HintController::ShowMarker(SceneNode* node) {
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        ComponentPath path((MarkerBase.GetPath() + std::to_string(i)).c_str());
        auto* marker = path.ResolveAs<ComponentGameLayerSprite>();
        // Takes the first sprite that has no node. When all of them are in use the loop runs out
        // and no marker is shown.
        if (marker == nullptr || marker->GetNode() != nullptr) continue;
        HubStudioLink::FitMarkerToRoom(marker);
        marker->SetNode(node);
        return;
    }
}

void HintController::ClearMarkers() {
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        ComponentPath path((MarkerBase.GetPath() + std::to_string(i)).c_str());
        // A sprite without a node counts as free, so ShowMarker can use it again.
        if (auto* marker = path.ResolveAs<ComponentGameLayerSprite>()) marker->SetNode(nullptr);
    }
}

// ---- tokens ----

void HintController::SetMusician(MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    // Without a musician or a record the name becomes empty, so an earlier musician's name cannot
    // slip into the next text.
    tokens_.musicianName = record != nullptr ? record->name : std::string();
}

void HintController::SetChartNumber(int32_t number) {
    tokens_.chartNumber = std::to_string(number);
}

void HintController::SetItem(const std::string& itemName, int32_t hours) {
    tokens_.itemName = itemName;
    tokens_.hours = hours;
}

std::string HintController::FormatText(const std::string& key, MusicianHandle* musician,
                                       const std::string& genre, const std::string& songName) {
    // These three tokens are lent to this one text and put back afterwards, so the hint on show
    // keeps its own. The chart number, item, hours and role are not swapped and come from their
    // current values.
    const std::string savedMusician = tokens_.musicianName;
    const std::string savedGenre = tokens_.genre;
    const std::string savedSong = tokens_.songName;
    SetMusician(musician);
    tokens_.genre = genre;
    tokens_.songName = songName;
    const std::string text = ExpandTokens(TranslateHintText(key));
    tokens_.musicianName = savedMusician;
    tokens_.genre = savedGenre;
    tokens_.songName = savedSong;
    return text;
}

void HintController::PrepareEventText(const std::string& textKey, MusicianHandle* musician,
                                      const std::string& genre, const std::string& songName) {
    // The finished text is stored, so changing the tokens later does not alter it.
    preparedEventText_ = FormatText(textKey, musician, genre, songName);
}

bool HintController::HasTranslation(const std::string& key) {
    const std::string text = TranslateHintText(key);
    // A key without a translation comes back with a '*' in front: "abc" gives "*abc". The two
    // texts below, in any case, also count as no translation.
    if (text == "*" + key) return false;
    return !EqualsNoCase(text, "None") && !EqualsNoCase(text, "DO NOT TRANSLATE");
}

// ---- helpers ----

void HintController::PlaySound(int32_t id) {
    // Without a hub, or without audio in its seams, the hint simply runs silent.
    IScreenAudio* audio = hub_ != nullptr ? hub_->GetSeams().audio : nullptr;
    if (audio != nullptr) audio->PlaySound(id, -1);
}

void HintController::PlayQueuedSounds() {
    for (int32_t& sound : pendingSounds_) {
        // A negative entry is an empty slot. Each slot is emptied after playing, so a second call
        // plays nothing.
        if (sound >= 0) PlaySound(sound);
        sound = -1;
    }
}

void HintController::SetTouchLayer(int32_t layer) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.SetModalLayer(layer);
    // Read right after the layer is set, so it names the hint's own hold. CloseAtOnce releases
    // that one by its number and leaves alone a hold another popup has taken since. Zero means the
    // hint holds none.
    touchHold_ = layer == kNoTouchLayer ? 0 : ui.GetModalHold();
}

// Does not check sequence_ itself, so callers have to do that first. Steps run in the order they
// are added.
void HintController::AddCallbackStep(void (HintController::*method)()) {
    const size_t step = sequence_->AddAction(UISequenceActionType::Callback);
    sequence_->GetAction(step).callback = Gantry::Delegate0<void>(this, method);
}

}  // namespace Tunemoor
