/*
 * Draws a rectangle filled from a texture, an atlas region, a sprite frame or a vector image. A
 * texture name is resolved by RefreshTexture, which tries an atlas before a file of its own, while
 * sprite frames arrive through SetSpriteFrame and write the texture coordinates directly. Both
 * wait until loading has finished, unless loadTextureOnLoad asks for the texture while the data is
 * bound. BuildQuad maps the coordinates onto the corners, UpdateLayout turns the clipped polygon
 * into a cached draw list, and Draw submits that list, or the vector image when there is no
 * texture.
 */
#include "engine/ui/components/ComponentTexture.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/Format.h"
#include "engine/core/text/PropertyValueText.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/VectorImageQuad.h"
#include "engine/render/vector/SvgElements.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Gantry {

namespace {

// A range of 0 gives 0 instead of a division by zero. A position of 64 in a range of 256 gives
// 0.25.
float Ratio(float value, float range) {
    return range == 0.0f ? 0.0f : value / range;
}

}  // namespace

const ComponentTypeInfo& ComponentTexture::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTexture", kComponentTextureTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentTexture::ComponentTexture() : ComponentTexture(StaticTypeInfo()) {}

ComponentTexture::ComponentTexture(const ComponentTypeInfo& typeInfo) : ComponentVisual(typeInfo) {
    m_bUsesClippedQuad = true;
    // Room for the four corners of an unclipped quad; clipping may add more, and the list then
    // grows.
    m_drawList.reserve(4);
    m_pTexture = stringProperties_.GetOrCreate("texture", AsciiString());
    // At 1 by 1 the position and size are already fractions of the picture; with the pixel size of
    // the picture here they can be given in pixels.
    m_pTexCoordRange = vector2Properties_.GetOrCreate("texCoordRange", Vector2{1.0f, 1.0f});
    m_pTexCoordPos = vector2Properties_.GetOrCreate("texCoordPos", Vector2{});
    m_pTexCoordSize = vector2Properties_.GetOrCreate("texCoordSize", Vector2{1.0f, 1.0f});
    m_pDepthFunc = intProperties_.GetOrCreate("depthFunc", -1);
    m_pClearTextureOnDisable = boolProperties_.GetOrCreate("clearTextureOnDisable", false);
    m_pLoadTextureOnLoad = boolProperties_.GetOrCreate("loadTextureOnLoad", false);
    m_pSpriteSheet = stringProperties_.GetOrCreate("SpriteSheet", AsciiString());
    m_pSpriteFrameName = stringProperties_.GetOrCreate("SpriteFrameName", AsciiString());
    m_pFlipHorizontal = boolProperties_.GetOrCreate("flipHorizontal", false);
    m_pFlipVertical = boolProperties_.GetOrCreate("flipVertical", false);
    OnPropertyChangedEvent.AddListener(this, &ComponentTexture::OnOwnPropertyChanged);
    OnFinishedLoadingEvent.AddListener(this, &ComponentTexture::OnDataBound);
}

ComponentTexture::~ComponentTexture() {
    ReleaseTexture();
}

void ComponentTexture::SetContentString(const char* text) {
    m_pTexture->SetValue(AsciiString(text));
}

// Leaves m_loadedTextureName alone. A caller that wants the picture back later has to clear that
// name too, or RefreshTexture takes it as already loaded.
void ComponentTexture::ReleaseTexture() {
    m_texture = nullptr;
    DeleteVectorImage();
    DropAtlas();
}

// The quad goes first because it was set up with the renderer and with a plain pointer to the
// camera, neither of which may go before it.
void ComponentTexture::DeleteVectorImage() {
    m_vectorImage.reset();
    m_vectorRenderer = nullptr;
    m_vectorCamera.reset();
}

