// A text showing a duration held in five unit properties as a colon-separated
// time, optionally inside a localised "{0}" pattern, that can count itself
// down every frame and announce reaching zero.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/components/ComponentText.h"

namespace Gantry {

constexpr uint32_t kComponentTimerTypeId = 26;

enum TimerUnit : int32_t {
    kTimerSeconds = 0,
    kTimerMinutes = 1,
    kTimerHours = 2,
    kTimerDays = 3,
    kTimerWeeks = 4,
};

enum TimerFormat : int32_t { kTimerShort = 0, kTimerMedium = 1, kTimerLong = 2 };

class ComponentTimer : public ComponentText {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentTimer();
    ~ComponentTimer() override;

    void UpdateLayout(float dt) override;
    // One countdown step; true when it brought the time to zero.
    bool Tick(float dt, bool raiseEvent);

    // Any other name counts as seconds.
    static int32_t ParseUnit(const AsciiString& name);
    int32_t GetTotalSeconds() const { return m_totalSeconds; }
    float GetFraction() const { return m_fraction; }
    bool HasTimeLeft() const { return m_totalSeconds > 0 || m_fraction > 0.0f; }

    UIEvent<Component*, bool&> OnCountdownFinished;

private:
    void TotalFromUnits();
    void Normalise();
    void Format();
    std::string TimeText() const;
    void ParseFormat();
    void OnLoaded(Component*, bool& handled);
    void OnTimerPropertyChanged(Component*, BindablePropertyBase* property, bool& handled);

    int32_t m_timeFormat = kTimerShort;
    int32_t m_maxItem = kTimerWeeks;
    int32_t m_minItem = kTimerSeconds;
    int32_t m_totalSeconds = 0;
    float m_fraction = 0.0f;
    AsciiString m_pattern;
    bool m_bFormatting = false;
    bool m_bCounting = false;

    BindableProperty<AsciiString>* m_pTimeFormat = nullptr;
    BindableProperty<AsciiString>* m_pMaxDisplayItem = nullptr;
    BindableProperty<AsciiString>* m_pMinDisplayItem = nullptr;
    BindableProperty<bool>* m_pPadSeconds = nullptr;
    BindableProperty<bool>* m_pPadMinutes = nullptr;
    BindableProperty<bool>* m_pPadHours = nullptr;
    BindableProperty<int32_t>* m_pMillisecondDigits = nullptr;
    // Weeks, days, hours, minutes, seconds: indexed by TimerUnit from the top.
    BindableProperty<int32_t>* m_pUnits[5] = {};
    BindableProperty<bool>* m_pSelfCountdown = nullptr;
    BindableProperty<AsciiString>* m_pText = nullptr;
};

}  // namespace Gantry
