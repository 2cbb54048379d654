/*
 * Turns the running part of an action tree into a flat record and writes the record's progress
 * back into the objects. Load walks from the root to the running leaf and copies its figures; the
 * inline steps then leave the objects behind until WriteBack or a hand-over catches them up. At a
 * sequence's split, HandOver lets the sequence object make the change and reloads from the tree,
 * while HandOverByProgram makes the same writes from stretches that BuildProgram collected
 * beforehand. Both expect the dt of the step that stopped, since that step left elapsed untouched.
 * HandBack ends a record's hold on its objects.
 */
#include "Source/Game/Scene/ActionStepRecord.h"

#include <algorithm>
#include <typeinfo>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/RoomSpriteNode.h"
#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

namespace {

// The node classes that keep SceneNode's own transform and opacity
// accessors; a subclass of any of them may redirect its accessors and is
// stepped through them.
bool KeepsBaseAccessors(const SceneNode& node) {
    // The exact dynamic type is compared, so a node class missing from this list is stepped
    // through its accessors even when it overrides none of them.
    const std::type_info& type = typeid(node);
    return type == typeid(SpriteNode) || type == typeid(SceneNode) || type == typeid(RoomSpriteNode);
}

}  // namespace

// Finds the clock, the outermost interval action under an optional RepeatForever, and then the
// leaf below it. For a bare move the clock and the leaf are the same object. The chain stays
// incomplete whenever the tree can't be carried at this point.
StepRecord::Chain StepRecord::Walk(Action* root, Objects& objects) {
    Chain chain;
    Action* at = root;
    if (at->GetKind() == ActionKind::RepeatForever) at = static_cast<RepeatForever*>(at)->inner_.Get();
    if (at == nullptr) return chain;
    const ActionKind clockKind = at->GetKind();
    // The kind has to be checked before the cast below: Spawn, Other and a second RepeatForever
    // stop here.
    if (clockKind != ActionKind::Sequence && clockKind != ActionKind::Ease && !IsPlainLeaf(clockKind))
        return chain;
    chain.clock = static_cast<IntervalAction*>(at);
    // Not stepped since its start: the first step is the objects'.
    if (chain.clock->firstTick_) return chain;
    WalkDown(at, chain, objects);
    return chain;
}

// Follows the part each sequence is running, adding one level per sequence. chain.levels may start
// above zero, as after a hand-over, and the bits are or-ed in, so the caller must have cleared the
// bits from that level down. An early return leaves complete false with some levels already
// written.
void StepRecord::WalkDown(Action* at, Chain& chain, Objects& objects) {
    while (at->GetKind() == ActionKind::Sequence) {
        auto* sequence = static_cast<Sequence*>(at);
        // last_ indexes the parts below, so a sequence with no part running yet must stop the
        // walk. A fourth nested sequence stops it too, as split and objects.sequence hold three.
        if (sequence->last_ < 0 || chain.levels == kMaxLevels) return;
        const uint8_t bit = static_cast<uint8_t>(1u << chain.levels);
        split[chain.levels] = sequence->split_;
        objects.sequence[chain.levels] = sequence;
        if (sequence->last_ == 1) secondPart |= bit;
        if (sequence->secondIsInstant_) secondInstant |= bit;
        ++chain.levels;
        at = sequence->actions_[sequence->last_].Get();
    }
    // One ease is looked through, directly above the leaf. An ease over a sequence or over another
    // ease fails the leaf test that follows.
    if (at->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(at);
        if (ease->curve_ == EaseCurve::Custom || !ease->inner_) return;
        chain.ease = ease;
        at = ease->inner_.Get();
    }
    if (!IsPlainLeaf(at->GetKind())) return;
    chain.leaf = static_cast<IntervalAction*>(at);
    chain.complete = true;
    handOver = HandOverLevels(chain.levels, secondPart, objects.sequence);
}

