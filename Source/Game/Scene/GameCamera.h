// The one camera of the game's 2D world (the studio room): orthographic, set
// up once for the device class, and used to turn pointer and UI positions into
// world coordinates.
#pragma once

#include "engine/core/math/Vector.h"
#include "engine/render/MatrixStack.h"

namespace Tunemoor {

class GameCamera : public Gantry::Camera {
public:
    GameCamera();
    ~GameCamera() override = default;

    // A tablet sees 1024 x 768 world units; otherwise the view is 640 units
    // high and as wide as the viewport's aspect ratio (viewport in pixels).
    void SetUpForDevice(bool tablet, float viewportWidth, float viewportHeight);

    // Moves the view this far from where the device set-up put it; (0, 0, 0)
    // brings it back. The set-up clears it.
    void Follow(const Gantry::Vector3& offset);
    const Gantry::Vector3& GetFollowOffset() const { return m_offset; }

    // The world point at the view's top-left corner.
    Gantry::Vector2 GetViewOrigin() const;
    // (u, v) from 0 to 1 across the view.
    Gantry::Vector2 ScreenToWorld(const Gantry::Vector2& point) const;
    // A point in UI pixels of a viewport of the given size.
    Gantry::Vector2 UIToWorld(const Gantry::Vector2& point, const Gantry::Vector2& viewport) const;
    // The same over the UI manager's viewport.
    Gantry::Vector2 UIToWorld(const Gantry::Vector2& point) const;

    const float* GetViewRectangle() const { return m_rect; }
};

}  // namespace Tunemoor
