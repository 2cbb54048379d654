/*
 * Draws a rectangle as nine textured patches, so corners keep their size while edges and middle
 * stretch with the component. Segmentation rectangles, read from XML or taken from a built-in
 * default, say where the source image is cut and which texture coordinates each cut uses. Every
 * on-screen layout update places the patches, moves them to world space, clips them and packs them
 * into one vertex array with batches that index into it. Drawing only submits those batches, so it
 * shows the state of the last layout.
 */
#include "engine/ui/components/ComponentWindow.h"

#include <algorithm>
#include <cstring>

#include "engine/core/io/XmlDocument.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Gantry {

namespace {

using Seg = NinePatchSegmentation;

// The order must match the Seg constants, since ReadRects stores the element named kRectNames[i]
// in rects[i].
const char* const kRectNames[Seg::kCount] = {"w", "tl", "t", "tr", "l", "m", "r", "bl", "b", "br"};

// Values are edges (left, top, right, bottom), not sizes. A rectangle without an element keeps
// what the caller put in out, while a missing attribute of a present element becomes 0. If a name
// occurs twice, the later element wins.
void ReadRects(const pugi::xml_node& node, Seg& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        for (int i = 0; i < Seg::kCount; ++i) {
            if (std::strcmp(child.name(), kRectNames[i]) != 0) continue;
            out.rects[i][0] = child.attribute("l").as_int(0);
            out.rects[i][1] = child.attribute("t").as_int(0);
            out.rects[i][2] = child.attribute("r").as_int(0);
            out.rects[i][3] = child.attribute("b").as_int(0);
        }
    }
}

// A patch in neither the left nor the right column stretches horizontally; the row tests below do
// the same vertically.
bool LeftColumn(int i) {
    return i == Seg::kTL || i == Seg::kL || i == Seg::kBL;
}
bool RightColumn(int i) {
    return i == Seg::kTR || i == Seg::kR || i == Seg::kBR;
}
bool TopRow(int i) {
    return i == Seg::kTL || i == Seg::kT || i == Seg::kTR;
}
bool BottomRow(int i) {
    return i == Seg::kBL || i == Seg::kB || i == Seg::kBR;
}

// Triangles are emitted in this order, so edges are submitted after the middle and corners last.
// Having the middle first also keeps a separate body texture from splitting the other eight
// patches into two batches.
const int kBuildOrder[9] = {Seg::kM,  Seg::kL,  Seg::kT,  Seg::kR, Seg::kB,
                            Seg::kTL, Seg::kTR, Seg::kBL, Seg::kBR};

}  // namespace

// A 32 by 32 image with a stretchable core one unit wide: columns 0 to 15, 15 to 16 and 16 to 32,
// with the same cuts for the rows.
const NinePatchSegmentation& NinePatchSegmentation::Default() {
    static const Seg kDefault{{{0, 0, 32, 32},
                               {0, 0, 15, 15},
                               {15, 0, 16, 15},
                               {16, 0, 32, 15},
                               {0, 15, 15, 16},
                               {15, 15, 16, 16},
                               {16, 15, 32, 16},
                               {0, 16, 15, 32},
                               {15, 16, 16, 32},
                               {16, 16, 32, 32}}};
    return kDefault;
}

const ComponentTypeInfo& ComponentWindow::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentWindow", kComponentWindowTypeId,
                                        &ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentWindow::ComponentWindow() : ComponentWindow(StaticTypeInfo()) {}

ComponentWindow::ComponentWindow(const ComponentTypeInfo& typeInfo)
    : ComponentTexture(typeInfo), m_segmentation(Seg::Default()), m_segmentationUV(Seg::Default()) {
    m_defaultTextureKind = 1;
    for (UIVertexList& patch : m_patches) patch.reserve(4);
    m_pComponentScale = floatProperties_.GetOrCreate("componentscale", 1.0f);
    m_pMetaFile = stringProperties_.GetOrCreate("smetafile", AsciiString());
    m_pMainBody = stringProperties_.GetOrCreate("mainbody", AsciiString());
    m_pDrawNinePatch = boolProperties_.GetOrCreate("drawninepatch", true);
    m_pScaleIfTooSmall = boolProperties_.GetOrCreate("scaleIfTooSmall", false);
    OnPropertyChangedEvent.AddListener(this, &ComponentWindow::OnWindowPropertyChanged);
    OnFinishedLoadingEvent.AddListener(this, &ComponentWindow::OnWindowDataBound);
}

ComponentWindow::~ComponentWindow() = default;

