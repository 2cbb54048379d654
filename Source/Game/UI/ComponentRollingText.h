// A text that shows a whole number and, given a new target, counts towards
// it over two seconds, with optional roll sounds.
#pragma once

#include <cstdint>

#include "engine/ui/components/ComponentText.h"

namespace Tunemoor {

constexpr uint32_t kComponentRollingTextTypeId = 33;

class ComponentRollingText : public Gantry::ComponentText {
public:
    enum Easing : int32_t { kEaseLinear = 0, kEaseLogistic = 1 };
    static constexpr int32_t kNoSound = -1;
    static constexpr float kDefaultRollSeconds = 2.0f;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentRollingText();
    ~ComponentRollingText() override;

    void SetContentString(const char* text) override;
    void UpdateLayout(float dt) override;

    void SetTargetValue(int32_t value, bool withSound);
    void SetRollUpSound(int32_t soundId) { rollUpSound_ = soundId; }
    void SetRollDownSound(int32_t soundId) { rollDownSound_ = soundId; }
    void RebuildText();

    // Screens set these directly (a shorter roll, rolling up from zero).
    double shownValue = 0.0;
    double startValue = 0.0;
    float rollDuration = kDefaultRollSeconds;
    int32_t easingMode = kEaseLinear;
    bool soundsEnabled = false;

    double GetTargetValue() const { return targetValue_; }

private:
    void OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);
    void StartRollSound(int32_t soundId, int32_t otherSoundId);
    void StopRollSound();

    double lastWrittenValue_ = 0.0;
    double targetValue_ = 0.0;
    float elapsed_ = 0.0f;
    int32_t rollUpSound_ = kNoSound;
    int32_t rollDownSound_ = kNoSound;
    int32_t soundPlaying_ = kNoSound;
};

}  // namespace Tunemoor
