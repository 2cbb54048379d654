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

StepRecord::Chain StepRecord::Walk(Action* root) {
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
    while (at->GetKind() == ActionKind::Sequence) {
        auto* sequence = static_cast<Sequence*>(at);
        if (sequence->last_ < 0 || chain.levels == kMaxLevels) return chain;
        const uint8_t bit = static_cast<uint8_t>(1u << chain.levels);
        split[chain.levels] = sequence->split_;
        if (sequence->last_ == 1) secondPart |= bit;
        if (sequence->secondIsInstant_) secondInstant |= bit;
        ++chain.levels;
        at = sequence->actions_[sequence->last_].Get();
    }
    if (at->GetKind() == ActionKind::Ease) {
        auto* ease = static_cast<EaseAction*>(at);
        if (ease->curve_ == EaseCurve::Custom || !ease->inner_) return chain;
        chain.ease = ease;
        at = ease->inner_.Get();
    }
    if (!IsPlainLeaf(at->GetKind())) return chain;
    chain.leaf = static_cast<IntervalAction*>(at);
    chain.complete = true;
    return chain;
}

void StepRecord::Unload() {
    const bool wasPaused = paused;
    *this = StepRecord();
    paused = wasPaused;
}

void StepRecord::Load(Action* root, Objects& objects) {
    Unload();
    const Chain chain = Walk(root);
    objects = Objects();
    // A walk that stopped short leaves splits behind: nothing of it stays.
    if (!chain.complete) {
        Unload();
        return;
    }
    objects.clock = chain.clock;
    objects.leaf = chain.leaf;
    elapsed = chain.clock->elapsed_;
    duration = chain.clock->duration_;
    levels = static_cast<uint8_t>(chain.levels);
    if (chain.ease != nullptr) {
        curve = chain.ease->curve_;
        rate = chain.ease->rate_;
    }
    IntervalAction* leaf = chain.leaf;
    node = leaf->target_;
    direct = node != nullptr && KeepsBaseAccessors(*node);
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

void StepRecord::HandBack(const Objects& objects) {
    if (IsLoaded() && stepped) {
        objects.clock->elapsed_ = elapsed;
        if (curve != EaseCurve::Custom) objects.leaf->elapsed_ = eased * objects.leaf->duration_;
        if (kind == ActionKind::MoveBy) static_cast<MoveBy*>(objects.leaf)->previousT_ = previous;
    }
    Unload();
}

}  // namespace Tunemoor
