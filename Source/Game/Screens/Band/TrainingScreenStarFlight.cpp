/*
 * Turns an attribute gain into stars that fly to their bar. Prepare must run first: it clones the
 * hidden star components, and the queue and the rows hold plain pointers to those clones.
 * QueueBatches then lines the clones up in the order in which SpawnNextBatch takes them, and
 * UpdateRecords follows the thrown ones by timers that run beside their scene actions. The records
 * and the actions share the same constants, so changing a duration in one place alone puts sound
 * and picture out of step.
 */
#include "Source/Game/Screens/Band/TrainingScreenStarFlight.h"

#include <algorithm>
#include <string>

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Band/TrainingScreenBars.h"
#include "Source/Game/Screens/Band/TrainingScreenParts.h"
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/core/Debug.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using namespace TrainingPaths;
using namespace TrainingScreenParts;

namespace {

// A star's flight: its head and two trail sprites leave a little apart,
// hop to the row and grow on the way.
constexpr float kStarLandingDelay = 0.8f;
// 0.8 + 0.15 gives a hop of 0.95 seconds. UpdateRecords counts the same two parts, so the landing
// sound falls at the end of the hop.
constexpr float kStarLandingStep = 0.15f;
constexpr float kStarFlight = kStarLandingDelay + kStarLandingStep;
constexpr float kTrailLag = 0.005f;
constexpr uint8_t kStarOpacity[3] = {255, 120, 80};
constexpr float kStarScale[3] = {0.5f, 0.45f, 0.4f};
// Indexed by the bar, unlike the two arrays above, which are indexed by the sprite. LaunchStar
// therefore needs a bar from 0 to 2.
constexpr float kStarHop[3] = {-600.0f, -750.0f, -900.0f};
constexpr float kStarGrow = 1.4f;
constexpr float kStarSettle = 1.1f;
constexpr float kRespaceMove = 0.08f;
constexpr float kRespaceTrailLag = 0.02f;
const char* const kStarFrames[TrainingScreenStarFlight::kAttributeCount] = {
    "training_star_purple.png", "training_star_yellow.png", "training_star_green.png",
    "training_star_red.png", "training_star_blue.png"};

}  // namespace

void TrainingScreenStarFlight::Prepare(const int32_t change[kAttributeCount]) {
    // Earlier clones are destroyed first, otherwise a second call would leave them on the stars
    // area beside the new ones.
    Clear();
    Gantry::Component* prototype = RequireComponent(StarPrototype);
    Gantry::Component* area = RequireComponent(StarsArea2);
    if (prototype == nullptr || area == nullptr) return;
    for (int a = 0; a < kAttributeCount; ++a) {
        if (bars_.BarOf(a) < 0) continue;
        // A change of 25 gives 20 stars, and a negative change gives none.
        const int32_t count = std::clamp(change[a], 0, kMaxStarsPerBar);
        for (int32_t i = 0; i < count; ++i) {
            Gantry::Component* star = prototype->Clone();
            // serial_ is not reset between calls, so a new clone does not get the id of an earlier
            // one.
            star->SetId(("star_" + std::to_string(serial_++)).c_str());
            area->AddChild(star, -1);
            star->FinishLoading();
            // The clone stays disabled, with its sprites clear and at scale 0, until LaunchStar
            // enables it and sets them.
            star->SetEnabled(false);
            for (int s = 0; s < 3; ++s) {
                PopupSteps::ShowSpriteFrame(Child(star, kStarSprites[s]), kStarFrames[a]);
                if (Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s)) {
                    node->SetOpacity(0);
                    node->SetScale(0.0f);
                }
            }
            prepared_.push_back({a, star});
        }
    }
}

void TrainingScreenStarFlight::Clear() {
    // The rows' records point at the same components that are destroyed below, so they go first.
    for (int k = 0; k < TrainingScreenBars::kMaxBars; ++k) bars_.GetBar(k).row.clear();
    queue_.clear();
    for (QueuedStar& s : prepared_) {
        if (s.star != nullptr && s.star->GetParent() != nullptr) {
            for (int sprite = 0; sprite < 3; ++sprite) StarSprite(s.star, sprite);
            Gantry::Component* doomed = s.star;
            Gantry::UIManager::GetInstance().DestroyComponent(doomed);
        }
    }
    prepared_.clear();
}