// The old image is dropped before the file is read, so after a failure no vector image is left and
// Draw shows nothing for it.
bool ComponentTexture::LoadVectorImage(const AsciiString& name) {
    DeleteVectorImage();
    File file(name.CStr());
    if (!file.ReadAll()) {
        DebugPrintf("ComponentTexture: could not load svg file: %s", name.CStr());
        return false;
    }
    SvgDocument* document =
        SvgDocument::ParseText(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    if (!document) return false;
    m_vectorRenderer = new VectorImageRenderer;
    m_vectorRenderer->SetDocument(document, true);
    m_vectorCamera = std::make_shared<VectorQuadTransform>();
    // The camera matrices are fetched once, when the image is loaded; the quad is later given only
    // a pointer to them.
    UIManager::GetInstance().GetCameraMatrices(m_vectorCamera->affine, m_vectorCamera->view);
    return true;
}

void ComponentTexture::DropAtlas() {
    m_atlas = nullptr;
    m_bHasAtlasRegion = false;
    m_atlasRegion = AtlasRegionInfo();
}

Vector2 ComponentTexture::GetTexCoordPos() {
    Vector2 p = m_pTexCoordPos->GetValue(), r = m_pTexCoordRange->GetValue();
    return {Ratio(p.x, r.x), Ratio(p.y, r.y)};
}

Vector2 ComponentTexture::GetTexCoordSize() {
    Vector2 s = m_pTexCoordSize->GetValue(), r = m_pTexCoordRange->GetValue();
    return {Ratio(s.x, r.x), Ratio(s.y, r.y)};
}

void ComponentTexture::GetTextureBox(float out[4]) {
    Vector2 p = GetTexCoordPos(), s = GetTexCoordSize();
    if (!m_bHasAtlasRegion) {
        out[0] = p.x, out[1] = p.y, out[2] = p.x + s.x, out[3] = p.y + s.y;
        return;
    }
    const float* a = m_atlasRegion.texCoords;
    out[0] = a[0] + p.x * (a[2] - a[0]);
    out[1] = a[1] + p.y * (a[3] - a[1]);
    out[2] = out[0] + s.x * (a[2] - a[0]);
    out[3] = out[1] + s.y * (a[3] - a[1]);
}

// The base must have laid down the four corners, since they are indexed unchecked. The box values
// go round the rectangle in the same order as those corners.
void ComponentTexture::BuildQuad(UIVertexList& list) {
    ComponentVisual::BuildQuad(list);
    float box[4];
    GetTextureBox(box);
    list[0].u = box[0], list[0].v = box[1];
    list[1].u = box[2], list[1].v = box[1];
    list[2].u = box[2], list[2].v = box[3];
    list[3].u = box[0], list[3].v = box[3];
}

// The atlas is named after the folder it lies in, and the region after the file up to its first
// dot: "ui/icons/star.png" becomes "ui/icons/icons.atlas#star". Without a folder, "star.png"
// becomes ".atlas#star".
AsciiString ComponentTexture::DeriveAtlasName(const AsciiString& path) {
    std::string_view text = path.View();
    size_t slash = text.find_last_of('/');
    size_t i = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view directory = text.substr(0, i);
    std::string_view folder = directory.empty() ? directory : directory.substr(0, directory.size() - 1);
    size_t previous = folder.find_last_of('/');
    if (previous != std::string_view::npos) folder = folder.substr(previous + 1);
    std::string_view name = text.substr(i);
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    AsciiString out(directory);
    out.Append(folder).Append(".atlas#").Append(name);
    return out;
}

// Splits the name at hashPos into atlas file and region. On success the atlas page holding the
// region becomes the texture, and the region's box is kept for GetTextureBox.
bool ComponentTexture::SetAtlasFrame(const AsciiString& name, int32_t hashPos) {
    AsciiString file = name.Substring(0, hashPos);
    AsciiString region = name.Substring(hashPos + 1);
    SmartPtr<RefCountedBase> atlas = GetAtlas(file);
    if (!atlas) return false;
    m_atlas = atlas;
    SmartPtr<Texture> page;
    AtlasRegionInfo info;
    // At this point m_atlas is already set, which is why RefreshTexture calls DropAtlas after a
    // failed try.
    if (!FindAtlasRegion(atlas.Get(), region, info, page)) {
        m_texture = nullptr;
        m_bHasAtlasRegion = false;
        return false;
    }
    m_atlasRegion = info;
    m_bHasAtlasRegion = true;
    m_texture = page;
    return true;
}

// Resolves the texture property in a fixed order: empty, placeholder, explicit atlas region, atlas
// guessed from the folder, vector image, plain texture file. A name equal to the one last loaded
// returns at once, so repeated calls cost little.
void ComponentTexture::RefreshTexture() {
    m_bTextureRefreshPending = false;
    const AsciiString& value = m_pTexture->GetValue();
    if (value == m_loadedTextureName) return;
    AsciiString name = value.Trim();
    DropAtlas();
    DeleteVectorImage();
    // An atlas region coming or going moves the texture coordinates.
    SetGeometryDirty();
    if (name.IsEmpty()) {
        m_texture = nullptr;
        m_loadedTextureName = AsciiString();
        return;
    }
    // Remembered before loading, so a name that fails is not tried again on the next call.
    m_loadedTextureName = name;
    if (name == "placeholder") {
        m_texture = UIManager::GetInstance().GetDefaultTexture(m_defaultTextureKind);
        return;
    }
    // A name with '#' is only ever looked for in its atlas; no file is tried after it.
    int32_t hash = name.FindChar('#');
    if (hash >= 0) {
        SetAtlasFrame(name, hash);
        return;
    }
    // Lets a picture that was packed into its folder's atlas be used under its old file name,
    // without a change to the screen's data.
    AsciiString implicit = DeriveAtlasName(name);
    if (SetAtlasFrame(implicit, implicit.FindChar('#'))) return;
    // Clears what the failed try may have left, so that a plain texture is not mapped into an
    // atlas region.
    DropAtlas();
    // With m_texture null, Draw takes the vector path.
    if (name.EndsWith(".svg", 4)) {
        m_texture = nullptr;
        LoadVectorImage(name);
        return;
    }
    m_texture = TextureRegistry::GetInstance().LoadTexture(name.CStr());
}

// Does nothing until the component is loaded and both the sheet and the frame are named.
// OnDataBound calls it again, so values set during loading take effect then.
void ComponentTexture::ApplySpriteFrameName() {
    if (!loaded_ || m_pSpriteSheet->GetValue().IsEmpty() || m_pSpriteFrameName->GetValue().IsEmpty()) return;
    // A name of blanks asks for no picture: nothing is drawn and no sheet is searched.
    const std::string_view name = m_pSpriteFrameName->GetValue().CStr();
    if (name.find_first_not_of(' ') == std::string_view::npos) {
        SetSpriteFrame(nullptr);
        return;
    }
    SmartPtr<SpriteFrame> frame =
        SpriteFrameCache::GetInstance().GetSpriteFrame(m_pSpriteFrameName->GetValue().CStr());
    // A frame that was not found arrives as null and clears the picture.
    SetSpriteFrame(frame.Get());
}

// Shows one frame of a sheet, or nothing for null. The frame's coordinates go into the same
// properties as those set by hand, so GetTexCoordPos and GetTexCoordSize still divide them by
// texCoordRange, which must be 1 by 1 for them to arrive unchanged.
void ComponentTexture::SetSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        m_texture = nullptr;
        return;
    }
    const float* c = frame->texCoords;
    Vector2 pos{c[0], c[1]}, size{c[2] - c[0], c[3] - c[1]};
    // A flip starts at the far edge and runs back with a negative size. For u from 0.2 to 0.6 the
    // position becomes 0.6 and the size -0.4, so the picture is read from right to left.
    if (m_pFlipHorizontal->GetValue()) {
        pos.x = c[2];
        size.x = -(c[2] - c[0]);
    }
    if (m_pFlipVertical->GetValue()) {
        pos.y = c[3];
        size.y = -(c[3] - c[1]);
    }
    m_pTexCoordPos->SetValue(pos);
    m_pTexCoordSize->SetValue(size);
    // Looked up by name because not every component has this property; without it the component
    // keeps its own size.
    BindableProperty<bool>* respectSize = FindProperty<bool>("respectSpriteFrameSize");
    if (respectSize && respectSize->GetValue()) SetSize(frame->fullSize[0], frame->fullSize[1]);
    m_texture = frame->texture;
    // The frame's coordinates refer to the whole sheet, so a region left from an earlier atlas
    // must not scale them.
    DropAtlas();
    SetGeometryDirty();
    // A refresh still waiting would replace the frame with the picture of the texture property at
    // the next update.
    m_bTextureRefreshPending = false;
    BindableProperty<bool>* useOffset = FindProperty<bool>("useSpriteFrameOffset");
    // Only x changes sign: a frame offset of (3, 5) gives an origin of (-3, 5, 0).
    if (useOffset && useOffset->GetValue()) m_pOrigin->SetValue({-frame->offset[0], frame->offset[1], 0.0f});
}

