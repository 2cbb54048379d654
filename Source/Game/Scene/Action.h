// Timed changes of scene nodes and the one scheduler that steps them. An
// action is started on its node once, stepped with each frame's time, and
// removed when it reports done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Source/Game/Scene/ActionKind.h"
#include "Source/Game/Scene/ActionStepRecord.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class SceneNode;

class Action : public virtual Gantry::RefCountedBase {
    friend struct StepRecord;

public:
    Action() = default;
    ~Action() override = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    virtual void ResetDuration() {}
    virtual bool IsDone() const { return true; }
    virtual void StartWithTarget(SceneNode* node) { startTarget_ = target_ = node; }
    virtual void Stop() { target_ = nullptr; }
    virtual void Step(float) {}
    // t is the progress, 0..1.
    virtual void Update(float) {}

    SceneNode* GetTarget() const { return target_; }
    SceneNode* GetStartTarget() const { return startTarget_; }
    int32_t GetTag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    ActionKind GetKind() const {
        if (kindClass_ != nullptr) ResolveKind();
        return kind_;
    }

protected:
    // Called by the constructor of the class that owns the kind.
    template <typename Class>
    void SetKind(ActionKind kind) {
        kind_ = kind;
        kindClass_ = &typeid(Class);
    }

    SceneNode* startTarget_ = nullptr;
    SceneNode* target_ = nullptr;
    int32_t tag_ = 0;

private:
    // Settled on first use, once the object is fully built.
    void ResolveKind() const;

    mutable ActionKind kind_ = ActionKind::Other;
    mutable const std::type_info* kindClass_ = nullptr;
};

// Step, Update and IsDone of any action: the classes of a known kind are
// called directly (their bodies inline into one another), the rest through
// their virtuals. The result is the same as the virtual call's.
void StepAction(Action* action, float dt);
void UpdateAction(Action* action, float t);
bool IsActionDone(const Action* action);

class TimedAction : public Action {
public:
    // A zero duration would divide by zero in the progress.
    static constexpr float kMinimumDuration = 1e-8f;
    static float SafeDuration(float d) { return d == 0.0f ? kMinimumDuration : d; }

    float GetDuration() const { return duration_; }

protected:
    float duration_ = 0.0f;
};

class InstantAction : public TimedAction {
public:
    void ResetDuration() override { duration_ = 0.0f; }
    bool IsDone() const override { return true; }
};

class IntervalAction : public TimedAction {
    friend struct StepRecord;

public:
    explicit IntervalAction(float duration) { duration_ = SafeDuration(duration); }

    bool IsDone() const override { return duration_ <= elapsed_; }
    void StartWithTarget(SceneNode* node) override;
    void Step(float dt) override;

    float GetElapsed() const { return elapsed_; }
    void SetElapsed(float elapsed) { elapsed_ = elapsed; }

protected:
    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};

// Steps every running action once a frame. The actions of one node run in
// the order they were started, the nodes in the order they first got one.
class ActionManager {
public:
    static ActionManager& GetInstance();

    void AddAction(Action* action, SceneNode* target, bool paused);
    void RemoveAction(Action* action);
    void RemoveAllActionsFromTarget(SceneNode* target);
    void RemoveActionByTag(int32_t tag, SceneNode* target);
    // The running action found is brought up to date, so its object can be
    // read and changed.
    Action* GetActionByTag(int32_t tag, SceneNode* target);
    void PauseTarget(SceneNode* target);
    void ResumeTarget(SceneNode* target);
    void Update(float dt);

    // Counts for tests and diagnostics.
    size_t GetEntryCount() const { return entryOfTarget_.size(); }
    size_t GetActionCount(SceneNode* target) const;
    // Running actions whose step this frame needs none of their objects.
    size_t GetLoadedCount() const;
    // Loaded ones whose records also make their hand-overs and restarts.
    size_t GetProgrammedCount() const;
    // Drops every entry (between tests; not during Update).
    void Reset();

private:
    struct ActionEntry {
        // Owns the actions; the records refer to them.
        std::vector<Gantry::SmartPtr<Action>> actions;
        Gantry::SmartPtr<SceneNode> target;
        // Place in the stepping order.
        uint64_t order = 0;
        bool paused = false;
        // Emptied during its own turn: kept until the next pass ends.
        bool keepOnePass = false;
    };
    // A record's links, beside the records so the walk does not load them.
    struct RecordLinks {
        Action* action = nullptr;
        ActionEntry* entry = nullptr;
        StepRecord::Objects objects;
        // The program of a tree of sequences over plain parts (see
        // StepRecord), and the stretch the record is at in it, or -1.
        std::unique_ptr<StepRecord::Stretch[]> program;
        uint8_t stretchCount = 0;
        int8_t stretch = -1;
        // The tree was looked at for a program (it never changes shape).
        bool programChecked = false;
        bool repeats = false;
        uint64_t order = 0;
        bool removed = false;
    };
    struct PendingAction {
        Action* action;
        ActionEntry* entry;
        // Its entry's turn is still to come in this pass: it is stepped at
        // the end of that turn.
        bool stepThisPass;
    };

    ActionEntry* FindEntry(const SceneNode* target) const;
    // The first record of the action that has not left, or -1.
    ptrdiff_t FindRecord(const ActionEntry* entry, const Action* action) const;
    void InsertRecord(Action* action, ActionEntry* entry);
    // The record leaves with its state handed back; during a pass it stays
    // in place (stepped through its objects if its entry's turn has not
    // reached it) until the pass ends.
    void RetireRecord(ptrdiff_t index);
    void SetRecordsPaused(const ActionEntry* entry, bool paused);
    void EraseAction(ActionEntry* entry, size_t index);
    void NoteEmptied(ActionEntry* entry);
    void DeleteEntry(ActionEntry* entry);
    // Steps the action through its objects and removes it when done.
    void StepObjects(Action* action, float dt);
    void StepThroughObjects(size_t index, float dt);
    // Loads the record from its objects and finds its stretch in the
    // program, built on the first load.
    void LoadRecord(size_t index);
    // Steps the actions added during this pass to entries ordered before
    // the given place, whose turn has come.
    void StepPendingBefore(uint64_t order, size_t index, float dt);
    void FinishPass();
    bool IsCurrentEntry(const ActionEntry* entry) const { return entry != nullptr && entry == currentEntry_; }

    std::unordered_map<const SceneNode*, ActionEntry*> entryOfTarget_;
    uint64_t nextOrder_ = 0;
    // In stepping order: by entry, then by start.
    std::vector<StepRecord> records_;
    std::vector<RecordLinks> links_;
    // The first record retired during the pass; the compaction starts there.
    size_t firstRetired_ = SIZE_MAX;
    // Added during a pass: they join the records when it ends.
    std::vector<PendingAction> pending_;
    // Entries left without actions; deleted when a pass ends.
    std::vector<ActionEntry*> emptied_;
    // Paused during their own turn: their records follow when the pass ends.
    std::vector<ActionEntry*> pausedInTurn_;
    size_t pendingToStep_ = 0;
    bool updating_ = false;
    // While an action steps through its objects: its entry and its place.
    ActionEntry* currentEntry_ = nullptr;
    size_t current_ = 0;
    Action* currentAction_ = nullptr;
    bool currentActionSalvaged_ = false;
    Gantry::SmartPtr<Action> salvagedAction_;
    // Removed during the pass, released when it ends: a record being walked
    // may still point at them.
    std::vector<Gantry::SmartPtr<Action>> removed_;
};

}  // namespace Tunemoor
