// Draws one node of the game's scene (a musician or a prop of the studio)
// inside the UI, where the game camera shows it, so the UI can lift it above
// its own panels (the hint screen's markers). With "clipsNode" on, only the
// part of the node inside the component's own box is drawn: a marker lifts
// the room's figures above what covers the room without drawing them over
// the buttons around it.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/SceneNode.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/WidgetDraw.h"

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

    // Held, so that a node its scene drops (an actor that left the band)
    // is never drawn from freed memory; null clears it.
    void SetNode(SceneNode* node) { node_ = node; }
    SceneNode* GetNode() const { return node_.Get(); }

    bool ClipsNode() const { return clipsNode_->GetValue(); }
    void Draw() override;

private:
    void DrawNode();

    Gantry::SmartPtr<SceneNode> node_;
    Gantry::BindableProperty<bool>* clipsNode_ = nullptr;
    Gantry::ClippedWidgetDrawTarget clipper_;
};

}  // namespace Tunemoor
