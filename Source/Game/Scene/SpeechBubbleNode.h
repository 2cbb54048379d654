// The speech bubble over a musician: a bubble frame with a text label that
// pops in, holds five seconds, pops out and is parked off-screen.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

// Where the tail points.
enum class BubbleTail : int32_t {
    LowerDefault = 0,
    Lower = 1,
    LowerMirrored = 2,
    UpperMirrored = 4,
    Upper = 8,
};

class SpeechBubbleNode : public SpriteNode {
public:
    static constexpr float kHoldTime = 5.0f;
    // The bubble's frames (tail below, tail above) and the text's colour and
    // outline drawn over them.
    static constexpr const char* kLowerFrame = "bubble_1.png";
    static constexpr const char* kUpperFrame = "bubble_2.png";
    static constexpr uint8_t kTextColour[4] = {255, 255, 255, 255};
    static constexpr uint8_t kStrokeColour[4] = {98, 85, 61, 255};

    SpeechBubbleNode();
    ~SpeechBubbleNode() override;
    // Reads the text's font ahead of the first bubble (the studio's load).
    static void LoadFont();

    void SetText(const char* text);
    void Show();

    void SetTailType(int32_t tail) { tailType_ = tail; }
    int32_t GetTailType() const { return tailType_; }
    LabelNode* GetLabel() const { return label_.Get(); }

private:
    int32_t tailType_ = static_cast<int32_t>(BubbleTail::LowerDefault);
    Gantry::SmartPtr<LabelNode> label_;
};

}  // namespace Tunemoor
