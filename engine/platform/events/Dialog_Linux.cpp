#include "engine/platform/events/Dialog_Linux.h"

#include <string>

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
IDialogPresenter* g_presenter = nullptr;
Dialog_Linux::SystemMessageBox g_systemBox = nullptr;
DialogRoute g_route = DialogRoute::kSystemBoxFirst;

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

IDialogPresenter* Dialog_Linux::SetPresenter(IDialogPresenter* presenter) {
    IDialogPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void Dialog_Linux::SetRoute(DialogRoute route) {
    g_route = route;
}

DialogRoute Dialog_Linux::GetRoute() {
    return g_route;
}

void Dialog_Linux::SetSystemMessageBox(SystemMessageBox box) {
    g_systemBox = box;
}

Dialog_Linux::~Dialog_Linux() {
    if (g_presenter != nullptr) g_presenter->Withdraw(*this);
}

void Dialog_Linux::PressButton(Dialog* dialog, int32_t index) {
    if (dialog == nullptr) return;
    dialog->OnButton(index);
    DialogManager::GetInstance().Dismiss(dialog);
    dialog->Destroy();
}

void Dialog_Linux::Show() {
    if (g_responder != nullptr) {
        TellModal(true);
        int32_t index = g_responder(*this);
        TellModal(false);
        if (index >= 0) PressButton(this, index);
        return;
    }
    std::string unshown = "no display";
    if (g_route == DialogRoute::kSystemBoxFirst && g_systemBox != nullptr) {
        int32_t pressed = -1;
        TellModal(true);
        const bool shown = g_systemBox(*this, &pressed, &unshown);
        TellModal(false);
        if (shown) {
            // Closed without a button: the cancel button, as the platform's
            // alert view takes when it goes away.
            PressButton(this, pressed >= 0 ? pressed : m_cancelIndex);
            return;
        }
    }
    // SDL's X11 box needs the server's core fonts and its Wayland box needs
    // zenity; where neither is there the player still has to see the dialog.
    if (g_presenter != nullptr) {
        WarningPrint("Dialog \"%s\" shown in the game (%s): %s\n", m_title.c_str(), unshown.c_str(),
                     m_message.c_str());
        g_presenter->Present(*this);
        return;
    }
    WarningPrint(
        "Dialog \"%s\" could not be shown (%s) and nothing shows dialogs in the game; taking the cancel "
        "button\n",
        m_title.c_str(), unshown.c_str());
    PressButton(this, m_cancelIndex);
}

}  // namespace Gantry
