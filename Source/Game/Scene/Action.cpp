#include "Source/Game/Scene/Action.h"

#include <algorithm>

#include "Source/Game/Scene/SceneNode.h"
#include "engine/core/Debug.h"

namespace Tunemoor {

using Gantry::SmartPtr;

void IntervalAction::StartWithTarget(SceneNode* node) {
    Action::StartWithTarget(node);
    elapsed_ = 0.0f;
    firstTick_ = true;
}

void IntervalAction::Step(float dt) {
    // The time of the first step after a start is not counted.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.0f;
    } else {
        elapsed_ += dt;
    }
    UpdateAction(this, std::min(1.0f, elapsed_ / duration_));
}

ActionManager& ActionManager::GetInstance() {
    static ActionManager* instance = new ActionManager();
    return *instance;
}

ActionManager::ActionEntry* ActionManager::FindEntry(const SceneNode* target) const {
    auto it = entryOfTarget_.find(target);
    return it != entryOfTarget_.end() ? it->second : nullptr;
}

void ActionManager::AddAction(Action* action, SceneNode* target, bool paused) {
    if (action == nullptr || target == nullptr) return;
    SmartPtr<Action> keep(action);
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) {
        entry = new ActionEntry();
        entry->target = target;
        entry->paused = paused;
        entries_.push_back(entry);
        entryOfTarget_[target] = entry;
    }
    entry->doomed = false;
    entry->actions.push_back(keep);
    action->StartWithTarget(target);
}

void ActionManager::TakeSnapshot(ActionEntry* entry) {
    if (!updating_ || entry != currentEntry_ || snapshotTaken_) return;
    snapshot_.clear();
    for (size_t i = 0; i < walkCount_; ++i) snapshot_.push_back(entry->actions[i].Get());
    snapshotTaken_ = true;
}

void ActionManager::EraseAction(ActionEntry* entry, size_t index) {
    TakeSnapshot(entry);
    if (updating_) removed_.push_back(entry->actions[index]);
    entry->actions.erase(entry->actions.begin() + static_cast<std::ptrdiff_t>(index));
}

void ActionManager::RemoveAction(Action* action) {
    if (action == nullptr) return;
    ActionEntry* entry = FindEntry(action->GetStartTarget());
    if (entry == nullptr) {
        Gantry::DebugPrint("uh oh\n");
        return;
    }
    auto it = std::find_if(entry->actions.begin(), entry->actions.end(),
                           [action](const SmartPtr<Action>& a) { return a.Get() == action; });
    if (it != entry->actions.end()) EraseAction(entry, static_cast<size_t>(it - entry->actions.begin()));
}

void ActionManager::DeleteEntryAt(size_t index) {
    ActionEntry* entry = entries_[index];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    entryOfTarget_.erase(entry->target.Get());
    delete entry;
}

void ActionManager::RemoveAllActionsFromTarget(SceneNode* target) {
    if (target == nullptr) return;
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return;
    if (entry->currentAction && !entry->currentActionSalvaged &&
        std::any_of(entry->actions.begin(), entry->actions.end(),
                    [entry](const SmartPtr<Action>& a) { return a.Get() == entry->currentAction; })) {
        entry->currentActionSalvaged = true;
        salvagedAction_ = entry->currentAction;
    }
    TakeSnapshot(entry);
    // Releasing may destroy actions whose destructors release nodes; empty
    // the list first so nothing reaches it half-cleared.
    std::vector<SmartPtr<Action>> released;
    released.swap(entry->actions);
    if (updating_) {
        for (auto& action : released) removed_.push_back(std::move(action));
    }
    released.clear();
    if (entry == currentEntry_) {
        currentEntryRemoved_ = true;
    } else if (updating_) {
        entry->doomed = true;
        anyDoomed_ = true;
    } else {
        auto it = std::find(entries_.begin(), entries_.end(), entry);
        if (it != entries_.end()) DeleteEntryAt(static_cast<size_t>(it - entries_.begin()));
    }
}

void ActionManager::RemoveActionByTag(int32_t tag, SceneNode* target) {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) {
        Gantry::DebugPrint("uh oh\n");
        return;
    }
    auto it = std::find_if(entry->actions.begin(), entry->actions.end(),
                           [tag](const SmartPtr<Action>& a) { return a->GetTag() == tag; });
    if (it != entry->actions.end()) EraseAction(entry, static_cast<size_t>(it - entry->actions.begin()));
}

Action* ActionManager::GetActionByTag(int32_t tag, SceneNode* target) const {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return nullptr;
    for (const auto& action : entry->actions) {
        if (action->GetTag() == tag) return action.Get();
    }
    return nullptr;
}

void ActionManager::PauseTarget(SceneNode* target) {
    if (ActionEntry* entry = FindEntry(target)) entry->paused = true;
}

void ActionManager::ResumeTarget(SceneNode* target) {
    if (ActionEntry* entry = FindEntry(target)) entry->paused = false;
}

size_t ActionManager::GetActionCount(SceneNode* target) const {
    ActionEntry* entry = FindEntry(target);
    return entry != nullptr ? entry->actions.size() : 0;
}

void ActionManager::Reset() {
    std::vector<ActionEntry*> entries;
    entries.swap(entries_);
    entryOfTarget_.clear();
    anyDoomed_ = false;
    for (ActionEntry* entry : entries) delete entry;
    salvagedAction_ = nullptr;
}

void ActionManager::StepEntry(ActionEntry* entry, float dt) {
    // Actions added meanwhile wait for the next frame; removed ones still
    // finish this step from the copy the first removal takes.
    snapshotTaken_ = false;
    walkCount_ = entry->actions.size();
    for (size_t i = 0; i < walkCount_; ++i) {
        Action* action = snapshotTaken_ ? snapshot_[i] : entry->actions[i].Get();
        entry->currentAction = action;
        entry->currentActionSalvaged = false;
        StepAction(action, dt);
        if (entry->currentActionSalvaged) {
            entry->currentAction = nullptr;
            salvagedAction_ = nullptr;
        } else if (IsActionDone(action)) {
            action->Stop();
            entry->currentAction = nullptr;
            RemoveAction(action);
        }
        entry->currentAction = nullptr;
    }
    snapshotTaken_ = false;
    walkCount_ = 0;
}

void ActionManager::Update(float dt) {
    updating_ = true;
    size_t position = 0;
    while (position < entries_.size()) {
        ActionEntry* entry = entries_[position];
        currentEntry_ = entry;
        currentEntryRemoved_ = false;
        // Stepping waits mostly on loading each entry's objects one after the
        // other; start loading the next entry's list and first action now.
        if (position + 1 < entries_.size()) {
            const ActionEntry* next = entries_[position + 1];
            if (!next->actions.empty()) __builtin_prefetch(next->actions.front().Get());
        }
        if (!entry->paused) StepEntry(entry, dt);
        if (!currentEntryRemoved_ && entry->actions.empty()) {
            DeleteEntryAt(position);
        } else {
            ++position;
        }
    }
    currentEntry_ = nullptr;
    updating_ = false;
    // Released after the pass: their destructors may release nodes and
    // actions, and nothing else refers to them now.
    std::vector<SmartPtr<Action>> removed;
    removed.swap(removed_);
    removed.clear();
    if (!anyDoomed_) return;
    anyDoomed_ = false;
    for (size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i]->doomed && entries_[i]->actions.empty()) DeleteEntryAt(i);
    }
}

}  // namespace Tunemoor
