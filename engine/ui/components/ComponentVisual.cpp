/*
 * Works out where a visual component lies in the world, its colour, its clip polygon and the
 * placing of its docked children. Property changes only set flags; UpdateLayout then does the
 * marked work in a fixed order: transform, on-screen test, colour, docking, clipping. Transform,
 * colour and clipping build on the parent's cached results, so a parent has to be updated before
 * its children. Docking writes the children's size and position properties, which marks those
 * children for their own update.
 */
#include "engine/ui/components/ComponentVisual.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text/PropertyValueText.h"
#include "engine/ui/UIEnums.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// Serves both as the scale treated as zero and as the largest difference between two scales that
// count as equal.
constexpr float kStretchTolerance = 0.0001f;

bool WithinTolerance(const Vector3& a, const Vector3& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Compares exactly, unlike WithinTolerance, so that even a tiny movement is reported.
bool SameVector(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3 Transform(const Matrix4& m, float x, float y, float z) {
    float out[4];
    Matrix4::TransformPoint(x, y, z, m.m, out);
    return {out[0], out[1], out[2]};
}

}  // namespace

// Gives the axis-aligned box around the transformed box, which grows or changes shape under
// rotation: 100 by 50 turned by 90 degrees becomes 50 by 100.
UIRect BoundsOfCorners(const Matrix4& matrix, const UIRect& box) {
    const float xs[4] = {box.x0, box.x1, box.x1, box.x0};
    const float ys[4] = {box.y0, box.y0, box.y1, box.y1};
    UIRect out;
    for (int i = 0; i < 4; ++i) {
        Vector3 p = Transform(matrix, xs[i], ys[i], 0.0f);
        // The first corner seeds the result; starting from zeros would stretch every box to
        // include the origin.
        if (i == 0) {
            out = {p.x, p.y, p.x, p.y};
            continue;
        }
        out.x0 = std::min(out.x0, p.x);
        out.y0 = std::min(out.y0, p.y);
        out.x1 = std::max(out.x1, p.x);
        out.y1 = std::max(out.y1, p.y);
    }
    return out;
}

const ComponentTypeInfo& ComponentVisual::StaticTypeInfo() {
    // A local static is built at first use, so a derived type can take its address while building
    // its own info, whatever the order of initialisation.
    static const ComponentTypeInfo info{"ComponentVisual", kComponentVisualTypeId,
                                        &Component::StaticTypeInfo()};
    return info;
}

ComponentVisual::ComponentVisual() : ComponentVisual(StaticTypeInfo()) {
    SetQuietType(typeid(ComponentVisual));
}

// The property pointers are fetched once and kept, which lets OnPropertyChanged tell properties
// apart by address.
ComponentVisual::ComponentVisual(const ComponentTypeInfo& typeInfo) : Component(typeInfo) {
    m_quad.reserve(4);
    m_clipPolygon.reserve(4);
    m_clipScratch.reserve(4);
    m_pPosition = vector3Properties_.GetOrCreate("position", Vector3{});
    m_pOrigin = vector3Properties_.GetOrCreate("origin", Vector3{});
    m_pOriginFromCenter = boolProperties_.GetOrCreate("originFromCenter", false);
    m_pScale = vector3Properties_.GetOrCreate("scale", Vector3{1.0f, 1.0f, 1.0f});
    m_pColour = colourProperties_.GetOrCreate("colour", Colour(255, 255, 255, 255));
    m_pWidth = floatProperties_.GetOrCreate("width", 100.0f);
    m_pHeight = floatProperties_.GetOrCreate("height", 100.0f);
    m_pHoldsInput = boolProperties_.GetOrCreate("holdsInput", false);
    m_pBlocksInput = boolProperties_.GetOrCreate("blocksinputfromgame", false);
    m_pAllowStretchX = boolProperties_.GetOrCreate("allowStretchX", true);
    m_pAllowStretchY = boolProperties_.GetOrCreate("allowStretchY", true);
    m_pRotation = rotationProperties_.GetOrCreate("rotation", Rotation{});
    m_pClipsChildren = boolProperties_.GetOrCreate("clipsChildren", true);
    m_pAlphaBlendEnabled = boolProperties_.GetOrCreate("alphaBlendEnabled", true);
    m_pDock = stringProperties_.GetOrCreate("dock", AsciiString("None"));
    m_pMarginTop = floatProperties_.GetOrCreate("layoutMarginsTop", 0.0f);
    m_pMarginLeft = floatProperties_.GetOrCreate("layoutMarginsLeft", 0.0f);
    m_pMarginRight = floatProperties_.GetOrCreate("layoutMarginsRight", 0.0f);
    m_pMarginBottom = floatProperties_.GetOrCreate("layoutMarginsBottom", 0.0f);
    m_quad.assign(4, kDefaultUIVertex);
}

ComponentVisual::~ComponentVisual() = default;

// With originFromCenter the stored origin is an offset from the middle: zero on a 100 by 50
// component gives (50, 25).
Vector3 ComponentVisual::GetEffectiveOrigin() const {
    Vector3 o = m_pOrigin->GetValue();
    if (m_pOriginFromCenter->GetValue()) {
        o.x += m_pWidth->GetValue() * 0.5f;
        o.y += m_pHeight->GetValue() * 0.5f;
    }
    return o;
}

// Skips parents that are not visual, as they have no size; with no visual ancestor the viewport
// counts as the parent.
Vector2 ComponentVisual::GetParentSize() const {
    for (Component* p = parent_; p; p = p->GetParent()) {
        if (p->IsVisual()) {
            auto* visual = static_cast<ComponentVisual*>(p);
            return {visual->GetWidth(), visual->GetHeight()};
        }
    }
    return UIManager::GetInstance().GetViewportSize();
}

// The origin is the zero point of local space, so a 100 by 50 component with origin (50, 25) spans
// (-50, -25) to (50, 25).
UIRect ComponentVisual::GetLocalBounds() {
    Vector3 o = GetEffectiveOrigin();
    return {-o.x, -o.y, m_pWidth->GetValue() - o.x, m_pHeight->GetValue() - o.y};
}

UIRect ComponentVisual::GetLayoutRect() {
    return GetLocalBounds();
}

// The rectangle only carries four distances here: left, top, right and bottom in x0, y0, x1 and
// y1.
UIRect ComponentVisual::GetLayoutMargins() {
    return {m_pMarginLeft->GetValue(), m_pMarginTop->GetValue(), m_pMarginRight->GetValue(),
            m_pMarginBottom->GetValue()};
}

UIRect ComponentVisual::GetWorldBounds() {
    return BoundsOfCorners(GetWorldTransform(), GetLocalBounds());
}

UIRect ComponentVisual::GetBoundsInParent() {
    return BoundsOfCorners(GetLocalTransform(), GetLocalBounds());
}

// The own polygon can exist even when children are not clipped, for drawing the component itself,
// so the property decides whether children get it.
const UIVertexList& ComponentVisual::GetClipPolygon() {
    if (m_pClipsChildren->GetValue()) return m_clipPolygon;
    return Component::GetClipPolygon();
}

// Cached until position, rotation or scale changes. The origin is left out because GetLocalBounds
// already applies it; position is therefore where the origin point lands in the parent.
Matrix4 ComponentVisual::GetLocalTransform() {
    if (!m_bLocalTransformValid) {
        Vector3 p = m_pPosition->GetValue();
        Vector3 s = m_pScale->GetValue();
        m_localTransform = Matrix4::Compose(p, -m_pRotation->GetValue().z, {s.x, s.y, 1.0f});
        m_bLocalTransformValid = true;
    }
    return m_localTransform;
}

Matrix4 ComponentVisual::GetWorldTransform() {
    // Until loading is done no update has filled the cached matrix, so each call computes it up
    // the whole parent chain.
    if (!loaded_) m_worldMatrix = ComputeWorldMatrix();
    return m_worldMatrix;
}

Matrix4 ComponentVisual::ComputeWorldMatrix() {
    Matrix4 local = GetLocalTransform();
    if (!parent_) return local;
    return ComputeWorldMatrixWithStretch(parent_->ComputeWorldMatrix(), local);
}

Colour ComponentVisual::GetWorldColour() {
    return m_worldColour;
}

bool ComponentVisual::AcceptsTouch() {
    return m_pBlocksInput->GetValue();
}

// Combines the local and parent matrices, then corrects the scale on axes that may not stretch. m
// is the parent's uniform scale, and kx and ky are what an axis adds to it. With a parent scale of
// 2 by 1.5, no viewport flag and an own scale of 1, m is 1.5: only X stretching gives 2 by 1.5,
// only Y gives 1.5 by 1.5, and neither gives 1 by 1.
Matrix4 ComponentVisual::ComputeWorldMatrixWithStretch(const Matrix4& parentWorld, const Matrix4& local) {
    Matrix4 w = Matrix4::Concatenate(local, parentWorld);
    bool stretchX = m_pAllowStretchX->GetValue(), stretchY = m_pAllowStretchY->GetValue();
    if (stretchX && stretchY) return w;
    // Without a screen there is no stretch policy to follow.
    Component* screen = FindOwningScreen();
    if (!screen) return w;
    Vector3 sL = local.GetScale();
    Vector3 sP = parentWorld.GetScale();
    Vector3 sW = w.GetScale();
    float px = sP.x, py = sP.y, m, kx, ky;
    auto flag = [screen](const char* name) {
        BindableProperty<bool>* p = screen->FindProperty<bool>(name);
        return p && p->GetValue();
    };
    if (flag("maintainViewportHeight")) {
        m = py;
        kx = px / py;
        ky = 1.0f;
    } else if (flag("maintainViewportWidth")) {
        m = px;
        ky = py / px;
        kx = 1.0f;
    } else {
        m = std::min(px, py);
        // Avoids dividing by a parent scale of almost zero.
        if (std::fabs(m) < kStretchTolerance) {
            kx = ky = 0.0f;
        } else if (px <= py) {
            ky = py / m;
            kx = 1.0f;
        } else {
            kx = px / m;
            ky = 1.0f;
        }
    }
    Vector3 t;
    if (stretchX)
        t = {kx * m * sL.x, m * sL.y, m * sL.z};
    else if (stretchY)
        t = {m * sL.x, ky * m * sL.y, m * sL.z};
    else if (m < 1.0f)
        t = {m * sL.x, m * sL.y, m * sL.z};
    else
        t = sL;
    if (!WithinTolerance(sW, t, kStretchTolerance)) Matrix4::SetScale(w, t);
    return w;
}

// Reads the angle in degrees from the matrix's x axis, normalised to take the scale out. An axis
// of (0, 1, 0) gives 90 and (0, -1, 0) gives -90, since acos alone cannot tell the two apart.
// Turns of roughly half a degree or less count as none.
float ComponentVisual::ReadRotation(const Matrix4& matrix) {
    if (matrix.kind != kMatrixRotation && matrix.kind != kMatrixGeneral) return 0.0f;
    Vector3 x{matrix.m[0], matrix.m[1], matrix.m[2]};
    if (x.x == 1.0f && x.y == 0.0f && x.z == 0.0f) return 0.0f;
    float length = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    if (length > 0.0f) x = {x.x / length, x.y / length, x.z / length};
    if (WithinTolerance(x, {1.0f, 0.0f, 0.0f}, 0.01f)) return 0.0f;
    // Rounding can push the component just past 1, where acos would return NaN.
    float angle = std::acos(std::clamp(x.x, -1.0f, 1.0f)) * 57.295776f;
    return x.y < 0.0f ? -angle : angle;
}

// Takes the parent's world matrix as it stands, so the parent must already be up to date. The old
// values are kept to find out what moved.
void ComponentVisual::UpdateWorldTransform() {
    Vector3 oldPosition = m_worldPosition, oldScale = m_worldScale, oldAbsolute = m_absolutePosition;
    float oldRotation = m_worldRotation;
    Matrix4 parentWorld = parent_ ? parent_->GetWorldTransform() : Matrix4();
    Matrix4 local = GetLocalTransform();
    m_worldMatrix = ComputeWorldMatrixWithStretch(parentWorld, local);
    // An identity local matrix changes nothing, so the parent's values are copied instead of being
    // read out of the matrix again. This holds only with both stretches allowed, as the correction
    // could otherwise change the scale.
    if (m_pAllowStretchX->GetValue() && m_pAllowStretchY->GetValue() && local.kind == kMatrixIdentity &&
        parent_ && parent_->IsVisual()) {
        auto* parent = static_cast<ComponentVisual*>(parent_);
        m_worldPosition = parent->m_worldPosition;
        m_worldRotation = parent->m_worldRotation;
        m_worldScale = parent->m_worldScale;
    } else {
        const float* m = m_worldMatrix.m;
        m_worldPosition = {m[12], m[13], m[14]};
        m_worldRotation = ReadRotation(m_worldMatrix);
        m_worldScale = m_worldMatrix.GetScale();
    }
    Vector3 o = GetEffectiveOrigin();
    const float* m = m_worldMatrix.m;
    // The world place of the corner at local minus origin: the origin is scaled and turned by the
    // matrix and taken off. World position (200, 100), origin (50, 25) and scale 2 give (100, 50).
    m_absolutePosition = {m_worldPosition.x - (o.x * m[0] + o.y * m[4] + o.z * m[8]),
                          m_worldPosition.y - (o.x * m[1] + o.y * m[5] + o.z * m[9]),
                          m_worldPosition.z - (o.x * m[2] + o.y * m[6] + o.z * m[10])};
    // The property's own value may be unchanged; it is reported because the world value derived
    // from it moved, for instance with the parent.
    if (!SameVector(oldPosition, m_worldPosition) || !SameVector(oldAbsolute, m_absolutePosition)) {
        OnPropertyChanged(*m_pPosition);
        BumpWorldVersion();
    }
    if (!SameVector(oldScale, m_worldScale)) {
        OnPropertyChanged(*m_pScale);
        BumpWorldVersion();
    }
    if (oldRotation != m_worldRotation) {
        OnPropertyChanged(*m_pRotation);
        BumpWorldVersion();
    }
    // Cleared after the notifications, because OnPropertyChanged sets it again; clearing it
    // earlier would cause another pass.
    layoutChanged_ = false;
    transformChanged_ = true;
    BumpGeometryVersion();
}

// On screen means at least one unit in each direction and a real overlap with the viewport; a box
// that only touches an edge is off. The viewport is remembered so that UpdateLayout can notice a
// resize.
void ComponentVisual::UpdateOnScreenFlag() {
    UIRect b = GetWorldBounds();
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    m_onScreenViewport = viewport;
    m_bOnScreen = std::fabs(b.x1 - b.x0) >= 1.0f && std::fabs(b.y1 - b.y0) >= 1.0f && b.x1 > 0.0f &&
                  b.x0 < viewport.x && b.y1 > 0.0f && b.y0 < viewport.y;
}

void ComponentVisual::UpdateWorldColour() {
    Colour p = !parent_              ? Colour(255, 255, 255, 255)
               : parent_->IsVisual() ? static_cast<ComponentVisual*>(parent_)->m_worldColour
                                     : parent_->GetWorldColour();
    // Only the own colour and the parent's world colour go into it.
    if (!m_bWorldColourDirty && p.GetPacked() == m_parentColourSeen) return;
    m_bWorldColourDirty = false;
    m_parentColourSeen = p.GetPacked();
    const Colour& c = m_pColour->GetValue();
    // Multiplies the channels and drops the remainder: 128 under a parent's 128 gives 64. Alpha
    // goes the same way, so a fading parent fades its children.
    auto mix = [](uint8_t own, uint8_t parent) {
        return static_cast<uint8_t>(static_cast<float>(own) / 255.0f * static_cast<float>(parent));
    };
    Colour next(mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), mix(c.a, p.a));
    bool changed = next.GetPacked() != m_worldColour.GetPacked();
    m_worldColour = next;
    // This marks the colour dirty again, so the next update mixes once more, finds no change and
    // settles.
    if (changed) OnPropertyChanged(*m_pColour);
}

