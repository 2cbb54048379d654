#include "Source/Game/Scene/Action.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

using Gantry::SmartPtr;

namespace {
// How many records ahead of the one stepped its node is fetched.
constexpr size_t kNodePrefetchDistance = 8;
}  // namespace

void Action::ResolveKind() const {
    if (typeid(*this) != *kindClass_) kind_ = ActionKind::Other;
    kindClass_ = nullptr;
}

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

ptrdiff_t ActionManager::FindRecord(const ActionEntry* entry, const Action* action) const {
    auto first = std::lower_bound(links_.begin(), links_.end(), entry->order,
                                  [](const RecordLinks& l, uint64_t order) { return l.order < order; });
    for (auto it = first; it != links_.end() && it->order == entry->order; ++it) {
        if (it->action == action && !it->removed) return it - links_.begin();
    }
    return -1;
}

void ActionManager::InsertRecord(Action* action, ActionEntry* entry) {
    auto after = std::upper_bound(links_.begin(), links_.end(), entry->order,
                                  [](uint64_t order, const RecordLinks& l) { return order < l.order; });
    const ptrdiff_t at = after - links_.begin();
    RecordLinks links;
    links.action = action;
    links.entry = entry;
    links.order = entry->order;
    links_.insert(after, std::move(links));
    StepRecord record;
    record.paused = entry->paused;
    records_.insert(records_.begin() + at, record);
}

void ActionManager::RetireRecord(ptrdiff_t index) {
    if (index < 0) return;
    const auto i = static_cast<size_t>(index);
    StepRecord& record = records_[i];
    RecordLinks& links = links_[i];
    record.HandBack(links.objects);
    if (!updating_) {
        records_.erase(records_.begin() + index);
        links_.erase(links_.begin() + index);
        return;
    }
    links.removed = true;
    firstRetired_ = std::min(firstRetired_, i);
    // Later in the turn under way: it still takes this pass's step.
    if (!(IsCurrentEntry(links.entry) && i > current_)) record.gone = true;
}

void ActionManager::SetRecordsPaused(const ActionEntry* entry, bool paused) {
    auto first = std::lower_bound(links_.begin(), links_.end(), entry->order,
                                  [](const RecordLinks& l, uint64_t order) { return l.order < order; });
    for (auto it = first; it != links_.end() && it->order == entry->order; ++it)
        records_[static_cast<size_t>(it - links_.begin())].paused = paused;
}

void ActionManager::AddAction(Action* action, SceneNode* target, bool paused) {
    if (action == nullptr || target == nullptr) return;
    SmartPtr<Action> keep(action);
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) {
        entry = new ActionEntry();
        entry->target = target;
        entry->paused = paused;
        entry->order = nextOrder_++;
        entryOfTarget_[target] = entry;
    }
    entry->keepOnePass = false;
    entry->actions.push_back(keep);
    // Listed before the start, which may run code that adds or removes
    // actions: the order stays the order of the calls.
    if (updating_) {
        // An entry whose turn is under way or over waits for the next pass.
        const bool stepThisPass = currentEntry_ != nullptr && entry->order > currentEntry_->order;
        pending_.push_back({action, entry, stepThisPass});
        if (stepThisPass) ++pendingToStep_;
    } else {
        InsertRecord(action, entry);
    }
    action->StartWithTarget(target);
}

void ActionManager::NoteEmptied(ActionEntry* entry) {
    if (std::find(emptied_.begin(), emptied_.end(), entry) == emptied_.end()) emptied_.push_back(entry);
}

void ActionManager::EraseAction(ActionEntry* entry, size_t index) {
    RetireRecord(FindRecord(entry, entry->actions[index].Get()));
    if (updating_) removed_.push_back(entry->actions[index]);
    entry->actions.erase(entry->actions.begin() + static_cast<std::ptrdiff_t>(index));
    if (entry->actions.empty()) NoteEmptied(entry);
}

void ActionManager::RemoveAction(Action* action) {
    if (action == nullptr) return;
    ActionEntry* entry = FindEntry(action->GetStartTarget());
    if (entry == nullptr) {
        std::printf("uh oh\n");
        return;
    }
    auto it = std::find_if(entry->actions.begin(), entry->actions.end(),
                           [action](const SmartPtr<Action>& a) { return a.Get() == action; });
    if (it != entry->actions.end()) EraseAction(entry, static_cast<size_t>(it - entry->actions.begin()));
}

void ActionManager::DeleteEntry(ActionEntry* entry) {
    entryOfTarget_.erase(entry->target.Get());
    delete entry;
}

