// The tutorial's hints on the studio floor: markers on the musician and the
// prop a hint is about, the giant hand that taps the one and slides to the
// other, and the dragging and panning a hint holds back while it shows.
#pragma once

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

class StudioScene;

// Where the tutorial hand points, relative to the node positions it moves
// between; `timer` may be reset by the cycle.
Gantry::Vector2 HintHandOffset(const Gantry::Vector2& from, const Gantry::Vector2* to, float& timer);

class StudioHints {
public:
    // The scene (its room, actors and hint markers) outlives the piece.
    explicit StudioHints(StudioScene& scene) : scene_(scene) {}

    // A new hand, hidden and pointing nowhere; the scene puts it in the room.
    void Load();
    void ShowMarker(SceneNode* node);
    void ShowSpaHint();
    void ShowLowEnergyHint();
    void PickMusician();
    // Dragging and panning back on, the markers and the hand gone.
    void Restore();
    // An actor leaving the room stops being pointed at.
    void ForgetActor(const SceneNode* actor);
    void UpdateHand(float dt);

    SpriteNode* GetGiantHand() const { return giantHand_.Get(); }
    SceneNode* GetFrom() const { return from_.Get(); }
    SceneNode* GetTo() const { return to_.Get(); }

private:
    StudioScene& scene_;
    Gantry::SmartPtr<SpriteNode> giantHand_;
    Gantry::SmartPtr<SceneNode> from_, to_;
    float timer_ = 0.0f;
};

}  // namespace Tunemoor
