// System message boxes: a title, a message and up to three buttons, each with
// its own callback. DialogManager queues them and keeps one on screen at a
// time; the platform subclass shows it.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/core/events/Delegate.h"

namespace Gantry {

// Receives the pressed button's index (0 for the first).
using DialogCallback = Delegate1<void, int32_t>;

class Dialog {
public:
    static constexpr int32_t kMaxButtons = 3;

    struct Button {
        std::string text;
        DialogCallback callback;
    };

    Dialog() = default;
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    virtual void SetText(const char* title, const char* message);
    // The new button count; a full dialog keeps its three buttons.
    virtual int32_t AddButton(const char* text, const DialogCallback& callback);
    // Calls the button's callback, when it has one.
    virtual void OnButton(int32_t index);
    virtual void Destroy() { delete this; }
    virtual void Show() {}

    const std::string& GetTitle() const { return m_title; }
    const std::string& GetMessage() const { return m_message; }
    int32_t GetButtonCount() const { return m_buttonCount; }
    const std::string& GetButtonText(int32_t index) const { return m_buttons[index].text; }
    int32_t GetCancelIndex() const { return m_cancelIndex; }

protected:
    std::string m_message;
    std::string m_title;
    Button m_buttons[kMaxButtons];
    int32_t m_buttonCount = 0;
    int32_t m_cancelIndex = 0;
};

class DialogManager {
public:
    // The platform manager, created on first use.
    static DialogManager& GetInstance();

    DialogManager() = default;
    virtual ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // A new, empty dialog of the platform; null in the base.
    virtual Dialog* CreateDialog() { return nullptr; }
    // With show set the dialog is queued and null comes back; otherwise the
    // caller gets it to add buttons and show later. Null when creation failed.
    virtual Dialog* Create(const char* title, const char* message, bool show);
    virtual Dialog* ShowDialog1(const char* title, const char* message, const char* text,
                                const DialogCallback& callback, bool show);
    virtual Dialog* ShowDialog2(const char* title, const char* message, const char* text1,
                                const DialogCallback& callback1, const char* text2,
                                const DialogCallback& callback2, bool show);
    virtual Dialog* ShowDialog3(const char* title, const char* message, const char* text1,
                                const DialogCallback& callback1, const char* text2,
                                const DialogCallback& callback2, const char* text3,
                                const DialogCallback& callback3, bool show);
    // Shown at once when nothing else is up, else queued behind it.
    virtual void Show(Dialog* dialog);
    // Takes the dialog out of the queue and shows the next one.
    virtual void Dismiss(Dialog* dialog);

    // The dialog on screen, or null.
    Dialog* GetFront() const { return m_dialogs.empty() ? nullptr : m_dialogs.front(); }
    size_t GetQueuedCount() const { return m_dialogs.size(); }

    // Tests: destroys every queued dialog without calling any callback.
    void Clear();

protected:
    std::list<Dialog*> m_dialogs;
};

}  // namespace Gantry
