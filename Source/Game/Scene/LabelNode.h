// A scene node showing a block of text (the studio's floating counters, the
// speech bubble's text).
#pragma once

#include <memory>
#include <vector>

#include "Source/Game/Scene/SceneNode.h"
#include "engine/render/TextBlock.h"

namespace Tunemoor {

class LabelNode : public SceneNode {
public:
    LabelNode();
    ~LabelNode() override;

    // Forgets the fonts labels share; a new studio calls it before its first label.
    static void RetireFonts();
    // Reads a font labels will use now, so that the first label made with it
    // does not wait for the archive. Nothing happens before the font
    // manager is up: a font made then would stay empty.
    static void LoadFont(const char* fontFile);

    void Init(const char* text, const Gantry::Vector2& boxSize, int32_t alignment, const char* fontFile,
              float fontSize, int32_t layoutA, int32_t layoutB);
    void SetText(const char* text);
    void SetStroke(float size, const uint8_t colour[4]);
    void DrawContent() override;

    // The colour's alpha under this node's and the direct parent's opacity.
    uint8_t ComputeAlpha() const;
    Gantry::TextBlock* GetTextBlock() const { return textBlock_.get(); }

private:
    // Cuts the text to the polygon the current draw target cuts to (a
    // clipping marker's box), given in the coordinates the node draws to;
    // lets the text whole again where nothing is cut.
    void ClipToDrawTarget(float scaleX, float scaleY);

    std::unique_ptr<Gantry::TextBlock> textBlock_;
    // The edges last handed to the block, in its frame; empty while uncut.
    std::vector<Gantry::ClipPlane> clip_;
};

}  // namespace Tunemoor
