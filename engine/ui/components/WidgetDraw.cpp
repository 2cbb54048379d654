/*
 * Sends the widgets' quads, vertex lists and primitives through one replaceable global target. The
 * default target passes them straight to the sprite batch and the primitive renderer. A clipped
 * target puts itself in front of the current one between Begin and End, cuts the shapes to a
 * convex polygon and forwards what is left. Cut shapes live in lists owned by the clipped target,
 * which therefore has to outlast the drawing of the batch.
 */
#include "engine/ui/components/WidgetDraw.h"

#include <cmath>

#include "engine/render/Primitives.h"
#include "engine/render/SpriteBatch.h"

namespace Gantry {

namespace {

WidgetDrawTarget g_renderer;
WidgetDrawTarget* g_target = &g_renderer;

}  // namespace

void WidgetDrawTarget::AddQuad(Texture* texture, float centreX, float centreY, float width, float height,
                               float angle, const float* texRect, const Colour& colour, int blendMode) {
    // The centre and the angle pass unchanged; texRect is ordered left, top, right, bottom.
    SpriteBatch::GetInstance().AddSprite({.texture = texture,
                                          .x = centreX,
                                          .y = centreY,
                                          .width = width,
                                          .height = height,
                                          .rotation = angle,
                                          .ul = texRect[0],
                                          .ur = texRect[2],
                                          .vt = texRect[1],
                                          .vb = texRect[3],
                                          .colour = colour,
                                          .blendMode = blendMode});
}

void WidgetDrawTarget::Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType,
                              int blendMode, int blendSource, int blendDestination) {
    SpriteBatch::GetInstance().Submit(texture, vertices, count, primitiveType, blendMode, blendSource,
                                      blendDestination);
}

void WidgetDrawTarget::DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend,
                                      Texture* texture) {
    Gantry::DrawPrimitives(vertices, count, primitiveType, blend, nullptr, texture);
}

WidgetDrawTarget& GetWidgetDrawTarget() {
    return *g_target;
}

void SetWidgetDrawTarget(WidgetDrawTarget* target) {
    // Null brings back the built-in target, so g_target is never null. The target is not owned and
    // must stay alive while it is set.
    g_target = target ? target : &g_renderer;
}

namespace {

// The forwarding calls test primitiveType <= kLineStrip to tell lines from triangles, so the line
// types must keep the lowest values.
constexpr int kLines = 1;
constexpr int kLineStrip = 2;
constexpr int kTriangles = 3;
constexpr int kTriangleStrip = 4;
constexpr int kTriangleFan = 5;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

}  // namespace

ClippedWidgetDrawTarget::~ClippedWidgetDrawTarget() {
    End();
}

void ClippedWidgetDrawTarget::Begin(const UIVertexList& clip) {
    // A second Begin would make the target its own inner one and forward to itself without end, so
    // the first clip stays in force.
    if (inner_ != nullptr) return;
    clip_ = clip;
    // The lists of the previous pass are written over from here, so the batch must be done with
    // them.
    keptUsed_ = 0;
    inner_ = g_target;
    g_target = this;
}

void ClippedWidgetDrawTarget::End() {
    if (inner_ == nullptr) return;
    // Nested clipped targets must end in reverse order, or a finished one is put back as the
    // current target.
    g_target = inner_;
    inner_ = nullptr;
}

void ClippedWidgetDrawTarget::AddQuad(Texture* texture, float centreX, float centreY, float width,
                                      float height, float angle, const float* texRect, const Colour& colour,
                                      int blendMode) {
    const float c = std::cos(angle * kRadiansPerDegree), s = std::sin(angle * kRadiansPerDegree);
    // The corners run round the outline, as the fan below needs. At 90 degrees the first corner of
    // a 100 by 40 quad, (-50, -20), turns to (20, -50) from the centre.
    const float corners[4][4] = {{-0.5f, -0.5f, texRect[0], texRect[1]},
                                 {0.5f, -0.5f, texRect[2], texRect[1]},
                                 {0.5f, 0.5f, texRect[2], texRect[3]},
                                 {-0.5f, 0.5f, texRect[0], texRect[3]}};
    UIVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] * width, y = corners[i][1] * height;
        quad[i] = kDefaultUIVertex;
        quad[i].x = centreX + x * c - y * s;
        quad[i].y = centreY + x * s + y * c;
        quad[i].u = corners[i][2];
        quad[i].v = corners[i][3];
        quad[i].r = colour.r;
        quad[i].g = colour.g;
        quad[i].b = colour.b;
        quad[i].a = colour.a;
    }
    Submit(texture, quad, 4, kTriangleFan, blendMode, -1, -1);
}