void ActionManager::RemoveAllActionsFromTarget(SceneNode* target) {
    if (target == nullptr) return;
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return;
    if (currentAction_ != nullptr && !currentActionSalvaged_ && IsCurrentEntry(entry) &&
        std::any_of(entry->actions.begin(), entry->actions.end(),
                    [this](const SmartPtr<Action>& a) { return a.Get() == currentAction_; })) {
        currentActionSalvaged_ = true;
        salvagedAction_ = currentAction_;
    }
    for (const SmartPtr<Action>& action : entry->actions) RetireRecord(FindRecord(entry, action.Get()));
    // Releasing may destroy actions whose destructors release nodes; empty
    // the list first so nothing reaches it half-cleared.
    std::vector<SmartPtr<Action>> released;
    released.swap(entry->actions);
    if (updating_) {
        for (auto& action : released) removed_.push_back(std::move(action));
    }
    released.clear();
    if (IsCurrentEntry(entry)) {
        entry->keepOnePass = true;
        NoteEmptied(entry);
    } else if (updating_) {
        NoteEmptied(entry);
    } else {
        // Another call may have left it on the list of emptied entries.
        emptied_.erase(std::remove(emptied_.begin(), emptied_.end(), entry), emptied_.end());
        DeleteEntry(entry);
    }
}

void ActionManager::RemoveActionByTag(int32_t tag, SceneNode* target) {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) {
        std::printf("uh oh\n");
        return;
    }
    auto it = std::find_if(entry->actions.begin(), entry->actions.end(),
                           [tag](const SmartPtr<Action>& a) { return a->GetTag() == tag; });
    if (it != entry->actions.end()) EraseAction(entry, static_cast<size_t>(it - entry->actions.begin()));
}

Action* ActionManager::GetActionByTag(int32_t tag, SceneNode* target) {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return nullptr;
    for (const auto& action : entry->actions) {
        if (action->GetTag() != tag) continue;
        // The caller may read or change the object: its record gives the
        // stepping back to it and loads again after the next step.
        const ptrdiff_t index = FindRecord(entry, action.Get());
        if (index >= 0)
            records_[static_cast<size_t>(index)].HandBack(links_[static_cast<size_t>(index)].objects);
        return action.Get();
    }
    return nullptr;
}

void ActionManager::PauseTarget(SceneNode* target) {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return;
    entry->paused = true;
    // Its turn goes on as it began.
    if (IsCurrentEntry(entry)) {
        pausedInTurn_.push_back(entry);
    } else {
        SetRecordsPaused(entry, true);
    }
}

void ActionManager::ResumeTarget(SceneNode* target) {
    ActionEntry* entry = FindEntry(target);
    if (entry == nullptr) return;
    entry->paused = false;
    SetRecordsPaused(entry, false);
}

size_t ActionManager::GetActionCount(SceneNode* target) const {
    ActionEntry* entry = FindEntry(target);
    return entry != nullptr ? entry->actions.size() : 0;
}

size_t ActionManager::GetLoadedCount() const {
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [](const StepRecord& r) { return r.IsLoaded(); }));
}

size_t ActionManager::GetProgrammedCount() const {
    size_t count = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].IsLoaded() && links_[i].stretch >= 0) ++count;
    }
    return count;
}

void ActionManager::Reset() {
    records_.clear();
    links_.clear();
    pending_.clear();
    pendingToStep_ = 0;
    emptied_.clear();
    pausedInTurn_.clear();
    firstRetired_ = SIZE_MAX;
    std::vector<ActionEntry*> entries;
    for (auto& [target, entry] : entryOfTarget_) entries.push_back(entry);
    entryOfTarget_.clear();
    for (ActionEntry* entry : entries) delete entry;
    salvagedAction_ = nullptr;
}

void ActionManager::StepObjects(Action* action, float dt) {
    currentAction_ = action;
    currentActionSalvaged_ = false;
    StepAction(action, dt);
    if (currentActionSalvaged_) {
        currentAction_ = nullptr;
        salvagedAction_ = nullptr;
    } else if (IsActionDone(action)) {
        action->Stop();
        currentAction_ = nullptr;
        RemoveAction(action);
    }
    currentAction_ = nullptr;
}

void ActionManager::StepThroughObjects(size_t index, float dt) {
    Action* action = links_[index].action;
    records_[index].HandBack(links_[index].objects);
    currentEntry_ = links_[index].entry;
    current_ = index;
    StepObjects(action, dt);
    currentEntry_ = nullptr;
    // The walk's arrays do not move during a pass.
    if (!links_[index].removed) LoadRecord(index);
}

void ActionManager::LoadRecord(size_t index) {
    StepRecord& record = records_[index];
    RecordLinks& links = links_[index];
    record.Load(links.action, links.objects);
    links.stretch = -1;
    if (!record.IsLoaded()) return;
    if (!links.programChecked) {
        links.programChecked = true;
        links.stretchCount = StepRecord::BuildProgram(links.action, links.program, links.repeats);
    }
    if (links.program)
        links.stretch =
            static_cast<int8_t>(record.FindStretch(links.objects, links.program.get(), links.stretchCount));
}

