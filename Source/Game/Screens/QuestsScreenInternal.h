// What the quests screen's source files share: small component steps, the
// sounds it plays and the queue that fills its UI sequences.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/QuestsScreen.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/UISequence.h"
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

// Appends to one of the screen's sequences; calls are dropped once the
// screen has closed or reopened.
class QuestsScreen::Queue {
public:
    Queue(UISequence& sequence, QuestsScreen& owner) : sequence_(sequence), owner_(owner) {}
    void Play(Gantry::Component* target, const char* name, float delay = 0.0f, float hold = 0.0f) {
        UISequenceAction& a = Add(UISequenceActionType::PlayAnimation, delay, hold);
        a.SetComponent(target);
        a.name = name;
    }
    void Enable(Gantry::Component* target, float delay = 0.0f) {
        Add(UISequenceActionType::Enable, delay, 0.0f).SetComponent(target);
    }
    void Call(void (QuestsScreen::*method)(), float delay = 0.0f) {
        UISequenceAction& a = Add(UISequenceActionType::Callback, delay, 0.0f);
        a.callback = Gantry::Delegate0<void>(&owner_, method);
        a.guard = ControllerCallGuard(&owner_);
    }

private:
    UISequenceAction& Add(UISequenceActionType type, float delay, float hold) {
        UISequenceAction& a = sequence_.GetAction(sequence_.AddAction(type));
        a.delay = delay;
        a.time = hold;
        return a;
    }
    UISequence& sequence_;
    QuestsScreen& owner_;
};

}  // namespace Tunemoor
