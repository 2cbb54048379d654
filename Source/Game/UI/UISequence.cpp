/*
 * Plays lists of timed UI actions one after another. Each frame UISequenceRegistry::UpdateAll
 * steps every sequence: the current action waits out its delay, is performed once, and then holds
 * its place until IsFinished lets the next one start. The registry owns the sequences and puts off
 * deleting them, because an action's callback may clear, refill or destroy the very sequence that
 * is running. When a screen is removed, the registry also clears the sequences that carry its
 * name.
 */
#include "Source/Game/UI/UISequence.h"

#include <algorithm>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Component;

namespace {

// Lays out a parent before its children, with a time step of zero so that no time passes for them.
void UpdateLayoutTree(Component* component) {
    component->UpdateLayout(0.0f);
    for (Component* child = component->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        UpdateLayoutTree(child);
}

void OnScreenRemovedEvent(Component* screen) {
    UISequenceRegistry::GetInstance().OnScreenRemoved(screen);
}

}  // namespace

// Moving the generation on tells an Update that is in the middle of Perform that its action is
// gone.
void UISequence::Clear() {
    actions_.clear();
    current_ = 0;
    running_ = false;
    timeSincePerformed_ = 0.0f;
    timeWaited_ = 0.0f;
    ++generation_;
}

size_t UISequence::AddAction(UISequenceActionType type) {
    return AddAction(static_cast<int32_t>(type));
}

// Returns the action's index, 0 for the first, which stays valid until Clear because actions are
// only appended. Adding does not start the sequence. An unknown type is accepted here and only
// warned about when performed.
size_t UISequence::AddAction(int32_t type) {
    actions_.emplace_back();
    actions_.back().type = type;
    return actions_.size() - 1;
}

void UISequence::Perform(UISequenceAction& action) {
    // When the component is null, the actions that need one do nothing, but Update still marks
    // them performed and the sequence goes on to IsFinished.
    Component* component = action.component.Get();
    switch (static_cast<UISequenceActionType>(action.type)) {
        case UISequenceActionType::PlayAnimation:
            if (component != nullptr) component->PlayAnimation(action.name.c_str(), true);
            break;
        case UISequenceActionType::Enable:
            if (component != nullptr) {
                component->SetProperty("enabled", true);
                // Lays the newly enabled tree out at once instead of leaving it for a later layout
                // pass.
                UpdateLayoutTree(component);
            }
            break;
        case UISequenceActionType::Disable:
            if (component != nullptr) component->SetProperty("enabled", false);
            break;
        case UISequenceActionType::Callback:
            if (!action.callback.IsEmpty()) {
                // The callback may clear or refill this sequence: call a copy.
                const Gantry::Delegate0<void> callback = action.callback;
                callback();
            }
            break;
        case UISequenceActionType::RunSceneAction: {
            if (!action.sceneAction) break;
            // The component takes precedence; the scene node is used only when there is no
            // component.
            if (component != nullptr) {
                ComponentNodeAdapter::GetForComponent(component)->RunAction(action.sceneAction.Get());
            } else if (action.sceneNode) {
                action.sceneNode->RunAction(action.sceneAction.Get());
            }
            break;
        }
        case UISequenceActionType::EnableInput:
            if (component != nullptr) component->SetProperty("inputEnabled", true);
            break;
        case UISequenceActionType::DisableInput:
            if (component != nullptr) component->SetProperty("inputEnabled", false);
            break;
        case UISequenceActionType::PlaySound:
            // A negative id means no sound.
            if (action.soundId >= 0)
                AudioManager::GetInstance().PlaySound(action.soundId, AudioManager::kNoLimit);
            break;
        default:
            Gantry::WarningPrint("Invalid animation type\n");
            break;
    }
}

bool UISequence::IsFinished(const UISequenceAction& action) const {
    // A time of zero or more decides alone, even if an animation is still playing. A negative time
    // waits for the animation or scene action itself to end, and an action of another type then
    // stays current until the sequence is cleared.
    if (action.time >= 0.0f) return timeSincePerformed_ >= action.time;
    switch (static_cast<UISequenceActionType>(action.type)) {
        case UISequenceActionType::PlayAnimation: {
            Component* component = action.component.Get();
            return component == nullptr || !component->IsAnimationPlaying(action.name.c_str(), true);
        }
        case UISequenceActionType::RunSceneAction:
            return !action.sceneAction || action.sceneAction->IsDone();
        default:
            return false;
    }
}

// Performing and finishing take separate updates. With steps of 0.02, a delay of 0.05 and a time
// of 0.03, the action is performed on the third update (0.06 waited) and finishes on the fifth
// (0.04 since). The overshoot is not carried over: the next action starts waiting from zero.
void UISequence::Update(float dt) {
    if (!running_ || current_ >= actions_.size()) return;
    if (!actions_[current_].performed) {
        timeWaited_ += dt;
        if (timeWaited_ >= actions_[current_].delay) {
            const uint32_t generation = generation_;
            const size_t index = current_;
            Perform(actions_[index]);
            // If a callback cleared the sequence, this index may be out of range or belong to a
            // new action, so the flag is set only when the generation is unchanged.
            if (generation == generation_) actions_[index].performed = true;
        }
    } else {
        timeSincePerformed_ += dt;
        if (IsFinished(actions_[current_])) {
            ++current_;
            timeSincePerformed_ = 0.0f;
            timeWaited_ = 0.0f;
        }
    }
    // Stops after the last action or when a callback emptied the list; a list that was cleared and
    // refilled keeps running from its first action.
    running_ = current_ < actions_.size();
}

void UISequence::UpdateAll(float dt) {
    UISequenceRegistry::GetInstance().UpdateAll(dt);
}

UISequenceRegistry& UISequenceRegistry::GetInstance() {
    // The initialiser runs once, so the screen listener is added a single time. The registry is
    // never deleted, which keeps that listener valid until the process ends.
    static UISequenceRegistry* instance = [] {
        auto* registry = new UISequenceRegistry();
        Gantry::UIManager::GetInstance().screenRemoved.AddListener(
            Gantry::MakeDelegate(&OnScreenRemovedEvent));
        return registry;
    }();
    return *instance;
}

UISequence* UISequenceRegistry::CreateSequence(const char* name) {
    sequences_.push_back(std::make_unique<UISequence>(name != nullptr ? name : ""));
    return sequences_.back().get();
}

// Empties the sequence now but leaves the object alive until the next UpdateAll, since the call
// may come from its own callback. The caller must not use the pointer after that.
void UISequenceRegistry::DestroySequence(UISequence* sequence) {
    if (sequence == nullptr) return;
    sequence->Clear();
    retired_.push_back(sequence);
}

void UISequenceRegistry::UpdateAll(float dt) {
    // Deletes before the walk, when none of these sequences is being updated.
    if (!retired_.empty()) {
        std::erase_if(sequences_, [this](const std::unique_ptr<UISequence>& s) {
            return std::find(retired_.begin(), retired_.end(), s.get()) != retired_.end();
        });
        retired_.clear();
    }
    // By index: an action may create a sequence during the walk.
    for (size_t i = 0; i < sequences_.size(); ++i) sequences_[i]->Update(dt);
}

// The sequences stay registered and only lose their actions, so pointers to them remain valid.
void UISequenceRegistry::ClearAll() {
    for (auto& sequence : sequences_) sequence->Clear();
}

void UISequenceRegistry::OnScreenRemoved(Component* screen) {
    if (screen == nullptr) return;
    // A sequence belongs to a screen by having the screen's id as its name, so one with another
    // name keeps running after the removal.
    const std::string name = screen->GetId().CStr();
    ComponentNodeAdapter::StopAnimationsOfScreen(name.c_str());
    for (auto& sequence : sequences_) {
        if (sequence->GetName() == name) sequence->Clear();
    }
    ComponentPath::FlushScreen(name.c_str());
}

}  // namespace Tunemoor