// The sheet is added as soon as it is named, even while loading, so its frames are known when
// OnDataBound asks for one. The texture property waits for loading to finish.
void ComponentTexture::OnOwnPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    if (property == m_pSpriteFrameName || property == m_pFlipHorizontal || property == m_pFlipVertical) {
        ApplySpriteFrameName();
    } else if (property == m_pSpriteSheet) {
        SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(m_pSpriteSheet->GetValue().CStr(), nullptr,
                                                                nullptr);
        ApplySpriteFrameName();
    }
    if (!loaded_) return;
    if (property == m_pTexture) {
        handled = true;
        RefreshTexture();
    } else if (property == m_pTexCoordPos || property == m_pTexCoordSize) {
        SetGeometryDirty();
    }
}

// The sprite frame is applied last, so it wins when the data names both a texture and a frame.
void ComponentTexture::OnDataBound(Component*, bool&) {
    RefreshTexture();
    ApplySpriteFrameName();
}

void ComponentTexture::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentVisual::OnPropertyChanged(property);
    if (!loaded_) return;
    // Gives the picture up while the component is hidden, if clearTextureOnDisable asks for it.
    if (IsEnabledProperty(property) && m_pClearTextureOnDisable && m_pClearTextureOnDisable->GetValue() &&
        !IsActive()) {
        ReleaseTexture();
        // The name is forgotten too, so the texture is loaded again once shown.
        m_loadedTextureName = AsciiString();
        m_bTextureRefreshPending = true;
    }
    if (&property == m_pTexCoordPos || &property == m_pTexCoordSize || &property == m_pTexCoordRange)
        SetGeometryDirty();
}