// Works from the deepest level outwards. With three levels and secondPart 110 in binary, level 0
// has deeper levels 110, all in their second part, so its bit is set if its next part is plain.
// With secondPart 010, level 0 fails because level 2 still has a part to start, while level 2
// itself has nothing deeper and depends on its next part alone.
uint8_t StepRecord::HandOverLevels(int levels, uint8_t secondPart, Sequence* const sequence[]) {
    const uint8_t all = static_cast<uint8_t>((1u << levels) - 1u);
    uint8_t handOver = 0;
    for (int level = levels - 1; level >= 0; --level) {
        const uint8_t bit = static_cast<uint8_t>(1u << level);
        if (secondPart & bit) continue;
        const uint8_t deeper = static_cast<uint8_t>(all & ~((bit << 1) - 1u));
        if ((secondPart & deeper) == deeper && IsPlainPart(sequence[level]->actions_[1].Get()))
            handOver |= bit;
    }
    return handOver;
}

// firstTick is true for an action whose first step is still to come. The clock of a restarted tree
// gets false because the record takes that step itself; Walk refuses a clock whose flag is still
// set.
void StepRecord::Restart(IntervalAction* action, bool firstTick) const {
    action->startTarget_ = action->target_ = node;
    action->elapsed_ = 0.0f;
    action->firstTick_ = firstTick;
}

// The whole record is replaced, so the gone and stepped marks are cleared as well; anything to be
// written back must be written before this.
void StepRecord::Unload() {
    const bool wasPaused = paused;
    *this = StepRecord();
    paused = wasPaused;
}

// Accepts the same shapes that WalkDown accepts below the last sequence, so a part passed here can
// be loaded after its hand-over. The part must not be null.
bool StepRecord::IsPlainPart(Action* part) {
    if (part->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(part);
        if (ease->curve_ == EaseCurve::Custom || !ease->inner_) return false;
        part = ease->inner_.Get();
    }
    return IsPlainLeaf(part->GetKind());
}

// Writes just the fields this leaf uses: curve and rate are left alone without an ease, and waits
// and fades have no figures. The caller must have reset them, or the previous leaf's values would
// stay in force.
void StepRecord::LoadLeaf(const Chain& chain) {
    levels = static_cast<uint8_t>(chain.levels);
    if (chain.ease != nullptr) {
        curve = chain.ease->curve_;
        rate = chain.ease->rate_;
    }
    IntervalAction* leaf = chain.leaf;
    kind = leaf->GetKind();
    switch (kind) {
        case ActionKind::MoveTo: {
            const auto* move = static_cast<const MoveTo*>(leaf);
            figure[0] = move->startPosition_.x, figure[1] = move->startPosition_.y;
            figure[2] = move->delta_.x, figure[3] = move->delta_.y;
            break;
        }
        case ActionKind::MoveBy: {
            const auto* move = static_cast<const MoveBy*>(leaf);
            figure[0] = move->delta_.x, figure[1] = move->delta_.y;
            previous = move->previousT_;
            break;
        }
        case ActionKind::ScaleTo: {
            const auto* scale = static_cast<const ScaleTo*>(leaf);
            figure[0] = scale->startScale_, figure[1] = scale->deltaScale_;
            break;
        }
        default:
            break;
    }
}

// The record is cleared first because the walk or-s its level bits into what is there. stepped
// stays false afterwards, so a hand-back before the first step writes nothing.
void StepRecord::Load(Action* root, Objects& objects) {
    Unload();
    objects = Objects();
    const Chain chain = Walk(root, objects);
    // A walk that stopped short leaves splits behind: nothing of it stays.
    if (!chain.complete) {
        Unload();
        objects = Objects();
        return;
    }
    objects.clock = chain.clock;
    objects.leaf = chain.leaf;
    elapsed = chain.clock->elapsed_;
    duration = chain.clock->duration_;
    node = chain.leaf->target_;
    // Without a node direct stays false, and FindStretch then keeps the record away from any
    // program.
    direct = node != nullptr && KeepsBaseAccessors(*node);
    LoadLeaf(chain);
}