void ComponentVisual::RebuildClipGeometry() {
    // Raised even when the polygon ends up empty, so that anything built from an earlier version
    // is seen to be stale.
    ++m_clipPolygonVersion;
    if ((!m_pClipsChildren->GetValue() && !m_bUsesClippedQuad) || !m_bOnScreen) {
        // Nothing to clip with until the geometry or the on-screen flag
        // changes again: the frames between have nothing to redo.
        m_clipPolygon.clear();
        transformChanged_ = false;
        return;
    }
    const UIVertexList& clip = parent_ ? parent_->GetClipPolygon() : kEmptyUIVertexList;
    // Fewer than three vertices enclose no area, so nothing of this component can show either.
    // This applies before m_bIgnoreParentClip is looked at.
    if (clip.size() < 3) {
        m_clipPolygon.clear();
        transformChanged_ = false;
        return;
    }
    // The quad is built in local space and moved to world space in place, because the parent's
    // polygon is in world space.
    BuildQuad(m_quad);
    TransformUIVertices(GetWorldTransform(), m_quad, m_quad);
    if (m_bIgnoreParentClip)
        m_clipPolygon = m_quad;
    else
        ClipUIPolygon(clip, m_quad, m_clipPolygon, m_clipScratch);
    transformChanged_ = false;
    BumpGeometryVersion();
}

