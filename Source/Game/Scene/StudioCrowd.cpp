/*
 * Turns the band's fame into a number of visible fan rows and gives the fans their motions. Update
 * maps fame to a level, shows or hides rows by it and, on a level change while the file-wide flag
 * is clear, starts the motions. Those cover hidden rows too, so a row shown later is already set
 * up. Fans are looked up in the room by name on each use, and one the room lacks is skipped.
 * ResumeAll and PauseAllButWanderer then release and hold the motions.
 */
#include "Source/Game/Scene/StudioCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "engine/render/RenderDevice.h"

namespace Tunemoor {

namespace {

// Must stay ascending, since the lookup is a binary search.
constexpr int32_t kFameThresholds[] = {
    1000,    5000,    10000,   25000,   50000,   75000,    100000,   150000,  200000,  250000,
    300000,  400000,  500000,  600000,  700000,  800000,   900000,   1000000, 1500000, 2000000,
    2500000, 3000000, 3500000, 4000000, 4500000, 5000000,  5500000,  6000000, 6500000, 7000000,
    7500000, 8000000, 8500000, 9000000, 9500000, 10000000, 15000000, 20000000};
// Indexed by the position of the first threshold not below the fame. Fame 30,000 stops at 50,000,
// index 4, which gives level 3; exactly 1,000 gives 0 and 1,001 gives 1. An index past this
// table's end counts as the top level.
constexpr int32_t kLevelAtThreshold[] = {0, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5,
                                         6, 6, 6, 7, 7, 7, 8, 8, 8, 8, 9, 9, 10};
// Fans that get no bob. The wanderer and the three flashers are among them, as they have motions
// of their own.
constexpr const char* kStillFans[] = {"crowd_lvl_4_4", "crowd_lvl_4_5", "crowd_lvl_7_1", "crowd_lvl_5_1",
                                      "crowd_lvl_6_2", "crowd_lvl_6_4", "crowd_lvl_7_2", "crowd_lvl_8_1",
                                      "crowd_lvl_8_4", "crowd_lvl_9_7", "crowd_lvl_9_6", "crowd_lvl_4_8",
                                      "crowd_lvl_4_9", "crowd_lvl_7_5"};
struct Flasher {
    const char* name;
    int32_t minimumWait;
};
constexpr Flasher kFlashers[] = {{"crowd_lvl_4_8", 2}, {"crowd_lvl_7_5", 2}, {"crowd_lvl_4_9", 3}};

constexpr int32_t kBobRepeats = 5000;
constexpr float kBobSeconds = 0.25f;
constexpr float kBobHeight = 6.0f;
constexpr float kBobRate = 1.75f;
constexpr float kFlashSeconds = 0.1f;
constexpr float kDesignWidth = 960.0f;

bool g_animationsStarted = false;

std::string FanName(int32_t row, int32_t column) {
    char name[32];
    std::snprintf(name, sizeof name, "crowd_lvl_%d_%d", row, column);
    return name;
}

}  // namespace

int32_t CrowdLevelForFame(int32_t fame) {
    const auto first = std::lower_bound(std::begin(kFameThresholds), std::end(kFameThresholds), fame);
    const auto index = std::distance(std::begin(kFameThresholds), first);
    return index >= static_cast<long>(std::size(kLevelAtThreshold)) ? StudioCrowd::kMaxLevel
                                                                    : kLevelAtThreshold[index];
}

// ---- CrowdWanderAction ----------------------------------------------------

void CrowdWanderAction::StartWithTarget(SceneNode* node) {
    Action::StartWithTarget(node);
    hop_ = JumpBy::Create(kHopSeconds, PickOffset(), kHopHeight, 1);
    hop_->StartWithTarget(node);
}

void CrowdWanderAction::Step(float dt) {
    if (!hop_) return;
    hop_->Step(dt);
    if (!hop_->IsDone()) return;
    // The finished hop's overrun is read before PickDestination replaces hop_, then handed to the
    // new hop: a 2.5 s hop that has reached 2.6 s passes on 0.1 s.
    const float left = hop_->GetElapsed() - hop_->GetDuration();
    PickDestination();
    hop_->Step(0.0f);  // a fresh hop does not count its first step
    if (left > 0.0f) hop_->Step(left);
}

void CrowdWanderAction::Stop() {
    if (hop_) hop_->Stop();
    Action::Stop();
}

// May also run mid-hop; the offset is taken from where the node is now, so the new hop still aims
// at the drawn spot. Hops longer than 500 points keep to 200 points a second: 800 points take 4 s,
// shorter ones the usual 2.5 s.
void CrowdWanderAction::PickDestination() {
    if (target_ == nullptr) return;
    const Gantry::Vector2 offset = PickOffset();
    const float length = std::max(1.0f, std::sqrt(offset.x * offset.x + offset.y * offset.y));
    hop_ = JumpBy::Create(std::max(kHopSeconds, length / 200.0f), offset, kHopHeight, 1);
    hop_->StartWithTarget(target_);
}

Gantry::Vector2 CrowdWanderAction::PickOffset() const {
    // The screen's width in points; a view not sized yet (0) would leave
    // nothing to draw from, so it counts as the design's width.
    int32_t width = static_cast<int32_t>(Gantry::RenderDevice::GetInstance().GetViewWidth());
    if (width <= 0) width = static_cast<int32_t>(kDesignWidth);
    const int32_t a = SceneRand() % width;
    const float q = std::max(1.0f, static_cast<float>(std::abs(a - 510)));
    // The further a lies from 510, the wider the range of heights: a = 260 gives q = 250 and r =
    // 101, so y is at most 220, while a = 510 gives r = 1 and y = 120. r is at least 1, which
    // keeps the modulo valid.
    const int32_t r = q / 500.0f >= 1.0f ? 201 : static_cast<int32_t>(q / 500.0f * 200.0f + 1.0f);
    const Gantry::Vector2 destination{static_cast<float>(a - 500), static_cast<float>(120 + SceneRand() % r)};
    const Gantry::Vector2 at = target_ != nullptr ? target_->GetPosition() : Gantry::Vector2{0.0f, 0.0f};
    return Gantry::Vector2{destination.x - at.x, destination.y - at.y};
}

// ---- StudioCrowd ----------------------------------------------------------

StudioCrowd::StudioCrowd(StudioRoom& room) : room_(room) {}

// Clears only the shared flag; a crowd that already has a level starts the motions again only when
// that level changes.
void StudioCrowd::ResetForTests() {
    g_animationsStarted = false;
}

SceneNode* StudioCrowd::FindFan(int32_t row, int32_t column) const {
    return room_.FindNode(FanName(row, column));
}

SceneNode* StudioCrowd::GetWanderer() const {
    return room_.FindNode(kCrowdWanderer);
}

bool StudioCrowd::IsStill(const std::string& name) {
    return std::find_if(std::begin(kStillFans), std::end(kStillFans),
                        [&name](const char* still) { return name == still; }) != std::end(kStillFans);
}

bool StudioCrowd::Update(int32_t fame) {
    const int32_t level = CrowdLevelForFame(fame);
    // level_ begins at -1, so the first call goes through even at level 0, where it hides rows 1
    // to 10.
    if (level == level_) return false;
    level_ = level;
    for (int32_t row = 1; row <= kMaxLevel; ++row)
        for (int32_t column = 1; column <= kColumns; ++column)
            if (SceneNode* fan = FindFan(row, column)) fan->SetVisible(row <= level);
    if (!g_animationsStarted) {
        g_animationsStarted = true;
        StartAnimations();
    }
    return true;
}

void StudioCrowd::StartAnimations() {
    // A room without the wanderer or a flasher just lacks that motion.
    if (SceneNode* wanderer = GetWanderer())
        wanderer->RunAction(CrowdWanderAction::Create())->SetTag(kCrowdWanderTag);
    for (int32_t row = 1; row <= kMaxLevel; ++row) {
        for (int32_t column = 1; column <= kColumns; ++column) {
            const std::string name = FanName(row, column);
            SceneNode* fan = room_.FindNode(name);
            if (fan == nullptr || IsStill(name)) continue;
            // The two moves cancel out, so a fan ends each 0.5 s bob where it began and the
            // repeats do not drift. The random delay of 0 to 10 twelfths of a second keeps the
            // fans out of step.
            TimedAction* bob = Sequence::Create(
                EaseOut::Create(MoveBy::Create(kBobSeconds, {0.0f, -kBobHeight}), kBobRate),
                EaseIn::Create(MoveBy::Create(kBobSeconds, {0.0f, kBobHeight}), kBobRate), nullptr);
            fan->RunAction(Sequence::Create(DelayTime::Create(static_cast<float>(SceneRand() % 11) / 12.0f),
                                            Repeat::Create(bob, kBobRepeats), nullptr));
        }
    }
    for (const Flasher& flasher : kFlashers) {
        SceneNode* fan = room_.FindNode(flasher.name);
        if (fan == nullptr) continue;
        fan->StopAllActions();
        fan->SetOpacity(0);
        // Invisible for 2 to 11 s, or 3 to 12 s with a minimum of 3, then shown for 0.1 s. The
        // wait is drawn once per fan, so its rhythm stays fixed.
        const float wait = static_cast<float>(SceneRand() % 10 + flasher.minimumWait);
        fan->RunAction(RepeatForever::Create(Sequence::Create(SetOpacity::Create(0), DelayTime::Create(wait),
                                                              SetOpacity::Create(255),
                                                              DelayTime::Create(kFlashSeconds), nullptr)));
    }
    PauseAllButWanderer();
}

void StudioCrowd::ResumeAll() {
    for (int32_t row = 0; row <= kMaxLevel; ++row)
        for (int32_t column = 0; column <= kColumns; ++column)
            if (SceneNode* fan = FindFan(row, column)) fan->ResumeActions();
}

void StudioCrowd::PauseAllButWanderer() {
    SceneNode* wanderer = GetWanderer();
    for (int32_t row = 0; row <= kMaxLevel; ++row)
        for (int32_t column = 0; column <= kColumns; ++column)
            if (SceneNode* fan = FindFan(row, column); fan != nullptr && fan != wanderer) fan->PauseActions();
}

}  // namespace Tunemoor