// Recomputes the progress that reaches the split, because Step keeps only the level. For a clock
// of 4 seconds at 1.2, t is 0.3; if the outer split is 0.5 and the leaf is in its first part, the
// sequence at level 1 receives 0.3 / 0.5 = 0.6.
void StepRecord::HandOver(float dt, Objects& objects) {
    const float now = elapsed + dt;
    const int level = splitLevel;
    // The progress the sequence at the split is given, as the sequences
    // above it pass it down.
    float t = std::min(1.0f, now / duration);
    for (int above = 0; above < level; ++above) {
        const float s = split[above];
        if ((secondPart >> above) & 1) {
            t = ((secondInstant >> above) & 1) ? 1.0f : (t - s) / (1.0f - s);
        } else {
            t = s != 0.0f ? t / s : 1.0f;
        }
    }
    // The objects must catch up before the sequence updates them: a MoveBy with an old previousT_
    // would add distance already covered. This also sets the clock to the old elapsed, so the new
    // time has to be written after it.
    WriteBack(objects);
    objects.clock->elapsed_ = now;
    Sequence* sequence = objects.sequence[level];
    // The qualified call skips virtual dispatch; the kind was claimed for exactly this class, so
    // no override is passed over.
    sequence->Sequence::Update(t);

    // The levels above the split stay as they were; the rest is loaded anew.
    const uint8_t above = static_cast<uint8_t>((1u << level) - 1u);
    // For level 1 the mask is 1 and keeps the outermost bit alone; for level 0 it is 0 and clears
    // both fields. The split level's own bit goes too, as WalkDown sets it again from the part now
    // running.
    secondPart &= above;
    secondInstant &= above;
    for (int i = level; i < kMaxLevels; ++i) {
        split[i] = 0.0f;
        objects.sequence[i] = nullptr;
    }
    elapsed = now;
    figure[0] = figure[1] = figure[2] = figure[3] = 0.0f;
    rate = previous = eased = 0.0f;
    curve = EaseCurve::Custom;
    // The sequence has just brought the objects up to now, so there is nothing to write back until
    // the next step.
    stepped = false;
    Chain chain;
    chain.clock = objects.clock;
    chain.levels = level;
    // The walk starts at the split sequence itself, at its old depth, and so records its new part
    // and recomputes handOver for every level.
    WalkDown(sequence, chain, objects);
    if (!chain.complete) {
        Unload();
        objects = Objects();
        return;
    }
    objects.leaf = chain.leaf;
    LoadLeaf(chain);
}

void StepRecord::WriteBack(const Objects& objects) const {
    if (!IsLoaded() || !stepped) return;
    objects.clock->elapsed_ = elapsed;
    // An eased leaf keeps its time as progress times its own duration: eased 0.25 on a leaf of 2
    // seconds gives 0.5.
    if (curve != EaseCurve::Custom) objects.leaf->elapsed_ = eased * objects.leaf->duration_;
    if (kind == ActionKind::MoveBy) static_cast<MoveBy*>(objects.leaf)->previousT_ = previous;
}

// Goes depth first, first part before second, so the stretches come out in running order. path is
// a copy per call, which keeps one branch's levels out of the other. For a sequence of (sequence
// of A and B) and C, secondPart is 0 for A, 2 for B and 1 for C, and C has one level where A and B
// have two.
bool StepRecord::CollectStretches(Action* at, Stretch path, ProgramWalk& walk) {
    // An object met twice would be started and stopped by two parts.
    const auto firstMeeting = [&walk](const Action* action) {
        const Action** seenEnd = walk.seen + walk.seenCount;
        if (action == nullptr || walk.seenCount == ProgramWalk::kMaxObjects ||
            std::find(walk.seen, seenEnd, action) != seenEnd)
            return false;
        walk.seen[walk.seenCount++] = action;
        return true;
    };
    if (!firstMeeting(at)) return false;
    if (at->GetKind() == ActionKind::Sequence) {
        auto* sequence = static_cast<Sequence*>(at);
        if (path.levels == kMaxLevels) return false;
        const int level = path.levels;
        const uint8_t bit = static_cast<uint8_t>(1u << level);
        path.sequence[level] = sequence;
        // The split is computed from the parts here, while WalkDown reads split_ of a running
        // sequence. RestartByProgram later stores this value in split_.
        path.split[level] = sequence->SplitOfParts();
        if (Sequence::IsInstantSplit(path.split[level])) path.secondInstant |= bit;
        path.levels = static_cast<uint8_t>(level + 1);
        if (!CollectStretches(sequence->actions_[0].Get(), path, walk)) return false;
        path.secondPart |= bit;
        return CollectStretches(sequence->actions_[1].Get(), path, walk);
    }
    if (at->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(at);
        if (ease->curve_ == EaseCurve::Custom) return false;
        path.ease = ease;
        path.curve = ease->curve_;
        path.rate = ease->rate_;
        at = ease->inner_.Get();
        // This also turns away an ease without an inner action, since a null is refused as a first
        // meeting.
        if (!firstMeeting(at)) return false;
    }
    if (!IsPlainLeaf(at->GetKind()) || walk.count == kMaxStretches) return false;
    path.leaf = static_cast<IntervalAction*>(at);
    path.kind = at->GetKind();
    path.leafDuration = path.leaf->duration_;
    // MoveTo and ScaleTo keep their end here, not a start and delta, because those depend on where
    // the node is when the stretch begins; StartStretch works them out.
    switch (path.kind) {
        case ActionKind::MoveTo: {
            const auto* move = static_cast<const MoveTo*>(at);
            path.figure[0] = move->endPosition_.x, path.figure[1] = move->endPosition_.y;
            break;
        }
        case ActionKind::MoveBy: {
            const auto* move = static_cast<const MoveBy*>(at);
            path.figure[0] = move->delta_.x, path.figure[1] = move->delta_.y;
            break;
        }
        case ActionKind::ScaleTo:
            path.figure[0] = static_cast<const ScaleTo*>(at)->endScale_;
            break;
        default:
            break;
    }
    path.handOver = HandOverLevels(path.levels, path.secondPart, path.sequence);
    walk.stretches[walk.count++] = path;
    return true;
}

