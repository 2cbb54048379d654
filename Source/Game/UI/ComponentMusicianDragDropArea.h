// A UI slot that shows scene nodes (usually a musician figure) over its own
// texture, on a private layer node that follows the component's place,
// scale and colour, and tells code when it is touched.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

constexpr uint32_t kComponentMusicianDragDropAreaTypeId = 36;

class ComponentMusicianDragDropArea : public Gantry::ComponentTexture {
public:
    using TouchedListener = Gantry::Delegate<void(ComponentMusicianDragDropArea*, bool&)>;

    // Draw order on the layer: back node, front node, then the main node.
    static constexpr int32_t kBackZ = -1;
    static constexpr int32_t kFrontZ = 0;
    static constexpr int32_t kMainZ = 2;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentMusicianDragDropArea();
    ~ComponentMusicianDragDropArea() override;

    void UpdateLayout(float dt) override;
    void Draw() override;

    void SetNode(SceneNode* node);
    void RemoveNode(bool cleanup);
    void SetBackNode(SceneNode* node);
    void SetFrontNode(SceneNode* node);
    void RemoveFrontNode();

    SceneNode* GetNode() const { return node_.Get(); }
    SceneNode* GetBackNode() const { return backNode_.Get(); }
    SceneNode* GetFrontNode() const { return frontNode_.Get(); }
    SpriteNode* GetLayerNode() const { return layer_.Get(); }

    Gantry::Event<TouchedListener> touchedEvent;

private:
    void OnTouchDown(Gantry::Component*, const Gantry::Vector2&, bool& handled);

    Gantry::SmartPtr<SpriteNode> layer_;
    Gantry::SmartPtr<SceneNode> node_;
    Gantry::SmartPtr<SceneNode> backNode_;
    Gantry::SmartPtr<SceneNode> frontNode_;
};

}  // namespace Tunemoor