// The corners run round the rectangle from (x0, y0), so the list is a proper polygon outline for
// the clipper.
void ComponentVisual::BuildQuad(UIVertexList& list) {
    list.assign(4, kDefaultUIVertex);
    UIRect b = GetLocalBounds();
    list[0].x = b.x0, list[0].y = b.y0;
    list[1].x = b.x1, list[1].y = b.y0;
    list[2].x = b.x1, list[2].y = b.y1;
    list[3].x = b.x0, list[3].y = b.y1;
}

void ComponentVisual::PaintVertices(UIVertexList& list) const {
    for (UIVertex& v : list) {
        v.r = m_worldColour.r;
        v.g = m_worldColour.g;
        v.b = m_worldColour.b;
        v.a = m_worldColour.a;
    }
}

void ComponentVisual::UpdateLayout(float dt) {
    Component::UpdateLayout(dt);
    // Comes first because it sets transformChanged_, which the on-screen test and the clipping
    // below depend on.
    if (layoutChanged_) UpdateWorldTransform();
    // World bounds move only with the geometry, which sets geometry-dirty.
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    const bool wasOnScreen = m_bOnScreen;
    if (transformChanged_ || viewport.x != m_onScreenViewport.x || viewport.y != m_onScreenViewport.y)
        UpdateOnScreenFlag();
    UpdateWorldColour();
    if (!m_bChildrenDocked) {
        DockChildren();
        // Set after docking, because resized or moved children ask this component to dock again
        // through RequestParentRedock; set before, it would be undone and docking would repeat
        // every frame.
        m_bChildrenDocked = true;
    }
    // A component that came on screen with the viewport alone clips again too.
    if (transformChanged_ || (m_bOnScreen && !wasOnScreen)) RebuildClipGeometry();
}

