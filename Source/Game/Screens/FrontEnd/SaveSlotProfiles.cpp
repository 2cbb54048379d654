/*
 * Drives the save slots from display to choice and deletion. The Bind methods attach the
 * listeners, RefreshSlots copies the account's state into the slot buttons, and Show animates them
 * in. A slot press is turned into a number and passed to Choose, which hands the file name to the
 * save host. Deletion runs over several events, with pendingDeleteSlot_ carrying the slot number
 * from the first press to the dialog's answer. Slots count from 1 throughout, matching the
 * account's numbering.
 */
#include "Source/Game/Screens/FrontEnd/SaveSlotProfiles.h"

#include <string>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/FrontEnd/StartScreenPaths.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

using namespace StartScreenPaths;

// The warning sound serves both steps that lead to a deletion: revealing the confirm button and
// opening the dialog.
enum ProfileSound : int32_t {
    kSoundWarning = 90,    // "generic-warning"
    kSoundStartSlot = 91,  // "start_game_slot"
    kSoundDeleteProfile = 92,
};

constexpr const char* kSlotText = "ComponentText";
constexpr const char* kSlotBackground = "Background";
constexpr const char* kSlotDelete = "DeleteButton";
constexpr const char* kSlotConfirm = "ConfirmDelete";

// Joins the slot's path and the child's name with a dot, so slot 2 and "DeleteButton" look up
// ".DeleteButton" below SlotButton(2). Callers check the result for null.
Gantry::Component* Child(int slot, const char* name) {
    return FrontEnd::Below(SlotButton(slot), (std::string(".") + name).c_str());
}

// Gives null both for a null component and for one of another type, so a lookup and its type check
// fit in a single condition.
ComponentButtonPush* AsPush(Gantry::Component* c) {
    return dynamic_cast<ComponentButtonPush*>(c);
}

}  // namespace

std::string SaveSlotProfiles::SlotFileName(int slot) {
    return BandModel::GetInstance()->Account().SaveSlotFileName(slot);
}

void SaveSlotProfiles::Bind() {
    for (int n = 1; n <= kSlotCount; ++n) {
        if (ComponentButtonPush* slot = AsPush(FrontEnd::Find(SlotButton(n))))
            slot->pushEvent.AddListener(this, &SaveSlotProfiles::OnSlotButton);
        if (ComponentButtonPush* del = AsPush(Child(n, kSlotDelete)))
            del->pushEvent.AddListener(this, &SaveSlotProfiles::OnSlotDeleteButton);
        // The animation and touch listeners need only a plain component; the press listener also
        // needs it to be a push button.
        if (Gantry::Component* confirm = Child(n, kSlotConfirm)) {
            confirm->OnAnimationFinishedEvent.AddListener(
                this, &SaveSlotProfiles::OnConfirmDeleteAnimationFinished);
            confirm->OnTouchDownOutsideEvent.AddListener(this,
                                                         &SaveSlotProfiles::OnConfirmDeleteTouchOutside);
            if (ComponentButtonPush* push = AsPush(confirm))
                push->pushEvent.AddListener(this, &SaveSlotProfiles::OnConfirmDeleteButton);
        }
    }
}

void SaveSlotProfiles::BindDialog() {
    if (ComponentButtonPush* cancel = AsPush(FrontEnd::Find(DialogCancelButton)))
        cancel->pushEvent.AddListener(this, &SaveSlotProfiles::OnDeleteCancel);
    if (ComponentButtonPush* del = AsPush(FrontEnd::Find(DialogDeleteButton)))
        del->pushEvent.AddListener(this, &SaveSlotProfiles::OnDeleteConfirmed);
}

void SaveSlotProfiles::BindPanelTouch() {
    if (Gantry::Component* panel = FrontEnd::Find(Panel))
        panel->OnTouchDownEvent.AddListener(this, &SaveSlotProfiles::OnPanelTouchDown);
}

// Clearing shown_ keeps a panel touch from playing the hide animation for slots that were never
// revealed.
void SaveSlotProfiles::Reset() {
    shown_ = false;
    for (int n = 1; n <= kSlotCount; ++n) FrontEnd::Enable(SlotButton(n), false);
    FrontEnd::Enable(DeleteScreen, false);
}