void ComponentTexture::BindData() {
    ComponentVisual::BindData();
    // Loads while binding. The refresh in OnDataBound then finds the same name and returns early.
    if (m_pLoadTextureOnLoad->GetValue()) RefreshTexture();
}

void ComponentTexture::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    if (m_bTextureRefreshPending) RefreshTexture();
    // The component's own clipped quad, also when it does not clip its children;
    // made again only when the polygon or the colour changed.
    if (m_drawListClipVersion == m_clipPolygonVersion && m_drawListColour == m_worldColour.GetPacked())
        return;
    // Both keys are stored before the test below, so a polygon clipped away entirely is remembered
    // too and not worked out on each update.
    m_drawListClipVersion = m_clipPolygonVersion;
    m_drawListColour = m_worldColour.GetPacked();
    // Fewer than three corners enclose no area, and Draw skips an empty list.
    if (m_clipPolygon.size() < 3) {
        m_drawList.clear();
        return;
    }
    // Copied back to front, which reverses the winding of the polygon.
    m_drawList.assign(m_clipPolygon.rbegin(), m_clipPolygon.rend());
    PaintVertices(m_drawList);
}

void ComponentTexture::Draw() {
    if (!m_bOnScreen || m_worldColour.a == 0) return;
    // A texture takes precedence; the vector image is drawn only without one.
    if (!m_texture) {
        if (m_vectorRenderer) DrawVectorImage();
        return;
    }
    if (m_drawList.empty()) return;
    // Becomes 1 only with the property on and an alpha from 1 to 254, since an alpha of 0 has
    // already returned above.
    int blend = m_pAlphaBlendEnabled->GetValue() && m_worldColour.a < 255 ? 1 : 0;
    GetWidgetDrawTarget().DrawPrimitives(m_drawList.data(), static_cast<int>(m_drawList.size()), 5, blend,
                                         m_texture.Get());
}

