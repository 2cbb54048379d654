// A stand-in for the sprite batch that widgets draw into: every AddQuad,
// Submit and DrawPrimitives call is kept with a copy of its vertices.
// Installed for the lifetime of the object.
#pragma once

#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/render/UIVertex.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Gantry::Testing {

// All three kinds of call go into one list, so its order is the drawing order across them.
// Textures are kept as plain pointers and are not owned.
class RecordingSpriteBatch : public WidgetDrawTarget {
public:
    enum class Kind { AddQuad, Submit, DrawPrimitives };
    // One record serves every kind; fields that a kind does not fill keep their defaults, so an
    // AddQuad has no vertices.
    struct Call {
        Kind kind = Kind::AddQuad;
        Texture* texture = nullptr;
        std::vector<UIVertex> vertices;
        int primitiveType = 0;
        int blend = 0;  // blend mode, or the blend flag of DrawPrimitives
        // AddQuad only.
        float centreX = 0, centreY = 0, width = 0, height = 0, angle = 0;
        float texRect[4] = {0, 0, 0, 0};
        Colour colour;
    };

    // Registers its own address, hence no copying. The destructor leaves no target installed, even
    // if there was one before.
    RecordingSpriteBatch() { SetWidgetDrawTarget(this); }
    ~RecordingSpriteBatch() override { SetWidgetDrawTarget(nullptr); }
    RecordingSpriteBatch(const RecordingSpriteBatch&) = delete;
    RecordingSpriteBatch& operator=(const RecordingSpriteBatch&) = delete;

    void AddQuad(Texture* texture, float centreX, float centreY, float width, float height, float angle,
                 const float* texRect, const Colour& colour, int blendMode) override {
        Call c;
        c.kind = Kind::AddQuad;
        c.texture = texture;
        c.centreX = centreX, c.centreY = centreY, c.width = width, c.height = height, c.angle = angle;
        // Reads four floats, so texRect must point to at least that many and may not be null.
        for (int i = 0; i < 4; ++i) c.texRect[i] = texRect[i];
        c.colour = colour;
        c.blend = blendMode;
        calls.push_back(c);
    }
    void Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType, int blendMode, int,
                int) override {
        Call c;
        c.kind = Kind::Submit;
        c.texture = texture;
        // Copied because the pointer need only be valid during the call. A count of 0 still
        // records a call, with no vertices.
        c.vertices.assign(vertices, vertices + count);
        c.primitiveType = primitiveType;
        c.blend = blendMode;
        calls.push_back(c);
    }
    void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend,
                        Texture* texture) override {
        Call c;
        c.kind = Kind::DrawPrimitives;
        c.texture = texture;
        c.vertices.assign(vertices, vertices + count);
        c.primitiveType = primitiveType;
        c.blend = blend;
        calls.push_back(c);
    }

    // Forgets the calls but stays installed, so a test can look at the next frame alone.
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
};

}  // namespace Gantry::Testing
