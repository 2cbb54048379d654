// The images around one instrument that show its bought power upgrades: four
// entries, each visible while the instrument's power statistic reaches the
// entry's level.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Tunemoor {

struct PowerImageEntry {
    std::string image;
    float x = 0.0f;  // offset from the instrument's place
    float y = 0.0f;
    float depth = 0.0f;     // added to the image's y for its drawing depth
    std::string statistic;  // "guitar_power", "mic_power" ...
    int32_t level = 0;      // 2 to 5

    bool IsVisibleAt(int32_t statisticValue) const { return statisticValue >= level; }
};

class InstrumentPowerImages {
public:
    static constexpr size_t kEntryCount = 4;

    InstrumentPowerImages(uint32_t instrumentFlag, const PowerImageEntry& first,
                          const PowerImageEntry& second, const PowerImageEntry& third,
                          const PowerImageEntry& fourth)
        : flag_(instrumentFlag), entries_{first, second, third, fourth} {}

    uint32_t GetFlag() const { return flag_; }
    const PowerImageEntry& GetEntry(size_t index) const { return entries_.at(index); }
    const std::array<PowerImageEntry, kEntryCount>& GetEntries() const { return entries_; }

private:
    uint32_t flag_;
    std::array<PowerImageEntry, kEntryCount> entries_;
};

}  // namespace Tunemoor
