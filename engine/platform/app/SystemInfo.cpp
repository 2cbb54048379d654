/*
 * Measures the time between steps, keeps statistics over the last 30 frame rates and answers
 * whether updates may still run. Update takes its time from GetFrameTime, whose single stored
 * clock reading is shared by all callers, so an extra call in between shortens the next measured
 * step. Init makes sure DeviceInfo exists before it reads the device id, which may come from
 * there.
 */
#include "engine/platform/app/SystemInfo.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/math/Random.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Gantry {

namespace {
// The random record's words after Init: seed 0, then the generator's constants.
constexpr uint32_t kRandomMultiplier = 1812433253u;
constexpr uint32_t kRandomMixer = 1566083941u;
constexpr uint32_t kRandomIncrement = 2531011u;
constexpr int32_t kDeviceIdEntry = 0;
}  // namespace

SystemInfo& SystemInfo::GetInstance() {
    static SystemInfo info;
    return info;
}

void SystemInfo::ResetForTests() {
    GetInstance() = SystemInfo();
}

void SystemInfo::Init() {
    active_ = true;
    totalTime_ = 0.0f;
    lastTime_ = 0.0f;
    GetGlobalRandomRecord() =
        RandomGeneratorRecord{0, 0, kRandomMultiplier, kRandomMixer, kRandomIncrement, 0};
    if (!DeviceInfo::Exists()) DeviceInfo::Create();
    ReadDeviceId();
}

void SystemInfo::Shutdown() {
    DeviceInfo::Destroy();
}

// The system's identifier is preferred and the DeviceInfo entry is the fallback. With neither, the
// earlier id stays as it was.
bool SystemInfo::ReadDeviceId() {
    AsciiString id;
    if (!GetDeviceIdentifier(id)) {
        if (!DeviceInfo::Has(kDeviceIdEntry)) return false;
        id = AsciiString(DeviceInfo::Get(kDeviceIdEntry));
    }
    deviceId_.assign(id.CStr(), std::min<size_t>(id.Length(), kMaxDeviceIdLength));
    return true;
}

float SystemInfo::GetFrameTime() {
    const uint64_t now = GetClock().MonotonicTicks();
    float seconds = 0.0f;
    if (clockTaken_) seconds = static_cast<float>(static_cast<double>(now - lastTicks_) / 1e9);
    clockTaken_ = true;
    lastTicks_ = now;
    return seconds;
}

bool SystemInfo::Update(float* dt) {
    const float t = GetFrameTime();
    if (dt != nullptr) *dt = t;
    lastTime_ = t;
    totalTime_ += t;
    // A very short step does not fit 16 bits; it is kept truncated.
    currentFps_ = t == 0.0f ? 0 : static_cast<int16_t>(static_cast<int64_t>(1.0f / t));
    ring_[nextIndex_] = currentFps_;
    // The index wraps from 29 to 0, so highestIndex_ never passes 29.
    nextIndex_ = static_cast<uint8_t>(nextIndex_ + 1 == kRingSize ? 0 : nextIndex_ + 1);
    if (nextIndex_ > highestIndex_) highestIndex_ = nextIndex_;
    int16_t lowest = currentFps_, highest = currentFps_;
    int32_t sum = 0;
    for (int i = 0; i <= highestIndex_ && i < kRingSize; ++i) {
        if (ring_[i] < lowest) lowest = ring_[i];
        if (ring_[i] > highest) highest = ring_[i];
        sum += ring_[i];
    }
    minimumFps_ = lowest;
    maximumFps_ = highest;
    averageFps_ = static_cast<int16_t>(sum / (highestIndex_ + 1));
    // Timing and statistics go on after Stop; only this answer changes.
    return active_;
}

}  // namespace Gantry
