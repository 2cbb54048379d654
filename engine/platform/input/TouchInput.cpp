/*
 * Turns reported touches into input events in two stages. SetTouch edits the pending records at
 * any moment; an update copies them to the current records, ages the pending ones, then sends
 * axis, button and pointer events from the copy, so a touch reported during dispatch waits for the
 * next update. A touch keeps one slot from start to end, and id 0 marks a free slot. The pointer
 * device reads only the current records, so it sees a touch once the touch device has updated.
 */
#include "engine/platform/input/TouchInput.h"

namespace Gantry {

namespace {

TouchInputDevice* g_currentTouchDevice = nullptr;

void ClearRecord(TouchRecord& r) {
    r = TouchRecord{};
}

}  // namespace

// ---------------------------------------------------------------------------

bool TouchIterator::Next() {
    for (int32_t i = m_index + 1; i < kMaxTouches; ++i) {
        if (m_records[i].id != 0) {
            m_index = i;
            return true;
        }
    }
    // Parks the index past the end, so further calls keep answering false until Reset.
    m_index = kMaxTouches;
    return false;
}

// ---------------------------------------------------------------------------

TouchInputDevice::TouchInputDevice() {
    for (int i = 0; i < kMaxTouches; ++i) {
        ClearRecord(m_current[i]);
        ClearRecord(m_pending[i]);
    }
}

TouchInputDevice::~TouchInputDevice() {
    // Keeps the global from pointing at a destroyed device; another device set meanwhile stays.
    if (g_currentTouchDevice == this) g_currentTouchDevice = nullptr;
}

TouchInputDevice* TouchInputDevice::GetCurrentDevice() {
    return g_currentTouchDevice;
}

void TouchInputDevice::SetCurrentDevice(TouchInputDevice* device) {
    g_currentTouchDevice = device;
}

// The iterator reads m_current itself, not a snapshot: the next update changes what it sees, and
// it must not outlive the device.
void TouchInputDevice::CreateIterator(TouchIterator& holder) const {
    holder = TouchIterator(m_current);
}

void TouchInputDevice::SetTouch(uint32_t key, int32_t phase, float x, float y) {
    int32_t freeSlot = -1;
    // The scan covers all slots, since the key may sit behind a free one, and keeps the last free
    // slot met. From an empty device new touches get slot 15 (start 0), then 0 (start 1), then 1
    // (start 2), so a slot just freed is not reused at once.
    for (int32_t n = 0; n < kMaxTouches; ++n) {
        int32_t slot = (m_startIndex + n) % kMaxTouches;
        TouchRecord& r = m_pending[slot];
        if (r.id != 0 && r.key == key) {
            if (phase == 1) {
                r.x = x;
                r.y = y;
                r.down = 1;
            } else {
                r.down = 0;
            }
            return;
        }
        if (r.id == 0) freeSlot = slot;
    }
    // An end for an unknown key is dropped, and so is a new touch while all 16 slots are taken.
    if (phase != 1 || freeSlot < 0) return;

    m_startIndex = (m_startIndex + 1) % kMaxTouches;
    uint32_t id = NextInputEventId();
    m_lastIdAssigned = id;
    TouchRecord& r = m_pending[freeSlot];
    r.id = id;
    r.key = key;
    r.down = 1;
    r.previousX = r.x;
    r.previousY = r.y;
    r.x = x;
    r.y = y;
}

void TouchInputDevice::CopyPending() {
    ++m_readCount;
    m_lastIdSeen = m_lastIdAssigned;
    m_activeCount = 0;
    for (int i = 0; i < kMaxTouches; ++i) {
        TouchRecord& p = m_pending[i];
        TouchRecord& c = m_current[i];
        // The copy must come before the ageing below, because dispatch finds presses and releases
        // by comparing down with previousDown. A lifted touch is copied as 0/1 (released), next
        // time as 0/0, and only then loses its id, so it still counts as active in both copies.
        c = p;
        if (c.id != 0) ++m_activeCount;
        if (p.down || p.previousDown) {
            p.previousX = p.x;
            p.previousY = p.y;
            p.previousDown = p.down;
        } else {
            p.key = 0;
            p.id = 0;
        }
    }
}

void TouchInputDevice::DispatchCurrent() {
    for (int i = 0; i < kMaxTouches; ++i) {
        const TouchRecord& r = m_current[i];
        const uint32_t touch = kInputTouch1 + i;
        if (r.down) {
            // The position goes out before the press, and a press or release is followed by the
            // steady down or up event in the same update. Free slots send their up event every
            // time too.
            SendAxisEvent(kInputTouchAxisX1 + i, kInputMoved, r.x, r.x - r.previousX, 0, 0);
            SendAxisEvent(kInputTouchAxisY1 + i, kInputMoved, r.y, r.y - r.previousY, 0, 0);
            if (!r.previousDown) {
                SendButtonEvent(touch, kInputPressed, 1.0f, 0, 0);
                SendPointerEvent(&r, r.id, kInputPressed, 0);
            }
            SendButtonEvent(touch, kInputDown, 1.0f, 0, 0);
            SendPointerEvent(&r, r.id, kInputDown, 0);
        } else {
            if (r.previousDown) {
                SendButtonEvent(touch, kInputReleased, 1.0f, 0, 0);
                SendPointerEvent(&r, r.id, kInputReleased, 0);
            }
            SendButtonEvent(touch, kInputUp, 1.0f, 0, 0);
        }
    }
}

void TouchInputDevice::Update(float) {
    CopyPending();
    DispatchCurrent();
}

// Current records stay until the next update. As previousDown is cleared as well, touches that
// were down end without a released event.
void TouchInputDevice::Reset() {
    for (TouchRecord& r : m_pending) {
        r.key = r.id = 0;
        r.down = r.previousDown = 0;
        r.x = r.y = r.previousX = r.previousY = 0.0f;
    }
}

// Id 0 matches a free slot, whose down is 0, so FindTouch and GetTouchPosition still answer false.
const TouchRecord* TouchInputDevice::FindCurrent(uint32_t id) const {
    for (const TouchRecord& r : m_current)
        if (r.id == id) return &r;
    return nullptr;
}

bool TouchInputDevice::FindTouch(uint32_t id) const {
    const TouchRecord* r = FindCurrent(id);
    return r != nullptr && r->down;
}

bool TouchInputDevice::GetTouchPosition(uint32_t id, float& x, float& y) const {
    const TouchRecord* r = FindCurrent(id);
    if (r == nullptr) return false;
    x = r->x;
    y = r->y;
    return r->down != 0;
}

// Takes the highest id as the newest, which relies on NextInputEventId counting upwards.
uint32_t TouchInputDevice::GetNewestTouchId() const {
    uint32_t newest = 0;
    for (const TouchRecord& r : m_current)
        if (r.down && r.id > newest) newest = r.id;
    return newest;
}

// ---------------------------------------------------------------------------

void ThreadSafeTouchInputDevice::Update(float) {
    {
        // The lock covers only the copy. Dispatch reads m_current, which SetTouch does not write,
        // so handlers run without holding up the thread that reports touches.
        MutexLock lock(m_mutex);
        CopyPending();
    }
    DispatchCurrent();
}

void ThreadSafeTouchInputDevice::Reset() {
    MutexLock lock(m_mutex);
    TouchInputDevice::Reset();
}

void ThreadSafeTouchInputDevice::SetTouch(uint32_t key, int32_t phase, float x, float y) {
    MutexLock lock(m_mutex);
    TouchInputDevice::SetTouch(key, phase, x, y);
}

// ---------------------------------------------------------------------------

void TouchPointerDevice::SendPosition(float x, float y, uint32_t timeStamp) {
    // Deltas are taken from the last sent position, so callers store the new one only after this
    // call.
    SendAxisEvent(kInputMouseAxisX, kInputMoved, x, x - m_lastX, timeStamp, 0);
    SendAxisEvent(kInputMouseAxisY, kInputMoved, y, y - m_lastY, timeStamp, 0);
}

void TouchPointerDevice::Update(float) {
    m_frameCount += 1.0f;
    const auto t = static_cast<uint32_t>(m_frameCount);
    if (m_touchDevice == nullptr) return;

    // A tracked touch is kept until it lifts; a newer one does not take over.
    if (m_trackedId != 0) {
        if (m_touchDevice->FindTouch(m_trackedId)) {
            float x = m_lastX, y = m_lastY;
            m_touchDevice->GetTouchPosition(m_trackedId, x, y);
            SendPosition(x, y, t);
            SendButtonEvent(kInputMouseButton1, kInputDown, 1.0f, t, 0);
            m_lastX = x;
            m_lastY = y;
        } else {
            SendButtonEvent(kInputMouseButton1, kInputReleased, 1.0f, t, 0);
            SendButtonEvent(kInputMouseButton1, kInputUp, 1.0f, t, 0);
            // The next touch is looked for in the following update, so a release and a new press
            // never share one.
            m_trackedId = 0;
        }
        return;
    }

    m_trackedId = m_touchDevice->GetNewestTouchId();
    if (m_trackedId == 0) {
        SendButtonEvent(kInputMouseButton1, kInputUp, 1.0f, t, 0);
        return;
    }
    float x = m_lastX, y = m_lastY;
    m_touchDevice->GetTouchPosition(m_trackedId, x, y);
    SendPosition(x, y, t);
    SendButtonEvent(kInputMouseButton1, kInputPressed, 1.0f, t, 0);
    SendButtonEvent(kInputMouseButton1, kInputDown, 1.0f, t, 0);
    m_lastX = x;
    m_lastY = y;
}

// Sends no release. If the touch device still has a touch down, the next update presses again.
void TouchPointerDevice::Reset() {
    m_trackedId = 0;
    m_lastX = 0.0f;
    m_lastY = 0.0f;
}

}  // namespace Gantry
