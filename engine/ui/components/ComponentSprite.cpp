/*
 * Implements four small UI components that read their settings from named properties. The sprite
 * narrows its base class's texture rectangle to one cell of a grid, so position and size must be
 * computed from the same sheet values. The quad turns its clip polygon into a cached vertex list
 * during layout, and drawing only submits that list. The model loads when its name property
 * changes and builds its matrix anew at each draw. The trigger draws nothing and passes a call on
 * to its listeners.
 */
#include "engine/ui/components/ComponentSprite.h"

#include "engine/core/math/MathUtil.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetDraw.h"

#include <cmath>

namespace Gantry {

const ComponentTypeInfo& ComponentSprite::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentSprite", kComponentSpriteTypeId,
                                        &ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentSprite::ComponentSprite() : ComponentTexture(StaticTypeInfo()) {
    m_pColumns = intProperties_.GetOrCreate("spriteSheetColumns", 1);
    m_pRows = intProperties_.GetOrCreate("spriteSheetRows", 1);
    m_pFrameCount = intProperties_.GetOrCreate("spriteSheetFrameCount", 1);
    m_pCurrentFrame = intProperties_.GetOrCreate("spriteSheetCurrentFrame", 0);
}

ComponentSprite::~ComponentSprite() = default;

// Writes the type name and the id alone, without children or properties.
AsciiString ComponentSprite::DumpTree() {
    AsciiString out(typeInfo_->name);
    out.Append("\n{\n  id: \"").Append(id_).Append("\",\n}");
    return out;
}

// The base class handles the change first. The four sheet values decide which part of the texture
// is shown, so a change to one of them marks the geometry dirty, but only once the component has
// loaded.
void ComponentSprite::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentTexture::OnPropertyChanged(property);
    BindablePropertyBase* p = &property;
    if (loaded_ && (p == m_pColumns || p == m_pRows || p == m_pFrameCount || p == m_pCurrentFrame))
        SetGeometryDirty();
}

// A frame count of -1 means every cell of the grid; 0 and anything below -1 make the sheet
// invalid. Both texture coordinate methods then fall back to the whole rectangle of the base
// class, which also keeps zero columns or rows out of their divisions.
bool ComponentSprite::IsValidSheet() const {
    int32_t frames = m_pFrameCount->GetValue();
    return m_pColumns->GetValue() > 0 && m_pRows->GetValue() > 0 && (frames == -1 || frames >= 1);
}

Vector2 ComponentSprite::GetTexCoordSize() {
    Vector2 size = ComponentTexture::GetTexCoordSize();
    if (!IsValidSheet()) return size;
    return {size.x / static_cast<float>(m_pColumns->GetValue()),
            size.y / static_cast<float>(m_pRows->GetValue())};
}

Vector2 ComponentSprite::GetTexCoordPos() {
    Vector2 pos = ComponentTexture::GetTexCoordPos();
    if (!IsValidSheet()) return pos;
    int32_t columns = m_pColumns->GetValue();
    // Counted in 64 bits: a large sheet's cell count would wrap to 0 (or to a
    // divisor of -1) in 32.
    uint64_t n = static_cast<uint64_t>(columns) * static_cast<uint64_t>(m_pRows->GetValue());
    int32_t frames = m_pFrameCount->GetValue();
    // The validity check leaves only -1 or a positive count here, so the cast loses nothing. A
    // count above the number of cells is cut down to it.
    if (frames != -1) n = std::min<uint64_t>(static_cast<uint32_t>(frames), n);
    // The frame number wraps round and cells are read row by row. With 4 columns, 2 rows and a
    // count of -1, frame 6 gives column 2, row 1, an offset of half the rectangle both ways; frame
    // 9 wraps to 1.
    int64_t f = m_pCurrentFrame->GetValue() % static_cast<int64_t>(n);
    int64_t column = f % columns, row = f / columns;
    Vector2 cell = GetTexCoordSize();
    return {pos.x + cell.x * static_cast<float>(column), pos.y + cell.y * static_cast<float>(row)};
}

const ComponentTypeInfo& ComponentQuad::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentQuad", kComponentQuadTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentQuad::ComponentQuad() : ComponentVisual(StaticTypeInfo()) {
    SetQuietType(typeid(ComponentQuad));
    m_bUsesClippedQuad = true;
    m_drawList.reserve(4);
}

ComponentQuad::~ComponentQuad() = default;

// Writes only the coordinates that must be 1, so the base class has to leave at least four
// vertices, with the remaining u and v values already set.
void ComponentQuad::BuildQuad(UIVertexList& list) {
    ComponentVisual::BuildQuad(list);
    list[1].u = 1.0f;
    list[2].u = 1.0f;
    list[2].v = 1.0f;
    list[3].v = 1.0f;
}

void ComponentQuad::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    // Made again only when the clip polygon or the colour changed.
    if (m_drawListClipVersion == m_clipPolygonVersion && m_drawListColour == m_worldColour.GetPacked())
        return;
    // Recorded before the size test, so an empty result is cached as well and is not worked out
    // again each frame.
    m_drawListClipVersion = m_clipPolygonVersion;
    m_drawListColour = m_worldColour.GetPacked();
    // Fewer than three points enclose no area; the emptied list makes Draw return early.
    if (m_clipPolygon.size() < 3) {
        m_drawList.clear();
        return;
    }
    // The polygon is copied back to front, which reverses its winding. The colour is put on
    // afterwards, because the copy overwrites whatever the list held.
    m_drawList.assign(m_clipPolygon.rbegin(), m_clipPolygon.rend());
    PaintVertices(m_drawList);
}

