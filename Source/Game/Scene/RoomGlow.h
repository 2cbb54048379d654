// Glows round room sprites: the pulsing glow of a just-bought item and the
// steady glow of an instrument a dragged musician can be dropped on.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

enum RoomGlowTag : int32_t {
    kInstrumentGlowTag = 9009,
    kInstrumentGlowFadeTag = 9010,
    kPurchaseGlowTag = 9011,
};
// Glows draw just behind the node they light.
constexpr int32_t kGlowZ = -1;

// Six pulses of the named glow frame behind the node, replacing any running one.
void AddPurchaseGlow(SpriteNode* node, const char* glowFrame);
// The glow named after the node's frame: its name up to the first "_", then
// "_glow.png"; empty for a node without a frame.
std::string PurchaseGlowFrameOf(const SpriteNode* node);
void AddPurchaseGlowFromFrame(SpriteNode* node);
void SetInstrumentGlow(SpriteNode* node, bool on);
// The pulse of a purchase glow already placed on its node (also the power glows).
void RunPurchasePulse(SceneNode* glow);
// A glow sprite centred on the node's frame, or null when either frame is missing.
Gantry::SmartPtr<SpriteNode> MakeGlowSprite(SpriteNode* node, const char* glowFrame, float scale);

}  // namespace Tunemoor
