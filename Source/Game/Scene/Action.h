// Timed changes of scene nodes and the one scheduler that steps them. An
// action is started on its node once, stepped with each frame's time, and
// removed when it reports done.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class SceneNode;

// The classes the manager and the combining actions step directly, without a
// virtual call per level; every other class is stepped through its virtuals.
// Only the class itself sets its kind: a subclass that overrides the stepping
// sets it back to Other.
enum class ActionKind : uint8_t {
    Other,
    Delay,
    MoveTo,
    MoveBy,
    FadeIn,
    FadeOut,
    ScaleTo,
    Sequence,
    Spawn,
    RepeatForever,
    Ease,
};

class Action : public virtual Gantry::RefCountedBase {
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
    ActionKind GetKind() const { return kind_; }

protected:
    SceneNode* startTarget_ = nullptr;
    SceneNode* target_ = nullptr;
    int32_t tag_ = 0;
    ActionKind kind_ = ActionKind::Other;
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

class ActionManager {
public:
    static ActionManager& GetInstance();

    void AddAction(Action* action, SceneNode* target, bool paused);
    void RemoveAction(Action* action);
    void RemoveAllActionsFromTarget(SceneNode* target);
    void RemoveActionByTag(int32_t tag, SceneNode* target);
    Action* GetActionByTag(int32_t tag, SceneNode* target) const;
    void PauseTarget(SceneNode* target);
    void ResumeTarget(SceneNode* target);
    void Update(float dt);

    // Counts for tests and diagnostics.
    size_t GetEntryCount() const { return entries_.size(); }
    size_t GetActionCount(SceneNode* target) const;
    // Drops every entry (between tests; not during Update).
    void Reset();

private:
    struct ActionEntry {
        std::vector<Gantry::SmartPtr<Action>> actions;
        Gantry::SmartPtr<SceneNode> target;
        bool paused = false;
        // The snapshot keeps it alive while it is stepped.
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        // Emptied while another entry was being stepped: deleted when the
        // pass ends, so the walk's positions stay put.
        bool doomed = false;
    };

    ActionEntry* FindEntry(const SceneNode* target) const;
    void EraseAction(ActionEntry* entry, size_t index);
    void DeleteEntryAt(size_t index);

    std::vector<ActionEntry*> entries_;
    // Each target's entry, so that running or finding an action does not
    // walk every entry.
    std::unordered_map<const SceneNode*, ActionEntry*> entryOfTarget_;
    // Whether the pass doomed any entry; the sweep after it runs only then.
    bool anyDoomed_ = false;
    ActionEntry* currentEntry_ = nullptr;
    bool currentEntryRemoved_ = false;
    bool updating_ = false;
    Gantry::SmartPtr<Action> salvagedAction_;
    // The copy of the entry being stepped, taken only when its list changes
    // under the walk, kept to reuse its storage. It holds plain pointers: actions removed during the pass are parked in
    // removed_ until the pass ends, which keeps the snapshot's targets alive
    // without a count per step.
    std::vector<Action*> snapshot_;
    std::vector<Gantry::SmartPtr<Action>> removed_;
    // The current entry's actions are walked in its own list until something
    // removes one of them during the turn; that first removal copies the
    // list's first walkCount_ actions into snapshot_ and the walk goes on
    // over the copy. Actions appended meanwhile lie past walkCount_.
    bool snapshotTaken_ = false;
    size_t walkCount_ = 0;
    void TakeSnapshot(ActionEntry* entry);
    void StepEntry(ActionEntry* entry, float dt);
};

}  // namespace Tunemoor
