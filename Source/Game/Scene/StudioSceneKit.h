// What the studio scene and its pieces (work, barks, solos, hints) share:
// the band model, a few sprite and label makers, the attribute colours and
// icons, and the action step that calls a member of a piece.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioWork.h"
#include "engine/render/RenderDevice.h"

namespace Tunemoor::StudioKit {

inline const Gantry::Vector2 kScreenCentre{480.0f, 320.0f};
inline constexpr float kDesignWidth = 960.0f;
inline constexpr float kDesignHeight = 640.0f;

// The screen's size in points; a view not sized yet counts as the design's.
inline float ScreenWidth() {
    const int width = Gantry::RenderDevice::GetInstance().GetViewWidth();
    return width > 0 ? static_cast<float>(width) : kDesignWidth;
}
inline float ScreenHeight() {
    const int height = Gantry::RenderDevice::GetInstance().GetViewHeight();
    return height > 0 ? static_cast<float>(height) : kDesignHeight;
}
inline constexpr int32_t kNoLimit = AudioManager::kNoLimit;

inline constexpr const char* kSmallIcons[] = {"icon_lyrics_small.png", "icon_creativity_small.png",
                                              "icon_melody_small.png", "icon_rhythm_small.png",
                                              "icon_polish_small.png"};
inline constexpr uint8_t kAttributeColours[kAttributeCount][3] = {
    {254, 77, 200}, {38, 250, 227}, {121, 250, 39}, {17, 46, 245}, {215, 254, 84}};

inline BandModel& Model() {
    return *BandModel::GetInstance();
}

inline float Energy(MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    return record != nullptr ? record->energy : 0.0f;
}

inline SpriteNode* NewSprite(const char* frame) {
    SpriteNode* sprite = new SpriteNode();
    sprite->SetSpriteFrameByName(frame);
    return sprite;
}

// A label draws its colour bytes as red, green, blue; a sprite draws byte 2
// as red and byte 0 as blue.
inline void ColourWithAttribute(LabelNode* label, int32_t attribute) {
    if (attribute < 0 || attribute >= kAttributeCount) return;
    const uint8_t* rgb = kAttributeColours[attribute];
    label->SetColour(rgb[0], rgb[1], rgb[2], 255);
}
inline void ColourWithAttribute(SpriteNode* sprite, int32_t attribute) {
    if (attribute < 0 || attribute >= kAttributeCount) return;
    const uint8_t* rgb = kAttributeColours[attribute];
    sprite->SetColour(rgb[2], rgb[1], rgb[0], 255);
}

inline Gantry::Vector2 Add(const Gantry::Vector2& a, const Gantry::Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
inline Gantry::Vector2 Sub(const Gantry::Vector2& a, const Gantry::Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}

// Calls a member of a piece from an action step; the scene stops every
// action of its tree before it and its pieces go, so the pointer never
// dangles.
template <class Owner>
class PieceCall : public InstantAction {
public:
    using Method = void (Owner::*)(SceneNode*);
    PieceCall(Owner* owner, Method method) : owner_(owner), method_(method) {}
    void StartWithTarget(SceneNode* node) override {
        InstantAction::StartWithTarget(node);
        (owner_->*method_)(node);
    }

private:
    Owner* owner_;
    Method method_;
};

}  // namespace Tunemoor::StudioKit
