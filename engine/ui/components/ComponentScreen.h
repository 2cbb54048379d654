// The root of every loaded screen: its rectangle and scale on the viewport,
// the root clip polygon, docking of its children, the stretch policy its
// visual descendants read, its life-cycle events and animated transitions.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"
#include "engine/ui/Component.h"

namespace Gantry {

class ScreenLink;

class ComponentScreen : public Component {
public:
    using Callback = Delegate<void(ComponentScreen*)>;

    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentScreen();
    ~ComponentScreen() override;

    int32_t GetLayer() override;
    UIRect GetLayoutRect() override;
    const UIVertexList& GetClipPolygon() override;
    void UpdateLayout(float dt) override;
    Matrix4 GetLocalTransform() override { return m_screenMatrix; }
    Matrix4 GetWorldTransform() override { return m_screenMatrix; }
    bool FindTouchTarget(const Vector2& point, Component** out) override;
    bool AcceptsTouch() override;
    void ListSpecialAnimationNames(std::vector<AsciiString>& list) override;
    void InvalidateDocking() override { m_bChildrenDocked = false; }
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    virtual void DockChildren();

    void BeginTransitionIn(const Callback& callback = Callback());
    void BeginTransitionOut(const Callback& callback = Callback());
    // The link following this screen; the UI manager holds it.
    ScreenLink* GetScreenLink() const;
    Vector2 GetScreenScale() const;
    Vector2 GetScreenSize() const;

    bool IsTransitionInActive() const { return m_bTransitionInActive; }
    bool IsTransitionOutActive() const { return m_bTransitionOutActive; }
    float GetTransitionTime() const { return m_transitionTime; }
    int32_t GetTransitionTimeMs() const { return m_transitionTimeMs; }
    const Vector3& GetTransitionScale() const { return m_scaleNow; }
    const Vector3& GetTransitionPosition() const { return m_positionNow; }
    const Matrix4& GetScreenMatrix() const { return m_screenMatrix; }
    int32_t GetScaleMode() const { return m_scaleMode; }

    UIEvent<Component*> OnScreenLoaded;
    UIEvent<Component*> OnScreenDisplayed;
    UIEvent<Component*> OnScreenRemoved;
    UIEvent<Component*> OnScreenEnabled;
    UIEvent<Component*> OnScreenDisabled;
    UIEvent<Component*> OnScreenTransitionInComplete;

private:
    void RecomputeScreenRect();
    void UpdateTransition(float dt);
    void FireScreenLoaded();
    void UpdateEnabledState();
    // The geometry version moves with the world version: left at its first
    // value it would count as changed in every frame, and every child would
    // rebuild its clip polygon each frame.
    void BumpWorldVersion() {
        layoutGeneration_ = NextGeneration(layoutGeneration_);
        transformGeneration_ = NextGeneration(transformGeneration_);
    }
    // Where a transition starts when it takes over from the opposite one.
    float MirroredStart(float elapsed, float runningLength, float newLength) const;

    Matrix4 m_screenMatrix;
    UIVertexList m_screenQuad;
    Vector2 m_lastViewportSize{-1.0f, -1.0f};
    bool m_bScreenRectDirty = false;
    bool m_bTransitionInActive = false;
    bool m_bTransitionOutActive = false;
    float m_transitionTime = 0.0f;
    int32_t m_transitionTimeMs = 0;
    int32_t m_transitionInKind = 0;
    int32_t m_transitionInEase = 0;
    int32_t m_transitionOutKind = 0;
    int32_t m_transitionOutEase = 0;
    bool m_positionChannel = false, m_scaleChannel = false, m_rotationChannel = false;
    Vector3 m_positionNow, m_positionFrom, m_positionTo;
    Vector3 m_scaleNow{1.0f, 1.0f, 1.0f}, m_scaleFrom, m_scaleTo{1.0f, 1.0f, 1.0f};
    Vector3 m_rotationNow, m_rotationFrom, m_rotationTo;
    float m_transitionLength = 0.0f;
    float m_transitionOutTotal = 0.0f;
    float m_transitionInTotal = 0.0f;
    Callback m_transitionOutCallback;
    Callback m_transitionInCallback;
    bool m_bDisplayedPending = true;
    int32_t m_scaleMode = kScaleModeScale;
    bool m_bChildrenDocked = false;

    BindableProperty<int32_t>* m_pScreenPriority = nullptr;
    BindableProperty<AsciiString>* m_pStringTable = nullptr;
    BindableProperty<bool>* m_pBlocksInput = nullptr;
    BindableProperty<bool>* m_pMaintainHeight = nullptr;
    BindableProperty<bool>* m_pMaintainWidth = nullptr;
    BindableProperty<AsciiString>* m_pTransitionIn = nullptr;
    BindableProperty<float>* m_pTransitionInTime = nullptr;
    BindableProperty<AsciiString>* m_pTransitionInLerp = nullptr;
    BindableProperty<AsciiString>* m_pTransitionOut = nullptr;
    BindableProperty<float>* m_pTransitionOutTime = nullptr;
    BindableProperty<AsciiString>* m_pTransitionOutLerp = nullptr;
    BindableProperty<AsciiString>* m_pScaleToViewportMode = nullptr;
};

}  // namespace Gantry