void ActionManager::StepPendingBefore(uint64_t order, size_t index, float dt) {
    for (;;) {
        // The earliest in stepping order: by entry, then as added.
        PendingAction* next = nullptr;
        for (PendingAction& p : pending_) {
            if (p.stepThisPass && p.entry->order < order &&
                (next == nullptr || p.entry->order < next->entry->order))
                next = &p;
        }
        if (next == nullptr) return;
        next->stepThisPass = false;
        --pendingToStep_;
        ActionEntry* entry = next->entry;
        Action* action = next->action;
        const auto& list = entry->actions;
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [action](const SmartPtr<Action>& a) { return a.Get() == action; });
        if (!listed || entry->paused) continue;
        // Every record of its entry lies before index and has had its step.
        currentEntry_ = entry;
        current_ = index;
        StepObjects(action, dt);
        currentEntry_ = nullptr;
    }
}

void ActionManager::Update(float dt) {
    updating_ = true;
    const size_t count = records_.size();
    // The arrays stay where they are until the pass ends (records join and
    // leave only then): the walk keeps their addresses rather than reading
    // them again after every step that may have run other code.
    StepRecord* const records = records_.data();
    RecordLinks* const links = links_.data();
    for (size_t i = 0; i < count; ++i) {
        // The records lie in one array, their nodes anywhere: ask for the
        // node of a record a few steps ahead while this one is stepped.
        if (i + kNodePrefetchDistance < count) __builtin_prefetch(records[i + kNodePrefetchDistance].node, 1);
        if (pendingToStep_ != 0) StepPendingBefore(links[i].order, i, dt);
        StepRecord& record = records[i];
        if (record.paused || record.gone) continue;
        if (record.IsLoaded()) {
            const StepRecord::Outcome outcome = record.Step(dt);
            if (outcome == StepRecord::Outcome::Stepped) continue;
            RecordLinks& link = links[i];
            // A program's stretch ends: the record goes on to the next one
            // (or back to the first) without the objects stepping.
            const int stretch = link.stretch;
            if (outcome == StepRecord::Outcome::HandOver) {
                if (stretch >= 0) {
                    record.HandOverByProgram(dt, link.objects, link.program[stretch],
                                             link.program[stretch + 1]);
                    link.stretch = static_cast<int8_t>(stretch + 1);
                } else {
                    record.HandOver(dt, link.objects);
                }
                continue;
            }
            if (link.repeats && stretch >= 0 && stretch == link.stretchCount - 1 && record.EndsCycle(dt)) {
                record.RestartByProgram(link.objects, link.program[stretch], link.program[0]);
                link.stretch = 0;
                continue;
            }
        }
        StepThroughObjects(i, dt);
    }
    if (pendingToStep_ != 0) StepPendingBefore(UINT64_MAX, count, dt);
    FinishPass();
}

void ActionManager::FinishPass() {
    updating_ = false;
    current_ = 0;
    pendingToStep_ = 0;
    if (firstRetired_ != SIZE_MAX) {
        size_t kept = firstRetired_;
        firstRetired_ = SIZE_MAX;
        for (size_t i = kept; i < records_.size(); ++i) {
            if (links_[i].removed) continue;
            if (kept != i) {
                records_[kept] = records_[i];
                links_[kept] = std::move(links_[i]);
            }
            ++kept;
        }
        records_.resize(kept);
        links_.resize(kept);
    }
    // Added during the pass and still listed: they take their first step
    // next frame.
    std::vector<PendingAction> pending;
    pending.swap(pending_);
    for (const PendingAction& p : pending) {
        const auto& list = p.entry->actions;
        if (std::any_of(list.begin(), list.end(),
                        [&p](const SmartPtr<Action>& a) { return a.Get() == p.action; }))
            InsertRecord(p.action, p.entry);
    }
    for (ActionEntry* entry : pausedInTurn_) SetRecordsPaused(entry, entry->paused);
    pausedInTurn_.clear();
    // Released after the pass: their destructors may release nodes and
    // actions, and nothing else refers to them now.
    std::vector<SmartPtr<Action>> removed;
    removed.swap(removed_);
    removed.clear();
    std::vector<ActionEntry*> emptied;
    emptied.swap(emptied_);
    for (ActionEntry* entry : emptied) {
        if (!entry->actions.empty()) continue;
        if (entry->keepOnePass) {
            entry->keepOnePass = false;
            emptied_.push_back(entry);
            continue;
        }
        DeleteEntry(entry);
    }
}

}  // namespace Tunemoor
