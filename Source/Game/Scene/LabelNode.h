// A scene node showing a block of text (the studio's floating counters, the
// speech bubble's text).
#pragma once

#include <memory>

#include "Source/Game/Scene/SceneNode.h"

namespace Gantry {
class TextBlock;
}

namespace Tunemoor {

class LabelNode : public SceneNode {
public:
    LabelNode();
    ~LabelNode() override;

    // Forgets the fonts labels share; a new studio calls it before its first label.
    static void RetireFonts();

    void Init(const char* text, const Gantry::Vector2& boxSize, int32_t alignment, const char* fontFile,
              float fontSize, int32_t layoutA, int32_t layoutB);
    void SetText(const char* text);
    void SetStroke(float size, const uint8_t colour[4]);
    void DrawContent() override;

    // The colour's alpha under this node's and the direct parent's opacity.
    uint8_t ComputeAlpha() const;
    Gantry::TextBlock* GetTextBlock() const { return textBlock_.get(); }

private:
    std::unique_ptr<Gantry::TextBlock> textBlock_;
};

}  // namespace Tunemoor