void TrainingScreenStarFlight::Forget() {
    queue_.clear();
    prepared_.clear();
    batches_.clear();
}

// gains holds six values per attribute, so attribute 2 in unit 3 is read at 2 * 6 + 3 = 15. The
// clamp to 6 units keeps a read inside its own attribute's block. Without gains the batches are
// still made, with no stars in them.
void TrainingScreenStarFlight::QueueBatches(const BandModel::TrainingType* training, const int32_t* gains) {
    batches_.clear();
    const int32_t units = training != nullptr ? std::clamp(training->energyCost, 0, 6) : 0;
    for (int32_t u = 0; u < units; ++u) {
        StarBatch batch{};
        for (int k = 0; k < bars_.GetCount() && gains != nullptr; ++k) {
            const int32_t a = bars_.GetBar(k).attribute;
            batch[a] = std::max(0, gains[a * 6 + u]);
        }
        batches_.push_back(batch);
    }

    // The queue takes the prepared stars, the last unit's first; a batch
    // holds only the stars that were prepared for it.
    queue_.clear();
    // Counts how many of an attribute's prepared stars are already in the queue, which is also the
    // index of the next one to take.
    std::array<size_t, kAttributeCount> taken{};
    std::array<std::vector<Gantry::Component*>, kAttributeCount> byAttribute;
    for (const QueuedStar& s : prepared_) byAttribute[s.attribute].push_back(s.star);
    // Walks backwards because SpawnNextBatch takes batches from the back. With 20 prepared stars
    // and three units of 8, the last unit gets 8, the middle one 8 and the first the remaining 4.
    for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
        for (int a = 0; a < kAttributeCount; ++a) {
            const size_t left = byAttribute[a].size() - taken[a];
            const size_t count = std::min<size_t>(static_cast<size_t>((*batch)[a]), left);
            (*batch)[a] = static_cast<int32_t>(count);
            for (size_t i = 0; i < count; ++i) queue_.push_back({a, byAttribute[a][taken[a]++]});
        }
    }
}

// The caller must check HasBatches first, as there is no test for an empty list here.
float TrainingScreenStarFlight::SpawnNextBatch() {
    StarBatch batch = batches_.back();
    batches_.pop_back();
    float delay = 0.0f;
    int k = 0;
    for (int a = 0; a < kAttributeCount; ++a) {
        const int32_t count = batch[a];
        if (count <= 0) continue;
        for (int32_t n = 0; n < count; ++n) SpawnStar(n);
        // The last attribute with stars in the batch sets the delay. With 4 stars of one attribute
        // and then 3 of another, it is 0.132 + 0.6 + 1.5 = 2.232 seconds. A batch without stars
        // gives 0.
        delay = 0.2f * 0.66f * static_cast<float>(k) + 0.2f * static_cast<float>(count) + 1.5f;
        Gantry::DebugPrint("\n --------------> Spawning %d stars of type %d <----------------- Delay: %f\n",
                           count, a, static_cast<double>(delay));
        ++k;
    }
    return delay;
}

// The number is the star's place within its attribute's share of the batch, and it spaces the
// launches.
void TrainingScreenStarFlight::SpawnStar(int32_t number) {
    if (queue_.empty()) return;
    const QueuedStar star = queue_.front();
    queue_.erase(queue_.begin());
    const int k = bars_.BarOf(star.attribute);
    if (k < 0) return;
    TrainingBar& bar = bars_.GetBar(k);
    // The third star (number 2) on bar 1 leaves at 0.4 + 0.066 seconds, so stars for different
    // bars do not start together.
    const float t = 0.2f * static_cast<float>(number) + (k == 1 ? 0.066f : k == 2 ? 0.132f : 0.0f);
    // The slot equals the record's index in the row. UpdateRecords and RespaceBarStars rely on
    // that.
    const int32_t slot = static_cast<int32_t>(bar.row.size());
    bar.row.push_back({0, star.star, t + kStarLandingDelay, slot});
    // The first ten spread along the row; later ones land at its end until
    // the row is spaced again.
    const float f = slot < 10 ? static_cast<float>(slot) / 9.0f : 1.0f;
    const Gantry::Vector2 landing{bar.startX + (bar.endX - bar.startX) * f,
                                  bar.startY + (bar.endY - bar.startY) * f};
    LaunchStar(star.star, landing, t, k);
    ScheduleControllerCall(&screen_, ControllerCall(this, &TrainingScreenStarFlight::OnStarLaunched), t, 0);
}

