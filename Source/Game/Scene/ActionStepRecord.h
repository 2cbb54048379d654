// The per-frame state of one running action, kept by the manager in one
// array walked in order, so that a frame steps most actions without loading
// the objects of their trees.
//
// A record covers the stretch of an action's life in which one plain action
// (a move, fade, scale or wait, perhaps under one ease) is the running leaf
// of its tree: the clock of the action's interval, the splits of the
// sequences above the leaf and the leaf's own figures. Stepping it within
// that stretch does exactly what the objects would. A sequence's split into
// a plain part is handed over by that sequence alone, and the record loads
// the new part from there (Step returns HandOver). A start, the end, or any
// tree of other classes is left to the objects themselves (Step returns
// Objects); the manager then loads the record again from the objects. While
// a record is loaded, the objects keep the state they had when it was
// loaded, less the few figures the stretch changes; HandBack writes those
// back.
//
// A tree made only of sequences over plain parts has a program: its
// stretches in order, with the objects each one's start and end change.
// From it the record makes the hand-overs (and a RepeatForever's restarts)
// itself: it writes into those objects what their own updates would, without
// reading the tree, and loads the next stretch from the program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Source/Game/Scene/ActionKind.h"
#include "Source/Game/Scene/EaseCurve.h"
#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

class Action;
class EaseAction;
class IntervalAction;
class Sequence;

struct StepRecord {
    // Sequences nested deeper above the leaf are stepped by their objects.
    static constexpr int kMaxLevels = 3;
    // The most leaves a tree within those levels has.
    static constexpr int kMaxStretches = 1 << kMaxLevels;

