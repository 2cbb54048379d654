/*
 * Drives the option menu that opens for one musician at a time, from registering options to timing
 * out. AddOption clones a button per option into the panel and keeps parallel lists, so one index
 * reaches an option, its component and its button. OpenFor stores the musician, picks a position
 * and layout, then pushes the menu on the hub; OnOpened reads that musician and layout to fill,
 * show and animate the options. A push, a release outside or the timer ends in FadeOut, which
 * plays the fade and closes the controller. Close called directly switches the screen off instead.
 */
#include "Source/Game/Screens/Hub/ContextualMenu.h"

#include "Source/Game/EventBus.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

ContextualMenu* g_instance = nullptr;

// Each path is resolved again at every use instead of keeping a component pointer, and the result
// is tested for null because the screen may not be there.
ComponentPath Root(".ContextualMenu");
ComponentPath Screen(".ContextualMenu.ContextualScreen");
ComponentPath Panel(".ContextualMenu.ContextualScreen.Menu");
ComponentPath ContextualMenuPrototype(".ContextualMenu.ContextOptionPrototype");
ComponentPath MusicianName(".ContextualMenu.ContextualScreen.Menu@MusicianName");

constexpr const char* kButton = "button";
constexpr const char* kButtonText = "text";
constexpr const char* kButtonPlus = "plus";
// Out of 255, so a disabled option is drawn at about 39 percent opacity.
constexpr uint8_t kFadedAlpha = 100;
constexpr const char* kIconSheet = "props/trainingprops.plist";
// "character_tap" in the game's sound table.
constexpr int32_t kSoundCharacterTap = 173;

// Falls back to a zero value when the component lacks the property. A missing width thus reads as
// 0, and ChooseLayout then judges the position alone.
template <typename T>
T ReadProperty(Gantry::Component* component, const char* name) {
    auto* property = component->FindProperty<T>(name);
    return property != nullptr ? property->GetValue() : T{};
}

Gantry::Component* ButtonOf(Gantry::Component* option) {
    return option != nullptr ? option->FindChild(kButton) : nullptr;
}

void ContextualMenuSetText(Gantry::Component* text, const std::string& value) {
    if (text != nullptr) text->SetProperty("text", Gantry::AsciiString(value.c_str()));
}

}  // namespace

ContextualMenu& ContextualMenu::Instance() {
    if (g_instance == nullptr) g_instance = new ContextualMenu();
    return *g_instance;
}

// Clearing the pointer is what lets Instance create a fresh menu. Options must be added to that
// one again, since the lists go with the old object.
void ContextualMenu::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ContextualMenu::ContextualMenu() : UIController(kScreenContextualMenu) {}

ContextualMenu::~ContextualMenu() {
    // The scheduled delegate holds this object, so a timer still running must be cancelled before
    // the menu is gone.
    EventBus::GetInstance()->CancelScheduled(EventBus::DelayedDelegate(this, &ContextualMenu::OnTimeout));
    // The buttons may have gone with their screen: only those still reachable
    // from the panel are unsubscribed.
    Gantry::Component* panel = Panel.Resolve();
    for (size_t i = 0; i < optionComponents_.size() && panel != nullptr; ++i) {
        if (panel->FindChild(optionComponents_[i]->GetId().CStr()) != optionComponents_[i]) continue;
        ComponentButtonPush* button = buttons_[i];
        if (button == nullptr) continue;
        button->pushEvent.RemoveListener(
            ComponentButtonPush::PushListener(this, &ContextualMenu::OnOptionPushed));
        button->OnTouchUpHeldOutsideEvent.RemoveListener(this, &ContextualMenu::OnOptionReleasedOutside);
    }
}

// ---- building ----

void ContextualMenu::Build() {
    // The option buttons' pictures come with the training props.
    Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(kIconSheet, nullptr, "");
    Gantry::UIManager::GetInstance().DisplayScreen(kScreenName);
    // The screen is loaded but kept off until OnOpened enables it, so building it early from
    // AddOption shows nothing.
    if (Gantry::Component* root = Root.Resolve()) root->SetEnabled(false);
}

void ContextualMenu::HideScreen() {
    if (Gantry::Component* root = Root.Resolve()) {
        root->StopAllAnimations(true);
        root->SetEnabled(false);
    }
}

