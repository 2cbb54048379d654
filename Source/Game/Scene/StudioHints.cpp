/*
 * Drives the tutorial hand between two nodes, from_ and to_, along with the markers and input
 * locks of a hint. Load comes first, as it makes the hand and clears the nodes. The hint methods
 * and PickMusician choose the nodes, UpdateHand places the hand from them and timer_, and Restore
 * ends the hint.
 */
#include "Source/Game/Scene/StudioHints.h"

#include <cmath>
#include <cstdlib>

#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Scene/StudioSceneKit.h"

namespace Tunemoor {

using StudioKit::Energy;

namespace {

const Gantry::Vector2 kHintHandOffset{64.0f, -128.0f};

}  // namespace

// With only from, a 1 s cycle of tapping out and back; with both, a 4 s cycle: tap at from, slide
// over, tap at to, slide back, one second each. From (100, 300) at t = 0.25 the tap is at (132,
// 268) and the result is (196, 140).
Gantry::Vector2 HintHandOffset(const Gantry::Vector2& from, const Gantry::Vector2* to, float& t) {
    auto tap = [](const Gantry::Vector2& at, float u) {
        return Gantry::Vector2{at.x + 128.0f * u, at.y - 128.0f * u};
    };
    auto slide = [&](float k) {
        return Gantry::Vector2{from.x + (to->x - from.x) * k, from.y + (to->y - from.y) * k};
    };
    Gantry::Vector2 at;
    if (to == nullptr) {
        at = tap(from, t < 0.5f ? t : 1.0f - t);
        if (t > 1.0f) t = 0.0f;
    } else if (t < 0.5f) {
        at = tap(from, t);
    } else if (t < 1.0f) {
        at = tap(from, 1.0f - t);
    } else if (t < 2.0f) {
        at = slide(t - 1.0f);
    } else if (t < 2.5f) {
        at = tap(*to, t - 2.0f);
    } else if (t < 3.0f) {
        at = tap(*to, 3.0f - t);
    } else if (t < 4.0f) {
        at = slide(4.0f - t);
    } else {
        t = 0.0f;
        at = from;
    }
    return StudioKit::Add(at, kHintHandOffset);
}

void StudioHints::Load() {
    giantHand_ = StudioKit::NewSprite("giant_hand.png");
    giantHand_->SetVisible(false);
    from_ = to_ = nullptr;
    timer_ = 0.0f;
}

// Takes the first empty slot; with every slot taken the node gets no marker.
void StudioHints::ShowMarker(SceneNode* node) {
    IHintMarkers* markers = scene_.GetHintMarkers();
    if (markers == nullptr) return;
    for (int32_t i = 0; i < IHintMarkers::kMarkerCount; ++i) {
        if (markers->GetMarkerNode(i) != nullptr) continue;
        markers->SetMarkerNode(i, node);
        return;
    }
}

void StudioHints::ShowSpaHint() {
    to_ = scene_.GetRoom()->FindNode("spa_1");
    ShowMarker(to_.Get());
    scene_.SetPanEnabled(false);
    scene_.SetDragEnabled(true);
    for (const auto& actor : scene_.GetActors()) {
        ShowMarker(actor.Get());
        from_ = actor;
    }
    ShowMarker(giantHand_.Get());
}

void StudioHints::ShowLowEnergyHint() {
    from_ = to_ = nullptr;
    scene_.SetPanEnabled(false);
    scene_.SetDragEnabled(false);
    float least = 100.0f;
    for (const auto& actor : scene_.GetActors()) {
        const float energy = Energy(actor->GetMusician());
        if (energy < least) {
            from_ = actor;
            // Cutting off the fraction lets near ties keep the earlier actor: after 40.7 the bar
            // is 40, so 40.3 does not replace it.
            least = std::trunc(energy);
        }
    }
    if (!from_) return;
    ShowMarker(from_.Get());
    ShowMarker(giantHand_.Get());
}

void StudioHints::PickMusician() {
    float best = 0.0f;
    for (const auto& actor : scene_.GetActors()) {
        // Once someone is picked, each actor has about a one in three chance of being considered,
        // and one with energy above 4 then takes over even from a stronger one.
        if (from_ && SceneRand() % 100 >= 33) continue;
        const float energy = Energy(actor->GetMusician());
        if (energy > best || energy > 4.0f) {
            from_ = actor;
            best = std::trunc(energy);
        }
    }
}

void StudioHints::Restore() {
    scene_.SetDragEnabled(true);
    scene_.SetPanEnabled(true);
    if (IHintMarkers* markers = scene_.GetHintMarkers())
        for (int32_t i = 0; i < IHintMarkers::kMarkerCount; ++i) markers->SetMarkerNode(i, nullptr);
    // Without from_ the next UpdateHand hides the hand.
    from_ = to_ = nullptr;
}

void StudioHints::UpdateHand(float dt) {
    timer_ += dt;
    if (!giantHand_) return;
    if (!from_) {
        giantHand_->SetVisible(false);
        return;
    }
    giantHand_->SetVisible(true);
    const Gantry::Vector2 to = to_ ? to_->GetPosition() : Gantry::Vector2{};
    giantHand_->SetPosition(HintHandOffset(from_->GetPosition(), to_ ? &to : nullptr, timer_));
}

void StudioHints::ForgetActor(const SceneNode* actor) {
    if (from_.Get() == actor) from_ = nullptr;
}

}  // namespace Tunemoor
