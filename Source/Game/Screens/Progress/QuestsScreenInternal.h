// What the quests screen's source files share: small component steps, the
// sounds it plays and the queue that fills its UI sequences.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/UISequenceQueue.h"
#include "engine/core/math/Colour.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

namespace QuestsDetail {

// Indices in the game's sound table.
enum QuestSound : int32_t {
    kQuestSoundWhooshIn = 44,
    kQuestSoundRewardAdded = 47,
    kQuestSoundReward1 = 48,  // 49 and 50 for the second and third icon
    kQuestSoundLevelUp = 51,
    kQuestSoundStarEarned = 52,
    kQuestSoundSlam = 60,
    kQuestSoundIntroClimax = 146,
};

constexpr int32_t kTutorialFree = 13;
constexpr int32_t kChallengePostBit = 0x200000;
const Gantry::Colour kOpaqueWhite{255, 255, 255, 255};

// The window's shine runs from eight seconds on.
constexpr float kShinePose = 8.0f;

int32_t Stat(const char* name);
void Post(const char* name, intptr_t argument = 0);
// A part of a panel found by descendant search; null when missing.
Gantry::Component* Part(const std::string& panel, const char* part);
void SetText(Gantry::Component* c, const std::string& text, bool localise);
void PoseAt(ComponentPath& path, const char* animation, float seconds);
void PoseAtEnd(ComponentPath& path, const char* animation);
void SetLayer(ComponentPath& path, int32_t layer);
// The genre or lyrical theme an unlock names, or the unlock itself.
std::string QuestUnlockName(const std::string& unlock);

}  // namespace QuestsDetail

}  // namespace Tunemoor