    SceneNode* node = nullptr;
    float elapsed = 0.0f;
    float duration = 0.0f;
    // The split of each sequence above the leaf, outermost first.
    float split[kMaxLevels] = {0.0f, 0.0f, 0.0f};
    // The leaf's figures: MoveTo start x, y and delta x, y; MoveBy delta x,
    // y; ScaleTo start and delta.
    float figure[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rate = 0.0f;
    // MoveBy's previous progress.
    float previous = 0.0f;
    // The progress last given to the leaf by its ease.
    float eased = 0.0f;
    // The running leaf's kind while loaded; Other: stepped through its
    // objects.
    ActionKind kind = ActionKind::Other;
    uint8_t levels = 0;
    // Per level: the leaf lies in the sequence's second part; the second
    // part is instant.
    uint8_t secondPart = 0;
    uint8_t secondInstant = 0;
    // Per level: when the leaf's part ends, the sequence's next part is a
    // plain action started and loaded without the rest of the tree.
    uint8_t handOver = 0;
    // The level of the sequence whose split the last Step reached.
    uint8_t splitLevel = 0;
    EaseCurve curve = EaseCurve::Custom;
    // The flags share one byte: a record stays within one cache line.
    // The node's class keeps the base accessors: its fields are written
    // directly, as those accessors would.
    bool direct : 1 = false;
    bool paused : 1 = false;
    // Left the manager; skipped until the array is compacted.
    bool gone : 1 = false;
    // Stepped since it was loaded: the objects lag behind.
    bool stepped : 1 = false;

    // The objects whose figures a loaded record changes; kept beside the
    // record for the hand-back.
    struct Objects {
        IntervalAction* clock = nullptr;
        IntervalAction* leaf = nullptr;
        // The sequences above the leaf, outermost first.
        Sequence* sequence[kMaxLevels] = {nullptr, nullptr, nullptr};
    };

    enum class Outcome : uint8_t {
        Stepped,
        // A split with a plain next part: HandOver takes the step.
        HandOver,
        // The objects take the step.
        Objects,
    };

    // The plain actions a record can step: a wait, move, fade or scale.
    static constexpr bool IsPlainLeaf(ActionKind leaf) {
        return leaf >= ActionKind::Delay && leaf <= ActionKind::ScaleTo;
    }
    bool IsLoaded() const { return IsPlainLeaf(kind); }

    // Loads the record from the objects of a started action; stays Other
    // when its tree is not one a record can carry at this point.
    void Load(Action* root, Objects& objects);
    // Writes the figures the record changed back into the objects and leaves
    // the stepping to them.
    void HandBack(const Objects& objects);
    // Back to an unloaded record; the node's pause stays.
    void Unload();
    // The step Step left at the split of splitLevel: the sequence there
    // ends its part and starts the next, as its own update would, and the
    // record loads the next part. Unloaded when the new stretch is not one
    // it carries.
    void HandOver(float dt, Objects& objects);

    // One stretch of a sequence tree whose every part is plain: the record's
    // shape while that stretch's leaf runs, and the objects its start and
    // its end change. A program lists a tree's stretches in order.
    struct Stretch {
        float split[kMaxLevels] = {0.0f, 0.0f, 0.0f};
        float rate = 0.0f;
        // MoveTo's end x, y; MoveBy's delta x, y; ScaleTo's end.
        float figure[2] = {0.0f, 0.0f};
        float leafDuration = 0.0f;
        ActionKind kind = ActionKind::Other;
        EaseCurve curve = EaseCurve::Custom;
        uint8_t levels = 0;
        uint8_t secondPart = 0;
        uint8_t secondInstant = 0;
        uint8_t handOver = 0;
        IntervalAction* leaf = nullptr;
        EaseAction* ease = nullptr;
        Sequence* sequence[kMaxLevels] = {nullptr, nullptr, nullptr};
    };
    // The stretches of the tree a started root runs, when it is a sequence
    // of plain parts the records carry throughout; its count (0: none).
    // repeats: the root is a RepeatForever over that sequence, restarted by
    // the record.
    static uint8_t BuildProgram(Action* root, std::unique_ptr<Stretch[]>& program, bool& repeats);
    // The program's stretch the loaded record is at, or -1.
    int FindStretch(const Objects& objects, const Stretch* program, uint8_t count) const;
    // The hand-over Step asked for, done from the program: the objects get
    // the same writes the sequence's own update would make, without the
    // record reading them.
    void HandOverByProgram(float dt, Objects& objects, const Stretch& ending, const Stretch& next);
    // The repeat's end this step reaches: the last stretch's leaf ends and
    // the tree starts again from the program's first stretch, as the
    // RepeatForever would do it.
    bool EndsCycle(float dt) const { return duration <= elapsed + dt; }
    void RestartByProgram(Objects& objects, const Stretch& ending, const Stretch& first);

    // One frame.
    Outcome Step(float dt) {
        const float now = elapsed + dt;
        // The end is the objects' business, and so is a repeat's restart
        // unless the record has the tree's program.
        if (!(now < duration)) return Outcome::Objects;
        return StepTo(now);
    }

private:
    // The clock at now, short of its end. Inlined (with Apply) into the
    // manager's walk, where nearly every frame of every record goes.
    [[gnu::always_inline]] Outcome StepTo(float now) {
        float t = std::min(1.0f, now / duration);
        for (int level = 0; level < levels; ++level) {
            const float s = split[level];
            if ((secondPart >> level) & 1) {
                if (t < s) return Outcome::Objects;
                t = ((secondInstant >> level) & 1) ? 1.0f : (t - s) / (1.0f - s);
            } else {
                if (!(t < s)) {
                    if (!((handOver >> level) & 1)) return Outcome::Objects;
                    splitLevel = static_cast<uint8_t>(level);
                    return Outcome::HandOver;
                }
                t = s != 0.0f ? t / s : 1.0f;
            }
        }
        if (curve != EaseCurve::Custom) {
            t = EvaluateEaseCurve(curve, rate, t);
            eased = t;
        }
        elapsed = now;
        stepped = true;
        if (node != nullptr) Apply(t);
        return Outcome::Stepped;
    }
    // The loaded leaf shown at its end and its objects left as its last
    // update leaves them.
    void FinishLeaf(const Stretch& ending);
    // The stretch's leaf (and its ease) started on the node, and the record
    // loaded with it.
    void StartStretch(const Stretch& next, Objects& objects);

    // The leaf's figures at progress t, written to the node.
    [[gnu::always_inline]] void Apply(float t) {
        switch (kind) {
            case ActionKind::MoveTo:
                SetPosition({figure[0] + t * figure[2], figure[1] + t * figure[3]});
                break;
            case ActionKind::MoveBy: {
                const Gantry::Vector2 p = direct ? node->position_ : node->GetPosition();
                const float step = t - previous;
                SetPosition({p.x + figure[0] * step, p.y + figure[1] * step});
                previous = t;
                break;
            }
            case ActionKind::FadeIn:
                SetOpacity(static_cast<uint8_t>(static_cast<int32_t>(t * 255.0f)));
                break;
            case ActionKind::FadeOut:
                SetOpacity(static_cast<uint8_t>(static_cast<int32_t>((1.0f - t) * 255.0f)));
                break;
            case ActionKind::ScaleTo:
                if (direct) {
                    node->scaleX_ = node->scaleY_ = figure[0] + t * figure[1];
                } else {
                    node->SetScale(figure[0] + t * figure[1]);
                }
                break;
            default:
                break;
        }
    }
    void SetPosition(const Gantry::Vector2& position) {
        if (direct) {
            node->position_ = position;
        } else {
            node->SetPosition(position);
        }
    }
    void SetOpacity(uint8_t opacity) {
        if (direct) {
            node->opacity_ = opacity;
        } else {
            node->SetOpacity(opacity);
        }
    }

    struct Chain {
        IntervalAction* clock = nullptr;
        IntervalAction* leaf = nullptr;
        EaseAction* ease = nullptr;
        int levels = 0;
        bool complete = false;
    };
    Chain Walk(Action* root, Objects& objects);
    static bool IsPlainPart(Action* part);
    // The levels whose split is handed over by its sequence alone: ending
    // the leaf's part starts nothing below it (every deeper sequence is in
    // its second part) and the part it starts is plain.
    static uint8_t HandOverLevels(int levels, uint8_t secondPart, Sequence* const sequence[]);
    // An interval action started on the node again, as StartWithTarget leaves it.
    void Restart(IntervalAction* action, bool firstTick) const;
    // From the action at the given depth below the clock down to the leaf.
    void WalkDown(Action* at, Chain& chain, Objects& objects);
    // The leaf's figures and ease, from a complete chain.
    void LoadLeaf(const Chain& chain);
    // The figures the record changed, written into the objects.
    void WriteBack(const Objects& objects) const;
    // A program being built: the stretches so far and the objects met.
    struct ProgramWalk {
        // Within the levels a record carries: 7 sequences, 8 eases, 8 leaves.
        static constexpr int kMaxObjects = 24;
        Stretch stretches[kMaxStretches];
        int count = 0;
        const Action* seen[kMaxObjects] = {};
        int seenCount = 0;
    };
    // The stretches of the tree below at, on the given path, appended in
    // order; false when the tree is not one a program carries.
    static bool CollectStretches(Action* at, Stretch path, ProgramWalk& walk);
};
static_assert(sizeof(StepRecord) <= 64, "a record is stepped from one cache line");

}  // namespace Tunemoor
