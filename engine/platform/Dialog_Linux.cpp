/*
 * Shows a dialog through an installed responder or, without one, a blocking SDL message box, and
 * turns the answer into a button press. Show brackets the wait with the modal hook, then gives the
 * chosen index to PressButton, which also moves the manager's queue on and destroys the dialog.
 * The responder and the hook are process-wide, so they apply to whichever dialog is shown next.
 */
#include "engine/platform/Dialog_Linux.h"

#include <SDL.h>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

namespace Gantry {

// The platform's one place that picks the dialog backend.
DialogManager& DialogManager::GetInstance() {
    static DialogManager_Linux manager;
    return manager;
}

namespace {
DialogResponder g_responder = nullptr;
Dialog_Linux::ModalWindowHook g_modalHook = nullptr;

void TellModal(bool shown) {
    if (g_modalHook != nullptr) g_modalHook(shown);
}
}  // namespace

void Dialog_Linux::SetModalWindowHook(ModalWindowHook hook) {
    g_modalHook = hook;
}

DialogResponder Dialog_Linux::SetResponder(DialogResponder responder) {
    DialogResponder previous = g_responder;
    g_responder = responder;
    return previous;
}

void Dialog_Linux::PressButton(Dialog* dialog, int32_t index) {
    if (dialog == nullptr) return;
    // The dialog is still used after its callback returns, so the callback must not destroy it.
    dialog->OnButton(index);
    DialogManager::GetInstance().Dismiss(dialog);
    dialog->Destroy();
}

void Dialog_Linux::Show() {
    if (g_responder != nullptr) {
        TellModal(true);
        int32_t index = g_responder(*this);
        TellModal(false);
        // PressButton destroys this dialog, so no member may be touched after it.
        if (index >= 0) PressButton(this, index);
        return;
    }
    SDL_MessageBoxButtonData buttons[kMaxButtons] = {};
    for (int32_t i = 0; i < m_buttonCount; ++i) {
        // The id is the button's index, so SDL's answer can go straight to PressButton.
        buttons[i].buttonid = i;
        buttons[i].text = m_buttons[i].text.c_str();
        if (i == m_cancelIndex) buttons[i].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = m_title.c_str();
    data.message = m_message.c_str();
    data.numbuttons = m_buttonCount;
    data.buttons = buttons;
    int pressed = -1;
    TellModal(true);
    const int shown = SDL_ShowMessageBox(&data, &pressed);
    // Released before the press, so a dialog opened by the button's callback gets its own shown
    // and hidden pair instead of nesting inside this one.
    TellModal(false);
    if (shown != 0 || pressed < 0) {
        // No display to show it on, or the box was closed: the cancel button,
        // as the platform's alert view does when it goes away.
        WarningPrint("Dialog \"%s\" could not be shown (%s); taking the cancel button\n", m_title.c_str(),
                   SDL_GetError());
        pressed = m_cancelIndex;
    }
    PressButton(this, pressed);
}

}  // namespace Gantry
