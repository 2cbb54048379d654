/*
 * Turns rows of landed stars into bar movement and level-ups. Assign decides which attributes get
 * a bar, and MeasureRows, StartFrom and MoveLabels work from that mapping, so it has to run before
 * them. Update is then called with the frame time: it sits out the wait, moves the bars that have
 * speed, and once nothing moves and no hold is left it calls Feed for the first row that still has
 * stars. Feed sets a target and schedules a delayed call per star, and those calls give the bar
 * the speed that later updates use.
 */
#include "Source/Game/Screens/Band/TrainingScreenBars.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Band/TrainingScreenParts.h"
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace TrainingPaths;
using namespace TrainingScreenParts;

namespace {

// Seconds between one star of a burst and the next; the arrival calls use the same step, so sound,
// flash and speed keep pace with the sprites.
constexpr float kBurstStep = 0.12f;
constexpr float kBarSpeedScale = 1.4f;
constexpr float kMinBarSpeed = 5.0f;
constexpr float kLevelUpParticleDelay = 0.383f;
constexpr float kLabelMoveDelay = 0.15f;
constexpr float kLabelMove = 0.25f;
constexpr float kBurstTrailLag = 0.02f;
constexpr float kBurstHop = 0.15f;
constexpr float kBurstFade = 0.18f;
// Bar widths: an empty bar shows its cap, a full one the cap and the span.
constexpr float kBarCap = 35.0f;
constexpr float kBarSpan = 350.0f;
// Indexed by attribute number, like kBarColours below; the order must match the "Att_" labels,
// since the same number picks both.
const char* const kAttributeKeys[TrainingScreenBars::kAttributeCount] = {"Lyrics", "Creativity", "Melody",
                                                                         "Rhythm", "Polish"};
const Gantry::Colour kBarColours[TrainingScreenBars::kAttributeCount] = {
    {200, 77, 254, 255}, {227, 250, 38, 255}, {39, 250, 121, 255}, {245, 46, 17, 255}, {84, 254, 215, 255}};
// Bar positions (y) by the number of raised attributes.
constexpr float kBarY3[3] = {-90.0f, 17.0f, 120.0f};
constexpr float kBarY2[2] = {-80.0f, 80.0f};
constexpr float kBarY1 = -30.0f;

}  // namespace

void TrainingScreenBars::Reset() {
    count_ = 0;
    for (TrainingBar& bar : bars_) bar = TrainingBar{};
}

// Zero speed is what marks a bar as resting in Update; value and target stay as they are, so a bar
// can stop between two whole values.
void TrainingScreenBars::StopFilling() {
    for (TrainingBar& bar : bars_) bar.speed = 0.0f;
}

// With the count at zero, a delayed star arrival that still comes in fails the range check in
// OnStarReachedBar and changes nothing.
void TrainingScreenBars::Forget() {
    for (TrainingBar& bar : bars_) bar.row.clear();
    count_ = 0;
}

// Bars are numbered without gaps: a training that raises attributes 0 and 2 gives them bars 0 and
// 1, and the other attributes keep -1. Raised attributes beyond the third get no bar, and a null
// training leaves no bars at all.
void TrainingScreenBars::Assign(const BandModel::TrainingType* training) {
    count_ = 0;
    barOfAttribute_.fill(-1);
    for (int a = 0; a < kAttributeCount && training != nullptr; ++a) {
        if (GainOf(*training, a) <= 0 || count_ >= kMaxBars) continue;
        barOfAttribute_[a] = count_;
        bars_[count_] = TrainingBar{};
        bars_[count_].attribute = a;
        ++count_;
    }
}

void TrainingScreenBars::StartFrom(const int32_t shownValues[kAttributeCount]) {
    for (int k = 0; k < count_; ++k) {
        bars_[k].value = static_cast<float>(shownValues[bars_[k].attribute]);
        Draw(k);
    }
}

// The way back reads the same attribute-to-bar mapping as the way out, so Assign must not run
// between the two calls.
void TrainingScreenBars::MoveLabels(bool toBars) {
    for (int a = 0; a < kAttributeCount; ++a) {
        if (barOfAttribute_[a] >= 0)
            MoveAttributeLabel(a, barOfAttribute_[a], toBars);
        else if (Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a))
            label->PlayAnimation(toBars ? "fadeOutDisabled" : "fadeInDisabled", false);
    }
}

void TrainingScreenBars::BeginFeeding(float wait) {
    wait_ = wait;
    timer_ = 0.0f;
}

void TrainingScreenBars::MeasureRows() {
    // Rows are measured in the training stage, from the star template: the
    // star sprites fly in their entry's coordinates, which start there.
    Gantry::Component* stage = RequireComponent(DuringTrainingArea);
    const Gantry::Vector2 origin = OffsetIn(RequireComponent(StarPrototype), stage);
    for (int k = 0; k < count_; ++k) {
        Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
        Gantry::Component* stars = Child(area, "StarsArea");
        const Gantry::Vector2 start = OffsetIn(Child(stars, "locator_0"), stage);
        const Gantry::Vector2 end = OffsetIn(Child(stars, "locator_1"), stage);
        // Kept relative to the star template, so a star's sprite can use the numbers directly as
        // its own position.
        bars_[k].startX = start.x - origin.x;
        bars_[k].startY = start.y - origin.y;
        bars_[k].endX = end.x - origin.x;
        bars_[k].endY = end.y - origin.y;
        Gantry::Component* holder = Child(Child(area, "ProgressBarHolder"), "ProgressBar");
        if (Gantry::Component* bar = Child(holder, "Bar"))
            bar->SetProperty<Gantry::Colour>("boxColor", kBarColours[bars_[k].attribute]);
        bars_[k].levelUps = 0;
    }
}

