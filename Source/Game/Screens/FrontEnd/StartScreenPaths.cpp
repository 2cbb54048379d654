/*
 * Holds the title screen's component paths as global handles, each made by adding a suffix to the
 * path of its parent. StartScreen resolves them when it needs the components, so building them
 * requires no loaded screen. Parents have to be defined before their children, because globals in
 * one source file are initialised from top to bottom.
 */
#include "Source/Game/Screens/FrontEnd/StartScreenPaths.h"

namespace Tunemoor::StartScreenPaths {

namespace {

ComponentPath With(const ComponentPath& base, const char* suffix) {
    return ComponentPath::ComponentPathWithSuffix(base, suffix);
}

}  // namespace

// The base of all the others. SoundMute, for example, is put together from ".StartScreen",
// ".StartScreenPanel", "@SettingsPanel" and "@SoundMuteButton", so a changed parent moves
// everything below it.
ComponentPath Root(".StartScreen");
ComponentPath Panel = With(Root, ".StartScreenPanel");
ComponentPath TopLeftAnchor = With(Panel, "@TopLeftAnchor");
ComponentPath SocialButtons = With(Panel, "@TopRightAnchor.SocialButtons");
ComponentPath SettingsPanel = With(Panel, "@SettingsPanel");
ComponentPath SettingsButton = With(Panel, "@SettingsMenuButton");
ComponentPath FacebookLogin = With(Panel, "@FBLogin");
ComponentPath GooglePlusLogin = With(Panel, "@GPlusLogin");
ComponentPath LoginText = With(Panel, "@LoginText");
ComponentPath LoginArrow = With(Panel, "@Arrow");
ComponentPath CreditsButton = With(SettingsPanel, "@ButtonCredits");
ComponentPath SupportButton = With(SettingsPanel, "@ButtonSupport");
ComponentPath ResetButton = With(SettingsPanel, "@ButtonReset");
ComponentPath LogoutButton = With(SettingsPanel, ".ButtonLogout");
ComponentPath SocialNetworkLogo = With(LogoutButton, ".SocialNetworkLogo");
ComponentPath SoundMute = With(SettingsPanel, "@SoundMuteButton");
ComponentPath MusicMute = With(SettingsPanel, "@MusicMuteButton");
ComponentPath BuildLabel = With(SettingsPanel, "@BuildString");
ComponentPath Background = With(Panel, ".Background");
ComponentPath BuildNumber = With(Panel, ".BuildNumber");
ComponentPath OnlineId = With(Panel, ".OrbwireID");
ComponentPath CreditsBlackout = With(Root, ".creditblackout");
ComponentPath Credits = With(Root, ".ComponentCredits");
ComponentPath ConfettiLocator = With(Root, "@ConfettiLocator");
ComponentPath SlotsPanel = With(Panel, ".SlotsPanel");
ComponentPath PlayButton = With(Panel, "@PlayButton");
ComponentPath PrivacyPolicyButton = With(Panel, "@PrivacyPolicyButton");
// Not a component by itself: SlotButton adds the number.
ComponentPath SlotButtonPrefix = With(SlotsPanel, ".SlotButton_");
ComponentPath DeleteScreen = With(Panel, ".DeleteProfileScreen");
ComponentPath DeletePane = With(DeleteScreen, ".DeleteProfilePane");
ComponentPath DialogDeleteButton = With(DeletePane, ".DeleteButton");
ComponentPath DialogCancelButton = With(DeletePane, ".CancelButton");

ComponentPath& SlotButton(int slot) {
    // Built at the first call and then kept, so the returned references stay valid. A call must
    // not come before the globals above are initialised, as the prefix is read here.
    static ComponentPath slots[3] = {ComponentPath::ComponentPathWithIndex(SlotButtonPrefix, 1),
                                     ComponentPath::ComponentPathWithIndex(SlotButtonPrefix, 2),
                                     ComponentPath::ComponentPathWithIndex(SlotButtonPrefix, 3)};
    // Out-of-range slots are clamped: 0 gives the first button, 2 the second and 7 the third.
    return slots[slot < 1 ? 0 : slot > 3 ? 2 : slot - 1];
}

}  // namespace Tunemoor::StartScreenPaths
