// Draws one node of the game's scene (a musician or a prop of the studio)
// inside the UI, where the game camera shows it, so the UI can lift it above
// its own panels (the hint screen's markers).
#pragma once

#include <cstdint>

#include "Source/Game/Scene/SceneNode.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

class GameCamera;

constexpr uint32_t kComponentGameLayerSpriteTypeId = 28;

class ComponentGameLayerSprite : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();
    // The game's camera (not owned); without one world and screen agree.
    static void SetCamera(const GameCamera* camera);
    static const GameCamera* GetCamera();

    ComponentGameLayerSprite();
    ~ComponentGameLayerSprite() override;

    // The node stays its scene's; null clears it.
    void SetNode(SceneNode* node) { node_ = node; }
    SceneNode* GetNode() const { return node_; }

    void Draw() override;

private:
    SceneNode* node_ = nullptr;
};

}  // namespace Tunemoor
