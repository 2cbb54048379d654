#include "Source/Game/UI/GameUIDraw.h"

#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

Gantry::SmartPtr<Gantry::SpriteFrame> FindFrame(const char* name) {
    return Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name);
}

void DrawFrameQuad(const Gantry::SpriteFrame& frame, float centreX, float centreY, float width, float height,
                   const Gantry::Colour& colour, QuadBlend blend) {
    Gantry::GetWidgetDrawTarget().AddQuad(frame.texture.Get(), centreX, centreY, width, height, 0.0f,
                                          frame.texCoords, colour, static_cast<int>(blend));
}

}  // namespace Tunemoor