void ContextualMenu::AddOption(const char* name, ContextOption* option) {
    if (option == nullptr || name == nullptr) return;
    // The prototype and the panel belong to the screen that Build displays, so it has to exist
    // before their paths are resolved.
    EnsureBuilt();
    Gantry::Component* prototype = ContextualMenuPrototype.Resolve();
    Gantry::Component* panel = Panel.Resolve();
    if (prototype == nullptr || panel == nullptr) return;
    // Nothing is recorded until both components are known to exist: an early return leaves the
    // parallel lists the same length.
    options_.push_back(option);
    optionsByName_[name] = option;
    Gantry::Component* clone = prototype->Clone();
    // OnOptionPushed finds the option by this id, so it must equal the map key. If a name is added
    // twice, both buttons stay but taps on either reach the option added last.
    clone->SetId(name);
    panel->AddChild(clone, -1);
    Gantry::Component* found = ButtonOf(clone);
    auto* button = found != nullptr && found->IsA(ComponentButtonPush::StaticTypeInfo().typeId)
                       ? static_cast<ComponentButtonPush*>(found)
                       : nullptr;
    if (button != nullptr) {
        button->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &ContextualMenu::OnOptionPushed));
        button->OnTouchUpHeldOutsideEvent.AddListener(this, &ContextualMenu::OnOptionReleasedOutside);
    }
    // Pushed even when null, to keep the index in step with options_ and optionComponents_. Loops
    // over buttons_ therefore test each entry.
    buttons_.push_back(button);
    optionComponents_.push_back(clone);
    clone->FinishLoading();
}

ContextOption* ContextualMenu::FindOption(const std::string& name) const {
    auto it = optionsByName_.find(name);
    return it != optionsByName_.end() ? it->second : nullptr;
}

// ---- opening ----

bool ContextualMenu::HasAvailableOption() {
    for (ContextOption* option : options_)
        if (option->IsAvailable(musician_) == 1) return true;
    return false;
}

// Stores the musician even when the answer is false, so this query changes whom the menu refers
// to.
bool ContextualMenu::HasAvailableOption(MusicianHandle* musician) {
    musician_ = musician;
    return HasAvailableOption();
}

void ContextualMenu::OpenFor(MusicianHandle* musician, const float rect[4]) {
    musician_ = musician;
    if (!HasAvailableOption() || hub_ == nullptr) return;
    EnsureBuilt();
    // The layout must be chosen before the push, because OnOpened uses it to select the position
    // animations. A menu already showing is closed first, so it is pushed anew for this musician.
    PlaceNear(rect);
    if (showing_) FadeOut();
    hub_->PushChild(this);
}

Gantry::Vector2 ContextualMenu::AnchorFor(const float rect[4], const Gantry::Vector2& viewOrigin,
                                          float uniformScale) {
    // A rectangle of (100, 200, 300, 400) has its centre at (200, 300); with the view origin at
    // (50, 100) the anchor is (150, 200), and at a uniform scale of 0.5 it becomes (75, 100). A
    // scale of exactly 0.6 is not halved.
    Gantry::Vector2 p{(rect[0] + rect[2]) * 0.5f - viewOrigin.x, (rect[1] + rect[3]) * 0.5f - viewOrigin.y};
    if (uniformScale < kSmallScale) {
        p.x *= 0.5f;
        p.y *= 0.5f;
    }
    return p;
}

ContextMenuLayout ContextualMenu::ChooseLayout(float x, float panelWidth, float screenWidth) {
    // The right edge is tested first, so a panel that crosses both edges counts as CrossesRight.
    // With a width of 200 on a screen 960 wide, x = 900 reaches 1000 and crosses right, x = 50
    // starts at -50 and crosses left, and x = 100 starts at exactly 0 and fits.
    if (x + panelWidth * 0.5f > screenWidth) return ContextMenuLayout::CrossesRight;
    if (x - panelWidth * 0.5f >= 0.0f) return ContextMenuLayout::Fits;
    return ContextMenuLayout::CrossesLeft;
}

