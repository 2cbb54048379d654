/*
 * Lists the components that the accounts popup needs in its screen layout, one row per use, and
 * returns the rows as a vector. A row holds the screen name, a component path, a component type
 * name and either a further name such as slideIn or null. The rows follow the popup's conflict,
 * confirm and login panels.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

// A component takes one row for each name it is used with: ConfirmPanel has two, for slideIn and
// slideOut, and each of the two social groups has four. Null in the last field means that only the
// path and the type are listed, so a reader of the rows has to accept it.
std::vector<ScreenUse> GetAccountsUses() {
    // Repeats the text of AccountsScreen::kScreen, whose header is not included here, so a rename
    // has to change both. The name is also the first part of each path below.
    constexpr const char* kScreen = "Accounts";
    return {
        {kScreen, "Accounts", "Component", nullptr},
        {kScreen, "Accounts.Popup.ConflictPanel", "ComponentVisual", "slideIn"},
        {kScreen, "Accounts.Popup.ConflictPanel.Band1Button", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.ConflictPanel.Band1Button.Text1", "ComponentText", nullptr},
        {kScreen, "Accounts.Popup.ConflictPanel.Band2Button", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.ConflictPanel.Band2Button.Text2", "ComponentText", nullptr},
        {kScreen, "Accounts.Popup.ConflictPanel.CloseButton", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.ConfirmPanel", "ComponentVisual", "slideIn"},
        {kScreen, "Accounts.Popup.ConfirmPanel", "ComponentVisual", "slideOut"},
        {kScreen, "Accounts.Popup.ConfirmPanel.TextNewBand", "ComponentText", nullptr},
        {kScreen, "Accounts.Popup.ConfirmPanel.TextOldBand", "ComponentText", nullptr},
        {kScreen, "Accounts.Popup.ConfirmPanel.OKButton", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.ConfirmPanel.BackButton", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel", "ComponentVisual", "slideIn"},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookButton", "ComponentPostToFaceBookButton", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusButton", "ComponentPostToFaceBookButton", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookButton2", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusButton2", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel@SkipButton", "ComponentButtonPush", nullptr},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookText", "ComponentText", "restoreText"},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusText", "ComponentText", "restoreText"},
        // The parents of the two social buttons.
        {kScreen, "Accounts.Popup.LoginPanel@FacebookGroup", "ComponentVisual", "center"},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookGroup", "ComponentVisual", "uncenter"},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookGroup", "ComponentVisual", "hide"},
        {kScreen, "Accounts.Popup.LoginPanel@FacebookGroup", "ComponentVisual", "unhide"},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusGroup", "ComponentVisual", "center"},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusGroup", "ComponentVisual", "uncenter"},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusGroup", "ComponentVisual", "hide"},
        {kScreen, "Accounts.Popup.LoginPanel@GooglePlusGroup", "ComponentVisual", "unhide"},
    };
}

}  // namespace Tunemoor
