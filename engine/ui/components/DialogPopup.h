// The game's own dialog popup: where the platform cannot show a message box
// (no display, or no message system on it), the dialog is shown as a panel
// over the game with its title, its text and its buttons. A press answers the
// dialog exactly as the platform box's button would; while the popup is up it
// takes every touch, so nothing below it reacts. Escape answers it with its
// cancel button and Enter with its default one, as the platform box does.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/platform/events/Dialog_Linux.h"

namespace Gantry {

class Component;

class DialogPopup : public IDialogPresenter {
public:
    // The keys the popup answers to.
    enum class Key {
        kCancel,  // Escape: the dialog's cancel button
        kAccept,  // Enter: the default button, the first that is not the cancel one (a lone button is both)
    };

    static constexpr const char* kScreenName = "SystemDialog";

    // The popup draws on `layer`: the top UI layer the game draws, so that it
    // covers every screen.
    explicit DialogPopup(int32_t layer) : layer_(layer) {}
    // Takes its screen down with it: the screen's buttons call back into it.
    ~DialogPopup() override;
    DialogPopup(const DialogPopup&) = delete;
    DialogPopup& operator=(const DialogPopup&) = delete;

    void Present(Dialog& dialog) override;
    void Withdraw(const Dialog& dialog) override;

    // A dialog presented before the UI had a root is shown from here, once
    // it has one; the frame loop calls it.
    void ShowPending();

    // Presses the key's button as a tap on it would. False, pressing nothing,
    // while no popup is up: the key is the game's.
    bool HandleKey(Key key);
    // The index of the button the key presses on the shown dialog; -1 when none is shown.
    int32_t ButtonForKey(Key key) const;

    const Dialog* GetShown() const { return dialog_; }
    bool IsUp() const { return dialog_ != nullptr && up_; }

private:
    Component* FindOrBuildScreen();
    void Fill(Component* screen);
    void TakeDown();
    void OnButton(Component* button, bool& handled);

    int32_t layer_;
    Dialog* dialog_ = nullptr;
    bool up_ = false;
    // Its hold on the modal layer while it is up.
    uint32_t cover_ = 0;
};

}  // namespace Gantry
