// The game's own dialog popup: where the platform cannot show a message box
// (no display, or no message system on it), the dialog is shown as a panel
// over the game with its title, its text and its buttons. A press answers the
// dialog exactly as the platform box's button would; while the popup is up it
// takes every touch, so nothing below it reacts. Main thread only.
#pragma once

#include <cstdint>

#include "engine/platform/Dialog_Linux.h"

namespace Gantry {

class Component;

class DialogPopup : public IDialogPresenter {
public:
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
    int32_t previousModalLayer_ = -1;
};

}  // namespace Gantry