void TrainingScreenStarFlight::LaunchStar(Gantry::Component* star, const Gantry::Vector2& landing, float t,
                                          int bar) {
    if (star == nullptr) return;
    star->SetEnabled(true);
    for (int s = 0; s < 3; ++s) {
        Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s);
        if (!node) continue;
        node->SetPosition({0.0f, 0.0f});
        node->SetOpacity(kStarOpacity[s]);
        node->SetScale(0.0f);
        const float scale = kStarScale[s];
        // The head grows to 0.5, then 0.7, then 0.55 within 0.9 seconds, just inside the hop. The
        // last step after the flight brings it back to 0.5.
        TimedAction* grow =
            Sequence::Create(ScaleTo::Create(0.05f, scale), ScaleTo::Create(0.4f, scale * kStarGrow),
                             ScaleTo::Create(0.45f, scale * kStarSettle), nullptr);
        TimedAction* flight =
            Spawn::Create(JumpTo::Create(kStarFlight, landing, kStarHop[bar], 1), grow, nullptr);
        node->RunAction(Sequence::Create(DelayTime::Create(t + kTrailLag * static_cast<float>(s)), flight,
                                         ScaleTo::Create(0.05f, scale), nullptr));
    }
}

void TrainingScreenStarFlight::OnStarLaunched(intptr_t) {
    screen_.PlaySound("training_star_spawn");
}

// A record goes from 0 (in the air) to 1 (touching down) to 2 (at rest), and its timer counts down
// what is left of the present state.
void TrainingScreenStarFlight::UpdateRecords(float dt) {
    for (int k = 0; k < bars_.GetCount(); ++k) {
        for (TrainingStarRecord& r : bars_.GetBar(k).row) {
            if (r.state == 0) {
                r.timer -= dt;
                if (r.timer < 0.0f) {
                    r.timer = kStarLandingStep;
                    // The state changes before the row is respaced, so the landing star is itself
                    // counted and moved.
                    r.state = 1;
                    if (r.slot > 9) RespaceBarStars(k, r.slot);
                }
            } else if (r.state == 1) {
                r.timer -= dt;
                if (r.timer < 0.0f) {
                    r.state = 2;
                    r.timer = -1.0f;
                    screen_.PlaySound("training_star_lands");
                }
            }
        }
    }
}

void TrainingScreenStarFlight::RespaceBarStars(int k, int32_t slot) {
    TrainingBar& bar = bars_.GetBar(k);
    const size_t from = slot > 20 ? 19 : 1;
    const size_t upTo = std::min(bar.row.size(), static_cast<size_t>(slot) + 1);
    size_t settled = 0;
    for (size_t i = from; i < upTo; ++i) settled += bar.row[i].state != 0 ? 1 : 0;
    // When slot 10 lands with the ten stars from index 1 to 10 all down, the spacing is the bar's
    // width / 11. The first star keeps its place at the start.
    const float spacing = (bar.endX - bar.startX) / static_cast<float>(1 + settled);
    for (size_t i = 1; i < bar.row.size(); ++i) {
        // A star still in the air keeps its flight; it is placed when it lands.
        if (bar.row[i].state == 0) continue;
        for (int s = 0; s < 3; ++s) {
            Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(bar.row[i].star, s);
            if (!node) continue;
            // The present height is kept, so a respaced star slides sideways only.
            const Gantry::Vector2 to{bar.startX + static_cast<float>(i) * spacing, node->GetPosition().y};
            node->RunAction(Sequence::Create(DelayTime::Create(kRespaceTrailLag * static_cast<float>(s)),
                                             MoveTo::Create(kRespaceMove, to), nullptr));
        }
    }
}

}  // namespace Tunemoor
