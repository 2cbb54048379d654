/*
 * Fixes the size and centre of an orthographic view for the device, then shifts that view by a
 * follow offset and converts view fractions or UI pixels to world coordinates. Pixels are first
 * turned into fractions, and fractions are laid over the view from its origin. That origin is
 * worked out afresh from position, offset and rectangle on each call, so SetUpForDevice has to run
 * before a conversion means anything.
 */
#include "Source/Game/Scene/GameCamera.h"

#include "engine/ui/UIManager.h"

namespace Tunemoor {

GameCamera::GameCamera() {
    m_dirty = 1;
}

void GameCamera::SetUpForDevice(bool tablet, float viewportWidth, float viewportHeight) {
    float rectangle[4];
    if (tablet) {
        rectangle[0] = 0.0f;
        rectangle[1] = 0.0f;
        rectangle[2] = 1024.0f;
        rectangle[3] = 768.0f;
        SetPosition(Gantry::Vector3{480.0f, 256.0f, -1.0f});
        SetTarget(Gantry::Vector3{480.0f, 256.0f, 0.0f});
    } else {
        // A viewport without height would give an endless view.
        const float aspect = viewportHeight > 0.0f ? viewportWidth / viewportHeight : 1.5f;
        rectangle[0] = 0.0f;
        rectangle[1] = 0.0f;
        // An aspect of 1.5 gives a view 640 * 1.5 = 960 units wide.
        rectangle[2] = 640.0f * aspect;
        rectangle[3] = 640.0f;
        SetPosition(Gantry::Vector3{480.0f, 320.0f, -1.0f});
        SetTarget(Gantry::Vector3{480.0f, 320.0f, 0.0f});
    }
    SetOrthographic(0.1f, 1000.0f, rectangle);
    SetProjectionParameter(-1.0f);
}

void GameCamera::Follow(const Gantry::Vector3& offset) {
    // Called every frame: the matrices are rebuilt only when the view moved.
    if (offset.x == m_offset.x && offset.y == m_offset.y && offset.z == m_offset.z) return;
    SetOffset(offset);
}

Gantry::Vector2 GameCamera::GetViewOrigin() const {
    const Gantry::Vector3& p = GetPosition();
    // The position is the view's centre, so half the rectangle comes off: on a tablet 480 - 512 =
    // -32 and 256 - 384 = -128 before any offset.
    return Gantry::Vector2{p.x + m_offset.x - (m_rect[2] - m_rect[0]) * 0.5f,
                           p.y + m_offset.y - (m_rect[3] - m_rect[1]) * 0.5f};
}

Gantry::Vector2 GameCamera::ScreenToWorld(const Gantry::Vector2& point) const {
    const Gantry::Vector2 origin = GetViewOrigin();
    return Gantry::Vector2{origin.x + point.x * (m_rect[2] - m_rect[0]),
                           origin.y + point.y * (m_rect[3] - m_rect[1])};
}

Gantry::Vector2 GameCamera::UIToWorld(const Gantry::Vector2& point, const Gantry::Vector2& viewport) const {
    // A viewport side of zero counts as 1, which keeps the division below finite.
    const float w = viewport.x != 0.0f ? viewport.x : 1.0f;
    const float h = viewport.y != 0.0f ? viewport.y : 1.0f;
    return ScreenToWorld(Gantry::Vector2{point.x / w, point.y / h});
}

Gantry::Vector2 GameCamera::UIToWorld(const Gantry::Vector2& point) const {
    return UIToWorld(point, Gantry::UIManager::GetInstance().GetViewportSize());
}

}  // namespace Tunemoor