// Moves and sizes the component so that its box in the parent fills the target. The target is
// mapped back to local units for the new size: with scale 2, a 200 by 100 target needs 100 by 50.
// A transform without an inverse, such as one with zero scale, leaves the component alone.
void ComponentVisual::SetBoundsInParent(const UIRect& target) {
    Matrix4 local = GetLocalTransform();
    Matrix4 inverse;
    if (!local.Invert(inverse)) return;
    UIRect current = GetBoundsInParent();
    float dx = target.x0 - current.x0, dy = target.y0 - current.y0;
    UIRect mapped = BoundsOfCorners(inverse, target);
    float nw = mapped.x1 - mapped.x0, nh = mapped.y1 - mapped.y0;
    Vector3 o = GetEffectiveOrigin();
    // Tries out the new size and offset before any property is touched, so a rejected target
    // changes nothing.
    UIRect predicted = BoundsOfCorners(local, {-o.x, -o.y, nw - o.x, nh - o.y});
    predicted.x0 += dx, predicted.x1 += dx, predicted.y0 += dy, predicted.y1 += dy;
    auto near = [](float a, float b) { return std::fabs(a - b) <= 0.1f; };
    // A turned component cannot fill an axis-aligned box.
    if (!near(predicted.x0, target.x0) || !near(predicted.y0, target.y0) || !near(predicted.x1, target.x1) ||
        !near(predicted.y1, target.y1))
        return;
    // Differences under 0.1 are ignored, since each property set on a loaded child asks the parent
    // to dock again.
    if (std::fabs(m_pWidth->GetValue() - nw) >= 0.1f || std::fabs(m_pHeight->GetValue() - nh) >= 0.1f) {
        m_pWidth->SetValue(nw);
        m_pHeight->SetValue(nh);
    }
    Vector3 p = m_pPosition->GetValue();
    Vector3 moved{p.x + dx, p.y + dy, p.z};
    if (std::fabs(moved.x - p.x) >= 0.1f || std::fabs(moved.y - p.y) >= 0.1f) m_pPosition->SetValue(moved);
}