// Centred on the component's rectangle, at its size and turn on screen; the
// raster is made again whenever that size or turn changes.
void ComponentTexture::DrawVectorImage() {
    Vector3 o = GetEffectiveOrigin();
    float centre[4];
    // The middle of the rectangle relative to the origin: a width of 100 with an origin x of 20
    // gives 30, which the world matrix then takes to the screen.
    Matrix4::TransformPoint(GetWidth() / 2 - o.x, GetHeight() / 2 - o.y, 0.0f, m_worldMatrix.m, centre);
    Vector3 scale{1.0f, 1.0f, 1.0f};
    // For the other kinds of matrix the scale stays at 1 and is not worked out.
    if (m_worldMatrix.kind == kMatrixScale || m_worldMatrix.kind == kMatrixGeneral)
        scale = m_worldMatrix.GetScale();
    // The vector renderer's y runs up.
    Vector2 size{GetWidth() * scale.x, -GetHeight() * scale.y};
    // Degrees to radians, so 90 becomes about 1.5708, then wrapped.
    float rotation = WrapAngle(ReadRotation(m_worldMatrix) * 3.14159265f / 180.0f);
    Vector3 position{centre[0], centre[1], 0.0f};
    // Made at the first draw. The size and rotation are recorded straight away, so that the
    // comparison below does not lay out a second time in the same call.
    if (!m_vectorImage) {
        m_vectorImage = std::make_unique<VectorImageQuad>();
        m_vectorImage->Setup(m_vectorRenderer, position, size, rotation, m_vectorCamera.get());
        m_vectorLaidOutSize = size;
        m_vectorLaidOutRotation = m_vectorImage->GetRotation();
    }
    m_vectorImage->SetPosition(position);
    m_vectorImage->SetSize(size);
    m_vectorImage->SetRotation(rotation);
    // The rotation is read back from the quad on both sides, so a value it may have adjusted is
    // compared with its like. A mere move changes neither and needs no new raster.
    if (size.x != m_vectorLaidOutSize.x || size.y != m_vectorLaidOutSize.y ||
        m_vectorImage->GetRotation() != m_vectorLaidOutRotation) {
        m_vectorImage->Layout();
        m_vectorLaidOutSize = size;
        m_vectorLaidOutRotation = m_vectorImage->GetRotation();
    }
    // The quad draws with a world matrix of its own; later widgets draw with ours.
    MatrixStack& matrices = MatrixStack::GetInstance();
    float world[16];
    // The values are copied, not just the pointer, because the quad's Draw replaces the current
    // matrix.
    std::memcpy(world, matrices.Current(MatrixStack::kWorld), sizeof(world));
    m_vectorImage->Draw();
    matrices.SetCurrent(MatrixStack::kWorld, world);
    matrices.Upload(1);
}

// The loaded name is copied along with the texture and atlas, so the clone's next RefreshTexture
// sees nothing to load. The type is checked before the cast, as the base hands back a plain
// Component.
Component* ComponentTexture::Clone() {
    Component* clone = ComponentVisual::Clone();
    if (clone && clone->IsA(kComponentTextureTypeId)) {
        auto* t = static_cast<ComponentTexture*>(clone);
        t->m_defaultTextureKind = m_defaultTextureKind;
        t->m_loadedTextureName = m_loadedTextureName;
        t->m_texture = m_texture;
        t->m_atlas = m_atlas;
        t->m_bHasAtlasRegion = m_bHasAtlasRegion;
        t->m_atlasRegion = m_atlasRegion;
        // The clone shares the document and makes its own raster.
        t->m_vectorRenderer = m_vectorRenderer;
        t->m_vectorCamera = m_vectorCamera;
    }
    return clone;
}

// Splices two lines into the base's text: whether a texture is loaded goes before the position
// line, and the colour after it. If the base wrote no such line, its text is returned unchanged.
AsciiString ComponentTexture::DumpTree() {
    AsciiString base = ComponentVisual::DumpTree();
    std::string_view text = base.View();
    size_t position = text.find("  AbsolutePosition: ");
    if (position == std::string_view::npos) return base;
    size_t lineEnd = text.find('\n', position);
    AsciiString colour;
    FormatPropertyValue(m_worldColour, colour);
    AsciiString out(text.substr(0, position));
    out.Append("Texture Object Loaded: ").Append(m_texture ? "true" : "false").Append(",\n");
    out.Append(text.substr(position, lineEnd + 1 - position));
    out.Append("  AbsoluteColour: ").Append(colour).Append("\n").Append(text.substr(lineEnd + 1));
    return out;
}

}  // namespace Gantry
