// A multicast list of delegates, called in the order they were added.
// Listeners may add and remove listeners and raise the event again from inside
// a call:
// - a listener added during a firing is skipped by that firing and by every
//   enclosing one, but called by nested firings that start after it was added;
// - a listener removed during a firing is not called again, and its entry is
//   freed when the outermost firing ends; clearing the list while firing
//   works the same way for every entry.
//
//   Gantry::Event<Gantry::Delegate1<void, int>> onScore;
//   onScore.AddListener(&hud, &Hud::OnScore);
//   onScore.Raise(10);
#pragma once

#include <cstdint>
#include <list>

#include "engine/core/events/Delegate.h"

namespace Gantry {

template <typename DelegateType>
class Event;

template <typename R, typename... Args>
class Event<Delegate<R(Args...)>> {
public:
    using DelegateType = Delegate<R(Args...)>;

    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    // No test for duplicates: a delegate added twice is called twice.
    void AddListener(const DelegateType& listener) {
        Entry& entry = m_listeners.emplace_back();
        entry.delegate.CopyFrom(listener);
        if (m_depth > 0) {
            entry.level = m_depth;
            entry.state = kAdded;
            ++m_pending;
        }
    }
    template <typename Object, typename Method>
    void AddListener(Object* object, Method method) {
        AddListener(DelegateType(object, method));
    }

    // Removes every entry equal to the listener; deferred while firing.
    void RemoveListener(const DelegateType& listener) {
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (!it->delegate.Equals(listener)) {
                ++it;
                continue;
            }
            if (m_depth == 0) {
                it = m_listeners.erase(it);
                continue;
            }
            it->level = m_depth;
            it->state = kRemoved;
            ++m_pending;
            ++it;
        }
    }
    template <typename Object, typename Method>
    void RemoveListener(Object* object, Method method) {
        RemoveListener(DelegateType(object, method));
    }

    // Removes every entry. While firing the entries are only marked, as
    // RemoveListener does, and freed when the outermost firing ends: a
    // listener may clear the list it is being called from.
    void ClearListeners() {
        if (m_depth == 0) {
            m_listeners.clear();
            m_pending = 0;
            return;
        }
        for (Entry& entry : m_listeners) {
            if (entry.state == kRemoved) continue;
            entry.level = m_depth;
            entry.state = kRemoved;
            ++m_pending;
        }
    }

    // Adds another event's listeners after this one's, in their order; those
    // it is removing are left out.
    void AppendListenersFrom(const Event& other) {
        for (const Entry& entry : other.m_listeners)
            if (entry.state != kRemoved) AddListener(entry.delegate);
    }

    void Raise(Args... args) {
        ++m_depth;
        // Entries appended during the walk are reached too; none is unlinked
        // while a firing runs, so the iterator stays valid.
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->level == 0 || (it->state == kAdded && it->level < m_depth)) it->delegate.Invoke(args...);
        }
        EndDispatch();
    }

    // The closing step of every firing: applies the changes that belonged to
    // it once no enclosing firing still needs them.
    void EndDispatch() {
        const int32_t depth = --m_depth;
        if (m_pending <= 0) return;
        m_pending = 0;
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (it->level <= depth) {
                if (it->state != kActive) ++m_pending;
            } else if (it->state == kRemoved) {
                if (depth > 0) {
                    ++m_pending;
                } else {
                    it = m_listeners.erase(it);
                    continue;
                }
            } else if (it->state == kAdded) {
                it->level = depth;
                if (depth < 1) {
                    it->state = kActive;
                } else {
                    ++m_pending;
                }
            }
            ++it;
        }
    }

    // Entries in the list, including those waiting to be freed.
    uint32_t GetListenerCount() const { return static_cast<uint32_t>(m_listeners.size()); }
    bool IsEmpty() const { return m_listeners.empty(); }
    bool IsFiring() const { return m_depth > 0; }

private:
    static constexpr uint32_t kActive = 0;
    static constexpr uint32_t kAdded = 1;
    static constexpr uint32_t kRemoved = 2;

    struct Entry {
        DelegateType delegate;
        int32_t level = 0;  // 0, or the firing depth of a pending change
        uint32_t state = kActive;
    };

    std::list<Entry> m_listeners;
    int32_t m_depth = 0;
    int32_t m_pending = 0;
};

}  // namespace Gantry
