// The start screen's component path handles, built at program start from a
// base and a suffix; the slot button prefix takes the slot number 1..3.
#pragma once

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::StartScreenPaths {

extern ComponentPath Root, Panel, TopLeftAnchor, SocialButtons, SettingsPanel, SettingsButton;
extern ComponentPath FacebookLogin, GooglePlusLogin, LoginText, LoginArrow;
extern ComponentPath CreditsButton, SupportButton, ResetButton, LogoutButton, SocialNetworkLogo;
extern ComponentPath SoundMute, MusicMute, BuildLabel, Background, BuildNumber, OnlineId;
extern ComponentPath CreditsBlackout, Credits, ConfettiLocator;
extern ComponentPath SlotsPanel, PlayButton, PrivacyPolicyButton, SlotButtonPrefix;
extern ComponentPath DeleteScreen, DeletePane, DialogDeleteButton, DialogCancelButton;

// Slot n of 1..3.
ComponentPath& SlotButton(int slot);

}  // namespace Tunemoor::StartScreenPaths
