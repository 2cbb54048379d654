// The start screen's three local save slots: each shows its band or
// "NEW GAME"; a press names the slot's file to the game, and a slot's file
// is deleted through a confirm button on the slot and then a dialog.
#pragma once

#include <cstdint>

#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class UIController;

class SaveSlotProfiles {
public:
    static constexpr int kSlotCount = 3;
    static constexpr const char* kNewGameText = "NEW GAME";
    static constexpr const char* kEmptySlotFrame = "hs_btn_play.png";
    static constexpr const char* kLoadedSlotFrame = "hs_btn_credits.png";
    // The slot whooshes follow the play press at 0.15 s, then every 0.2 s.
    static constexpr float kFirstWhoosh = 0.15f;
    static constexpr float kWhooshStep = 0.2f;

    explicit SaveSlotProfiles(UIController& owner) : owner_(owner) {}

    // Binds the slots, the dialog and the panel's touch (the start screen's Build).
    void Bind();
    void BindDialog();
    void BindPanelTouch();
    // OnOpened: slots hidden, no dialog.
    void Reset();
    void RefreshSlots();
    void Show();

    bool IsShown() const { return shown_; }
    int32_t GetPendingDeleteSlot() const { return pendingDeleteSlot_; }

    // The first slot that holds a band; 0 when none does.
    int FirstSlotWithBand() const;
    // The refusals of the slots whose files are damaged saves, each kept
    // aside as playing it would, joined by "; "; empty when there are none.
    std::string RefuseDamagedSlots() const;
    // What a press on slot n does: names its file to the game.
    void Choose(int slot);

    // "tunemoor{n}.xml".
    static std::string SlotFileName(int slot);

private:
    int SlotOf(const Gantry::Component* button) const;
    void OnSlotButton(ComponentButtonPush* button);
    void OnSlotDeleteButton(ComponentButtonPush* button);
    void OnConfirmDeleteAnimationFinished(Gantry::Component* button, const Gantry::AsciiString& name,
                                          bool& handled);
    void OnConfirmDeleteTouchOutside(Gantry::Component* button, const Gantry::Vector2&, bool& handled);
    void OnConfirmDeleteButton(ComponentButtonPush* button);
    void OnDeleteCancel(ComponentButtonPush*);
    void OnDeleteConfirmed(ComponentButtonPush*);
    void OnPanelTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnWhoosh(intptr_t);

    UIController& owner_;
    bool shown_ = false;
    int32_t pendingDeleteSlot_ = -1;
};

}  // namespace Tunemoor
