/*
 * Turns one texture region into many quads for two components, a nine-slice and a tiled grid. Both
 * build their geometry in UpdateLayout and keep it, so Draw only submits what the last layout
 * left. Each quad is laid out in local units, moved by the world transform and then cut by the
 * clip polygon, using two lists that the component reuses from piece to piece. The nine-slice
 * joins its pieces into one triangle list, while the grid keeps a separate polygon for each tile.
 */
#include "Source/Game/UI/ComponentCappedSprite.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/UI/GameUIDraw.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

using Gantry::Colour;
using Gantry::ComponentTypeInfo;
using Gantry::UIVertex;
using Gantry::UIVertexList;
using Gantry::Vector2;

namespace {

// The batch's own blend factors.
constexpr int kDefaultBlendFactor = -1;

void SetQuad(UIVertexList& quad, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
             float v1, const Colour& colour) {
    // Resets all four corners to the default vertex, so the fields not set below hold known values
    // although callers reuse the list.
    quad.assign(4, Gantry::kDefaultUIVertex);
    // The corners run around the rectangle, (x0,y0), (x1,y0), (x1,y1), (x0,y1), so a fan from the
    // first one covers it.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        UIVertex& v = quad[static_cast<size_t>(i)];
        v.x = xs[i], v.y = ys[i], v.u = us[i], v.v = vs[i];
        v.r = colour.r, v.g = colour.g, v.b = colour.b, v.a = colour.a;
    }
}

// Cuts towards zero: 2.7 gives 2 and -2.7 gives -2, where floor would give -3.
float Trunc(float value) {
    return std::trunc(value);
}

}  // namespace

const ComponentTypeInfo& ComponentCappedSprite::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentCappedSprite", kComponentCappedSpriteTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentCappedSprite::ComponentCappedSprite() : ComponentTexture(StaticTypeInfo()) {
    topLeft_ = vector2Properties_.GetOrCreate("topLeft", Vector2{});
    // Both lines are measured in pixels from the region's start, so this is where the right and
    // bottom caps begin, not their size. With both left at zero, the left and top caps are empty
    // and the whole region becomes the bottom right cap.
    bottomRight_ = vector2Properties_.GetOrCreate("bottomRight", Vector2{});
    drawOnlyEdges_ = boolProperties_.GetOrCreate("drawOnlyEdges", false);
    sourceBlend_ = intProperties_.GetOrCreate("sourceBlend", 5);
    destBlend_ = intProperties_.GetOrCreate("destBlend", 6);
}

ComponentCappedSprite::~ComponentCappedSprite() = default;

void ComponentCappedSprite::UpdateLayout(float dt) {
    ComponentTexture::UpdateLayout(dt);
    BuildSlices();
}

