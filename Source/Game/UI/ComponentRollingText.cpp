/*
 * Counts a shown number from startValue to a target over rollDuration seconds and writes it,
 * between an optional prefix and postfix, into the "text" property. SetTargetValue starts a roll;
 * UpdateLayout advances it on each layout and has RebuildText write the result. A roll sound
 * started with the target runs until a layout finds the target already shown.
 */
#include "Source/Game/UI/ComponentRollingText.h"

#include <cmath>
#include <string>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/TextFormat.h"
#include "engine/core/text/Format.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Component;
using Gantry::ComponentTypeInfo;

const ComponentTypeInfo& ComponentRollingText::StaticTypeInfo() {
    // Built on the first call, so the base class's info exists before its address is stored here,
    // whatever order the program's files initialise in.
    static const ComponentTypeInfo info{"ComponentRollingText", kComponentRollingTextTypeId,
                                        &Gantry::ComponentText::StaticTypeInfo()};
    return info;
}

ComponentRollingText::ComponentRollingText() : ComponentText(StaticTypeInfo()) {
    OnPropertyChangedEvent.AddListener(this, &ComponentRollingText::OnOwnPropertyChanged);
}

ComponentRollingText::~ComponentRollingText() = default;

void ComponentRollingText::SetContentString(const char* text) {
    SetProperty<AsciiString>("text", AsciiString(text ? text : ""));
}

void ComponentRollingText::OnOwnPropertyChanged(Component*, Gantry::BindablePropertyBase* property, bool&) {
    if (property->GetName() != "targetValue") return;
    if (auto* target = FindProperty<int32_t>("targetValue")) targetValue_ = target->GetValue();
}

void ComponentRollingText::SetTargetValue(int32_t value, bool withSound) {
    // The definition supplies the property; without it the value is kept here.
    if (auto* target = FindProperty<int32_t>("targetValue")) target->SetValue(value);
    targetValue_ = value;
    // The roll starts from the value on screen, so a new target in mid-roll causes no jump: at 40
    // on the way to 100, a new target of 10 counts down from 40.
    startValue = shownValue;
    elapsed_ = 0.0f;
    if (!soundsEnabled || !withSound) return;
    if (shownValue < value)
        StartRollSound(rollUpSound_, rollDownSound_);
    else if (shownValue > value)
        StartRollSound(rollDownSound_, rollUpSound_);
}

void ComponentRollingText::StartRollSound(int32_t soundId, int32_t otherSoundId) {
    // A roll sound that is already playing runs on instead of starting again; the one for the
    // other direction is ended first.
    if (soundPlaying_ == soundId && soundId != kNoSound) return;
    if (soundPlaying_ == otherSoundId && otherSoundId != kNoSound) StopRollSound();
    if (soundId == kNoSound) return;
    AudioManager::GetInstance().PlaySoundMarked(soundId, 1);
    soundPlaying_ = soundId;
}

// The sound table keeps each roll's end sound right after the roll.
void ComponentRollingText::StopRollSound() {
    if (!soundsEnabled || soundPlaying_ == kNoSound) return;
    AudioManager::GetInstance().StopSound(soundPlaying_);
    AudioManager::GetInstance().PlaySound(soundPlaying_ + 1, AudioManager::kNoLimit);
    soundPlaying_ = kNoSound;
}

void ComponentRollingText::UpdateLayout(float dt) {
    ComponentText::UpdateLayout(dt);
    if (targetValue_ == shownValue) {
        // A finished roll leaves startValue at its old start; this brings it level with the
        // target, so the branch runs once and later layouts skip it.
        if (startValue != targetValue_) {
            shownValue = startValue = targetValue_;
            RebuildText();
        }
        StopRollSound();
        return;
    }
    elapsed_ += dt;
    if (elapsed_ <= rollDuration) {
        // A duration of zero counts as finished, which avoids dividing by it.
        float t = rollDuration > 0.0f ? elapsed_ / rollDuration : 1.0f;
        // An S-curve around the half-way point: t = 0.5 gives exactly 0.5, while t = 0 and t = 1
        // give about 0.0000003 and 0.9999997. The exact target comes from the branch below, once
        // the time has run out.
        if (easingMode == kEaseLogistic) t = 1.0f / (1.0f + std::exp(15.0f - 30.0f * t));
        float difference = static_cast<float>(targetValue_ - startValue);
        shownValue = startValue + static_cast<double>(difference * t);
    } else {
        shownValue = targetValue_;
    }
    RebuildText();
}

void ComponentRollingText::RebuildText() {
    if (shownValue == lastWrittenValue_) return;
    lastWrittenValue_ = shownValue;
    // The fraction is dropped and the sign goes in front of the prefix: -12.7 with the prefix "$"
    // reads "-$12".
    AsciiString number = FormatNumberLocalized(static_cast<int32_t>(std::fabs(shownValue)));
    auto* prefix = FindProperty<AsciiString>("prefix");
    auto* postfix = FindProperty<AsciiString>("postfix");
    std::string text;
    Gantry::FormatString(text, shownValue >= 0.0 ? "{0}{1}{2}" : "-{0}{1}{2}",
                         prefix ? prefix->GetValue() : AsciiString(), number,
                         postfix ? postfix->GetValue() : AsciiString());
    SetProperty<AsciiString>("text", AsciiString(text.c_str()));
}

}  // namespace Tunemoor