// Works from the number passed in, not from count_: 2 puts bars 0 and 1 at -80 and 80 and disables
// the third area, and 0 disables all three.
void TrainingScreenBars::LayOut(int raised) {
    for (int k = 0; k < kMaxBars; ++k) {
        Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
        float y = 0.0f;
        bool shown = false;
        if (raised >= 3) {
            shown = true;
            y = kBarY3[k];
        } else if (raised == 2 && k < 2) {
            shown = true;
            y = kBarY2[k];
        } else if (raised == 1 && k == 0) {
            shown = true;
            y = kBarY1;
        }
        SetEnabled(area, shown);
        if (shown) SetPosition(area, {0.0f, y, 0.0f});
    }
}

void TrainingScreenBars::MoveAttributeLabel(int attribute, int bar, bool toBar) {
    Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", attribute);
    if (label == nullptr) return;
    // The way back undoes the distance stored on the way out: a label that moved by -100 moves by
    // 100.
    float dy = -labelMoves_[attribute];
    if (toBar) {
        // Measured in the panel from the files' positions: the stage was
        // shown this very frame, and its world places are not laid out yet
        // (read there, the label flew off the top of the screen).
        Gantry::Component* holder = Child(IndexedChild(BarsArea, "AttributeArea_", bar), "AttHolder");
        Gantry::Component* panel = RequireComponent(Panel);
        dy = holder != nullptr && panel != nullptr ? OffsetIn(holder, panel).y - OffsetIn(label, panel).y
                                                   : 0.0f;
        labelMoves_[attribute] = dy;
        if (Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", bar))
            area->PlayAnimation(("pop_" + std::to_string(bar)).c_str(), false);
    } else {
        // Cleared once used, so a second return in a row moves the label by nothing.
        labelMoves_[attribute] = 0.0f;
    }
    if (Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(label))
        node->RunAction(Sequence::Create(DelayTime::Create(kLabelMoveDelay),
                                         EaseSineInOut::Create(MoveBy::Create(kLabelMove, {0.0f, dy})),
                                         nullptr));
}

// Stands in for Assign, the flight and the wait: the stars are already in state 2 and both timers
// are zero, so the next Update can feed the row. Raising the count to cover bar 2 also makes bars
// 0 and 1 count as present.
void TrainingScreenBars::InitForTest(int bar, int32_t attribute, float value, int landedStars) {
    count_ = std::max(count_, bar + 1);
    bars_[bar] = TrainingBar{};
    bars_[bar].attribute = attribute;
    bars_[bar].value = value;
    barOfAttribute_[attribute] = bar;
    for (int i = 0; i < landedStars; ++i) bars_[bar].row.push_back({2, nullptr, -1.0f, i});
    wait_ = 0.0f;
    timer_ = 0.0f;
}

void TrainingScreenBars::Draw(int k) {
    const float fill = (bars_[k].value - 1.0f) / 10.0f;
    const float width = kBarCap + kBarSpan * (fill - std::floor(fill));
    Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
    Gantry::Component* holder = Child(Child(area, "ProgressBarHolder"), "ProgressBar");
    if (Gantry::Component* bar = Child(holder, "Bar")) bar->SetProperty<float>("width", width);
}

bool TrainingScreenBars::Update(float dt) {
    if (wait_ > 0.0f) {
        wait_ -= dt;
        return false;
    }
    // The hold set by Feed covers the gap before the first star arrives, when no bar has speed
    // yet; without it the next row would be fed too early.
    timer_ = std::max(0.0f, timer_ - dt);
    bool moved = false;
    for (int k = 0; k < count_; ++k) {
        TrainingBar& bar = bars_[k];
        if (bar.speed == 0.0f) continue;
        moved = true;
        // Up to five arrived stars the bar runs at the minimum, 5 * 1.4 = 7 points a second; with
        // ten arrived it runs at 14.
        const float s = std::max(kMinBarSpeed, std::trunc(bar.speed));
        bar.value += s * dt * kBarSpeedScale;
        // The clamp lands the value exactly on the target, so the next Feed counts from a whole
        // number.
        if (bar.value >= bar.target) {
            bar.value = bar.target;
            bar.speed = 0.0f;
            if (bar.levelUp) PlayLevelUp(k);
        }
        Draw(k);
    }
    // A bar that arrived in this call still counts as moved, so the next feeding starts on a later
    // call at the earliest.
    if (moved || timer_ > 0.0f) return false;
    // Takes only the first row with stars, so bars fill one after another. A row that crosses a
    // level comes round again until it is empty.
    for (int k = 0; k < count_; ++k) {
        if (bars_[k].row.empty()) continue;
        timer_ = Feed(k);
        return false;
    }
    return true;
}

float TrainingScreenBars::Feed(int k) {
    TrainingBar& bar = bars_[k];
    // Drops the fraction left if the bar was stopped midway, as the level arithmetic below needs a
    // whole value.
    bar.value = std::trunc(bar.value);
    const int32_t value = static_cast<int32_t>(bar.value);
    // Points to the first value of the next level: 17 needs 4 to reach 21, 20 needs 1, and 21
    // needs 10 to reach 31.
    const int32_t need = (10 - value % 10) % 10 + 1;
    const int32_t m = std::min<int32_t>(need, static_cast<int32_t>(bar.row.size()));
    bar.target = bar.value + static_cast<float>(m);
    bar.levelUp = static_cast<int32_t>(bar.row.size()) >= need;
    const float result = BurstStarsIntoBar(k, m);
    // Must follow the burst, which reads its stars from the back of the row; those same m stars
    // are removed here.
    bar.row.erase(bar.row.end() - m, bar.row.end());
    return result + (bar.levelUp ? 0.2f : 0.0f);
}

float TrainingScreenBars::BurstStarsIntoBar(int k, int32_t m) {
    TrainingBar& bar = bars_[k];
    // The bar stands still until the first arrival call raises its speed again.
    bar.speed = 0.0f;
    for (int32_t j = 0; j < m; ++j) {
        Gantry::Component* star = bar.row[bar.row.size() - 1 - static_cast<size_t>(j)].star;
        // A star has three sprites; the second and third start 0.02 and 0.04 seconds later and so
        // trail the first.
        for (int s = 0; s < 3; ++s) {
            Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s);
            if (!node) continue;
            const float delay = kBurstStep * static_cast<float>(j) + kBurstTrailLag * static_cast<float>(s);
            TimedAction* hop = Spawn::Create(JumpBy::Create(kBurstHop, {0.0f, 30.0f}, -15.0f, 1),
                                             FadeOut::Create(kBurstFade), nullptr);
            node->RunAction(Sequence::Create(DelayTime::Create(delay), hop, nullptr));
        }
        // Each arrival speeds the bar up; the call is dropped if the screen goes.
        ScheduleControllerCall(&screen_, ControllerCall(this, &TrainingScreenBars::OnStarReachedBar),
                               kBurstStep * static_cast<float>(j + 1), k);
    }
    // The last sprite has faded 0.1 seconds after the last arrival, so the extra half second
    // leaves a short pause. Four stars give 0.98 seconds.
    return kBurstStep * static_cast<float>(m) + 0.5f;
}

