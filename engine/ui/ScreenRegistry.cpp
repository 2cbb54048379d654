/*
 * Looks screens up by name and keeps side records keyed by the screen's address. Removals are
 * queued by name and taken in one go, while a transition is recorded once per outgoing screen and
 * ends when taken. Because addresses serve as keys, a destroyed screen has to be reported through
 * OnScreenDestroyed, or a later screen at the same address would inherit its version and link.
 */
#include "engine/ui/ScreenRegistry.h"

#include <algorithm>

#include "engine/ui/definitions/ScreenLink.h"

namespace Gantry {

Component* ScreenRegistry::FindLoaded(const char* name) const {
    if (!name) return nullptr;
    auto it = screens_.find(AsciiString(name));
    return it == screens_.end() ? nullptr : it->second.screen;
}

const ScreenEntry* ScreenRegistry::FindEntry(const char* name) const {
    auto it = screens_.find(AsciiString(name ? name : ""));
    return it == screens_.end() ? nullptr : &it->second;
}

ScreenEntry* ScreenRegistry::FindEntry(const char* name) {
    auto it = screens_.find(AsciiString(name ? name : ""));
    return it == screens_.end() ? nullptr : &it->second;
}

void ScreenRegistry::QueueRemoval(const char* name) {
    if (!name || IsRemovalQueued(name)) return;
    removalQueue_.emplace_back(name);
}

bool ScreenRegistry::IsRemovalQueued(const char* name) const {
    for (const AsciiString& queued : removalQueue_)
        if (queued == name) return true;
    return false;
}

std::vector<AsciiString> ScreenRegistry::TakeRemovals() {
    std::vector<AsciiString> queue;
    // Swapping empties the member at once, so names queued while the caller works through the
    // result wait for the next call.
    queue.swap(removalQueue_);
    return queue;
}

Version ScreenRegistry::GetVersion(const Component* screen) const {
    auto it = versions_.find(screen);
    return it == versions_.end() ? Version() : it->second;
}

void ScreenRegistry::SetLink(Component* screen, ScreenLink* link) {
    if (!screen) return;
    if (link)
        links_[screen] = link;
    else
        links_.erase(screen);
}

ScreenLink* ScreenRegistry::GetLink(const Component* screen) const {
    auto it = links_.find(screen);
    return it == links_.end() ? nullptr : it->second;
}

void ScreenRegistry::AddTransition(Component* outgoing, const AsciiString& target) {
    auto it = std::find_if(transitions_.begin(), transitions_.end(),
                           [outgoing](const Transition& t) { return t.screen == outgoing; });
    if (it != transitions_.end())
        it->target = target;
    else
        transitions_.push_back({outgoing, target});
}

bool ScreenRegistry::TakeTransition(const Component* outgoing, AsciiString* target) {
    auto it = std::find_if(transitions_.begin(), transitions_.end(),
                           [outgoing](const Transition& t) { return t.screen == outgoing; });
    // The target is written only on success and must then be non-null. One erase is enough, as
    // AddTransition keeps a single record per screen.
    if (it == transitions_.end()) return false;
    *target = it->target;
    transitions_.erase(it);
    return true;
}

void ScreenRegistry::DropTransitionsOf(const Component* screen) {
    transitions_.erase(std::remove_if(transitions_.begin(), transitions_.end(),
                                      [screen](const Transition& t) { return t.screen == screen; }),
                       transitions_.end());
}

void ScreenRegistry::OnScreenDestroyed(Component* screen) {
    // There is no early exit, so a screen stored under several names is cleared from each. The
    // entries stay, and FindLoaded then returns null for them.
    for (auto& [name, entry] : screens_)
        if (entry.screen == screen) entry.screen = nullptr;
    versions_.erase(screen);
    auto link = links_.find(screen);
    if (link != links_.end()) {
        ScreenLink* l = link->second;
        // Erased before the call, so the link may call back into SetLink without upsetting this
        // iterator.
        links_.erase(link);
        l->OnScreenDestroyed(screen);
    }
}

}  // namespace Gantry
