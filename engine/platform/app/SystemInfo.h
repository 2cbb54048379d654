// Frame statistics and the update gate. The frame loop asks Update before
// every update sub-step; after Stop it answers 0 and the sub-step is skipped,
// so nothing updates while the game is being destroyed.
#pragma once

#include <cstdint>
#include <string>

namespace Gantry {

class SystemInfo {
public:
    static constexpr int kRingSize = 30;
    static constexpr size_t kMaxDeviceIdLength = 127;

    static SystemInfo& GetInstance();

    virtual ~SystemInfo() = default;
    virtual void Init();
    virtual void Shutdown();
    // Measures one step into dt and answers the gate (true open, false stopped).
    virtual bool Update(float* dt);
    virtual void Stop() { active_ = false; }

    // Seconds since the previous call from the engine clock; 0 on the first.
    float GetFrameTime();
    bool ReadDeviceId();

    bool IsActive() const { return active_; }
    int16_t GetCurrentFps() const { return currentFps_; }
    int16_t GetAverageFps() const { return averageFps_; }
    int16_t GetMinimumFps() const { return minimumFps_; }
    int16_t GetMaximumFps() const { return maximumFps_; }
    float GetTotalTime() const { return totalTime_; }
    float GetLastTime() const { return lastTime_; }
    const std::string& GetDeviceId() const { return deviceId_; }

    // Tests: back to the state at program start.
    static void ResetForTests();

private:
    bool active_ = true;
    int16_t currentFps_ = 60;
    int16_t averageFps_ = 60;
    int16_t minimumFps_ = 60;
    int16_t maximumFps_ = 60;
    uint8_t highestIndex_ = 0;
    uint8_t nextIndex_ = 0;
    int16_t ring_[kRingSize] = {};
    float totalTime_ = 0.0f;
    float lastTime_ = 0.0f;
    std::string deviceId_;
    bool clockTaken_ = false;
    uint64_t lastTicks_ = 0;
};

}  // namespace Gantry
