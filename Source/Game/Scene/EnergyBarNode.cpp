/*
 * Shows an energy level as a row of child sprites on a bar and turns changes of level into
 * animations. SetLevel is the main entry: it picks the empty pulse, then either shows the level at
 * once or hands over to AddSegment and SpendSegments, which read level_ before SetLevel changes
 * it. Segment animations run on the children; the shake and the red empty pulse run on the bar
 * itself. The charging flag decides whether the next segment to fill pulses and keeps the empty
 * pulse off.
 */
#include "Source/Game/Scene/EnergyBarNode.h"

#include <algorithm>

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EnergyBarActions.h"
#include "engine/core/math/Colour.h"

namespace Tunemoor {

namespace {

struct BarFrames {
    const char* bar;
    const char* normal;
    const char* cost;
};
// Indexed by the bar type, so the rows must stay in the order of EnergyBarType.
constexpr BarFrames kFrames[] = {
    {"energy_sml_bar.png", "energy_sml_green.png", "energy_sml_yellow.png"},
    {"energy_med_bar.png", "energy_med_green.png", "energy_med_yellow.png"},
    {"energy_lge_bar.png", "energy_lge_green.png", "energy_lge_yellow.png"},
};
constexpr int32_t kTypeCount = static_cast<int32_t>(std::size(kFrames));

constexpr float kPopInDrop = 6.0f;
constexpr float kPopInTime = 0.1f;
constexpr float kShakeTime = 0.85f;
constexpr float kShakeAmplitude = 0.3f;
constexpr float kShakePeriod = 0.285f;
constexpr float kFlashRedTime = 0.05f;
constexpr float kFlashWhiteTime = 0.9f;
// The engine's red in scene-node colour byte order.
constexpr uint8_t kRed[4] = {0, 0, 255, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

float ContentWidth(const SceneNode& node) {
    const float* rect = node.GetContentRect();
    return rect[2] - rect[0];
}

}  // namespace

EnergyBarNode::EnergyBarNode(int32_t type) {
    // The segments must exist before SetType, which gives each its frame and position.
    for (auto& segment : segments_) {
        segment = new SpriteNode();
        AddChild(segment.Get(), 0);
    }
    SetType(type);
}

EnergyBarNode::~EnergyBarNode() = default;

SpriteNode* EnergyBarNode::GetSegment(int32_t index) const {
    return index >= 0 && index < kSegmentCount ? segments_[static_cast<size_t>(index)].Get() : nullptr;
}

// Each segment goes back to the normal fill, so cost marks have to be set again after a change of
// type.
void EnergyBarNode::SetType(int32_t type) {
    if (type < 0 || type >= kTypeCount) return;
    type_ = type;
    SetSpriteFrameByName(kFrames[type].bar);
    const float barWidth = ContentWidth(*this);
    for (int32_t i = 0; i < kSegmentCount; ++i) {
        SpriteNode* s = segments_[static_cast<size_t>(i)].Get();
        s->SetSpriteFrameByName(kFrames[type].normal);
        // With a bar 72 wide and segments 10 wide, segment 0 lands at x = 5 + 1 - 36 = -30 and
        // segment 1 at -20.
        const float w = ContentWidth(*s);
        // The row starts one unit inside the bar's left edge.
        s->SetPosition({static_cast<float>(i) * w + w / 2.0f + 1.0f - barWidth / 2.0f, 0.0f});
    }
}

void EnergyBarNode::SetSegmentFill(int32_t index, bool cost) {
    if (SpriteNode* s = GetSegment(index))
        s->SetSpriteFrameByName(cost ? kFrames[type_].cost : kFrames[type_].normal);
}

void EnergyBarNode::SetSegmentVisible(int32_t segment, bool visible) {
    SpriteNode* s = GetSegment(segment);
    if (s == nullptr) return;
    // A stopped action leaves the segment where it was: reset what they move.
    s->StopAllActions();
    s->SetOpacity(visible ? 255 : 0);
    Gantry::Vector2 p = s->GetPosition();
    p.y = 0.0f;
    s->SetPosition(p);
}

// Going through SetSegmentVisible also stops whatever animation each segment is running.
void EnergyBarNode::ShowSegments() {
    for (int32_t i = 0; i < kSegmentCount; ++i) SetSegmentVisible(i, i < level_);
}

void EnergyBarNode::SetLevel(int32_t count, bool immediate) {
    if (count == 0 && !emptyFlashSuppressed) {
        StartEmptyPulse();
    } else {
        StopEmptyPulse();
    }
    const int32_t c = std::min(count, kSegmentCount);
    if (immediate) {
        level_ = c;
        for (int32_t i = 0; i < kSegmentCount; ++i) SetSegmentVisible(i, i < c);
        if (charging_) PulseNextSegment();
        return;
    }
    // A negative level, which an immediate call can set, keeps animated changes out until another
    // immediate call gives a level of 0 or more.
    if (level_ < 0 || c == level_) return;
    const int32_t target = count < 0 ? 0 : c;
    // Going from 2 to 5 takes three calls, one segment each. AddSegment uses the old level as the
    // new segment's index, so the increment comes after it.
    if (target > level_) {
        AddSegment();
        ++level_;
        if (level_ == kSegmentCount) Refresh();
    } else {
        // From 5 to 3 this spends index 4, then index 3, lowering the level after each.
        while (level_ > target) {
            SpendSegments(1);
            --level_;
        }
    }
}

void EnergyBarNode::AddSegment() {
    if (level_ > kSegmentCount - 1 || level_ < 0) return;
    SpriteNode* s = GetSegment(level_);
    // Comes before the move because it stops old actions and resets y; the segment then starts at
    // -6 and the move brings it back to 0.
    SetSegmentVisible(level_, true);
    Gantry::Vector2 p = s->GetPosition();
    s->SetPosition({p.x, -kPopInDrop});
    s->RunAction(MoveBy::Create(kPopInTime, {0.0f, kPopInDrop}));
    // level_ is still the old count, so the segment after the new one is level_ + 1; the last
    // segment has none.
    if (charging_ && level_ <= kSegmentCount - 2) {
        if (SpriteNode* next = GetSegment(level_ + 1)) next->RunAction(EnergyPulseAction::Create());
    }
    RunAction(Shake::Create(kShakeTime, {kShakeAmplitude, kShakeAmplitude}, kShakePeriod));
}

void EnergyBarNode::SpendSegments(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Counts down from the top: level 5 with n = 2 gives k = 5 and 4, indices 4 and 3. Values
        // outside the bar are skipped, so n may exceed the level.
        const int32_t k = level_ - i;
        if (k < 1 || k > kSegmentCount) continue;
        SpriteNode* s = GetSegment(k - 1);
        s->StopAllActions();
        s->RunAction(EnergySpendAction::Create());
        if (charging_ && level_ >= 1) {
            s->RunAction(EnergyPulseAction::Create());
            // While charging, index level_ is the segment that was pulsing; it is hidden as the
            // pulse moves down. A full bar has no such segment.
            if (level_ <= kSegmentCount - 1) SetSegmentVisible(level_, false);
        }
    }
}

void EnergyBarNode::ShowCost(int32_t n) {
    ShowCost(n, level_);
}

void EnergyBarNode::ShowCost(int32_t n, int32_t top) {
    ShowSegments();
    costCount_ = n;
    top = std::clamp(top, 0, kSegmentCount);
    for (int32_t i = 0; i < top; ++i) SetSegmentFill(i, false);
    // With top 5 and n = 2, indices 4 and 3 take the cost fill. Visibility still follows level_,
    // so marks above it stay hidden for now.
    for (int32_t i = top - 1; i >= 0 && i >= top - n; --i) SetSegmentFill(i, true);
}

void EnergyBarNode::ClearCost() {
    costCount_ = 0;
    ShowSegments();
    for (int32_t i = 0; i < kSegmentCount; ++i) SetSegmentFill(i, false);
}

void EnergyBarNode::PulseNextSegment() {
    charging_ = true;
    StopEmptyPulse();
    // At a full level there is no next segment to pulse.
    if (level_ >= 0 && level_ <= kSegmentCount - 1) {
        SpriteNode* s = GetSegment(level_);
        s->StopAllActions();
        s->RunAction(EnergyPulseAction::Create());
    }
}

void EnergyBarNode::Refresh() {
    if (!charging_) return;
    charging_ = false;
    // The pulse does not finish by itself; this stops it and hides the segments above the level.
    ShowSegments();
}

void EnergyBarNode::StartEmptyPulse() {
    if (emptyPulseRunning_ || charging_) return;
    emptyPulseRunning_ = true;
    RunAction(RepeatForever::Create(Sequence::CreateWithTwoActions(TintTo::Create(kFlashRedTime, kRed),
                                                                   TintTo::Create(kFlashWhiteTime, kWhite))));
}

void EnergyBarNode::StopEmptyPulse() {
    if (!emptyPulseRunning_) return;
    emptyPulseRunning_ = false;
    // This also ends a shake on the bar, which is why the method returns early when no pulse is
    // running. The tint may stop part-way, so the colour is set back to white.
    StopAllActions();
    SetColour(kWhite[0], kWhite[1], kWhite[2], kWhite[3]);
}

void EnergyBarNode::FlashSegments(int32_t n, float duration, float startTime) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = level_ - i;
        if (k < 1 || k > kSegmentCount) continue;
        SpriteNode* s = GetSegment(k - 1);
        s->StopAllActions();
        EnergyFlashAction* flash = EnergyFlashAction::Create(duration);
        // Must come before RunAction, since the flash keeps the elapsed time it finds when it
        // starts. The level is not changed here, so ShowSegments brings flashed segments back.
        flash->SetElapsed(startTime);
        s->RunAction(flash);
    }
}

}  // namespace Tunemoor
