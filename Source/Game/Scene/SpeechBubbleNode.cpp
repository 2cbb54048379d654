/*
 * Builds a bubble sprite with a text label on it and runs its whole appearance as scene actions.
 * SetText and SetTailType only prepare what to show; Show then picks the frame, label position and
 * mirroring from the tail type and starts the timeline. The caller places the bubble before Show,
 * since the only move made here is the last one, which parks it off-screen.
 */
#include "Source/Game/Scene/SpeechBubbleNode.h"

#include "Source/Game/Scene/Actions.h"

#include <iterator>

namespace Tunemoor {

namespace {

constexpr const char* kFont = "fontstruetype/header-font.ttf";
constexpr float kFontSize = 18.0f;
constexpr int32_t kAlignment = 15;
constexpr int32_t kLayoutA = 5;
constexpr int32_t kLayoutB = 7;
const Gantry::Vector2 kTextBox{260.0f, 90.0f};
const Gantry::Vector2 kLowerLabelPosition{0.0f, -23.0f};
const Gantry::Vector2 kUpperLabelPosition{0.0f, 0.0f};
const Gantry::Vector2 kParkedPosition{2000.0f, 0.0f};
constexpr float kStrokeWidth = 1.0f;

constexpr float kStartScale = 0.7f;
constexpr float kOvershootScale = 1.1f;
constexpr float kEndScale = 0.5f;
constexpr float kFadeInTime = 0.25f;
constexpr float kGrowTime = 0.25f;
constexpr float kSettleTime = 0.1f;
constexpr float kPopOutTime = 0.1f;

}  // namespace

SpeechBubbleNode::SpeechBubbleNode() : label_(new LabelNode()) {
    SetSpriteFrameByName(kLowerFrame);
    label_->Init("Hello World!", kTextBox, kAlignment, kFont, kFontSize, kLayoutA, kLayoutB);
    label_->SetColour(kTextColour[0], kTextColour[1], kTextColour[2], kTextColour[3]);
    label_->SetAnchor({0.5f, 0.5f});
    label_->SetPosition(kLowerLabelPosition);
    label_->SetStroke(kStrokeWidth, kStrokeColour);
    AddChild(label_.Get(), 0);
}

SpeechBubbleNode::~SpeechBubbleNode() = default;

void SpeechBubbleNode::LoadFont() {
    LabelNode::LoadFont(kFont);
}

void SpeechBubbleNode::SetText(const char* text) {
    label_->SetText(text);
}

void SpeechBubbleNode::Show() {
    // Minus one flips the bubble left to right, so two frames serve four tail directions. A tail
    // type outside the enum matches no case and keeps the frame and label position of the last
    // call, unmirrored.
    float mirror = 1.0f;
    switch (static_cast<BubbleTail>(tailType_)) {
        case BubbleTail::LowerDefault:
        case BubbleTail::Lower:
            SetSpriteFrameByName(kLowerFrame);
            label_->SetPosition(kLowerLabelPosition);
            break;
        case BubbleTail::LowerMirrored:
            SetSpriteFrameByName(kLowerFrame);
            label_->SetPosition(kLowerLabelPosition);
            mirror = -1.0f;
            break;
        case BubbleTail::UpperMirrored:
            SetSpriteFrameByName(kUpperFrame);
            label_->SetPosition(kUpperLabelPosition);
            mirror = -1.0f;
            break;
        case BubbleTail::Upper:
            SetSpriteFrameByName(kUpperFrame);
            label_->SetPosition(kUpperLabelPosition);
            break;
    }
    // A bubble shown again early still has its old timeline running, which would go on scaling and
    // fading the new one and finally move it away.
    StopAllActions();
    SetVisible(true);
    SetOpacity(0);
    SetScaleX(kStartScale * mirror);
    SetScaleY(kStartScale);
    RunAction(Sequence::CreateWithTwoActions(DelayTime::Create(0.0f), FadeIn::Create(kFadeInTime)));
    // The pop-in, the hold, the pop-out, then parked off-screen.
    TimedAction* steps[] = {
        DelayTime::Create(0.0f),
        ScaleXYTo::Create(kGrowTime, kOvershootScale * mirror, kOvershootScale),
        ScaleXYTo::Create(kSettleTime, mirror, 1.0f),
        DelayTime::Create(kHoldTime),
        Spawn::CreateWithTwoActions(FadeOut::Create(kPopOutTime),
                                    ScaleXYTo::Create(kPopOutTime, kEndScale * mirror, kEndScale)),
        MoveTo::Create(kPopOutTime, kParkedPosition),
    };
    // Chained in pairs, each step starts when those before it end: 0.25 + 0.1 + 5 + 0.1 seconds
    // until the bubble has faded, 5.55 with the move.
    TimedAction* sequence = steps[0];
    for (size_t i = 1; i < std::size(steps); ++i)
        sequence = Sequence::CreateWithTwoActions(sequence, steps[i]);
    RunAction(sequence);
    // The text reads the right way round inside a mirrored bubble.
    label_->SetScaleX(mirror);
}

}  // namespace Tunemoor
