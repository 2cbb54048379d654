/*
 * Builds message boxes and runs them through a first-in, first-out queue whose front is the one on
 * screen. The ShowDialog methods stack on each other, each adding one button to an unshown dialog,
 * and Show puts the result in the queue. Dismiss takes it out and brings up the next one, but
 * leaves destroying it to the caller.
 */
#include "engine/platform/events/Dialog.h"

#include <algorithm>

namespace Gantry {

void Dialog::SetText(const char* title, const char* message) {
    m_title = title != nullptr ? title : "";
    m_message = message != nullptr ? message : "";
}

int32_t Dialog::AddButton(const char* text, const DialogCallback& callback) {
    if (m_buttonCount >= kMaxButtons) return m_buttonCount;
    Button& button = m_buttons[m_buttonCount];
    button.text = text != nullptr ? text : "";
    button.callback = callback;
    return ++m_buttonCount;
}

void Dialog::OnButton(int32_t index) {
    if (index < 0 || index >= m_buttonCount) return;
    // A copy: the callback may queue or dismiss dialogs, this one included.
    DialogCallback callback = m_buttons[index].callback;
    callback.Invoke(index);
}

DialogManager::~DialogManager() {
    Clear();
}

void DialogManager::Clear() {
    std::list<Dialog*> dialogs;
    // The queue is emptied first, so code run by a dialog's destruction finds no pointer to a
    // dialog already gone.
    dialogs.swap(m_dialogs);
    for (Dialog* d : dialogs) d->Destroy();
}

Dialog* DialogManager::Create(const char* title, const char* message, bool show) {
    Dialog* dialog = CreateDialog();
    if (dialog == nullptr) return nullptr;
    dialog->SetText(title, message);
    if (!show) return dialog;
    Show(dialog);
    return nullptr;
}

Dialog* DialogManager::ShowDialog1(const char* title, const char* message, const char* text,
                                   const DialogCallback& callback, bool show) {
    Dialog* dialog = Create(title, message, false);
    if (dialog == nullptr) return nullptr;
    dialog->AddButton(text, callback);
    if (!show) return dialog;
    Show(dialog);
    return nullptr;
}

Dialog* DialogManager::ShowDialog2(const char* title, const char* message, const char* text1,
                                   const DialogCallback& callback1, const char* text2,
                                   const DialogCallback& callback2, bool show) {
    // Asked for unshown, since Show may block until a press and a button added afterwards would
    // come too late.
    Dialog* dialog = ShowDialog1(title, message, text1, callback1, false);
    if (dialog == nullptr) return nullptr;
    dialog->AddButton(text2, callback2);
    if (!show) return dialog;
    Show(dialog);
    return nullptr;
}

Dialog* DialogManager::ShowDialog3(const char* title, const char* message, const char* text1,
                                   const DialogCallback& callback1, const char* text2,
                                   const DialogCallback& callback2, const char* text3,
                                   const DialogCallback& callback3, bool show) {
    Dialog* dialog = ShowDialog2(title, message, text1, callback1, text2, callback2, false);
    if (dialog == nullptr) return nullptr;
    dialog->AddButton(text3, callback3);
    if (!show) return dialog;
    Show(dialog);
    return nullptr;
}

void DialogManager::Show(Dialog* dialog) {
    if (dialog == nullptr) return;
    // Read before the push, because Show may run the whole press inside the call, dismissing and
    // destroying the dialog. It must already be queued by then, and the pointer must not be used
    // afterwards.
    bool wasEmpty = m_dialogs.empty();
    m_dialogs.push_back(dialog);
    if (wasEmpty) dialog->Show();
}

void DialogManager::Dismiss(Dialog* dialog) {
    Dialog* shown = GetFront();
    // With A up and B waiting, dismissing A shows B, while dismissing B leaves A as it was.
    m_dialogs.remove(dialog);
    // Only a new front is shown: showing the one already up again would put
    // a second box on screen for one dialog, and its second press would
    // destroy the dialog twice.
    if (!m_dialogs.empty() && m_dialogs.front() != shown) m_dialogs.front()->Show();
}

}  // namespace Gantry