// Call this after any change to the saves, since the buttons hold copies of the account's state.
// It also hides each confirm button, so no half-finished deletion stays on view.
void SaveSlotProfiles::RefreshSlots() {
    const IPlayerAccount& account = BandModel::GetInstance()->Account();
    for (int n = 1; n <= kSlotCount; ++n) {
        if (Gantry::Component* confirm = Child(n, kSlotConfirm)) confirm->SetEnabled(false);
        const bool exists = account.SaveSlotExists(n);
        Gantry::Component* text = Child(n, kSlotText);
        Gantry::Component* del = Child(n, kSlotDelete);
        Gantry::Component* background = Child(n, kSlotBackground);
        const std::string name = exists ? account.GetSaveSlotBandName(n) : std::string(kNewGameText);
        if (text != nullptr) {
            // A band name is the player's own text, never a string-table key.
            text->SetProperty<bool>("localiseText", false);
            text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(name.c_str()));
        }
        if (del != nullptr) del->SetEnabled(exists);
        // The loaded frame marks only the slot now in play. An existing but unloaded save shares
        // the other frame with an empty slot, and differs from it by its label and delete button.
        const char* frame = exists && account.IsSaveSlotLoaded(n) ? kLoadedSlotFrame : kEmptySlotFrame;
        if (background != nullptr)
            background->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame));
    }
}

// Reveals the slots with whatever RefreshSlots last wrote to them; it does not read the account
// itself.
void SaveSlotProfiles::Show() {
    FrontEnd::Enable(SlotsPanel, true);
    for (int n = 1; n <= kSlotCount; ++n) FrontEnd::Enable(SlotButton(n), true);
    // Counts from 0 so that the first whoosh gets the bare delay: the three fall at 0.15, 0.35 and
    // 0.55 s.
    for (int i = 0; i < kSlotCount; ++i)
        ScheduleControllerCall(&owner_, ControllerCall(this, &SaveSlotProfiles::OnWhoosh),
                               kFirstWhoosh + kWhooshStep * static_cast<float>(i), 0);
    // A hide animation may still be running if the player reopens the slots quickly, so it is
    // stopped before the reveal starts.
    FrontEnd::StopAll(Panel);
    FrontEnd::Play(Panel, "showProfiles");
    shown_ = true;
    Gantry::UIManager::GetInstance().SetFocus(FrontEnd::Find(SlotsPanel));
}

void SaveSlotProfiles::OnWhoosh(intptr_t) {
    FrontEnd::PlaySound(&owner_, kSoundWhooshIn);
}

// Compares component identity, not names. Whatever is neither slot 1 nor slot 2 counts as slot 3,
// so callers must pass a slot button.
int SaveSlotProfiles::SlotOf(const Gantry::Component* button) const {
    if (button == SlotButton(1).Resolve()) return 1;
    if (button == SlotButton(2).Resolve()) return 2;
    return 3;
}

void SaveSlotProfiles::OnSlotButton(ComponentButtonPush* button) {
    Choose(SlotOf(button));
}

// A save whose band name is still empty does not count. Zero can mean "none" because slot numbers
// start at 1.
int SaveSlotProfiles::FirstSlotWithBand() const {
    const IPlayerAccount& account = BandModel::GetInstance()->Account();
    for (int n = 1; n <= kSlotCount; ++n)
        if (account.SaveSlotExists(n) && !account.GetSaveSlotBandName(n).empty()) return n;
    return 0;
}

// Goes through every existing slot instead of stopping at the first refusal. Refusals "A" from
// slot 1 and "B" from slot 3 come back as "A; B", with no separator at either end.
std::string SaveSlotProfiles::RefuseDamagedSlots() const {
    const IPlayerAccount& account = BandModel::GetInstance()->Account();
    std::string refusals;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (!account.SaveSlotExists(n)) continue;
        const std::string refusal = account.RefuseDamagedSaveSlot(n);
        if (refusal.empty()) continue;
        if (!refusals.empty()) refusals += "; ";
        refusals += refusal;
    }
    return refusals;
}

// Only records which file is wanted; nothing is loaded here. Without a save host the press just
// plays its sound.
void SaveSlotProfiles::Choose(int slot) {
    if (SaveHost* host = GameServices::GetSaveHost()) host->SetPendingSaveName(SlotFileName(slot));
    FrontEnd::PlaySound(&owner_, kSoundStartSlot);
}