void ContextualMenu::PlaceNear(const float rect[4]) {
    Gantry::Component* root = Root.Resolve();
    Gantry::Component* panel = Panel.Resolve();
    if (root == nullptr || panel == nullptr) return;
    Gantry::Component* parent = panel->GetParent();
    // Layout is brought up to date from the root down before WorldToLocal, which converts the
    // anchor into the parent's space.
    root->UpdateLayout(0.0f);
    if (parent != nullptr) parent->UpdateLayout(0.0f);
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    const Gantry::Vector2 origin = studio_ != nullptr ? studio_->GetViewOrigin() : Gantry::Vector2{};
    Gantry::Vector2 p = AnchorFor(rect, origin, ui.GetUniformScale());
    if (parent != nullptr) p = parent->WorldToLocal(p);
    panel->SetProperty("position", Gantry::Vector3{p.x, p.y, 0.0f});
    const Gantry::Vector3 at = ReadProperty<Gantry::Vector3>(panel, "position");
    const float width = ReadProperty<float>(panel, "width");
    layout_ = ChooseLayout(at.x, width, ui.GetScreenSize().x);
    // Only the upper bound of y is limited: 520 becomes 480, while smaller values stay. The x
    // position is left alone, since the layout deals with the side edges.
    if (at.y > kMaxPanelY) panel->SetProperty("position", Gantry::Vector3{at.x, kMaxPanelY, 0.0f});
}

const char* ContextualMenu::PositionAnimation(ContextMenuLayout layout, size_t visibleCount, size_t index) {
    // Only the first two visible options have a position animation; a third gets null and stays
    // where its clone was put. The index counts visible options, not registered ones.
    if (index >= visibleCount || index > 1) return nullptr;
    if (visibleCount == 1) return layout == ContextMenuLayout::CrossesLeft ? "Right" : "Left";
    if (index == 0) {
        switch (layout) {
            case ContextMenuLayout::CrossesRight:
                return "FarLeft2";
            case ContextMenuLayout::CrossesLeft:
                return "Right";
            case ContextMenuLayout::Fits:
                return "Left";
        }
    }
    switch (layout) {
        case ContextMenuLayout::CrossesRight:
            return "Left";
        case ContextMenuLayout::CrossesLeft:
            return "FarRight2";
        case ContextMenuLayout::Fits:
            return "Right2";
    }
    return nullptr;
}

int ContextualMenu::OnOpened() {
    Gantry::Component* root = Root.Resolve();
    if (root != nullptr) {
        // A fade from the previous closing may still be running on the root, so it is stopped
        // before the screen is shown again.
        root->StopAllAnimations(true);
        root->SetEnabled(true);
    }
    tapped_ = false;
    showing_ = true;
    const int32_t layer = ContextualMenuOptionLayer();
    std::vector<Gantry::Component*> visible;
    for (size_t i = 0; i < options_.size(); ++i) {
        ContextOption* option = options_[i];
        Gantry::Component* component = optionComponents_[i];
        if (component->IsA(Gantry::ComponentVisual::StaticTypeInfo().typeId)) {
            Gantry::Colour colour{255, 255, 255, 255};
            // Fading and availability are separate: an option can be shown faded, and
            // OnOptionPushed then ignores it.
            if (option->IsEnabled(musician_) == 0) colour.a = kFadedAlpha;
            static_cast<Gantry::ComponentVisual*>(component)->SetColour(colour);
        }
        if (ComponentButtonPush* button = buttons_[i]) {
            button->SetProperty("inputEnabled", option->IsInputEnabled(musician_) != 0);
            button->SetProperty("SpriteFrameName", Gantry::AsciiString(option->GetIcon(musician_).c_str()));
            button->ApplySpriteFrameName();
            ContextualMenuSetText(button->FindChild(kButtonText), option->GetLabel(musician_));
            if (Gantry::Component* plus = button->FindChild(kButtonPlus))
                plus->SetEnabled(option->ShowsPlus() != 0);
        }
        // Hidden options are left out of the visible list, so the remaining ones take the first
        // positions without a gap.
        if (option->IsAvailable(musician_) == 1) {
            component->SetEnabled(true);
            visible.push_back(component);
            if (Gantry::Component* button = component->FindChild(kButton)) button->SetLayer(layer);
        } else {
            component->SetEnabled(false);
        }
    }
    if (Gantry::Component* screen = Screen.Resolve()) screen->SetLayer(layer);
    for (size_t i = 0; i < visible.size(); ++i)
        if (const char* animation = PositionAnimation(layout_, visible.size(), i))
            visible[i]->PlayAnimation(animation, true);
    if (Gantry::Component* panel = Panel.Resolve()) panel->SetProperty("height", 0.0f);
    if (root != nullptr) root->PlayAnimation("FadeIn", true);
    ContextualMenuSetText(MusicianName.Resolve(),
                          musician_ != nullptr ? BarkTexts::Translate(musician_->name) : std::string());

    // Each opening takes a new id, which makes timers from earlier openings stale. The first
    // opening gets 1, and 9999 is followed by 0.
    timeoutId_ = (timeoutId_ + 1) % kTimeoutIdWrap;
    pendingTimeouts_.insert(timeoutId_);
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &ContextualMenu::OnTimeout),
                                      kTimeoutSeconds, timeoutId_);
    if (hub_ != nullptr && hub_->GetSeams().audio != nullptr)
        hub_->GetSeams().audio->PlaySound(kSoundCharacterTap, -1);
    return 1;
}

