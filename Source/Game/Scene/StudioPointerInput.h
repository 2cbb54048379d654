// Hands the pointer dispatcher's presses, drags and releases to the studio
// scene as touch lists: positions 0..1 across the view (the scene converts
// them with the camera), movements in world points.
#pragma once

#include "Source/Game/Scene/PointerDispatcher.h"
#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

class GameCamera;

class StudioPointerInput : public PointerInputListener {
public:
    // Neither is owned; both must outlive this listener.
    StudioPointerInput(SceneNode& scene, const GameCamera* camera) : scene_(scene), camera_(camera) {}

    void OnPointerPressed(const States& states) override;
    void OnPointerMoved(const States& states) override;
    void OnPointerReleased(const States& states) override;
    void OnPointerDragged(const States& states) override;

    TouchList ToTouches(const States& states) const;

private:
    SceneNode& scene_;
    const GameCamera* camera_;
};

}  // namespace Tunemoor
