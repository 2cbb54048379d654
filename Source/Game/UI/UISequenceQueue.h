// Appends steps to a screen's sequence in a few words: animations, showing
// and hiding, input switches and calls back into the owner.
#pragma once

#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/UISequence.h"

namespace Tunemoor {

// Keeps only references, so it can be a short-lived helper, but the steps it adds stay in the
// sequence. A Call step holds the owner's address, so the owner must live until that step has run
// or the sequence is cleared.
template <class Owner>
class UISequenceQueue {
public:
    UISequenceQueue(UISequence& sequence, Owner& owner) : sequence_(sequence), owner_(owner) {}

    // A hold of UISequenceAction::kUntilEnded makes the step last until the animation has ended;
    // the default 0 adds no hold.
    void Animate(Gantry::Component* target, const char* name, float delay = 0.0f, float hold = 0.0f) {
        UISequenceAction& a = Add(UISequenceActionType::PlayAnimation, delay, hold);
        a.SetComponent(target);
        a.name = name;
    }
    // The path is resolved now, while queueing, not when the step's turn comes.
    void Animate(ComponentPath& target, const char* name, float delay = 0.0f, float hold = 0.0f) {
        Animate(target.Resolve(), name, delay, hold);
    }
    void Show(Gantry::Component* target, bool on, float delay = 0.0f) {
        Add(on ? UISequenceActionType::Enable : UISequenceActionType::Disable, delay, 0.0f)
            .SetComponent(target);
    }
    void Show(ComponentPath& target, bool on, float delay = 0.0f) { Show(target.Resolve(), on, delay); }
    void Input(ComponentPath& target, bool on) {
        Add(on ? UISequenceActionType::EnableInput : UISequenceActionType::DisableInput, 0.0f, 0.0f)
            .SetComponent(target.Resolve());
    }
    void Call(void (Owner::*method)(), float delay = 0.0f, float hold = 0.0f) {
        UISequenceAction& a = Add(UISequenceActionType::Callback, delay, hold);
        a.callback = Gantry::Delegate0<void>(&owner_, method);
    }

private:
    UISequenceAction& Add(UISequenceActionType type, float delay, float hold) {
        // The reference lasts only until the next AddAction, so callers finish filling the step
        // before adding another.
        UISequenceAction& a = sequence_.GetAction(sequence_.AddAction(type));
        a.delay = delay;
        a.time = hold;
        return a;
    }

    UISequence& sequence_;
    Owner& owner_;
};

}  // namespace Tunemoor