void SaveSlotProfiles::OnSlotDeleteButton(ComponentButtonPush* button) {
    // The delete button is a child of its slot button, so the parent tells which slot is meant.
    Gantry::Component* slot = button != nullptr ? button->GetParent() : nullptr;
    const int n = SlotOf(slot);
    // Remembered now because the dialog's handlers receive only their own buttons, which say
    // nothing about the slot.
    pendingDeleteSlot_ = n;
    if (Gantry::Component* confirm = Child(n, kSlotConfirm)) confirm->SetEnabled(true);
    FrontEnd::Play(SlotButton(n), "RevealDeleteConfirm");
    FrontEnd::PlaySound(&owner_, kSoundWarning);
}

void SaveSlotProfiles::OnConfirmDeleteAnimationFinished(Gantry::Component* button,
                                                        const Gantry::AsciiString& name, bool&) {
    // Other animations finishing on this button are ignored. Input is switched on only once the
    // reveal has ended, so a quick second tap cannot confirm a button that is still appearing.
    if (button == nullptr || name != Gantry::AsciiString("RevealDeleteConfirm")) return;
    button->SetProperty<bool>("inputEnabled", true);
    // A touch elsewhere now reaches OnConfirmDeleteTouchOutside.
    Gantry::UIManager::GetInstance().SetFocus(button);
}

void SaveSlotProfiles::OnConfirmDeleteTouchOutside(Gantry::Component* button, const Gantry::Vector2&, bool&) {
    if (button == nullptr) return;
    // Input goes off before the hide animation starts, so the button cannot be pressed on its way
    // out.
    button->SetProperty<bool>("inputEnabled", false);
    if (Gantry::Component* slot = button->GetParent()) slot->PlayAnimation("HideDeleteConfirm", true);
}

// The confirm button retreats while the dialog opens. The pending slot is left as it is, because
// OnDeleteConfirmed still needs it.
void SaveSlotProfiles::OnConfirmDeleteButton(ComponentButtonPush* button) {
    if (button != nullptr && button->GetParent() != nullptr)
        button->GetParent()->PlayAnimation("HideDeleteConfirm", true);
    FrontEnd::Enable(DeleteScreen, true);
    FrontEnd::Play(DeleteScreen, "reveal");
    FrontEnd::PlaySound(&owner_, kSoundWarning);
}

void SaveSlotProfiles::OnDeleteCancel(ComponentButtonPush*) {
    // -1 stands for no slot awaiting deletion.
    pendingDeleteSlot_ = -1;
    FrontEnd::Enable(DeleteScreen, false);
}

void SaveSlotProfiles::OnDeleteConfirmed(ComponentButtonPush*) {
    // The back end also drops the state when the slot is the loaded one.
    BandModel::GetInstance()->Account().DeleteSaveSlot(pendingDeleteSlot_);
    // Has to follow the deletion: the refresh asks the account which saves exist, and the emptied
    // slot then reads "NEW GAME" and loses its delete button.
    RefreshSlots();
    FrontEnd::Enable(DeleteScreen, false);
    FrontEnd::PlaySound(&owner_, kSoundDeleteProfile);
}

// Closes one layer per touch. With the dialog open, a touch dismisses only that and leaves the
// slots up; it takes another touch outside the slots to hide them.
void SaveSlotProfiles::OnPanelTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool&) {
    Gantry::Component* dialog = DeleteScreen.Resolve();
    if (dialog != nullptr && dialog->IsEnabled()) {
        dialog->SetEnabled(false);
        return;
    }
    // Stops a further touch from replaying the hide animation and its sound once the slots are
    // away.
    if (!shown_) return;
    if (Gantry::Component* slots = SlotsPanel.Resolve()) {
        const Gantry::UIRect r = slots->GetWorldBounds();
        // Edges count as inside: with x0 = 100 and x1 = 500, a touch at x = 500 keeps the slots
        // open and one at 501 closes them.
        if (point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) return;
    }
    shown_ = false;
    FrontEnd::StopAll(Panel);
    FrontEnd::Play(Panel, "hideProfiles");
    FrontEnd::PlaySound(&owner_, kSoundWhooshOut);
}

}  // namespace Tunemoor