void TrainingScreenBars::PlayLevelUp(int k) {
    TrainingBar& bar = bars_[k];
    ++bar.levelUps;
    // The label has pictures for two steps only. Twenty stars fed from value 20 go in as 1, 10 and
    // 9, which is two level-ups.
    if (bar.levelUps > 2) return;
    Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", bar.attribute);
    const char* gone = bar.levelUps == 1 ? "Level_0" : "Level_1";
    const char* shown = bar.levelUps == 1 ? "Level_1" : "Level_2";
    if (Gantry::Component* c = Child(label, gone)) c->PlayAnimation("levelUpDisappear", false);
    if (Gantry::Component* c = Child(label, shown)) c->PlayAnimation("levelUp", false);
    screen_.PlaySound("training_level_up");
    ScheduleControllerCall(&screen_, ControllerCall(this, &TrainingScreenBars::OnLevelUpParticle),
                           kLevelUpParticleDelay, bar.attribute);
}

void TrainingScreenBars::OnLevelUpParticle(intptr_t attribute) {
    if (attribute < 0 || attribute >= kAttributeCount) return;
    MainGameScreen* hub = screen_.Hub();
    // Level_0 marks the spot for the burst at both steps, whichever level the label shows by then.
    auto* level = dynamic_cast<Gantry::ComponentVisual*>(
        Child(IndexedChild(AttributeLabels, "Att_", static_cast<int>(attribute)), "Level_0"));
    if (hub != nullptr && hub->GetSeams().effects != nullptr && level != nullptr) {
        const std::string effect = std::string("trainingLevelUp_") + kAttributeKeys[attribute];
        hub->GetSeams().effects->StartEffect(effect.c_str(), effect.c_str(), 0, level->GetWorldPosition(),
                                             kEffectAgainstX);
    }
    // The shake does not depend on the hub or its effects, so it plays even when the burst is
    // skipped.
    PopupSteps::Play(Panel, "shake");
}

void TrainingScreenBars::OnStarReachedBar(intptr_t bar) {
    const int k = static_cast<int>(bar);
    if (k < 0 || k >= count_) return;
    // Any speed above zero makes Update move the bar, so the first arrival starts it and later
    // ones make it faster.
    bars_[k].speed += 1.0f;
    if (Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k))
        area->PlayAnimation("flash", false);
    screen_.PlaySound("training_star_added_fill");
}

}  // namespace Tunemoor
