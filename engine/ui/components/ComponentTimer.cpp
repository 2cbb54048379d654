/*
 * Keeps a duration in two forms, a total in seconds with a fraction and five unit properties, and
 * turns the units into text. Loading and outside edits go from units to total, while a countdown
 * step changes the total and spreads it back over the units. The displayed text property doubles
 * as the input for the pattern. Two flags therefore keep the timer's own writes apart from outside
 * ones: m_bCounting for the units and m_bFormatting for the text.
 */
#include "engine/ui/components/ComponentTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/text/StringTable.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/PlaceholderText.h"

namespace Gantry {

namespace {

// From the largest unit down, as the properties are created.
constexpr const char* kUnitNames[5] = {"weeks", "days", "hours", "minutes", "seconds"};
// Shares its index with kUnitNames and m_pUnits, so the three must stay in the same order.
constexpr int32_t kUnitSeconds[5] = {604800, 86400, 3600, 60, 1};
constexpr int32_t kWeeks = 0, kDays = 1, kHours = 2, kMinutes = 3, kSeconds = 4;
constexpr int32_t kMaxMillisecondDigits = 3;

}  // namespace

const ComponentTypeInfo& ComponentTimer::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTimer", kComponentTimerTypeId,
                                        &ComponentText::StaticTypeInfo()};
    return info;
}

ComponentTimer::ComponentTimer() : ComponentText(StaticTypeInfo()) {
    m_pTimeFormat = stringProperties_.GetOrCreate("timeFormat", AsciiString("Short"));
    m_pMaxDisplayItem = stringProperties_.GetOrCreate("maxDisplayItem", AsciiString("Weeks"));
    m_pMinDisplayItem = stringProperties_.GetOrCreate("minDisplayItem", AsciiString("Seconds"));
    m_pPadSeconds = boolProperties_.GetOrCreate("alwaysPadSeconds", false);
    m_pPadMinutes = boolProperties_.GetOrCreate("alwaysPadMinutes", false);
    m_pPadHours = boolProperties_.GetOrCreate("alwaysPadHours", false);
    m_pMillisecondDigits = intProperties_.GetOrCreate("millisecondDigitsToDisplay", 0);
    for (int32_t i = 0; i < 5; ++i) m_pUnits[i] = intProperties_.GetOrCreate(kUnitNames[i], 0);
    m_pSelfCountdown = boolProperties_.GetOrCreate("selfCountdown", true);
    m_pText = FindProperty<AsciiString>("text");
    OnCountdownFinished.SetOwner(this);
    events_.emplace("OnCountdownFinished", &OnCountdownFinished);
    // The text and units hold their loaded values only once loading ends, so OnLoaded does the
    // first formatting.
    OnFinishedLoadingEvent.AddListener(this, &ComponentTimer::OnLoaded);
    OnPropertyChangedEvent.AddListener(this, &ComponentTimer::OnTimerPropertyChanged);
}

ComponentTimer::~ComponentTimer() = default;

int32_t ComponentTimer::ParseUnit(const AsciiString& name) {
    if (name == "Weeks") return kTimerWeeks;
    if (name == "Days") return kTimerDays;
    if (name == "Hours") return kTimerHours;
    if (name == "Minutes") return kTimerMinutes;
    return kTimerSeconds;
}

// An unknown name matches no branch and leaves the current format in force.
void ComponentTimer::ParseFormat() {
    const AsciiString& name = m_pTimeFormat->GetValue();
    if (name == "Short")
        m_timeFormat = kTimerShort;
    else if (name == "Medium")
        m_timeFormat = kTimerMedium;
    else if (name == "Long")
        m_timeFormat = kTimerLong;
}

