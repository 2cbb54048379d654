// The base of every UI component that covers a rectangle: placement in the
// parent's space, the derived world state drawing and touch testing read,
// docking of children, stretch compensation and the clip polygon.
#pragma once

#include <cstdint>

#include "engine/ui/Component.h"

namespace Gantry {

class ComponentVisual : public Component {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentVisual();
    ~ComponentVisual() override;

    UIRect GetWorldBounds() override;
    UIRect GetLocalBounds() override;
    UIRect GetLayoutRect() override;
    UIRect GetLayoutMargins() override;
    const UIVertexList& GetClipPolygon() override;
    void UpdateLayout(float dt) override;
    Component* Clone() override;
    Matrix4 GetLocalTransform() override;
    Matrix4 GetWorldTransform() override;
    Matrix4 ComputeWorldMatrix() override;
    // Final: children read it straight from a visual parent each frame.
    Colour GetWorldColour() final;
    bool AcceptsTouch() override;
    AsciiString DumpTree() override;
    void InvalidateDocking() override;
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    virtual UIRect GetBoundsInParent();
    virtual void SetBoundsInParent(const UIRect& box);
    virtual void DockChildren();
    virtual void BuildQuad(UIVertexList& list);

    Vector3 GetEffectiveOrigin() const;
    Vector2 GetParentSize() const;
    void SetDock(int32_t value);
    void RequestParentRedock();

    // Derived state.
    const Matrix4& GetWorldMatrix() const { return m_worldMatrix; }
    const Vector3& GetWorldPosition() const { return m_worldPosition; }
    float GetWorldRotation() const { return m_worldRotation; }
    const Vector3& GetWorldScale() const { return m_worldScale; }
    const Vector3& GetAbsolutePosition() const { return m_absolutePosition; }
    bool IsOnScreen() const { return m_bOnScreen; }
    int32_t GetDock() const { return m_dock; }
    const UIVertexList& GetQuad() const { return m_quad; }
    void SetIgnoreParentClip(bool value) {
        m_bIgnoreParentClip = value;
        MarkUpdateNeeded();
    }
    bool IgnoresParentClip() const { return m_bIgnoreParentClip; }
    bool IsGeometryDirty() const { return transformChanged_; }

    // Typed reads of the placement properties.
    Vector3 GetPosition() const { return m_pPosition->GetValue(); }
    float GetWidth() const { return m_pWidth->GetValue(); }
    float GetHeight() const { return m_pHeight->GetValue(); }
    void SetPosition(const Vector3& value) { m_pPosition->SetValue(value); }
    void SetSize(float width, float height) {
        m_pWidth->SetValue(width);
        m_pHeight->SetValue(height);
    }
    const Colour& GetColour() const { return m_pColour->GetValue(); }
    void SetColour(const Colour& value) { m_pColour->SetValue(value); }

    // Decomposes the rotation of a matrix as the world rotation is read.
    static float ReadRotation(const Matrix4& matrix);

protected:
    explicit ComponentVisual(const ComponentTypeInfo& typeInfo);

    void BumpWorldVersion() { layoutGeneration_ = NextGeneration(layoutGeneration_); }
    void BumpGeometryVersion() { transformGeneration_ = NextGeneration(transformGeneration_); }
    void SetGeometryDirty() {
        transformChanged_ = true;
        MarkUpdateNeeded();
    }
    // The world colour as UI vertex colour floats.
    void PaintVertices(UIVertexList& list) const;

    // Read by every frame's update first, together.
    Colour m_worldColour{255, 255, 255, 255};
    // Set when "colour" changed; with the parent's world colour last mixed
    // in, it decides whether the world colour is mixed again.
    bool m_bWorldColourDirty = true;
    bool m_bChildrenDocked = false;
    bool m_bOnScreen = false;
    uint32_t m_parentColourSeen = 0;
    // Counts changes of m_clipPolygon, so what is made from it is made again
    // only after it changed.
    uint32_t m_clipPolygonVersion = 1;
    // The viewport the on-screen flag was last decided on.
    Vector2 m_onScreenViewport{-1.0f, -1.0f};
    Matrix4 m_worldMatrix;
    Vector3 m_worldPosition;
    float m_worldRotation = 0.0f;
    Vector3 m_worldScale{1.0f, 1.0f, 1.0f};
    Vector3 m_absolutePosition;
    UIVertexList m_quad;
    UIVertexList m_clipPolygon;
    UIVertexList m_clipScratch;
    bool m_bUsesClippedQuad = false;
    int32_t m_dock = 0;
    bool m_bLocalTransformValid = false;
    Matrix4 m_localTransform;
    bool m_bIgnoreParentClip = false;

    BindableProperty<Vector3>* m_pPosition = nullptr;
    BindableProperty<Vector3>* m_pOrigin = nullptr;
    BindableProperty<bool>* m_pOriginFromCenter = nullptr;
    BindableProperty<Vector3>* m_pScale = nullptr;
    BindableProperty<Colour>* m_pColour = nullptr;
    BindableProperty<float>* m_pWidth = nullptr;
    BindableProperty<float>* m_pHeight = nullptr;
    BindableProperty<bool>* m_pHoldsInput = nullptr;
    BindableProperty<bool>* m_pBlocksInput = nullptr;
    BindableProperty<bool>* m_pAllowStretchX = nullptr;
    BindableProperty<bool>* m_pAllowStretchY = nullptr;
    BindableProperty<Rotation>* m_pRotation = nullptr;
    BindableProperty<bool>* m_pClipsChildren = nullptr;
    BindableProperty<bool>* m_pAlphaBlendEnabled = nullptr;
    BindableProperty<AsciiString>* m_pDock = nullptr;
    BindableProperty<float>* m_pMarginTop = nullptr;
    BindableProperty<float>* m_pMarginLeft = nullptr;
    BindableProperty<float>* m_pMarginRight = nullptr;
    BindableProperty<float>* m_pMarginBottom = nullptr;

private:
    void UpdateWorldTransform();
    void UpdateOnScreenFlag();
    void UpdateWorldColour();
    void RebuildClipGeometry();
    Matrix4 ComputeWorldMatrixWithStretch(const Matrix4& parentWorld, const Matrix4& local);
};

// Places the docked visual children of a container inside the box.
void DockChildrenInside(Component* container, const UIRect& inner);

// The box of four points.
UIRect BoundsOfCorners(const Matrix4& matrix, const UIRect& box);

}  // namespace Gantry