// A program needs a sequence as its clock, so a lone leaf or an ease at the top gets none. On
// failure program is left empty and repeats false.
uint8_t StepRecord::BuildProgram(Action* root, std::unique_ptr<Stretch[]>& program, bool& repeats) {
    program.reset();
    repeats = false;
    Action* clock = root;
    const bool underRepeat = root->GetKind() == ActionKind::RepeatForever;
    if (underRepeat) clock = static_cast<RepeatForever*>(root)->inner_.Get();
    if (clock == nullptr || clock->GetKind() != ActionKind::Sequence) return 0;
    ProgramWalk walk;
    if (!CollectStretches(clock, Stretch(), walk)) return 0;
    // A restart's first step (at no time) must stay in the first stretch.
    const Stretch& first = walk.stretches[0];
    // At time 0 the progress is 0 at each level, and StepTo stays in a first part only while t is
    // below the split. A split of 0 would leave the stretch at once, so such a tree keeps its
    // program for hand-overs but not for restarts.
    bool firstHoldsTheStart = first.secondPart == 0;
    for (int level = 0; level < first.levels; ++level)
        firstHoldsTheStart = firstHoldsTheStart && first.split[level] > 0.0f;
    repeats = underRepeat && firstHoldsTheStart;
    program = std::make_unique<Stretch[]>(static_cast<size_t>(walk.count));
    std::copy(walk.stretches, walk.stretches + walk.count, program.get());
    return static_cast<uint8_t>(walk.count);
}

int StepRecord::FindStretch(const Objects& objects, const Stretch* program, uint8_t count) const {
    // The program's writes go to the node's fields directly.
    if (!IsLoaded() || !direct || node == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
        const Stretch& stretch = program[i];
        // Objects are matched by identity and the position in the tree by its bits. Unused
        // sequence slots are null on both sides, so comparing all of them is correct for shallower
        // trees.
        if (stretch.leaf != objects.leaf || stretch.levels != levels || stretch.secondPart != secondPart ||
            stretch.handOver != handOver || objects.clock != stretch.sequence[0] ||
            !std::equal(stretch.sequence, stretch.sequence + kMaxLevels, objects.sequence))
            continue;
        return i;
    }
    return -1;
}

// The curve is evaluated at 1 and its result used as it is, for the node and for the inner elapsed
// time alike. A MoveBy adds just the rest: with previous at 0.9 and progress 1, a tenth of its
// delta.
void StepRecord::FinishLeaf(const Stretch& ending) {
    float progress = 1.0f;
    if (curve != EaseCurve::Custom) {
        progress = EvaluateEaseCurve(curve, rate, 1.0f);
        eased = progress;
        ending.leaf->elapsed_ = progress * ending.leafDuration;
    }
    Apply(progress);
    if (kind == ActionKind::MoveBy) static_cast<MoveBy*>(ending.leaf)->previousT_ = previous;
}

