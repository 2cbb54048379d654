// The Linux dialog: the platform's message box (SDL's, which the shell
// installs), the game's own popup where the platform cannot show one, or a
// scripted responder.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/events/Dialog.h"

namespace Gantry {

// Answers a dialog in place of a person: the index of the button to press,
// or a negative value to leave the dialog up until PressButton is called.
using DialogResponder = int32_t (*)(const Dialog& dialog);

// Shows a dialog inside the game's own UI. The UI installs it; the dialog
// stays up until a button is pressed, and the presenter then calls
// Dialog_Linux::PressButton with that button, as the platform box would.
class IDialogPresenter {
public:
    virtual ~IDialogPresenter() = default;
    virtual void Present(Dialog& dialog) = 0;
    // The dialog is being destroyed without a press (a cleared queue): take it down.
    virtual void Withdraw(const Dialog& dialog) = 0;
};

// Where a dialog goes when no responder answers it.
enum class DialogRoute {
    kSystemBoxFirst,  // the platform message box; the game's popup when that cannot be shown
    kGameOnly,        // no display to put a platform box on (headless): the game's popup
};

// The platform's message box. The call blocks, so the frame loop stands still while
// the box is up, as it did behind the platform's alert views. When a
// responder is installed (tests, headless runs) it answers instead.
class Dialog_Linux : public Dialog {
public:
    ~Dialog_Linux() override;
    void Show() override;

    // Handles a press: the callback, then the queue moves on, then the
    // dialog is destroyed.
    static void PressButton(Dialog* dialog, int32_t index);

    // Installs a responder (null: the platform's message boxes) and returns the previous one.
    static DialogResponder SetResponder(DialogResponder responder);

    // Installs the in-game presenter (null: none) and returns the previous one.
    // Without one, a dialog no platform box can show takes its cancel button
    // with a warning: the game always installs one.
    static IDialogPresenter* SetPresenter(IDialogPresenter* presenter);
    static void SetRoute(DialogRoute route);
    static DialogRoute GetRoute();

    // The platform's message box: shows the dialog and blocks until it
    // closes. True with the button pressed (negative: closed without one),
    // or false with why it could not be shown. The shell installs SDL's
    // (app/SdlSystem.h); without one the platform shows no box.
    using SystemMessageBox = bool (*)(const Dialog& dialog, int32_t* pressed, std::string* unshown);
    static void SetSystemMessageBox(SystemMessageBox box);

    // Told when a box takes the key window (true) and gives it back (false);
    // the shell stops its frame loop in between. Responders count as boxes.
    using ModalWindowHook = void (*)(bool shown);
    static void SetModalWindowHook(ModalWindowHook hook);
};

class DialogManager_Linux : public DialogManager {
public:
    Dialog* CreateDialog() override { return new Dialog_Linux; }
};

}  // namespace Gantry
