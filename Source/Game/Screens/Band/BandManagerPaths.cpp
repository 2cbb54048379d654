/*
 * Names the components of the band manager's screen and gives its code small steps for acting on
 * them. The paths form a tree that starts at Root, each one adding a suffix to its parent's path.
 * Most steps come in two forms: one takes a component and does the work, the other takes a path,
 * finds the component and passes it to the first. The component forms here ignore null, apart from
 * ShowFrame, which hands its argument on. Callers can therefore chain a lookup and an action
 * without a check in between.
 */
#include "Source/Game/Screens/Band/BandManagerPaths.h"

#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"

namespace Tunemoor::BandManagerPaths {

// In the order each handle's parent comes first.
ComponentPath Root(".BandManager");
// Globals in one source file are initialised from top to bottom. A path placed above its parent
// would be built from an object not yet constructed, so new paths go below the one they extend.
ComponentPath FloatingContainer = ComponentPath::ComponentPathWithSuffix(Root, "@FloatingContainer");
ComponentPath HirePanel = ComponentPath::ComponentPathWithSuffix(Root, "@HirePanel");
ComponentPath ContactsPanel = ComponentPath::ComponentPathWithSuffix(Root, "@ContactsPanel");
ComponentPath VipPanel = ComponentPath::ComponentPathWithSuffix(Root, "@VipPanel");
ComponentPath HireFirePanel = ComponentPath::ComponentPathWithSuffix(Root, ".HireFirePanel");
ComponentPath MusicianImage = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".MusicianImage");
ComponentPath TitleLabel = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".TitleLabel");
ComponentPath SubTitleLabel = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".SubTitleLabel");
ComponentPath OKButton = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".OKButton");
ComponentPath OKText = ComponentPath::ComponentPathWithSuffix(OKButton, ".ComponentText");
ComponentPath CancelButtonX = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".CancelButtonX");
ComponentPath Coin = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".Coin");
ComponentPath CoinLabel = ComponentPath::ComponentPathWithSuffix(Coin, ".Label");
ComponentPath SpeechBubble = ComponentPath::ComponentPathWithSuffix(HireFirePanel, ".SpeechBubble");
ComponentPath BubbleText = ComponentPath::ComponentPathWithSuffix(SpeechBubble, ".BubbleText");
ComponentPath HeaderArea = ComponentPath::ComponentPathWithSuffix(Root, ".CenterAnchor@HeaderArea");
ComponentPath Title = ComponentPath::ComponentPathWithSuffix(HeaderArea, ".Title");
ComponentPath BandName = ComponentPath::ComponentPathWithSuffix(HeaderArea, ".BandName");
ComponentPath AvailableCashArea = ComponentPath::ComponentPathWithSuffix(HeaderArea, "@AvailableCashArea");
ComponentPath CashValue = ComponentPath::ComponentPathWithSuffix(AvailableCashArea, ".Value");
ComponentPath AvailableDrinksArea =
    ComponentPath::ComponentPathWithSuffix(HeaderArea, "@AvailableDrinksArea");
ComponentPath DrinksValue = ComponentPath::ComponentPathWithSuffix(AvailableDrinksArea, ".Value");
ComponentPath BackButton = ComponentPath::ComponentPathWithSuffix(HeaderArea, ".BackButton");
ComponentPath ContactsList = ComponentPath::ComponentPathWithSuffix(ContactsPanel, ".ContactsList");
ComponentPath VipLoungeList = ComponentPath::ComponentPathWithSuffix(VipPanel, ".VipLoungeList");
ComponentPath ContactTemplate = ComponentPath::ComponentPathWithSuffix(ContactsPanel, ".ContactTemplate");
ComponentPath VipFloorTemplate = ComponentPath::ComponentPathWithSuffix(VipPanel, ".VipFloorTemplate");
ComponentPath NoContactsReminder =
    ComponentPath::ComponentPathWithSuffix(ContactsPanel, "@NoContactsReminder");
ComponentPath ContactsNoMoreAuditions =
    ComponentPath::ComponentPathWithSuffix(ContactsPanel, "@NoMoreAuditionsReminder");
ComponentPath AuditionButtons = ComponentPath::ComponentPathWithSuffix(HirePanel, ".AuditionButtons");
// The text ends in an underscore, so Below can append the rest of an id straight to it.
ComponentPath AuditionType = ComponentPath::ComponentPathWithSuffix(AuditionButtons, "@AuditionType_");
// The contacts panel has a reminder of the same name; only the panel in the path tells the two
// apart.
ComponentPath HireNoMoreAuditions =
    ComponentPath::ComponentPathWithSuffix(HirePanel, ".NoMoreAuditionsReminder");
