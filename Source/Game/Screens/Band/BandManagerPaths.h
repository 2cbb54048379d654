// The band manager's component handles, shared by the files of its parts
// (each is its parent's path followed by a suffix), and the small steps the
// parts take on components. A path that finds nothing skips the step.
#pragma once

#include <string>

#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Colour.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {
class ComponentButtonPush;
}

namespace Tunemoor::BandManagerPaths {

extern ComponentPath Root;
extern ComponentPath FloatingContainer;
extern ComponentPath HirePanel;
extern ComponentPath ContactsPanel;
extern ComponentPath VipPanel;
extern ComponentPath HireFirePanel;
extern ComponentPath MusicianImage;
extern ComponentPath TitleLabel;
extern ComponentPath SubTitleLabel;
extern ComponentPath OKButton;
extern ComponentPath OKText;
extern ComponentPath CancelButtonX;
extern ComponentPath Coin;
extern ComponentPath CoinLabel;
extern ComponentPath SpeechBubble;
extern ComponentPath BubbleText;
extern ComponentPath HeaderArea;
extern ComponentPath Title;
extern ComponentPath BandName;
extern ComponentPath AvailableCashArea;
extern ComponentPath CashValue;
extern ComponentPath AvailableDrinksArea;
extern ComponentPath DrinksValue;
extern ComponentPath BackButton;
extern ComponentPath ContactsList;
extern ComponentPath VipLoungeList;
extern ComponentPath ContactTemplate;
extern ComponentPath VipFloorTemplate;
extern ComponentPath NoContactsReminder;
extern ComponentPath ContactsNoMoreAuditions;
extern ComponentPath AuditionButtons;
extern ComponentPath AuditionType;
extern ComponentPath HireNoMoreAuditions;
extern ComponentPath AuditionTimer;
extern ComponentPath TimerType;
extern ComponentPath TimerTime;
extern ComponentPath HurryButton;
extern ComponentPath GetDrinksButton;
extern ComponentPath MyBandPanel;
extern ComponentPath BandMemberGroup;
extern ComponentPath ButtonGroup;
extern ComponentPath VIP;
extern ComponentPath Hire;
extern ComponentPath Contacts;
extern ComponentPath Back;
extern ComponentPath DetailsWindow;
extern ComponentPath CloseButton;
extern ComponentPath SwapPanel;
extern ComponentPath BandPicker;
extern ComponentPath BandPrototype;
extern ComponentPath VIPPicker;
extern ComponentPath VIPPrototype;
extern ComponentPath SwapButton;
extern ComponentPath Shines;

}  // namespace Tunemoor::BandManagerPaths

namespace Tunemoor::BandManagerSteps {

Gantry::Component* Find(ComponentPath& path);
// A component below another by a child path ("@Name", ".0.Image"); null when
// either is missing.
Gantry::Component* Below(Gantry::Component* under, const std::string& childPath);
Gantry::Component* Below(ComponentPath& path, const std::string& childPath);
// Shown is the "enabled" property.
void SetShown(Gantry::Component* c, bool shown);
void SetShown(ComponentPath& path, bool shown);
bool IsShown(ComponentPath& path);
bool IsShown(Gantry::Component* c);
void Input(Gantry::Component* c, bool on);
void Input(ComponentPath& path, bool on);
void SetText(Gantry::Component* c, const std::string& text, bool localise = true);
void SetText(ComponentPath& path, const std::string& text, bool localise = true);
std::string GetText(Gantry::Component* c);
void SetColour(Gantry::Component* c, const Gantry::Colour& colour);
void Play(Gantry::Component* c, const char* animation);
void Play(ComponentPath& path, const char* animation);
void StopAll(Gantry::Component* c);
void StopAll(ComponentPath& path);
void PoseAtStart(Gantry::Component* c, const char* animation, bool descendants);
void PoseAtStart(ComponentPath& path, const char* animation, bool descendants);
void PoseAtEnd(Gantry::Component* c, const char* animation, bool descendants);
void PoseAtEnd(ComponentPath& path, const char* animation, bool descendants);
bool IsPlaying(Gantry::Component* c, const char* animation);
ComponentButtonPush* AsButton(Gantry::Component* c);
// Shows the named sprite frame on a texture component.
void ShowFrame(Gantry::Component* c, const char* frame);

}  // namespace Tunemoor::BandManagerSteps
