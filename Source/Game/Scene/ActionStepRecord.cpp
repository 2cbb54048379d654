#include "Source/Game/Scene/ActionStepRecord.h"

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
    const std::type_info& type = typeid(node);
    return type == typeid(SpriteNode) || type == typeid(SceneNode) || type == typeid(RoomSpriteNode);
}

}  // namespace

StepRecord::Chain StepRecord::Walk(Action* root, Objects& objects) {
    Chain chain;
    Action* at = root;
    if (at->GetKind() == ActionKind::RepeatForever) at = static_cast<RepeatForever*>(at)->inner_.Get();
    if (at == nullptr) return chain;
    const ActionKind clockKind = at->GetKind();
    if (clockKind != ActionKind::Sequence && clockKind != ActionKind::Ease &&
        !IsPlainLeaf(clockKind))
        return chain;
    chain.clock = static_cast<IntervalAction*>(at);
    // Not stepped since its start: the first step is the objects'.
    if (chain.clock->firstTick_) return chain;
    WalkDown(at, chain, objects);
    return chain;
}

void StepRecord::WalkDown(Action* at, Chain& chain, Objects& objects) {
    while (at->GetKind() == ActionKind::Sequence) {
        auto* sequence = static_cast<Sequence*>(at);
        if (sequence->last_ < 0 || chain.levels == kMaxLevels) return;
        const uint8_t bit = static_cast<uint8_t>(1u << chain.levels);
        split[chain.levels] = sequence->split_;
        objects.sequence[chain.levels] = sequence;
        if (sequence->last_ == 1) secondPart |= bit;
        if (sequence->secondIsInstant_) secondInstant |= bit;
        ++chain.levels;
        at = sequence->actions_[sequence->last_].Get();
    }
    if (at->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(at);
        if (ease->curve_ == EaseCurve::Custom || !ease->inner_) return;
        chain.ease = ease;
        at = ease->inner_.Get();
    }
    if (!IsPlainLeaf(at->GetKind())) return;
    chain.leaf = static_cast<IntervalAction*>(at);
    chain.complete = true;
    // A split is handed over by its sequence alone when ending the leaf's
    // part starts nothing below it (every deeper sequence is in its second
    // part) and the part it starts is plain.
    const uint8_t all = static_cast<uint8_t>((1u << chain.levels) - 1u);
    handOver = 0;
    for (int level = chain.levels - 1; level >= 0; --level) {
        const uint8_t bit = static_cast<uint8_t>(1u << level);
        if (secondPart & bit) continue;
        const uint8_t deeper = static_cast<uint8_t>(all & ~((bit << 1) - 1u));
        if ((secondPart & deeper) == deeper && IsPlainPart(objects.sequence[level]->actions_[1].Get()))
            handOver |= bit;
    }
}

void StepRecord::Unload() {
    const bool wasPaused = paused;
    *this = StepRecord();
    paused = wasPaused;
}

bool StepRecord::IsPlainPart(Action* part) {
    if (part->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(part);
        if (ease->curve_ == EaseCurve::Custom || !ease->inner_) return false;
        part = ease->inner_.Get();
    }
    return IsPlainLeaf(part->GetKind());
}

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
    direct = node != nullptr && KeepsBaseAccessors(*node);
    LoadLeaf(chain);
}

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
    WriteBack(objects);
    objects.clock->elapsed_ = now;
    Sequence* sequence = objects.sequence[level];
    sequence->Sequence::Update(t);

    // The levels above the split stay as they were; the rest is loaded anew.
    const uint8_t above = static_cast<uint8_t>((1u << level) - 1u);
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
    stepped = false;
    Chain chain;
    chain.clock = objects.clock;
    chain.levels = level;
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
    if (curve != EaseCurve::Custom) objects.leaf->elapsed_ = eased * objects.leaf->duration_;
    if (kind == ActionKind::MoveBy) static_cast<MoveBy*>(objects.leaf)->previousT_ = previous;
}

void StepRecord::HandBack(const Objects& objects) {
    WriteBack(objects);
    Unload();
}

}  // namespace Tunemoor