void ComponentCappedSprite::BuildSlices() {
    Gantry::Texture* texture = GetTexture();
    // The triangles of an earlier layout stay here, but Draw submits nothing while there is no
    // texture.
    if (!texture) return;
    triangles_.clear();
    const float tw = static_cast<float>(texture->GetWidth()), th = static_cast<float>(texture->GetHeight());
    const Vector2 uv = m_pTexCoordPos->GetValue(), duv = m_pTexCoordSize->GetValue();
    const float w = GetWidth(), h = GetHeight();
    const Gantry::Vector3 origin = GetEffectiveOrigin();

    const float pw = std::fabs(duv.x) * tw, ph = std::fabs(duv.y) * th;
    // Whole texels between the truncated ends of the region: a texture 64 wide with uv.x 0.25 and
    // duv.x 0.5 gives 48 - 16 = 32. The absolute value keeps the count positive for a mirrored
    // region, whose negative duv still runs the coordinates below backwards.
    const float nu = std::fabs(Trunc((uv.x + duv.x) * tw) - Trunc(uv.x * tw));
    const float nv = std::fabs(Trunc((uv.y + duv.y) * th) - Trunc(uv.y * th));
    // A region of no pixels has no caps to keep: nothing is drawn.
    if (nu == 0.0f || nv == 0.0f) return;
    const float l = Trunc(topLeft_->GetValue().x), t = Trunc(topLeft_->GetValue().y);
    const float r = Trunc(bottomRight_->GetValue().x), b = Trunc(bottomRight_->GetValue().y);

    // The cut lines as texture coordinates. With the 32 texels above and l = 8, u[1] is 0.25 + 0.5
    // * 8 / 32 = 0.375, which is texel 24 of 64.
    const float u[4] = {uv.x, uv.x + duv.x * l / nu, uv.x + duv.x * r / nu, uv.x + duv.x * Trunc(pw) / nu};
    const float v[4] = {uv.y, uv.y + duv.y * t / nv, uv.y + duv.y * b / nv, uv.y + duv.y * Trunc(ph) / nv};
    const float x0 = Trunc(-origin.x), x1 = x0 + l, x3 = x0 + Trunc(w - (pw - Trunc(pw)));
    // The middle ends where the right cap starts, but not before the left cap ends. For a region
    // of 32 pixels with l = 8 and r = 24, a width of 100 puts x2 and x2r both at 92. A width of 10
    // gives x2 = max(2, 8) = 8 and x2r = 2, so the middle has no width and the right cap overlaps
    // the left one instead of shrinking.
    const float x2 = x0 + std::max(Trunc(w - (pw - r)), l), x2r = x3 - (Trunc(pw) - r);
    const float y0 = Trunc(-origin.y), y1 = y0 + t, y3 = y0 + Trunc(h - (ph - Trunc(ph)));
    const float y2 = y0 + std::max(Trunc(h - (ph - b)), t), y2b = y3 - (Trunc(ph) - b);

    struct Rect {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    // Must follow the order of the Slice enum, since one index serves both this table and slices_.
    // It is also the drawing order, so corners cover edges where a small box makes them overlap.
    const Rect rects[kSliceCount] = {
        {x1, y1, x2, y2, u[1], v[1], u[2], v[2]},   {x0, y1, x1, y2, u[0], v[1], u[1], v[2]},
        {x1, y0, x2, y1, u[1], v[0], u[2], v[1]},   {x2r, y1, x3, y2, u[2], v[1], u[3], v[2]},
        {x1, y2b, x2, y3, u[1], v[2], u[2], v[3]},  {x0, y0, x1, y1, u[0], v[0], u[1], v[1]},
        {x2r, y0, x3, y1, u[2], v[0], u[3], v[1]},  {x0, y2b, x1, y3, u[0], v[2], u[1], v[3]},
        {x2r, y2b, x3, y3, u[2], v[2], u[3], v[3]},
    };
    const Gantry::Matrix4 world = GetWorldTransform();
    const UIVertexList& clip = GetClipPolygon();
    for (int32_t i = 0; i < kSliceCount; ++i) {
        UIVertexList& slice = slices_[i];
        slice.clear();
        // The slice is already cleared at this point, so GetSlice reports an empty centre and not
        // the one from an earlier layout.
        if (i == kCentre && drawOnlyEdges_->GetValue()) continue;
        const Rect& q = rects[i];
        SetQuad(quad_, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, m_worldColour);
        Gantry::TransformUIVertices(world, quad_, quad_);
        Gantry::ClipUIPolygon(clip, quad_, slice, scratch_);
        // Fans the clipped polygon around its first point. A polygon of n points gives n - 2
        // triangles, so an uncut quad adds 6 vertices and a piece clipped away adds none.
        for (size_t k = 2; k < slice.size(); ++k) {
            triangles_.push_back(slice[0]);
            triangles_.push_back(slice[k - 1]);
            triangles_.push_back(slice[k]);
        }
    }
}

void ComponentCappedSprite::Draw() {
    if (!GetTexture() || triangles_.size() < 3) return;
    Gantry::GetWidgetDrawTarget().Submit(GetTexture(), triangles_.data(), static_cast<int>(triangles_.size()),
                                         static_cast<int>(PrimitiveKind::TriangleList),
                                         BlendModeFor(m_pAlphaBlendEnabled->GetValue(), m_worldColour),
                                         sourceBlend_->GetValue(), destBlend_->GetValue());
}

const ComponentTypeInfo& ComponentTilingTexture::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTilingTexture", kComponentTilingTextureTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentTilingTexture::ComponentTilingTexture() : ComponentTexture(StaticTypeInfo()) {
    spacingX_ = intProperties_.GetOrCreate("spacingX", 0);
    spacingY_ = intProperties_.GetOrCreate("spacingY", 0);
}