void ComponentQuad::Draw() {
    Texture* blank = UIManager::GetInstance().GetDefaultTexture(kBlankTexture).Get();
    if (!blank || m_drawList.empty()) return;
    GetWidgetDrawTarget().Submit(blank, m_drawList.data(), static_cast<int>(m_drawList.size()), 5, 0, -1, -1);
}

const ComponentTypeInfo& ComponentModel::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentModel", kComponentModelTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentModel::ComponentModel() : ComponentVisual(StaticTypeInfo()) {
    SetQuietType(typeid(ComponentModel));
    m_pModel = stringProperties_.GetOrCreate("model", AsciiString());
    m_pModelSize = vector3Properties_.GetOrCreate("modelSize", Vector3{});
    OnPropertyChangedEvent.AddListener(this, &ComponentModel::OnModelPropertyChanged);
}

ComponentModel::~ComponentModel() = default;

void ComponentModel::OnModelPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    // The second test matters when both pointers are null, since they would then compare equal.
    if (property != m_pModel || !m_pModel) return;
    handled = true;
    m_model = m_pModel->GetValue();
    // An empty name drops the model held so far, after which Draw does nothing.
    m_loadedModel = m_model.Length() > 0 ? LoadModel(m_model) : SmartPtr<Model>();
}

namespace {

// Degrees to the engine's 16-bit turn units, as the UI's rotations are kept.
constexpr float kTurnUnitsPerDegree = 182.0f;
// Written out because the rounded factor above falls short: 90 * 182 is 16380, not 16384.
constexpr int32_t kQuarterTurn = 16384;

enum Axis { kAxisX, kAxisY, kAxisZ };

// Here a and b are the two axes that the turn mixes: 1 and 2 for X, 0 and 2 for Y, 0 and 1 for Z.
// The other entries keep what the default constructor gave them.
Matrix4 AxisRotation(Axis axis, int32_t angle) {
    const float s = SinAngle16(angle), c = CosAngle16(angle);
    Matrix4 r;
    const int a = axis == kAxisX ? 1 : 0;
    const int b = axis == kAxisZ ? 1 : 2;
    r.At(a, a) = c;
    r.At(b, b) = c;
    // Right-handed turns: y to z about X, z to x about Y, x to y about Z.
    const float sign = axis == kAxisY ? -1.0f : 1.0f;
    r.At(b, a) = s * sign;
    r.At(a, b) = -s * sign;
    r.kind = kMatrixGeneral;
    return r;
}

// The turn tables read only the low 16 bits: an angle from a screen file
// too large for an int keeps them, one that is not finite does not turn.
int32_t ToTurnUnits(float degrees) {
    return TruncToAngle16(degrees * kTurnUnitsPerDegree);
}

}  // namespace

// The order of the steps is part of the result, since matrix products do not commute: quarter turn
// about X, scale, origin offset, then the turns about X, Y and Z.
Matrix4 ComponentModel::BuildModelMatrix() const {
    Matrix4 m = AxisRotation(kAxisX, kQuarterTurn);
    const Vector3& scale = GetWorldScale();
    const Vector3 size = m_pModelSize->GetValue();
    Matrix4::ApplyScale(m.m, scale.x * size.x, scale.y * size.y, scale.z * size.z);
    const Vector3 origin = GetEffectiveOrigin();
    m.m[12] = scale.x * origin.x;
    m.m[13] = scale.y * origin.y;
    m.m[14] = scale.z * origin.z;
    const Rotation rotation = m_pRotation->GetValue();
    m = Matrix4::Multiply(m, AxisRotation(kAxisX, ToTurnUnits(rotation.x)));
    m = Matrix4::Multiply(m, AxisRotation(kAxisY, ToTurnUnits(rotation.y)));
    m = Matrix4::Multiply(m, AxisRotation(kAxisZ, ToTurnUnits(rotation.z)));
    // Added straight to the translation after the last product, so the component's own rotation
    // cannot change where it stands.
    m.m[12] += m_absolutePosition.x;
    m.m[13] += m_absolutePosition.y;
    m.m[14] += m_absolutePosition.z;
    m.kind = kMatrixGeneral;
    return m;
}

void ComponentModel::Draw() {
    if (!m_loadedModel) return;
    RenderDevice& device = RenderDevice::GetInstance();
    // The earlier depth state is remembered so that only what was switched on here is switched off
    // again; components drawn afterwards find the state they had before.
    const bool depthTest = device.IsDepthTestEnabled() != 0;
    const bool depthWrite = device.GetDepthWrite() != 0;
    if (!depthTest) device.SetDepthTestEnabled(1);
    if (!depthWrite) device.SetDepthWrite(1);
    const Matrix4 world = BuildModelMatrix();
    m_loadedModel->Draw(world.m);
    if (!depthTest) device.SetDepthTestEnabled(0);
    if (!depthWrite) device.SetDepthWrite(0);
}

const ComponentTypeInfo& ComponentTrigger::StaticTypeInfo() {
    // The static is initialised once, so the id drawn on the first call stays the same for later
    // ones.
    static const ComponentTypeInfo info{"ComponentTrigger", NextComponentTypeId(),
                                        &Component::StaticTypeInfo()};
    return info;
}

ComponentTrigger::ComponentTrigger() : Component(StaticTypeInfo()) {
    SetQuietType(typeid(ComponentTrigger));
    m_pPacket = stringProperties_.GetOrCreate("triggerPacket", AsciiString());
    OnTrigger.SetOwner(this);
    events_.emplace("OnTrigger", &OnTrigger);
}

ComponentTrigger::~ComponentTrigger() = default;

// The trigger passes itself on a second time after its own listeners have run, so it must outlive
// that first call.
void ComponentTrigger::Fire() {
    OnTrigger.Fire(this);
    UIManager::GetInstance().triggerFired.Raise(this);
}

}  // namespace Gantry