// Reads the node's fields directly, so it needs a direct record with a node, as FindStretch
// demands. The ending leaf must already be shown at its end, since the new start is taken from
// there: a node at x 10 with an end of 25 gets a delta of 15.
void StepRecord::StartStretch(const Stretch& next, Objects& objects) {
    if (next.ease != nullptr) Restart(next.ease, true);
    Restart(next.leaf, true);
    std::copy(next.split, next.split + kMaxLevels, split);
    levels = next.levels;
    secondPart = next.secondPart;
    secondInstant = next.secondInstant;
    handOver = next.handOver;
    kind = next.kind;
    curve = next.curve;
    rate = next.rate;
    previous = eased = 0.0f;
    figure[0] = figure[1] = figure[2] = figure[3] = 0.0f;
    switch (kind) {
        case ActionKind::MoveTo: {
            auto* move = static_cast<MoveTo*>(next.leaf);
            const Gantry::Vector2 from = node->position_;
            const Gantry::Vector2 delta{next.figure[0] - from.x, next.figure[1] - from.y};
            move->startPosition_ = from;
            move->delta_ = delta;
            figure[0] = from.x, figure[1] = from.y, figure[2] = delta.x, figure[3] = delta.y;
            break;
        }
        case ActionKind::MoveBy:
            static_cast<MoveBy*>(next.leaf)->previousT_ = 0.0f;
            figure[0] = next.figure[0], figure[1] = next.figure[1];
            break;
        case ActionKind::ScaleTo: {
            auto* scale = static_cast<ScaleTo*>(next.leaf);
            const float from = node->scaleX_;
            const float delta = next.figure[0] - from;
            scale->startScale_ = from;
            scale->deltaScale_ = delta;
            figure[0] = from, figure[1] = delta;
            break;
        }
        default:
            break;
    }
    objects.leaf = next.leaf;
    std::copy(next.sequence, next.sequence + kMaxLevels, objects.sequence);
}

// next must be the stretch that follows ending in the program. The time is taken first, from the
// elapsed value that the stopped step left in place.
void StepRecord::HandOverByProgram(float dt, Objects& objects, const Stretch& ending, const Stretch& next) {
    const float now = elapsed + dt;
    Sequence* sequence = ending.sequence[splitLevel];
    // As the sequence's update does it: the ending part shown at its end and
    // stopped, the next one started and given its progress.
    FinishLeaf(ending);
    // The part ending is the leaf (an ease stops its inner too), or the
    // sequence below, which leaves its own parts as they are.
    if (splitLevel + 1 < ending.levels) {
        ending.sequence[splitLevel + 1]->target_ = nullptr;
    } else {
        if (ending.ease != nullptr) ending.ease->target_ = nullptr;
        ending.leaf->target_ = nullptr;
    }
    StartStretch(next, objects);
    sequence->last_ = 1;
    // The levels above let this same time through in Step, and here t is at or past the split, so
    // the step lands in the new stretch. Time beyond the split is thus spent in the next part.
    StepTo(now);
}

// Time beyond the end is dropped: with a duration of 2, a step from 1.95 by 0.1 begins the new
// cycle at 0, not at 0.05.
void StepRecord::RestartByProgram(Objects& objects, const Stretch& ending, const Stretch& first) {
    // The last part's end; it is not stopped.
    FinishLeaf(ending);
    // The clock starts again and takes its first step at once (a first step
    // counts no time); the sequences below it start as its update reaches
    // their first parts.
    for (int level = 0; level < first.levels; ++level) {
        Sequence* sequence = first.sequence[level];
        Restart(sequence, level != 0);
        // These fields are what WalkDown reads, so a later Load from the objects finds the first
        // stretch running.
        sequence->split_ = first.split[level];
        sequence->secondIsInstant_ = ((first.secondInstant >> level) & 1) != 0;
        sequence->last_ = 0;
    }
    StartStretch(first, objects);
    StepTo(0.0f);
}

// The write-back has to come first, because it does nothing once the record is unloaded.
void StepRecord::HandBack(const Objects& objects) {
    WriteBack(objects);
    Unload();
}

}  // namespace Tunemoor