ComponentTilingTexture::~ComponentTilingTexture() = default;

Gantry::AsciiString ComponentTilingTexture::DumpTree() {
    // Listed as the plain texture it draws like.
    Gantry::AsciiString text = ComponentTexture::DumpTree();
    std::string s(text.CStr());
    const std::string own = "ComponentTilingTexture";
    // The new name does not contain the old one, so searching on from the same place finds only
    // later matches and the loop ends.
    for (size_t at = s.find(own); at != std::string::npos; at = s.find(own, at))
        s.replace(at, own.size(), "ComponentTexture");
    return Gantry::AsciiString(s.c_str());
}

void ComponentTilingTexture::UpdateLayout(float dt) {
    ComponentTexture::UpdateLayout(dt);
    BuildTiles();
}

void ComponentTilingTexture::BuildTiles() {
    Gantry::Texture* texture = GetTexture();
    if (!texture) return;
    const Gantry::Matrix4 world = GetWorldTransform();
    const Vector2 uv = m_pTexCoordPos->GetValue(), duv = m_pTexCoordSize->GetValue();
    const float tileW = duv.x * static_cast<float>(texture->GetWidth());
    const float tileH = duv.y * static_cast<float>(texture->GetHeight());
    // Tiles of no size would fill the box with endless columns or rows.
    if (!(tileW > 0.0f) || !(tileH > 0.0f)) {
        // Dropping the old tiles leaves Draw nothing to submit. A mirrored region, with a negative
        // size, ends here too.
        tiles_.clear();
        return;
    }
    const float columns = GetWidth() / tileW, rows = GetHeight() / tileH;
    // A box 100 wide with tiles of 40 holds 2.5 columns, so 3 are made and the last one is not cut
    // to a part of the texture here. The test for a positive count matters because converting a
    // negative float to size_t is undefined.
    const size_t across = columns > 0.0f ? static_cast<size_t>(std::ceil(columns)) : 0;
    const size_t down = rows > 0.0f ? static_cast<size_t>(std::ceil(rows)) : 0;
    tiles_.resize(across * down);
    // Spacing only moves the tiles apart; the counts come from the tile size alone. With tiles of
    // 40 and a spacing of 5, the columns start at 0, 45 and 90.
    const float stepX = tileW + static_cast<float>(spacingX_->GetValue());
    const float stepY = tileH + static_cast<float>(spacingY_->GetValue());
    const UIVertexList& clip = GetClipPolygon();
    // Comparing with the fractional count gives the same number of steps as the rounded-up one:
    // 2.5 admits 0, 1 and 2. So each entry of tiles_ is rewritten and the index stays within its
    // size.
    for (size_t i = 0; static_cast<float>(i) < columns; ++i) {
        for (size_t j = 0; static_cast<float>(j) < rows; ++j) {
            // Local units: the world transform below carries the scale.
            float x0 = Trunc(static_cast<float>(i) * stepX);
            float x1 = Trunc(x0 + tileW);
            float y0 = Trunc(static_cast<float>(j) * stepY);
            float y1 = Trunc(y0 + tileH);
            SetQuad(quad_, x0, y0, x1, y1, uv.x, uv.y, uv.x + duv.x, uv.y + duv.y, m_worldColour);
            Gantry::TransformUIVertices(world, quad_, quad_);
            UIVertexList& tile = tiles_[j * across + i];
            Gantry::ClipUIPolygon(clip, quad_, tile, scratch_);
            if (tile.size() < 3) tile.clear();
        }
    }
}

void ComponentTilingTexture::Draw() {
    if (!GetTexture()) return;
    int blend = BlendModeFor(m_pAlphaBlendEnabled->GetValue(), m_worldColour);
    // Each tile needs its own submit, because a single fan cannot hold separate polygons.
    for (const UIVertexList& tile : tiles_) {
        if (tile.size() < 3) continue;
        Gantry::GetWidgetDrawTarget().Submit(GetTexture(), tile.data(), static_cast<int>(tile.size()),
                                             static_cast<int>(PrimitiveKind::TriangleFan), blend,
                                             kDefaultBlendFactor, kDefaultBlendFactor);
    }
}

}  // namespace Tunemoor
