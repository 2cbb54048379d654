/*
 * Draws a borrowed scene node from within the UI pass by changing its transform for a moment. Draw
 * reads the node's world place, converts it to the screen through the shared camera, draws the
 * node without its parent and then puts everything back.
 */
#include "Source/Game/UI/ComponentGameLayerSprite.h"

#include <algorithm>

#include "Source/Game/Scene/GameCamera.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

// Shared by all these components and not owned, so it must be cleared or replaced before the
// camera goes away.
const GameCamera* g_camera = nullptr;

}  // namespace

const Gantry::ComponentTypeInfo& ComponentGameLayerSprite::StaticTypeInfo() {
    static const Gantry::ComponentTypeInfo info{"ComponentGameLayerSprite", kComponentGameLayerSpriteTypeId,
                                                &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

void ComponentGameLayerSprite::SetCamera(const GameCamera* camera) {
    g_camera = camera;
}

const GameCamera* ComponentGameLayerSprite::GetCamera() {
    return g_camera;
}

ComponentGameLayerSprite::ComponentGameLayerSprite() : ComponentVisual(StaticTypeInfo()) {}

ComponentGameLayerSprite::~ComponentGameLayerSprite() = default;

void ComponentGameLayerSprite::Draw() {
    if (node_ == nullptr) return;
    // Large screens scale the UI up; the node keeps the game's own size.
    const float k = std::min(1.0f, Gantry::UIManager::GetInstance().GetUniformScale());
    SceneNode* node = node_;
    SceneNode* parent = node->GetParent();
    const Gantry::Vector2 position = node->GetPosition();
    const float scale = node->GetScale();

    node->UpdateTransform();
    const float* world = node->GetWorldMatrix();
    const float worldScale = world[0], tx = world[12], ty = world[13];
    const Gantry::Vector2 origin =
        g_camera != nullptr ? g_camera->GetViewOrigin() : Gantry::Vector2{0.0f, 0.0f};

    // Without its parent the node's local values act as world values; otherwise the parent's
    // transform would count twice. A node at x 300 with the view origin at 100 and k = 0.5 is
    // drawn at 100.
    node->SetParentLink(nullptr);
    node->SetPosition({(tx - origin.x) * k, (ty - origin.y) * k});
    node->SetScale(worldScale * k);
    node->Draw();

    node->SetPosition(position);
    node->SetScale(scale);
    node->SetParentLink(parent);
    // Refreshes the matrix after the parent is linked again, so later readers do not see the
    // screen placement.
    node->UpdateTransform();
}

}  // namespace Tunemoor
