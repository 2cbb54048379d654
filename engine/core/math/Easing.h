// Easing curves stored as 100 samples (0..255 for 0..1) that the UI
// animation system interpolates instead of evaluating a function.
#pragma once

#include <cstdint>
#include <memory>

namespace Gantry {

class EasingTable {
public:
    virtual ~EasingTable() = default;
    // t in [0, 1]; t at or beyond the end gives the last sample.
    virtual float Sample(float t) const;

    uint16_t GetSampleCount() const { return count_; }
    uint8_t GetSampleByte(int i) const { return samples_[i]; }

protected:
    EasingTable(const uint8_t* samples, uint16_t count);

private:
    std::unique_ptr<uint8_t[]> samples_;
    uint16_t count_;
};

class EaseInOutTable : public EasingTable {
public:
    EaseInOutTable();
};

class EaseInSteepTable : public EasingTable {
public:
    EaseInSteepTable();
};

class EaseInTable : public EasingTable {
public:
    EaseInTable();
};

class EaseOutSteepTable : public EasingTable {
public:
    EaseOutSteepTable();
};

class EaseOutTable : public EasingTable {
public:
    EaseOutTable();
};

// Each curve is made once, on first use.
const EasingTable& GetEaseInOut();
const EasingTable& GetEaseInSteep();
const EasingTable& GetEaseIn();
const EasingTable& GetEaseOutSteep();
const EasingTable& GetEaseOut();

}  // namespace Gantry
