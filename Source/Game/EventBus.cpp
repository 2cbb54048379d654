#include "Source/Game/EventBus.h"

#include <algorithm>

#include "engine/core/text/HashName.h"

namespace Tunemoor {

EventBus* EventBus::GetInstance() {
    static EventBus* instance = new EventBus();
    return instance;
}

namespace {

void EraseAll(std::vector<GameEventListener*>& list, GameEventListener* listener) {
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

}  // namespace

void EventBus::AddListener(GameEventListener* listener, const char* name) {
    EraseAll(unsubscribedDuringPost_, listener);
    persistent_[Gantry::HashName(name)].push_back(listener);
}

void EventBus::AddOneShotListener(GameEventListener* listener, const char* name) {
    EraseAll(unsubscribedDuringPost_, listener);
    oneShot_[Gantry::HashName(name)].push_back(listener);
}

void EventBus::RemoveOneShotListener(GameEventListener* listener) {
    if (postDepth_ > 0) unsubscribedDuringPost_.push_back(listener);
    for (auto& entry : oneShot_) {
        auto& list = entry.second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

void EventBus::RemoveListener(GameEventListener* listener) {
    RemoveOneShotListener(listener);
    for (auto& entry : persistent_) {
        auto& list = entry.second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

void EventBus::Post(const char* name, intptr_t argument) {
    GameEvent event;
    event.name = name ? name : "";
    event.argument = argument;
    Post(event);
}

void EventBus::Post(const GameEvent& event) {
    const uint32_t hash = Gantry::HashName(event.name.c_str());
    // Map nodes stay put while listeners subscribe to other names, and the
    // index walk sees entries appended during the post.
    std::vector<GameEventListener*>& persistent = persistent_[hash];
    for (size_t i = 0; i < persistent.size(); ++i) persistent[i]->OnGameEvent(&event);

    std::vector<GameEventListener*>& oneShot = oneShot_[hash];
    const std::vector<GameEventListener*> copy = oneShot;
    ++postDepth_;
    // Once per entry of the copy: a listener subscribed twice is called twice,
    // though its first call already took both entries off the list.
    for (GameEventListener* listener : copy) {
        // An earlier callback of this post may have unsubscribed (and deleted)
        // this listener; the copy must not call it then.
        if (std::find(unsubscribedDuringPost_.begin(), unsubscribedDuringPost_.end(), listener) !=
            unsubscribedDuringPost_.end())
            continue;
        listener->OnGameEvent(&event);
        EraseAll(oneShot, listener);
    }
    if (--postDepth_ == 0) unsubscribedDuringPost_.clear();
}

void EventBus::Schedule(const DelayedDelegate& delegate, float seconds, intptr_t argument) {
    delayed_.push_back(DelayedCall{delegate, seconds, argument});
}

void EventBus::CancelScheduled(const DelayedDelegate& delegate) {
    // Emptied, not erased: UpdateDelayed may be walking the list right now.
    for (DelayedCall& call : delayed_)
        if (call.delegate == delegate) call.delegate.Reset();
}

void EventBus::UpdateDelayed(float dt) {
    if (delayed_.empty()) return;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        it->remaining -= dt;
        if (it->remaining > 0.0f) {
            ++it;
            continue;
        }
        if (!it->delegate.IsEmpty()) it->delegate.Invoke(it->argument);
        // Calls scheduled by the delegate were appended and are reached in
        // this same pass.
        it = delayed_.erase(it);
    }
}

void EventBus::ResetForTests() {
    persistent_.clear();
    oneShot_.clear();
    delayed_.clear();
    postDepth_ = 0;
    unsubscribedDuringPost_.clear();
}

}  // namespace Tunemoor
