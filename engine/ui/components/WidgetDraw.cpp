#include "engine/ui/components/WidgetDraw.h"

#include "engine/render/Primitives.h"
#include "engine/render/SpriteBatch.h"

namespace Gantry {

namespace {

WidgetDrawTarget g_renderer;
WidgetDrawTarget* g_target = &g_renderer;

}  // namespace

void WidgetDrawTarget::AddQuad(Texture* texture, float centreX, float centreY, float width, float height,
                               float angle, const float* texRect, const Colour& colour, int blendMode) {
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
    g_target = target ? target : &g_renderer;
}

}  // namespace Gantry