// Both tables are reset first, so an empty name, a failed load or a missing element leaves the
// default cuts rather than those of the previous file. The result is false in those cases.
bool ComponentWindow::LoadSegmentation() {
    m_segmentation = Seg::Default();
    m_segmentationUV = Seg::Default();
    const AsciiString& name = m_pMetaFile->GetValue();
    if (name.IsEmpty()) return false;
    XmlDocument document;
    if (!document.LoadFile(name.CStr())) return false;
    pugi::xml_node meta = document.child("segmentationmeta");
    pugi::xml_node segmentation = meta.child("segmentation");
    if (!meta || !segmentation) return false;
    ReadRects(segmentation, m_segmentation);
    // Texture cuts start as a copy of the placement cuts, so a "segmentationuv" element need only
    // name the rectangles that differ.
    m_segmentationUV = m_segmentation;
    if (pugi::xml_node node = meta.child("segmentationuv")) ReadRects(node, m_segmentationUV);
    return true;
}

// An empty name releases the body texture, and the middle patch goes back to the main texture.
void ComponentWindow::LoadMainBody() {
    const AsciiString& name = m_pMainBody->GetValue();
    m_mainBodyTexture =
        name.IsEmpty() ? SmartPtr<Texture>() : TextureRegistry::GetInstance().LoadTexture(name.CStr());
}

void ComponentWindow::OnWindowPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    // Changes before loading has finished are skipped, because OnWindowDataBound reads both names
    // then.
    if (!loaded_) return;
    if (property == m_pMetaFile) {
        LoadSegmentation();
        handled = true;
    } else if (property == m_pMainBody) {
        LoadMainBody();
        handled = true;
    }
}

void ComponentWindow::OnWindowDataBound(Component*, bool&) {
    LoadSegmentation();
    LoadMainBody();
}

void ComponentWindow::UpdateLayout(float dt) {
    // The base update has to run first: the patches are built from the on-screen flag, world
    // transform, clip polygon and world colour.
    ComponentTexture::UpdateLayout(dt);
    LayoutNinePatch();
}

void ComponentWindow::LayoutNinePatch() {
    if (!m_pDrawNinePatch->GetValue() || !m_bOnScreen || !m_texture) return;
    const float c = m_pComponentScale->GetValue();
    const float w = GetWidth(), h = GetHeight();
    const int32_t* whole = m_segmentation.rects[Seg::kW];
    const float wl = static_cast<float>(whole[0]), wt = static_cast<float>(whole[1]);
    const float wr = static_cast<float>(whole[2]), wb = static_cast<float>(whole[3]);
    const float W = wr - wl, H = wb - wt;
    float cx = c, cy = c;
    // Shrinks the borders when the component is smaller than the scaled image. With c = 1, W = 32
    // and w = 16, cx becomes 0.5, so the default columns end at 7.5 and start at 8 instead of
    // overlapping. The lower bound of -c limits the scale for negative sizes.
    if (m_pScaleIfTooSmall->GetValue()) {
        if (w < c * W) cx = std::max(w / W, -c);
        if (h < c * H) cy = std::max(h / H, -c);
    }
    Vector3 o = GetEffectiveOrigin();

    float tex[4];
    Vector2 p = GetTexCoordPos(), s = GetTexCoordSize();
    float ua = p.x, va = p.y, du = s.x, dv = s.y;
    // Coordinates relative to the texture are remapped into its atlas region. With a region from
    // 0.5 to 0.75, a start of 0.5 becomes 0.625 and an extent of 1 becomes 0.25.
    if (m_bHasAtlasRegion) {
        const float* a = m_atlasRegion.texCoords;
        ua = a[0] + ua * (a[2] - a[0]);
        va = a[1] + va * (a[3] - a[1]);
        du *= a[2] - a[0];
        dv *= a[3] - a[1];
    }
    const int32_t* uvWhole = m_segmentationUV.rects[Seg::kW];
    const float UW = static_cast<float>(uvWhole[2] - uvWhole[0]),
                UH = static_cast<float>(uvWhole[3] - uvWhole[1]);
    auto mapX = [&](int32_t x) { return ua + du * static_cast<float>(x) / UW; };
    auto mapY = [&](int32_t y) { return va + dv * static_cast<float>(y) / UH; };

    const Matrix4 world = GetWorldTransform();
    const UIVertexList& clip = GetClipPolygon();
    for (int i : kBuildOrder) {
        const int32_t* r = m_segmentation.rects[i];
        const float pl = static_cast<float>(r[0]), pt = static_cast<float>(r[1]);
        const float pr = static_cast<float>(r[2]), pb = static_cast<float>(r[3]);
        float x0, x1, y0, y1;
        // Side columns keep their scaled width and hang on their own edge; the middle takes what
        // is left. With default cuts, scale 1 and w = 100, the columns are 0 to 15, 15 to 84 and
        // 84 to 100.
        if (LeftColumn(i)) {
            x0 = cx * (pl - wl);
            x1 = cx * (pr - wl);
        } else if (RightColumn(i)) {
            x1 = w - cx * (wr - pr);
            x0 = x1 - cx * (pr - pl);
        } else {
            x0 = cx * (pl - wl);
            // Without room for a middle its width collapses to zero instead of turning negative:
            // at w = 20 the right side would be 4, so it is held at 15.
            x1 = std::max(x0, w - cx * (wr - pr));
        }
        if (TopRow(i)) {
            y0 = cy * (pt - wt);
            y1 = cy * (pb - wt);
        } else if (BottomRow(i)) {
            y1 = h - cy * (wb - pb);
            y0 = y1 - cy * (pb - pt);
        } else {
            y0 = cy * (pt - wt);
            y1 = std::max(y0, h - cy * (wb - pb));
        }
        // Positions so far count from the top left corner; the world transform expects them
        // relative to the origin.
        x0 -= o.x, x1 -= o.x, y0 -= o.y, y1 -= o.y;
        // A separate body texture is mapped with the whole rectangle, not just the middle cut.
        const int32_t* uv = (i == Seg::kM && m_mainBodyTexture) ? uvWhole : m_segmentationUV.rects[i];
        tex[0] = mapX(uv[0]), tex[1] = mapY(uv[1]), tex[2] = mapX(uv[2]), tex[3] = mapY(uv[3]);

        UIVertexList& work = m_patchWork[i];
        work.assign(4, kDefaultUIVertex);
        work[0].x = x0, work[0].y = y0, work[0].u = tex[0], work[0].v = tex[1];
        work[1].x = x1, work[1].y = y0, work[1].u = tex[2], work[1].v = tex[1];
        work[2].x = x1, work[2].y = y1, work[2].u = tex[2], work[2].v = tex[3];
        work[3].x = x0, work[3].y = y1, work[3].u = tex[0], work[3].v = tex[3];
        // Clipping happens after the transform, in world space, and may change the number of
        // vertices. That is why colours are painted only on the clipped result.
        TransformUIVertices(world, work, work);
        UIVertexList& patch = m_patches[i];
        ClipUIPolygon(clip, work, patch, m_patchScratch);
        // Fewer than three points enclose no area; the emptied patch is then skipped by
        // BuildPatchBatches.
        if (patch.size() < 3) {
            patch.clear();
            continue;
        }
        std::reverse(patch.begin(), patch.end());
        PaintVertices(patch);
    }
    BuildPatchBatches();
}

