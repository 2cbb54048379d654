// Timed changes of scene nodes and the one scheduler that steps them. An
// action is started on its node once, stepped with each frame's time, and
// removed when it reports done.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class SceneNode;

// The common actions name themselves, so that stepping them (and the actions
// inside them) takes a direct call instead of a virtual hop per level. Every
// other action is kOther and goes through its virtual operations. Only final
// classes take a kind: a subclass could otherwise override what the direct
// call skips.
enum class ActionKind : uint8_t {
    kOther,
    kRepeatForever,
    // The interval kinds: the base Step and IsDone, their own Update.
    kSequence,
    kMoveBy,
    kFadeIn,
    kFadeOut,
    kScaleTo,
    kScaleXYTo,
    kDelayTime,
    kRotateBy,
    kRotateTo,
    kEaseIn,
    kEaseOut,
    kEaseLinearCubicBlend,
    kEaseSineInOut,
    kEaseExponentialInOut,
    kEaseExponentialIn,
    kEaseElasticOut,
    kEaseBackOut,
    kEaseQuadIn,
    kEaseQuadOut,
    kEaseQuadInOut,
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
    ActionKind kind_ = ActionKind::kOther;
};

// The virtual operations, taken directly for the kinds above (Actions.cpp).
void StepAction(Action* action, float dt);
void UpdateAction(Action* action, float t);
bool ActionIsDone(const Action* action);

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
    // The clock part of Step: advances the time and gives the progress.
    float Advance(float dt) {
        // The time of the first step after a start is not counted.
        if (firstTick_) {
            firstTick_ = false;
            elapsed_ = 0.0f;
        } else {
            elapsed_ += dt;
        }
        return std::min(1.0f, elapsed_ / duration_);
    }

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
    // The snapshot of the entry being stepped, kept to reuse its storage. It
    // holds plain pointers: actions removed during the pass are parked in
    // removed_ until the pass ends, which keeps the snapshot's targets alive
    // without a count per step.
    std::vector<Action*> snapshot_;
    std::vector<Gantry::SmartPtr<Action>> removed_;
};

}  // namespace Tunemoor