void DockChildrenInside(Component* container, const UIRect& inner) {
    DockRegions regions;
    regions.Init(inner);
    // Corners first, then edges, then what is left to the fill children.
    for (int pass = 0; pass < 3; ++pass) {
        // Within a pass children are placed in sibling order. One whose dock type matches none of
        // the three passes keeps its own bounds.
        for (Component* c = container->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (!c->IsVisual()) continue;
            auto* child = static_cast<ComponentVisual*>(c);
            int32_t dock = child->GetDock();
            bool corner = dock >= kDockTopLeft && dock <= kDockBottomRight;
            bool edge = dock >= kDockTop && dock <= kDockBottom;
            if ((pass == 0 && !corner) || (pass == 1 && !edge) || (pass == 2 && dock != kDockFill)) continue;
            UIRect b = child->GetBoundsInParent();
            child->SetBoundsInParent(regions.Place(dock, b.x1 - b.x0, b.y1 - b.y0));
        }
    }
}

// Works in this component's local space, the same space as the children's bounds in their parent.
// A rectangle from 0 to 100 with margins of 10 left and 5 right leaves 10 to 95.
void ComponentVisual::DockChildren() {
    UIRect r = GetLayoutRect();
    UIRect m = GetLayoutMargins();
    DockChildrenInside(this, {r.x0 + m.x0, r.y0 + m.y0, r.x1 - m.x1, r.y1 - m.y1});
}