void ClippedWidgetDrawTarget::Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType,
                                     int blendMode, int blendSource, int blendDestination) {
    WidgetDrawTarget& inner = inner_ != nullptr ? *inner_ : g_renderer;
    // Cut returns separate lines or triangles, so strips and fans change their type here; a null
    // result draws nothing.
    if (const UIVertexList* cut = Cut(vertices, count, primitiveType))
        inner.Submit(texture, cut->data(), static_cast<int>(cut->size()),
                     primitiveType <= kLineStrip ? kLines : kTriangles, blendMode, blendSource,
                     blendDestination);
}

void ClippedWidgetDrawTarget::DrawPrimitives(const UIVertex* vertices, int count, int primitiveType,
                                             int blend, Texture* texture) {
    WidgetDrawTarget& inner = inner_ != nullptr ? *inner_ : g_renderer;
    if (const UIVertexList* cut = Cut(vertices, count, primitiveType))
        inner.DrawPrimitives(cut->data(), static_cast<int>(cut->size()),
                             primitiveType <= kLineStrip ? kLines : kTriangles, blend, texture);
}

const UIVertexList* ClippedWidgetDrawTarget::Cut(const UIVertex* vertices, int count, int primitiveType) {
    if (clip_.size() < 3 || vertices == nullptr || count <= 0) return nullptr;
    if (keptUsed_ == kept_.size()) kept_.emplace_back();
    UIVertexList& out = kept_[keptUsed_];
    out.clear();
    auto inside = [this](const UIVertex& v) { return PointInConvexPolygon(clip_, v.x, v.y); };
    if (primitiveType == kLines || primitiveType == kLineStrip) {
        const int step = primitiveType == kLines ? 2 : 1;
        for (int i = 0; i + 1 < count; i += step) {
            // Lines are not shortened: a segment with an end outside is dropped whole.
            if (!inside(vertices[i]) || !inside(vertices[i + 1])) continue;
            out.push_back(vertices[i]);
            out.push_back(vertices[i + 1]);
        }
    } else if (primitiveType == kTriangleFan) {
        // A fan is a convex polygon: cut it whole.
        polygon_.assign(vertices, vertices + count);
        CutPolygon(out);
    } else if (primitiveType == kTriangles || primitiveType == kTriangleStrip) {
        // A strip advances by one vertex, so 5 vertices give 3 triangles; a list advances by three
        // and ignores an incomplete last one.
        const int step = primitiveType == kTriangles ? 3 : 1;
        for (int i = 0; i + 2 < count; i += step) {
            polygon_.assign(vertices + i, vertices + i + 3);
            CutPolygon(out);
        }
    }
    // keptUsed_ stays put here, so the next shape reuses the empty list.
    if (out.empty()) return nullptr;
    // A new list for the next piece: the batch keeps pointers into this one.
    ++keptUsed_;
    return &out;
}

void ClippedWidgetDrawTarget::CutPolygon(UIVertexList& out) {
    ClipUIPolygon(clip_, polygon_, piece_, scratch_);
    // The piece is split as a fan round its first vertex: 5 vertices give 3 triangles, or 9
    // vertices, added after those already in the list. Writing k + 1 < size also keeps an empty
    // piece from wrapping below zero.
    for (size_t k = 1; k + 1 < piece_.size(); ++k) {
        out.push_back(piece_[0]);
        out.push_back(piece_[k]);
        out.push_back(piece_[k + 1]);
    }
}

}  // namespace Gantry