void ComponentWindow::BuildPatchBatches() {
    // Only the world colour's alpha chooses between 1 and 0; transparency within the texture plays
    // no part.
    int32_t blend = !m_pAlphaBlendEnabled->GetValue() ? 2 : (m_worldColour.a < 255 ? 1 : 0);
    m_patchVertices.clear();
    m_patchBatches.clear();
    if (!m_texture) return;
    for (int i : kBuildOrder) {
        const UIVertexList& patch = m_patches[i];
        if (patch.size() < 3) continue;
        Texture* texture = (i == Seg::kM && m_mainBodyTexture) ? m_mainBodyTexture.Get() : m_texture.Get();
        int32_t first = static_cast<int32_t>(m_patchVertices.size());
        // Splits the polygon into a fan around its first vertex, n points giving n - 2 triangles.
        // An unclipped patch yields 6 vertices.
        for (size_t k = 1; k + 1 < patch.size(); ++k) {
            m_patchVertices.push_back(patch[0]);
            m_patchVertices.push_back(patch[k]);
            m_patchVertices.push_back(patch[k + 1]);
        }
        int32_t added = static_cast<int32_t>(m_patchVertices.size()) - first;
        // Patches are appended back to back, so a matching batch can grow by its count alone. Nine
        // unclipped patches on one texture make a single batch of 54 vertices; with a body texture
        // they make one of 6 and one of 48.
        if (!m_patchBatches.empty() && m_patchBatches.back().texture.Get() == texture &&
            m_patchBatches.back().blendMode == blend) {
            m_patchBatches.back().count += added;
            continue;
        }
        NinePatchBatch batch;
        batch.first = first;
        batch.count = added;
        batch.texture = texture;
        batch.blendMode = blend;
        m_patchBatches.push_back(batch);
    }
}

void ComponentWindow::DrawNinePatch() {
    // LayoutNinePatch returns early off screen and leaves the old batches in place, so the flag
    // has to be tested here as well.
    if (!m_bOnScreen || m_worldColour.a == 0) return;
    for (const NinePatchBatch& b : m_patchBatches)
        GetWidgetDrawTarget().Submit(b.texture.Get(), m_patchVertices.data() + b.first, b.count, 3,
                                     b.blendMode, -1, -1);
}

void ComponentWindow::Draw() {
    if (m_pDrawNinePatch->GetValue())
        DrawNinePatch();
    else
        ComponentTexture::Draw();
}

Component* ComponentWindow::Clone() {
    Component* clone = ComponentTexture::Clone();
    // The type is checked before the cast because the base class supplies the object. Cuts and
    // body texture are handed over directly, without reading the files again; patches and batches
    // are not copied here and come from the clone's own layout.
    if (clone && clone->IsA(kComponentWindowTypeId)) {
        auto* window = static_cast<ComponentWindow*>(clone);
        window->m_segmentation = m_segmentation;
        window->m_segmentationUV = m_segmentationUV;
        window->m_mainBodyTexture = m_mainBodyTexture;
    }
    return clone;
}

}  // namespace Gantry
