#include "engine/ui/components/ComponentSprite.h"

#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Gantry {

const ComponentTypeInfo& ComponentSprite::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentSprite", kComponentSpriteTypeId,
                                        &ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentSprite::ComponentSprite() : ComponentTexture(StaticTypeInfo()) {
    m_pColumns = m_intProperties.GetOrCreate("spriteSheetColumns", 1);
    m_pRows = m_intProperties.GetOrCreate("spriteSheetRows", 1);
    m_pFrameCount = m_intProperties.GetOrCreate("spriteSheetFrameCount", 1);
    m_pCurrentFrame = m_intProperties.GetOrCreate("spriteSheetCurrentFrame", 0);
}

ComponentSprite::~ComponentSprite() = default;

AsciiString ComponentSprite::DumpTree() {
    AsciiString out(m_pTypeInfo->name);
    out.Append("\n{\n  id: \"").Append(m_id).Append("\",\n  }");
    return out;
}

void ComponentSprite::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentTexture::OnPropertyChanged(property);
    BindablePropertyBase* p = &property;
    if (m_bLoaded && (p == m_pColumns || p == m_pRows || p == m_pFrameCount || p == m_pCurrentFrame))
        SetGeometryDirty();
}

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
    uint32_t n = static_cast<uint32_t>(columns) * static_cast<uint32_t>(m_pRows->GetValue());
    int32_t frames = m_pFrameCount->GetValue();
    if (frames != -1) n = std::min(static_cast<uint32_t>(frames), n);
    int32_t f = m_pCurrentFrame->GetValue() % static_cast<int32_t>(n);
    int32_t column = f % columns, row = f / columns;
    Vector2 cell = GetTexCoordSize();
    return {pos.x + cell.x * static_cast<float>(column), pos.y + cell.y * static_cast<float>(row)};
}

const ComponentTypeInfo& ComponentQuad::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentQuad", kComponentQuadTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentQuad::ComponentQuad() : ComponentVisual(StaticTypeInfo()) {
    m_bUsesClippedQuad = true;
    m_drawList.reserve(4);
}

ComponentQuad::~ComponentQuad() = default;

void ComponentQuad::BuildQuad(UIVertexList& list) {
    ComponentVisual::BuildQuad(list);
    list[1].u = 1.0f;
    list[2].u = 1.0f;
    list[2].v = 1.0f;
    list[3].v = 1.0f;
}

void ComponentQuad::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    if (m_clipPolygon.size() < 3) {
        m_drawList.clear();
        return;
    }
    m_drawList.assign(m_clipPolygon.rbegin(), m_clipPolygon.rend());
    PaintVertices(m_drawList);
}

void ComponentQuad::Draw() {
    SmartPtr<Texture> blank = UIManager::GetInstance().GetDefaultTexture(kBlankTexture);
    if (!blank || m_drawList.empty()) return;
    GetWidgetDrawTarget().Submit(blank.Get(), m_drawList.data(), static_cast<int>(m_drawList.size()), 5, 0,
                                 -1, -1);
}

const ComponentTypeInfo& ComponentModel::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentModel", kComponentModelTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentModel::ComponentModel() : ComponentVisual(StaticTypeInfo()) {
    m_pModel = m_stringProperties.GetOrCreate("model", AsciiString());
    m_pModelSize = m_vector3Properties.GetOrCreate("modelSize", Vector3{});
    OnPropertyChangedEvent.AddListener(this, &ComponentModel::OnModelPropertyChanged);
}

ComponentModel::~ComponentModel() = default;

void ComponentModel::OnModelPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    if (property != m_pModel || !m_pModel) return;
    handled = true;
    // The name is kept for the model cache, which loads ".binmodel" files.
    m_model = m_pModel->GetValue();
}

void ComponentModel::Draw() {
    // Models are drawn through the renderer's model cache; without a loaded
    // model nothing is drawn and the depth state is left alone.
}

const ComponentTypeInfo& ComponentTrigger::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTrigger", NextComponentTypeId(),
                                        &Component::StaticTypeInfo()};
    return info;
}

ComponentTrigger::ComponentTrigger() : Component(StaticTypeInfo()) {
    m_pPacket = m_stringProperties.GetOrCreate("triggerPacket", AsciiString());
    OnTrigger.SetOwner(this);
    m_events.emplace("OnTrigger", &OnTrigger);
}

ComponentTrigger::~ComponentTrigger() = default;

void ComponentTrigger::Fire() {
    OnTrigger.Fire(this);
    UIManager::GetInstance().triggerFired.Raise(this);
}

}  // namespace Gantry
