// The Linux dialog: an SDL message box, or a scripted responder.
#pragma once

#include <cstdint>

#include "engine/platform/Dialog.h"

namespace Gantry {

// Answers a dialog in place of a person: the index of the button to press,
// or a negative value to leave the dialog up until PressButton is called.
using DialogResponder = int32_t (*)(const Dialog& dialog);

// An SDL message box. The call blocks, so the frame loop stands still while
// the box is up, as it did behind the platform's alert views. When a
// responder is installed (tests, headless runs) it answers instead.
class Dialog_Linux : public Dialog {
public:
    void Show() override;

    // Handles a press: the callback, then the queue moves on, then the
    // dialog is destroyed.
    static void PressButton(Dialog* dialog, int32_t index);

    // Installs a responder (null: SDL message boxes) and returns the previous one.
    static DialogResponder SetResponder(DialogResponder responder);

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
