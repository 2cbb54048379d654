#include "Source/Game/UI/ComponentMusicianDragDropArea.h"

#include "Source/Game/UI/GameUIDraw.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector2;

const ComponentTypeInfo& ComponentMusicianDragDropArea::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentMusicianDragDropArea", kComponentMusicianDragDropAreaTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentMusicianDragDropArea::ComponentMusicianDragDropArea()
    : ComponentTexture(StaticTypeInfo()), layer_(new SpriteNode()) {
    layer_->SetAnchor(Vector2{0.5f, 0.5f});
    OnTouchDownEvent.AddListener(this, &ComponentMusicianDragDropArea::OnTouchDown);
}

ComponentMusicianDragDropArea::~ComponentMusicianDragDropArea() {
    node_ = nullptr;
    backNode_ = nullptr;
    frontNode_ = nullptr;
    layer_ = nullptr;
}

void ComponentMusicianDragDropArea::OnTouchDown(Component*, const Vector2&, bool& handled) {
    touchedEvent.Raise(this, handled);
}

void ComponentMusicianDragDropArea::SetNode(SceneNode* node) {
    RemoveNode(true);
    node_ = node;
    if (node) layer_->AddChild(node, kMainZ);
}

void ComponentMusicianDragDropArea::RemoveNode(bool cleanup) {
    if (!node_) return;
    layer_->RemoveChild(node_.Get(), cleanup);
    node_ = nullptr;
}

void ComponentMusicianDragDropArea::SetBackNode(SceneNode* node) {
    if (backNode_) layer_->RemoveChild(backNode_.Get(), true);
    backNode_ = node;
    if (node) layer_->AddChild(node, kBackZ);
}

void ComponentMusicianDragDropArea::SetFrontNode(SceneNode* node) {
    RemoveFrontNode();
    frontNode_ = node;
    if (node) layer_->AddChild(node, kFrontZ);
}

void ComponentMusicianDragDropArea::RemoveFrontNode() {
    if (!frontNode_ || !layer_) return;
    layer_->RemoveChild(frontNode_.Get(), true);
    frontNode_ = nullptr;
}

void ComponentMusicianDragDropArea::UpdateLayout(float dt) {
    ComponentTexture::UpdateLayout(dt);
    layer_->Update(dt);
}

void ComponentMusicianDragDropArea::Draw() {
    ComponentTexture::Draw();
    const Gantry::Matrix4 m = GetWorldTransform();
    const Vector2 scale = WorldScaleOf(m);
    const Gantry::Vector3 origin = GetEffectiveOrigin();
    const float cx = GetWidth() / 2 - origin.x, cy = GetHeight() / 2 - origin.y;
    const Vector2 centre{m.m[0] * cx + m.m[4] * cy + m.m[12], m.m[1] * cx + m.m[5] * cy + m.m[13]};
    const Gantry::Colour c = GetWorldColour();
    if (node_) node_->SetColour(c.r, c.g, c.b, c.a);
    layer_->SetPosition(centre);
    layer_->SetScaleX(scale.x);
    layer_->SetScaleY(scale.y);
    // A sprite draws its own opacity times its parent's, never its colour's
    // alpha, so for the draw the main node's opacity is scaled by the world
    // alpha: a slot faded out shows nothing, a node faded by its own actions
    // (a pickup's flight) keeps its fade, and the shadow and glow keep their
    // own look.
    const Gantry::SmartPtr<SceneNode> main = node_;
    const uint8_t own = main ? main->GetOpacity() : uint8_t{255};
    if (main) main->SetOpacity(static_cast<uint8_t>(own * c.a / 255));
    layer_->Draw();
    if (main) main->SetOpacity(own);
}

}  // namespace Tunemoor