void ComponentVisual::InvalidateDocking() {
    m_bChildrenDocked = false;
    MarkUpdateNeeded();
}

// Changes during loading are not passed on; BindData asks for docking itself.
void ComponentVisual::RequestParentRedock() {
    if (loaded_ && parent_) parent_->InvalidateDocking();
}

void ComponentVisual::SetDock(int32_t value) {
    if (value == m_dock) return;
    // The unsigned cast also catches negative values. The replacement may equal the current dock,
    // hence the second comparison.
    if (static_cast<uint32_t>(value) > kDockFill) value = kDockInvalid;
    if (value == m_dock) return;
    // Must precede setting the property: that change comes back here through OnPropertyChanged and
    // stops at the first comparison.
    m_dock = value;
    m_pDock->SetValue(AsciiString(GetDockTypeName(value)));
    if (loaded_) {
        // Drops the size and position left by the previous docking; a child that filled its parent
        // would otherwise keep the full height when docked to the top.
        m_pWidth->ResetToOriginalValue();
        m_pHeight->ResetToOriginalValue();
        m_pPosition->ResetToOriginalValue();
    }
    RequestParentRedock();
}

void ComponentVisual::BindData() {
    Component::BindData();
    transformChanged_ = true;
    InvalidateDocking();
}

// Turns a property change into the flags UpdateLayout works from. Position, rotation and scale
// also void the cached local matrix; origin and stretch settings affect only the world result.
// Until the component is loaded, only flags are set and no docking is requested, except through
// SetDock, which checks for itself.
void ComponentVisual::OnPropertyChanged(BindablePropertyBase& property) {
    Component::OnPropertyChanged(property);
    BindablePropertyBase* p = &property;
    bool transform = p == m_pPosition || p == m_pRotation || p == m_pScale;
    bool placement =
        p == m_pOrigin || p == m_pOriginFromCenter || p == m_pAllowStretchX || p == m_pAllowStretchY;
    if (transform || placement) {
        layoutChanged_ = true;
        transformChanged_ = true;
        if (transform) m_bLocalTransformValid = false;
    }
    if (p == m_pColour) m_bWorldColourDirty = true;
    if (p == m_pClipsChildren) transformChanged_ = true;
    if (p == m_pDock && m_pDock) SetDock(GetDockType(m_pDock->GetValue().CStr()));
    if (!loaded_) return;
    bool size = p == m_pWidth || p == m_pHeight;
    if (size) {
        // Size matters to the transform step because an origin taken from the centre moves with
        // it.
        layoutChanged_ = true;
        transformChanged_ = true;
        InvalidateDocking();
    }
    // These move the inner rectangle that the children dock into, so this component docks its own
    // children again.
    if (p == m_pOrigin || p == m_pOriginFromCenter || p == m_pMarginTop || p == m_pMarginLeft ||
        p == m_pMarginRight || p == m_pMarginBottom)
        InvalidateDocking();
    // These can change the component's box in its parent, so the parent has to place its children
    // again.
    if (transform || placement || size) RequestParentRedock();
}

Component* ComponentVisual::Clone() {
    Component* clone = Component::Clone();
    if (clone && clone->IsVisual()) {
        auto* visual = static_cast<ComponentVisual*>(clone);
        // Gives the clone a usable world matrix and colour before its own first update.
        visual->m_worldMatrix = m_worldMatrix;
        visual->m_worldColour = m_worldColour;
    }
    return clone;
}

// Inserts the absolute position right after the line holding the id. Text without such a line is
// returned unchanged.
AsciiString ComponentVisual::DumpTree() {
    AsciiString base = Component::DumpTree();
    std::string_view text = base.View();
    size_t id = text.find("id: \"");
    size_t end = id == std::string_view::npos ? id : text.find("\",\n", id);
    if (end == std::string_view::npos) return base;
    // Steps over the quote, comma and line break, so the new entry starts on its own line.
    end += 3;
    AsciiString position;
    FormatPropertyValue(m_absolutePosition, position);
    AsciiString out(text.substr(0, end));
    out.Append("  AbsolutePosition: ").Append(position).Append("\n").Append(text.substr(end));
    return out;
}

}  // namespace Gantry