// ---- closing ----

void ContextualMenu::OnTimeout(intptr_t id) {
    // A timer from an earlier opening carries another id and closes nothing; it is just removed
    // from the pending set. If the menu was already closed by a tap, FadeOut returns at its IsOpen
    // test.
    if (id == timeoutId_) FadeOut();
    pendingTimeouts_.erase(static_cast<int32_t>(id));
}

void ContextualMenu::FadeOut() {
    if (!IsOpen()) return;
    // The fade is only seen: the controller closes at once. The faded
    // screen stays on; its "FadeOut" turns its input off at once, so its
    // options cannot act for a closed menu nor keep the room under them
    // from hearing a tap ("FadeIn" turns it back on).
    showing_ = false;
    // With showing_ already false, Close skips HideScreen, which would stop this animation and
    // switch the root off before the fade is seen.
    if (Gantry::Component* root = Root.Resolve()) root->PlayAnimation("FadeOut", true);
    Close();
}

bool ContextualMenu::Close() {
    if (studio_ != nullptr) studio_->HideSlotHighlight();
    // Still showing: closed from outside, not through FadeOut (the hub's
    // reset at a load). The screen goes off with it: left on, a tap on an
    // option acted for a musician the load had freed.
    if (showing_) {
        showing_ = false;
        HideScreen();
    }
    return UIController::Close();
}

// ---- taps ----

void ContextualMenu::OnOptionPushed(ComponentButtonPush* button) {
    Gantry::Component* clone = button != nullptr ? button->GetParent() : nullptr;
    ContextOption* option = clone != nullptr ? FindOption(clone->GetId().CStr()) : nullptr;
    // The tapped_ flag lets one push through per opening; OnOpened clears it. The enabled test is
    // repeated here because the option's state may have changed since the button was drawn.
    if (option == nullptr || option->IsEnabled(musician_) != 1 || tapped_) return;
    // Opening a store does not replace the action: OnSelected still runs afterwards. None and
    // Inspirado fall to the default and open no store.
    if (option->ShowsPlus() == 1 && hub_ != nullptr) {
        switch (option->GetPlusStoreKind()) {
            case ContextPlusStore::Coins:
                hub_->OpenShopCoins(nullptr);
                break;
            case ContextPlusStore::Drinks:
                hub_->OpenShopDrinks(nullptr);
                break;
            default:
                break;
        }
    }
    // Runs while the menu is still open and musician_ still names the one it was opened for.
    option->OnSelected(musician_);
    FadeOut();
    tapped_ = true;
}

void ContextualMenu::OnOptionReleasedOutside(Gantry::Component* button, const Gantry::Vector2& point,
                                             bool& handled) {
    (void)handled;
    if (button == nullptr) return;
    const Gantry::Vector2 world = button->LocalToWorld(point);
    float rect[4] = {};
    MusicianHandle* other = studio_ != nullptr ? studio_->FindMusicianAt(static_cast<int32_t>(world.x),
                                                                         static_cast<int32_t>(world.y), rect)
                                               : nullptr;
    // Letting go over empty room or over the same musician just closes the menu; another musician
    // moves the menu to them.
    if (other == nullptr || other == musician_) {
        FadeOut();
        return;
    }
    if (Gantry::Component* root = Root.Resolve()) root->StopAllAnimations(true);
    // Through the hub, which remembers whom the menu is for.
    if (hub_ != nullptr) {
        hub_->OpenContextualMenu(rect, other);
    } else {
        OpenFor(other, rect);
    }
    musician_ = other;
    // Refills the buttons for the new musician and starts a new timeout, so the five seconds count
    // from this release.
    OnOpened();
}

}  // namespace Tunemoor