void ComponentTimer::TotalFromUnits() {
    // Summed wide and clamped: thousands of weeks from a screen file overflow 32 bits.
    int64_t total = 0;
    // One day and two hours give 86400 + 2 * 3600 = 93600.
    for (int32_t i = 0; i < 5; ++i) total += int64_t(m_pUnits[i]->GetValue()) * kUnitSeconds[i];
    m_totalSeconds = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Spreads the total over the units from the largest allowed one down, and zeroes the units above
// it. With hours as the largest, 93784 seconds become 26 hours, 3 minutes and 4 seconds. The work
// is done on a copy because setting a unit can lead back into TotalFromUnits, which rewrites
// m_totalSeconds.
void ComponentTimer::Normalise() {
    int32_t r = m_totalSeconds;
    for (int32_t i = kWeeks; i < kSeconds; ++i) {
        // kTimerWeeks is 4 for index 0 (weeks) down to kTimerMinutes 1 (minutes).
        const int32_t unit = kTimerWeeks - i;
        if (m_maxItem >= unit) {
            m_pUnits[i]->SetValue(r / kUnitSeconds[i]);
            r -= (r / kUnitSeconds[i]) * kUnitSeconds[i];
        } else {
            m_pUnits[i]->SetValue(0);
        }
    }
    m_pUnits[kSeconds]->SetValue(r);
}

// A unit is shown when it is above zero, when a larger one is shown, or when the minimum item asks
// for it. Seconds always appear. Five seconds read "5" with seconds as the minimum and "0:05" with
// minutes. Hours, minutes and seconds are padded after a larger unit, so 1 hour, 2 minutes and 3
// seconds read "1:02:03"; weeks and days never are.
std::string ComponentTimer::TimeText() const {
    const int32_t weeks = m_pUnits[kWeeks]->GetValue(), days = m_pUnits[kDays]->GetValue();
    const int32_t hours = m_pUnits[kHours]->GetValue(), minutes = m_pUnits[kMinutes]->GetValue();
    const int32_t seconds = m_pUnits[kSeconds]->GetValue();
    const bool w = weeks > 0 || m_minItem == kTimerWeeks;
    const bool d = days > 0 || m_minItem >= kTimerDays;
    const bool h = hours > 0 || m_minItem >= kTimerHours;
    const bool m = minutes > 0 || m_minItem >= kTimerMinutes;
    std::string t;
    auto number = [&t](int32_t value, bool pad) {
        if (value < 10 && pad) t += '0';
        t += std::to_string(value);
    };
    if (w) number(weeks, false), t += ':';
    if (w || d) number(days, false), t += ':';
    if (w || d || h) number(hours, w || d || m_pPadHours->GetValue()), t += ':';
    if (w || d || h || m) number(minutes, w || d || h || m_pPadMinutes->GetValue()), t += ':';
    number(seconds, w || d || h || m || m_pPadSeconds->GetValue());
    const int32_t n = m_pMillisecondDigits->GetValue();
    if (n >= 1) {
        // Digits are cut off, not rounded: a fraction of 0.25 gives 250, and two digits divide
        // that once by ten for ":25". Requests above three digits count as three.
        int32_t ms = static_cast<int32_t>(m_fraction * 1000.0f);
        const int32_t digits = std::min(n, kMaxMillisecondDigits);
        for (int32_t i = 0; i < kMaxMillisecondDigits - digits; ++i) ms /= 10;
        char buffer[16];
        snprintf(buffer, sizeof buffer, ":%0*d", digits, ms);
        t += buffer;
    }
    return t;
}

// Only the short form builds a time; "Medium" and "Long" put an empty one
// into the pattern.
void ComponentTimer::Format() {
    const std::string t = m_timeFormat == kTimerShort ? TimeText() : std::string();
    // Without this flag the change handler would take the finished time for a new pattern and
    // format again.
    m_bFormatting = true;
    if (m_pattern.IsEmpty()) {
        m_pText->SetValue(AsciiString(t.c_str()));
    } else {
        // The pattern may be a string table key or the literal text; a key the table does not know
        // is used as it stands.
        std::string pattern = m_pattern.CStr();
        if (StringTable* table = UIManager::GetInstance().GetDefaultStringTable())
            if (table->Find(m_pattern.CStr())) pattern = table->Lookup(m_pattern.CStr());
        m_pText->SetValue(AsciiString(FormatWithOneArgument(pattern.c_str(), t).c_str()));
    }
    m_bFormatting = false;
}

// Takes whole seconds and the fraction off separately and borrows a second when the fraction drops
// below zero. From 10 seconds, a step of 0.25 leaves 9 and 0.75; a further step of 1.5 leaves 8
// and 0.25. A timer already at zero returns false, so the end is reported once per countdown.
bool ComponentTimer::Tick(float dt, bool raiseEvent) {
    if (m_totalSeconds <= 0 && m_fraction <= 0.0f) return false;
    // Normalise sets up to five unit properties; the handler must not recompute the total from a
    // half-written set.
    m_bCounting = true;
    const float whole = std::trunc(dt);
    m_totalSeconds -= static_cast<int32_t>(whole);
    m_fraction -= dt - whole;
    if (m_fraction < 0.0f) {
        m_totalSeconds -= 1;
        m_fraction += 1.0f;
    }
    // The countdown ends when the whole seconds reach 0; the fraction left is dropped.
    if (m_totalSeconds <= 0) {
        m_totalSeconds = 0;
        m_fraction = 0.0f;
    }
    Normalise();
    m_bCounting = false;
    Format();
    if (HasTimeLeft()) return false;
    // Fired last, when units and text already show zero, so a listener sees the final state.
    if (raiseEvent) {
        bool handled = false;
        OnCountdownFinished.Fire(this, handled);
    }
    return true;
}

void ComponentTimer::UpdateLayout(float dt) {
    // Counts down first, so the base class updates with this frame's text.
    if (m_pSelfCountdown->GetValue() && HasTimeLeft()) Tick(dt, true);
    ComponentText::UpdateLayout(dt);
}

void ComponentTimer::OnLoaded(Component*, bool&) {
    // Must be read before Format replaces the text with the finished time.
    m_pattern = m_pText->GetValue();
    // The pattern is looked up here, not by the text.
    if (BindableProperty<bool>* localise = FindProperty<bool>("localiseText")) localise->SetValue(false);
    ParseFormat();
    m_minItem = ParseUnit(m_pMinDisplayItem->GetValue());
    m_maxItem = ParseUnit(m_pMaxDisplayItem->GetValue());
    // Needs the largest item parsed above. Loaded units may exceed their range: 90 seconds are
    // spread to 1 minute 30.
    TotalFromUnits();
    Normalise();
    Format();
}

void ComponentTimer::OnTimerPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    if (m_bCounting || !IsLoaded() || !property) return;
    if (property == m_pText) {
        if (m_bFormatting) return;
        m_pattern = m_pText->GetValue();
        Format();
    } else if (property == m_pMaxDisplayItem) {
        m_maxItem = ParseUnit(m_pMaxDisplayItem->GetValue());
        Normalise();
        Format();
    } else if (property == m_pMinDisplayItem) {
        m_minItem = ParseUnit(m_pMinDisplayItem->GetValue());
        // The minimum item affects only which units are shown, so the units themselves stay as
        // they are.
        Format();
    } else if (property == m_pTimeFormat) {
        ParseFormat();
        Format();
    } else if (property == m_pPadSeconds || property == m_pPadMinutes || property == m_pPadHours ||
               property == m_pMillisecondDigits) {
        Format();
    } else if (std::find(std::begin(m_pUnits), std::end(m_pUnits), property) != std::end(m_pUnits)) {
        // The units are not spread here: 90 set as seconds shows as 90 until the next countdown
        // step normalises it.
        TotalFromUnits();
        Format();
        handled = true;
    }
}

}  // namespace Gantry
