// The game's named notifications: persistent and one-shot listeners keyed by
// the case-insensitive hash of the event name, and delayed calls stepped once
// per fixed update.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"

namespace Tunemoor {

struct GameEvent {
    std::string name;
    intptr_t argument = 0;
};

class GameEventListener {
public:
    virtual ~GameEventListener() = default;
    virtual void OnGameEvent(const GameEvent* event) = 0;
};

class EventBus {
public:
    using DelayedDelegate = Gantry::Delegate1<void, intptr_t>;

    static EventBus* GetInstance();

    void AddListener(GameEventListener* listener, const char* name);
    void AddOneShotListener(GameEventListener* listener, const char* name);
    // Removes every one-shot entry of the listener, under every name.
    void RemoveOneShotListener(GameEventListener* listener);
    // Removes the listener's persistent and one-shot entries, under every name.
    void RemoveListener(GameEventListener* listener);

    // Persistent listeners first, then one-shot listeners (which are removed).
    void Post(const GameEvent& event);
    void Post(const char* name, intptr_t argument);

    void Schedule(const DelayedDelegate& delegate, float seconds, intptr_t argument);
    void UpdateDelayed(float dt);
    // Drops every pending call of an equal delegate (its object is going).
    void CancelScheduled(const DelayedDelegate& delegate);

    // Empties every list; for tests, since the bus lives as long as the program.
    void ResetForTests();

private:
    struct DelayedCall {
        DelayedDelegate delegate;
        float remaining;
        intptr_t argument;
    };

    std::map<uint32_t, std::vector<GameEventListener*>> persistent_;
    std::map<uint32_t, std::vector<GameEventListener*>> oneShot_;
    std::list<DelayedCall> delayed_;
    // Listeners unsubscribed while a post runs (they may be deleted by now):
    // the post's copy of the one-shot list must not call them.
    int postDepth_ = 0;
    std::vector<GameEventListener*> unsubscribedDuringPost_;
};

}  // namespace Tunemoor