ComponentPath AuditionTimer = ComponentPath::ComponentPathWithSuffix(HirePanel, ".AuditionTimer");
ComponentPath TimerType = ComponentPath::ComponentPathWithSuffix(AuditionTimer, "@Type");
ComponentPath TimerTime = ComponentPath::ComponentPathWithSuffix(AuditionTimer, "@Time");
ComponentPath HurryButton = ComponentPath::ComponentPathWithSuffix(AuditionTimer, "@HurryButton");
ComponentPath GetDrinksButton = ComponentPath::ComponentPathWithSuffix(AuditionTimer, "@GetDrinksButton");
ComponentPath MyBandPanel = ComponentPath::ComponentPathWithSuffix(Root, ".CenterAnchor@MyBandPanel");
ComponentPath BandMemberGroup = ComponentPath::ComponentPathWithSuffix(MyBandPanel, "@BandMemberGroup");
ComponentPath ButtonGroup = ComponentPath::ComponentPathWithSuffix(Root, "@ButtonGroup");
ComponentPath VIP = ComponentPath::ComponentPathWithSuffix(ButtonGroup, "@VIP");
ComponentPath Hire = ComponentPath::ComponentPathWithSuffix(ButtonGroup, "@Hire");
ComponentPath Contacts = ComponentPath::ComponentPathWithSuffix(ButtonGroup, "@Contacts");
// Not the same component as BackButton, although both sit under the header area.
ComponentPath Back = ComponentPath::ComponentPathWithSuffix(HeaderArea, "@Back");
ComponentPath DetailsWindow = ComponentPath::ComponentPathWithSuffix(Root, "@DetailsWindow");
ComponentPath CloseButton = ComponentPath::ComponentPathWithSuffix(DetailsWindow, "@CloseButton");
ComponentPath SwapPanel = ComponentPath::ComponentPathWithSuffix(Root, ".CenterAnchor@SwapPanel");
ComponentPath BandPicker = ComponentPath::ComponentPathWithSuffix(SwapPanel, "@BandPicker");
ComponentPath BandPrototype = ComponentPath::ComponentPathWithSuffix(SwapPanel, "@BandPrototype");
ComponentPath VIPPicker = ComponentPath::ComponentPathWithSuffix(SwapPanel, "@VIPPicker");
ComponentPath VIPPrototype = ComponentPath::ComponentPathWithSuffix(SwapPanel, "@VIPPrototype");
ComponentPath SwapButton = ComponentPath::ComponentPathWithSuffix(SwapPanel, "@SwapButton");
ComponentPath Shines = ComponentPath::ComponentPathWithSuffix(Root, "@Shines");

}  // namespace Tunemoor::BandManagerPaths

namespace Tunemoor::BandManagerSteps {

Gantry::Component* Find(ComponentPath& path) {
    return RequireComponent(path);
}

// A null parent gives a null result, so lookups can be nested and a missing level simply carries
// through to the step that uses it.
Gantry::Component* Below(Gantry::Component* under, const std::string& childPath) {
    return under != nullptr ? under->FindComponent(childPath.c_str()) : nullptr;
}

Gantry::Component* Below(ComponentPath& path, const std::string& childPath) {
    return RequireComponent(path.GetPath() + childPath);
}

// Shown means enabled throughout these steps; IsShown reads the same state back.
void SetShown(Gantry::Component* c, bool shown) {
    if (c != nullptr) c->SetEnabled(shown);
}

void SetShown(ComponentPath& path, bool shown) {
    SetShown(Find(path), shown);
}

bool IsShown(Gantry::Component* c) {
    return c != nullptr && c->IsEnabled();
}

// Uses Resolve and not Find, because asking is allowed when the component does not exist; it then
// counts as not shown.
bool IsShown(ComponentPath& path) {
    return IsShown(path.Resolve());
}

// Input is separate from being shown, so a panel can stay in view behind a window without taking
// taps.
void Input(Gantry::Component* c, bool on) {
    if (c != nullptr) c->SetProperty<bool>("inputEnabled", on);
}

void Input(ComponentPath& path, bool on) {
    Input(Find(path), on);
}

// The flag is set before the text, so it is already right when the text arrives. It is set on
// every call because a reused component may last have held the other kind, such as a text key
// where a musician's name now goes.
void SetText(Gantry::Component* c, const std::string& text, bool localise) {
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetText(ComponentPath& path, const std::string& text, bool localise) {
    SetText(Find(path), text, localise);
}

// Null, a component without a text property and an empty text all give an empty string, so a
// caller cannot tell them apart.
std::string GetText(Gantry::Component* c) {
    auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
    return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
}

void SetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (c != nullptr) c->SetProperty<Gantry::Colour>("colour", colour);
}

void Play(Gantry::Component* c, const char* animation) {
    if (c != nullptr) c->PlayAnimation(animation, true);
}

void Play(ComponentPath& path, const char* animation) {
    Play(Find(path), animation);
}

void StopAll(Gantry::Component* c) {
    if (c != nullptr) c->StopAllAnimations(true);
}

void StopAll(ComponentPath& path) {
    StopAll(Find(path));
}

// Moves the animation to its first moment without playing it, which undoes the look left by an
// earlier run.
void PoseAtStart(Gantry::Component* c, const char* animation, bool descendants) {
    if (c != nullptr) c->SetAnimationTime(animation, 0.0f, descendants);
}

void PoseAtStart(ComponentPath& path, const char* animation, bool descendants) {
    PoseAtStart(Find(path), animation, descendants);
}

// Shows the outcome of an animation at once, with no visible movement. AddContactEntry uses it to
// present an entry already closed.
void PoseAtEnd(Gantry::Component* c, const char* animation, bool descendants) {
    if (c != nullptr) c->SetAnimationToEnd(animation, descendants);
}

void PoseAtEnd(ComponentPath& path, const char* animation, bool descendants) {
    PoseAtEnd(Find(path), animation, descendants);
}

// Null counts as not playing. A caller that then starts the animation is still fine, since Play
// ignores null as well.
bool IsPlaying(Gantry::Component* c, const char* animation) {
    return c != nullptr && c->IsAnimationPlaying(animation, true);
}

// The type is tested before the static_cast, so a component of another kind gives null and not a
// wrongly typed pointer. Callers must check the result before using pushEvent.
ComponentButtonPush* AsButton(Gantry::Component* c) {
    return c != nullptr && c->IsA(ComponentButtonPush::StaticTypeInfo().typeId)
               ? static_cast<ComponentButtonPush*>(c)
               : nullptr;
}

// The frame is given by file name, such as "silhouette.png"; finding and setting it is left to
// PopupSteps.
void ShowFrame(Gantry::Component* c, const char* frame) {
    PopupSteps::ShowSpriteFrame(c, frame);
}

}  // namespace Tunemoor::BandManagerSteps
