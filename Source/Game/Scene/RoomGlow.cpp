/*
 * Hangs glow sprites on room sprites as children and finds them again by their tags.
 * MakeGlowSprite builds both kinds and answers null when a frame is missing, in which case no glow
 * is added. A purchase glow pulses and then removes itself; an instrument glow stays until
 * SetInstrumentGlow is called with false, which fades it out and removes it.
 */
#include "Source/Game/Scene/RoomGlow.h"

#include <string>

#include "Source/Game/Scene/Actions.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// Six pulses of 0.4 seconds in and 0.6 out last six seconds.
constexpr int32_t kPulseCount = 6;
constexpr float kPulseIn = 0.4f, kPulseOut = 0.6f;
constexpr float kPurchaseGlowScale = 2.1f;
constexpr float kInstrumentGlowScale = 2.0f;
constexpr float kInstrumentGlowFadeOut = 0.2f;

// An empty name means that the node has no frame; the callers test for it.
std::string FrameName(const SpriteNode* node) {
    const Gantry::SpriteFrame* frame = node->GetSpriteFrame();
    return frame != nullptr ? std::string(frame->name.CStr()) : std::string();
}

}  // namespace

Gantry::SmartPtr<SpriteNode> MakeGlowSprite(SpriteNode* node, const char* glowFrame, float scale) {
    const Gantry::SpriteFrame* own = node->GetSpriteFrame();
    Gantry::SmartPtr<Gantry::SpriteFrame> frame =
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(glowFrame);
    if (own == nullptr || !frame) return nullptr;
    Gantry::SmartPtr<SpriteNode> glow(new SpriteNode());
    glow->SetSpriteFrame(frame.Get());
    glow->SetAnchor({0.5f, 0.5f});
    const Gantry::Vector2& anchor = node->GetAnchor();
    // The offset from the node's anchor to the middle of its frame: an anchor of (0.5, 0) on an 80
    // by 60 frame gives (0, 30).
    glow->SetPosition({(0.5f - anchor.x) * own->fullSize[0], (0.5f - anchor.y) * own->fullSize[1]});
    glow->SetScale(scale);
    return glow;
}

void RunPurchasePulse(SceneNode* glow) {
    TimedAction* pulse = Sequence::Create(FadeIn::Create(kPulseIn), FadeOut::Create(kPulseOut), nullptr);
    // The glow takes itself off its node after the last pulse, so the caller need not keep track
    // of it.
    glow->RunAction(Sequence::Create(Repeat::Create(pulse, kPulseCount), RemoveSelf::Create(), nullptr));
}

void AddPurchaseGlow(SpriteNode* node, const char* glowFrame) {
    if (node == nullptr) return;
    Gantry::SmartPtr<SpriteNode> glow = MakeGlowSprite(node, glowFrame, kPurchaseGlowScale);
    if (!glow) return;
    // Looked for only once the new glow exists, so a missing frame leaves the running glow as it
    // is.
    if (SceneNode* old = node->GetChildByTag(kPurchaseGlowTag)) {
        old->StopAllActions();
        node->RemoveChild(old, true);
    }
    node->AddChild(glow.Get(), kGlowZ, kPurchaseGlowTag);
    RunPurchasePulse(glow.Get());
}

std::string PurchaseGlowFrameOf(const SpriteNode* node) {
    const std::string name = node != nullptr ? FrameName(node) : std::string();
    // A frame "guitar_2.png" gives "guitar_glow.png". A name without "_" is kept whole in front of
    // the suffix.
    return name.empty() ? name : name.substr(0, name.find('_')) + "_glow.png";
}

void AddPurchaseGlowFromFrame(SpriteNode* node) {
    const std::string glow = PurchaseGlowFrameOf(node);
    if (!glow.empty()) AddPurchaseGlow(node, glow.c_str());
}

void SetInstrumentGlow(SpriteNode* node, bool on) {
    if (node == nullptr) return;
    SceneNode* existing = node->GetChildByTag(kInstrumentGlowTag);
    if (!on) {
        // A fade already under way is left to finish, so repeated calls do not start it again.
        if (existing != nullptr && existing->GetActionByTag(kInstrumentGlowFadeTag) == nullptr) {
            TimedAction* fade =
                Sequence::Create(FadeOut::Create(kInstrumentGlowFadeOut), RemoveSelf::Create(), nullptr);
            existing->RunActionWithTag(fade, kInstrumentGlowFadeTag);
        }
        return;
    }
    // Keeps the node to one instrument glow at a time.
    if (existing != nullptr) return;
    std::string name = FrameName(node);
    if (name.empty()) return;
    constexpr char kPropPrefix[] = "_PROP_";
    // "_PROP_keyboard_1.png" ends as "keys_glow.png". The prefix must go first: it starts with
    // "_", and the cut below would leave nothing of the name. The array's size counts the closing
    // zero, hence the minus one.
    if (name.rfind(kPropPrefix, 0) == 0) name.erase(0, sizeof(kPropPrefix) - 1);
    name = name.substr(0, name.find('_'));
    if (name == "keyboard") name = "keys";
    name += "_glow.png";
    Gantry::SmartPtr<SpriteNode> glow = MakeGlowSprite(node, name.c_str(), kInstrumentGlowScale);
    if (glow) node->AddChild(glow.Get(), kGlowZ, kInstrumentGlowTag);
}

}  // namespace Tunemoor
