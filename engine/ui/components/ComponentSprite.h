// Small components screen files use directly: one cell of a grid-shaped
// sprite sheet, a flat-coloured quad, a 3D model inside the UI, and an
// invisible trigger that screens fire by name.
#pragma once

#include <cstdint>

#include "engine/render/model/Model.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Gantry {

constexpr uint32_t kComponentSpriteTypeId = 27;
constexpr uint32_t kComponentQuadTypeId = 16;
constexpr uint32_t kComponentModelTypeId = 17;

class ComponentSprite : public ComponentTexture {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentSprite();
    ~ComponentSprite() override;

    AsciiString DumpTree() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    // One cell of the texture rectangle, picked by the current frame.
    Vector2 GetTexCoordPos() override;
    Vector2 GetTexCoordSize() override;

private:
    bool IsValidSheet() const;

    BindableProperty<int32_t>* m_pColumns = nullptr;
    BindableProperty<int32_t>* m_pRows = nullptr;
    BindableProperty<int32_t>* m_pFrameCount = nullptr;
    BindableProperty<int32_t>* m_pCurrentFrame = nullptr;
};

class ComponentQuad : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentQuad();
    ~ComponentQuad() override;

    void UpdateLayout(float dt) override;
    void Draw() override;
    void BuildQuad(UIVertexList& list) override;

    const UIVertexList& GetDrawList() const { return m_drawList; }

private:
    UIVertexList m_drawList;
    // What m_drawList was made from: the clip polygon's version and the colour.
    uint32_t m_drawListClipVersion = 0;
    uint32_t m_drawListColour = 0;
};

// Draws a model loaded by name; without a model it draws nothing and leaves
// the depth state alone.
class ComponentModel : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentModel();
    ~ComponentModel() override;

    void Draw() override;
    bool HasModel() const { return m_loadedModel.Get() != nullptr; }
    // The matrix the model is drawn with.
    Matrix4 BuildModelMatrix() const;

private:
    void OnModelPropertyChanged(Component* sender, BindablePropertyBase* property, bool& handled);

    AsciiString m_model;
    SmartPtr<Model> m_loadedModel;
    BindableProperty<AsciiString>* m_pModel = nullptr;
    BindableProperty<Vector3>* m_pModelSize = nullptr;
};

class ComponentTrigger : public Component {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentTrigger();
    ~ComponentTrigger() override;

    // Runs the "OnTrigger" commands and listeners, then the UI manager's
    // global trigger listeners.
    void Fire();
    const AsciiString& GetPacket() const { return m_pPacket->GetValue(); }

    UIEvent<Component*> OnTrigger;

private:
    BindableProperty<AsciiString>* m_pPacket = nullptr;
};

}  // namespace Gantry
