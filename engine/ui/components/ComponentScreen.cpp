/*
 * The root of a component tree: it maps the screen's own layout units to the viewport and moves
 * the whole screen in and out. RecomputeScreenRect builds the plain scaling matrix, and
 * UpdateTransition multiplies the current motion onto it. Being enabled starts the transition in,
 * while a finished transition out disables the screen. Both directions share one clock and one set
 * of channels, so starting one ends the other and carries on from where it stood.
 */
#include "engine/ui/components/ComponentScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIManager.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/definitions/ScreenLink.h"

namespace Gantry {

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

const ComponentTypeInfo& ComponentScreen::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentScreen", kComponentScreenTypeId,
                                        &Component::StaticTypeInfo()};
    return info;
}

ComponentScreen::ComponentScreen() : Component(StaticTypeInfo()) {
    layerFromDefault_ = true;
    m_screenQuad.assign(4, kDefaultUIVertex);
    m_pScreenPriority = intProperties_.GetOrCreate("screenPriority", 0);
    m_pStringTable = stringProperties_.GetOrCreate("stringtable", AsciiString());
    m_pBlocksInput = boolProperties_.GetOrCreate("blocksinputfromgame", false);
    m_pMaintainHeight = boolProperties_.GetOrCreate("maintainViewportHeight", false);
    m_pMaintainWidth = boolProperties_.GetOrCreate("maintainViewportWidth", false);
    m_pTransitionIn = stringProperties_.GetOrCreate("transitionIn", AsciiString("none"));
    m_pTransitionInTime = floatProperties_.GetOrCreate("transitionInTime", 0.0f);
    m_pTransitionInLerp = stringProperties_.GetOrCreate("transitionInLerp", AsciiString("EaseOutEaseIn"));
    m_pTransitionOut = stringProperties_.GetOrCreate("transitionOut", AsciiString("none"));
    m_pTransitionOutTime = floatProperties_.GetOrCreate("transitionOutTime", 0.0f);
    m_pTransitionOutLerp = stringProperties_.GetOrCreate("transitionOutLerp", AsciiString("EaseOutEaseIn"));
    m_pScaleToViewportMode = stringProperties_.GetOrCreate("scaleToViewportMode", AsciiString("Scale"));
    // The names are resolved once and kept as indices, so no string is compared per frame.
    // OnPropertyChanged renews them when a property changes.
    m_transitionInKind = GetScreenTransitionByName(m_pTransitionIn->GetValue().CStr());
    m_transitionOutKind = GetScreenTransitionByName(m_pTransitionOut->GetValue().CStr());
    m_transitionInEase = GetInterpolationIndex(m_pTransitionInLerp->GetValue());
    m_transitionOutEase = GetInterpolationIndex(m_pTransitionOutLerp->GetValue());
    m_scaleMode = GetScaleModeByName(m_pScaleToViewportMode->GetValue().CStr());

    // Pairs each event with its public name, so that setting the owner and registering stay
    // together for a newly added event.
    struct Named {
        const char* name;
        UIEvent<Component*>* event;
    } named[] = {
        {"OnScreenLoaded", &OnScreenLoaded},
        {"OnScreenDisplayed", &OnScreenDisplayed},
        {"OnScreenRemoved", &OnScreenRemoved},
        {"OnScreenEnabled", &OnScreenEnabled},
        {"OnScreenDisabled", &OnScreenDisabled},
        {"OnScreenTransitionInComplete", &OnScreenTransitionInComplete},
    };
    for (const Named& n : named) {
        n.event->SetOwner(this);
        events_.emplace(n.name, n.event);
    }
}

ComponentScreen::~ComponentScreen() = default;

// Picks the factors from layout units to viewport units. If the manager's scale is (2, 1.5),
// scaling by x gives (2, 2), by y gives (1.5, 1.5), and the default keeps (2, 1.5), which
// stretches the content.
Vector2 ComponentScreen::GetScreenScale() const {
    UIManager& ui = UIManager::GetInstance();
    Vector2 k = ui.GetScale();
    switch (m_scaleMode) {
        case kScaleModeNone:
            return {1.0f, 1.0f};
        case kScaleModeKeepAspect: {
            float u = ui.GetUniformScale();
            return {u, u};
        }
        case kScaleModeScaleX:
            return {k.x, k.x};
        case kScaleModeScaleY:
            return {k.y, k.y};
        default:
            return k;
    }
}

// Divides by the same scale that the matrix multiplies by, so the layout area fills the viewport
// in each mode. A 1920 x 1080 viewport at scale (2, 1.5) gives a layout of 960 x 720.
Vector2 ComponentScreen::GetScreenSize() const {
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    Vector2 s = GetScreenScale();
    return {viewport.x / s.x, viewport.y / s.y};
}

