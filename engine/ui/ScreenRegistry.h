// The UI manager's record of screens: loaded screens by name (names ignore
// case), the removals waiting for the end of a tree walk, the version each
// screen's definition gave it, the links that follow screens, and screens
// transitioning out towards another. It builds and destroys nothing: the
// manager does, and tells it.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/text/AsciiString.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

class Component;
class ScreenLink;

class ScreenRegistry {
public:
    Component* FindLoaded(const char* name) const;
    const ScreenEntry* FindEntry(const char* name) const;
    ScreenEntry* FindEntry(const char* name);
    // The entry under the name, made empty when there is none.
    ScreenEntry& GetOrAddEntry(const AsciiString& name) { return screens_[name]; }
    void Erase(const AsciiString& name) { screens_.erase(name); }
    void ClearEntries() { screens_.clear(); }

    void QueueRemoval(const char* name);
    bool IsRemovalQueued(const char* name) const;
    // The queued names, leaving the queue empty.
    std::vector<AsciiString> TakeRemovals();
    void ClearRemovals() { removalQueue_.clear(); }

    void SetVersion(const Component* screen, const Version& version) { versions_[screen] = version; }
    Version GetVersion(const Component* screen) const;

    void SetLink(Component* screen, ScreenLink* link);
    ScreenLink* GetLink(const Component* screen) const;

    // A screen already leaving takes the newer target.
    void AddTransition(Component* outgoing, const AsciiString& target);
    // The target of the outgoing screen's transition, which ends here; false when none.
    bool TakeTransition(const Component* outgoing, AsciiString* target);
    void DropTransitionsOf(const Component* screen);
    void ClearTransitions() { transitions_.clear(); }
    size_t GetTransitionCount() const { return transitions_.size(); }

    // A screen destroyed by any path leaves its entry and version and tells its link.
    void OnScreenDestroyed(Component* screen);

private:
    struct Transition {
        Component* screen = nullptr;
        AsciiString target;
    };

    NoCaseNameMap<ScreenEntry> screens_;
    std::vector<AsciiString> removalQueue_;
    std::unordered_map<const Component*, ScreenLink*> links_;
    std::unordered_map<const Component*, Version> versions_;
    std::vector<Transition> transitions_;
};

}  // namespace Gantry
