// Touch devices: the multi-touch device the platform view feeds, its locked
// variant, and the pointer device that follows the newest touch as a
// one-button mouse.
#pragma once

#include <cstdint>

#include "engine/core/Mutex.h"
#include "engine/platform/input/InputDevice.h"

namespace Gantry {

inline constexpr int kMaxTouches = 16;

struct TouchRecord {
    uint32_t key = 0;  // the platform's identity of the touch
    uint32_t id = 0;   // event id; 0 marks a free slot
    float previousX = 0.0f;
    float previousY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint16_t down = 0;
    uint16_t previousDown = 0;
    uint8_t flag = 1;
};

class TouchInputDevice;

class TouchIterator {
public:
    explicit TouchIterator(const TouchRecord* records) : m_records(records) {}
    virtual ~TouchIterator() = default;

    // Moves to the next record with a touch; false (index 16) past the last.
    virtual bool Next();
    virtual const TouchRecord& Current() const { return m_records[m_index]; }
    virtual void Reset() { m_index = -1; }
    virtual bool Equals(const TouchIterator& other) const {
        return m_records == other.m_records && m_index == other.m_index;
    }
    virtual void Clone(TouchIterator& holder) const { holder = *this; }

    int32_t GetIndex() const { return m_index; }

private:
    const TouchRecord* m_records;
    int32_t m_index = -1;
};

class TouchInputDevice : public InputDevice {
public:
    static constexpr int32_t kDeviceType = 13;

    TouchInputDevice();
    ~TouchInputDevice() override;

    void Update(float dt) override;
    // Clears the pending touches.
    void Reset() override;
    int32_t GetDeviceType() const override { return kDeviceType; }

    virtual int32_t GetActiveTouchCount() const { return m_activeCount; }
    // How many times the pending touches were read: a frame whose game update
    // did not run reads none.
    uint32_t GetReadCount() const { return m_readCount; }
    virtual void CreateIterator(TouchIterator& holder) const;
    // Phase 1: the touch begins or moves to (x, y); any other phase: it ends.
    virtual void SetTouch(uint32_t key, int32_t phase, float x, float y);

    bool FindTouch(uint32_t id) const;
    bool GetTouchPosition(uint32_t id, float& x, float& y) const;
    uint32_t GetNewestTouchId() const;

    const TouchRecord& GetCurrent(int slot) const { return m_current[slot]; }
    const TouchRecord& GetPending(int slot) const { return m_pending[slot]; }
    uint32_t GetLastIdAssigned() const { return m_lastIdAssigned; }

    // The device the platform view feeds; null when there is none.
    static TouchInputDevice* GetCurrentDevice();
    static void SetCurrentDevice(TouchInputDevice* device);

protected:
    void CopyPending();
    void DispatchCurrent();

private:
    const TouchRecord* FindCurrent(uint32_t id) const;

    TouchRecord m_current[kMaxTouches];
    uint32_t m_lastIdSeen = 1;
    TouchRecord m_pending[kMaxTouches];
    uint32_t m_lastIdAssigned = 1;
    int32_t m_activeCount = 0;
    uint32_t m_readCount = 0;
    // Where the slot scan starts; moves on with every new touch. Only one
    // touch device exists, so it lives here rather than in a global.
    int32_t m_startIndex = 0;
};

// The touch device as the game uses it: touches arrive from the platform's
// event handling while the frame loop updates.
class ThreadSafeTouchInputDevice : public TouchInputDevice {
public:
    void Update(float dt) override;
    void Reset() override;
    void SetTouch(uint32_t key, int32_t phase, float x, float y) override;

private:
    Mutex m_mutex;
};

// Follows the newest touch as MouseButton1 with MouseAxisX and MouseAxisY.
class TouchPointerDevice : public InputDevice {
public:
    static constexpr int32_t kDeviceType = 8;

    explicit TouchPointerDevice(TouchInputDevice* touchDevice) : m_touchDevice(touchDevice) {}

    void Update(float dt) override;
    void Reset() override;
    int32_t GetDeviceType() const override { return kDeviceType; }

    uint32_t GetTrackedId() const { return m_trackedId; }

private:
    void SendPosition(float x, float y, uint32_t timeStamp);

    TouchInputDevice* m_touchDevice;
    uint32_t m_trackedId = 0;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_frameCount = 0.0f;
};

}  // namespace Gantry