UIRect ComponentScreen::GetLayoutRect() {
    Vector2 size = GetScreenSize();
    return {0.0f, 0.0f, size.x, size.y};
}

const UIVertexList& ComponentScreen::GetClipPolygon() {
    // This quad is in viewport units, unlike GetLayoutRect, which is in unscaled layout units.
    return m_screenQuad;
}

bool ComponentScreen::AcceptsTouch() {
    return m_pBlocksInput->GetValue();
}

int32_t ComponentScreen::GetLayer() {
    int32_t layer = Component::GetLayer();
    // A layer of -1 stands for none set and falls back to the manager's default.
    return layer == -1 ? UIManager::GetInstance().GetDefaultLayer() : layer;
}

// A screen has no area of its own: one that blocks input from the game claims
// every touch that reaches it, wherever it lands.
bool ComponentScreen::FindTouchTarget(const Vector2& point, Component** out) {
    if (!IsActive()) return false;
    // A screen whose update mask shares no bit with the current input mask takes no touches, and
    // neither do its children through it.
    if ((static_cast<uint32_t>(effectiveUpdateMask_) & UIManager::GetInstance().GetInputMask()) == 0)
        return false;
    if (AcceptsTouch()) {
        if (out) *out = this;
        return true;
    }
    for (Component* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (c->FindTouchTarget(point, out)) return true;
    return false;
}

ScreenLink* ComponentScreen::GetScreenLink() const {
    return UIManager::GetInstance().GetScreenLink(this);
}

void ComponentScreen::ListSpecialAnimationNames(std::vector<AsciiString>& list) {
    // These are the names that BeginTransitionIn and BeginTransitionOut play.
    list.emplace_back("TransitionIn");
    list.emplace_back("TransitionOut");
}

void ComponentScreen::DockChildren() {
    DockChildrenInside(this, GetLayoutRect());
}

// Resets the matrix to pure scaling, dropping motion left from an earlier frame, and rebuilds the
// quad. Vertex 1 gets the viewport's width, vertex 2 both extents and vertex 3 the height, so the
// corners run around the rectangle in order.
void ComponentScreen::RecomputeScreenRect() {
    Vector2 s = GetScreenScale();
    m_screenMatrix = Matrix4::Compose({0.0f, 0.0f, 0.0f}, 0.0f, {s.x, s.y, 1.0f});
    BumpWorldVersion();
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    m_screenQuad.assign(4, kDefaultUIVertex);
    m_screenQuad[1].x = viewport.x;
    m_screenQuad[2].x = viewport.x;
    m_screenQuad[2].y = viewport.y;
    m_screenQuad[3].y = viewport.y;
    m_lastViewportSize = viewport;
    m_bScreenRectDirty = false;
}

void ComponentScreen::UpdateLayout(float dt) {
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    // A resize is noticed by comparing with the size stored at the last recompute; the dirty flag
    // covers changes of scale mode at an unchanged size.
    if (m_bScreenRectDirty || viewport.x != m_lastViewportSize.x || viewport.y != m_lastViewportSize.y) {
        RecomputeScreenRect();
        // The layout size depends on viewport and scale, so the children have to be docked again,
        // which happens just below.
        InvalidateDocking();
    }
    if (!m_bChildrenDocked) {
        DockChildren();
        m_bChildrenDocked = true;
    }
    UpdateTransition(dt);
    if (ScreenLink* link = GetScreenLink()) link->Update(dt);
}

// Turns progress of the interrupted transition into a start time for the opposite one. Interrupted
// 0.2 s into 0.5 s, it was 40 % done, so a new one of 1 s starts at 0.6 s and has 0.4 s left.
// Progress is capped at 1, because the clock can run past the length while animations are still
// playing.
float ComponentScreen::MirroredStart(float elapsed, float runningLength, float newLength) const {
    // A transition of no length is over as soon as it starts.
    float done = runningLength > 0.0f ? elapsed / runningLength : 1.0f;
    return std::max(0.0f, std::min(1.0f, 1.0f - done) * newLength);
}

void ComponentScreen::BeginTransitionIn(const Callback& callback) {
    // On a loaded screen, enabling can come back through OnPropertyChanged and UpdateEnabledState
    // and start the transition without a callback. This call then finds it active and only adds
    // its own callback.
    SetEnabled(true);
    if (m_bTransitionInActive) {
        // An empty callback does not erase one given earlier.
        if (callback) m_transitionInCallback = callback;
        return;
    }
    m_transitionInCallback = callback;
    float animations = PlayAnimation("TransitionIn", true);
    float length = m_pTransitionInTime->GetValue();
    bool wasOut = m_bTransitionOutActive;
    if (wasOut) {
        // The interrupted transition out is dropped without its callback being called and without
        // disabling the screen.
        m_bTransitionOutActive = false;
        m_transitionTime = MirroredStart(m_transitionTime, m_pTransitionOutTime->GetValue(), length);
    } else {
        m_transitionTime = 0.0f;
    }
    m_positionChannel = m_scaleChannel = m_rotationChannel = false;
    if (m_transitionInKind == kScreenTransitionZoom) {
        m_scaleChannel = true;
        // When reversing, the motion starts from the scale currently shown, so the screen does not
        // jump back to nothing.
        m_scaleFrom = wasOut ? m_scaleNow : Vector3{0.0f, 0.0f, 0.0f};
        m_scaleTo = {1.0f, 1.0f, 1.0f};
    } else if (m_transitionInKind == kScreenTransitionSweepLeft) {
        m_positionChannel = true;
        m_positionFrom =
            wasOut ? m_positionNow : Vector3{-UIManager::GetInstance().GetViewportSize().x, 0.0f, 0.0f};
        m_positionTo = {0.0f, 0.0f, 0.0f};
    } else {
        // Other kinds do not move the screen itself, so only the "TransitionIn" animations decide
        // how long it takes.
        length = 0.0f;
    }
    m_transitionLength = length;
    // The transition is complete only when both the screen's motion and the longest reported
    // animation time are over.
    m_transitionInTotal = std::max(animations, length);
    m_bTransitionInActive = true;
}

// The screen stays enabled while it leaves; UpdateTransition disables it at the end.
void ComponentScreen::BeginTransitionOut(const Callback& callback) {
    if (m_bTransitionOutActive) {
        if (callback) m_transitionOutCallback = callback;
        return;
    }
    m_transitionOutCallback = callback;
    float animations = PlayAnimation("TransitionOut", true);
    float length = m_pTransitionOutTime->GetValue();
    if (m_bTransitionInActive) {
        m_bTransitionInActive = false;
        m_transitionTime = MirroredStart(m_transitionTime, m_pTransitionInTime->GetValue(), length);
    } else {
        m_transitionTime = 0.0f;
    }
    m_positionChannel = m_scaleChannel = m_rotationChannel = false;
    if (m_transitionOutKind == kScreenTransitionZoom) {
        m_scaleChannel = true;
        // Starts from the current scale, whether the screen is at rest or still zooming in.
        m_scaleFrom = m_scaleNow;
        m_scaleTo = {0.0f, 0.0f, 0.0f};
    } else if (m_transitionOutKind == kScreenTransitionSweepLeft) {
        m_positionChannel = true;
        m_positionFrom = m_positionNow;
        // The target lies one full viewport width to the left.
        m_positionTo = {-UIManager::GetInstance().GetViewportSize().x, 0.0f, 0.0f};
    } else {
        length = 0.0f;
    }
    m_transitionLength = length;
    m_transitionOutTotal = std::max(animations, length);
    m_bTransitionOutActive = true;
}

void ComponentScreen::UpdateTransition(float dt) {
    if (!m_bTransitionInActive && !m_bTransitionOutActive) return;
    // The motion is multiplied onto m_screenMatrix below, so the matrix must be rebuilt first or
    // the motion would pile up from frame to frame.
    RecomputeScreenRect();
    // Once the motion is over, only the clock runs on, for animations that last longer. A zero
    // length also ends up here, because the clock is never negative, and so never reaches the
    // division below.
    if (m_transitionTime >= m_transitionLength) {
        m_transitionTime = std::max(0.0f, m_transitionTime + dt);
    } else {
        m_transitionTime = std::max(0.0f, m_transitionTime + dt);
        float t = std::clamp(m_transitionTime / m_transitionLength, 0.0f, 1.0f);
        int32_t ease = m_bTransitionInActive ? m_transitionInEase : m_transitionOutEase;
        float e = Interpolate(static_cast<uint32_t>(ease), t);
        m_positionNow = m_positionChannel ? Lerp(m_positionFrom, m_positionTo, e) : Vector3{};
        if (m_scaleChannel) {
            Vector3 s = Lerp(m_scaleFrom, m_scaleTo, e);
            // A zoom begins or ends at 0, and a scale of 0 would make the matrix impossible to
            // invert, so each axis is held just above it.
            m_scaleNow = {std::max(s.x, 0.0001f), std::max(s.y, 0.0001f), std::max(s.z, 0.0001f)};
        } else {
            m_scaleNow = {1.0f, 1.0f, 1.0f};
        }
        m_rotationNow = m_rotationChannel ? Lerp(m_rotationFrom, m_rotationTo, e) : Vector3{};
        // The transition acts about the viewport's centre.
        Vector2 viewport = UIManager::GetInstance().GetViewportSize();
        Matrix4 toCentre = Matrix4::Compose({-viewport.x / 2, -viewport.y / 2, 0.0f}, 0.0f, {1, 1, 1});
        Matrix4 back = Matrix4::Compose({viewport.x / 2, viewport.y / 2, 0.0f}, 0.0f, {1, 1, 1});
        Matrix4 motion = Matrix4::Compose(m_positionNow, m_rotationNow.z, m_scaleNow);
        // The order is screen scale, shift to the centre, motion, shift back. In an 800 x 600
        // viewport at half zoom, the corner (0, 0) becomes (-400, -300), then (-200, -150), and
        // ends at (200, 150).
        m_screenMatrix = Matrix4::Concatenate(
            Matrix4::Concatenate(Matrix4::Concatenate(m_screenMatrix, toCentre), motion), back);
        BumpWorldVersion();
    }
    m_transitionTimeMs = static_cast<int32_t>(std::lround(m_transitionTime * 1000.0f));
    // The comparison is strict, so a transition with a total of 0 finishes in the first update
    // with a positive dt.
    if (m_bTransitionInActive && m_transitionTime > m_transitionInTotal) {
        // Called through a copy, since the callback may itself set the member.
        Callback callback = m_transitionInCallback;
        if (callback) callback(this);
        m_bTransitionInActive = false;
        OnScreenTransitionInComplete.Fire(this);
        BumpWorldVersion();
    }
    if (m_bTransitionOutActive && m_transitionTime > m_transitionOutTotal) {
        Callback callback = m_transitionOutCallback;
        if (callback) callback(this);
        m_bTransitionOutActive = false;
        // Disabled only after the callback, which therefore still sees an enabled screen.
        SetEnabled(false);
        BumpWorldVersion();
    }
}

void ComponentScreen::FireScreenLoaded() {
    UIManager::GetInstance().screenLoaded.Raise(this);
    OnScreenLoaded.Fire(this);
}

void ComponentScreen::UpdateEnabledState() {
    UIManager& ui = UIManager::GetInstance();
    if (IsActive()) {
        // The displayed event fires once per pending flag, ahead of the enabled event, while
        // enabling again later fires only the latter.
        if (m_bDisplayedPending) {
            m_bDisplayedPending = false;
            ui.screenDisplayed.Raise(this);
            OnScreenDisplayed.Fire(this);
        }
        BeginTransitionIn();
        ui.screenEnabled.Raise(this);
        OnScreenEnabled.Fire(this);
    } else {
        ui.screenDisabled.Raise(this);
        OnScreenDisabled.Fire(this);
    }
}

void ComponentScreen::BindData() {
    Component::BindData();
    // Listeners hear that the screen is loaded before they hear that it is displayed, enabled or
    // disabled.
    FireScreenLoaded();
    UpdateEnabledState();
}

void ComponentScreen::OnPropertyChanged(BindablePropertyBase& property) {
    Component::OnPropertyChanged(property);
    BindablePropertyBase* p = &property;
    // Before loading, a change is not announced; BindData reports the state reached by then.
    if (IsEnabledProperty(*p) && loaded_) UpdateEnabledState();
    if (p == m_pMaintainHeight || p == m_pMaintainWidth) BumpWorldVersion();
    if (p == m_pTransitionIn)
        m_transitionInKind = GetScreenTransitionByName(m_pTransitionIn->GetValue().CStr());
    if (p == m_pTransitionOut)
        m_transitionOutKind = GetScreenTransitionByName(m_pTransitionOut->GetValue().CStr());
    if (p == m_pTransitionInLerp) m_transitionInEase = GetInterpolationIndex(m_pTransitionInLerp->GetValue());
    if (p == m_pTransitionOutLerp)
        m_transitionOutEase = GetInterpolationIndex(m_pTransitionOutLerp->GetValue());
    if (p == m_pScaleToViewportMode) {
        m_scaleMode = GetScaleModeByName(m_pScaleToViewportMode->GetValue().CStr());
        // The viewport has not changed, so the flag is what makes the next UpdateLayout rescale
        // and dock again.
        m_bScreenRectDirty = true;
    }
}

}  // namespace Gantry
