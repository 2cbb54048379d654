// The row the screens put into item lists: a visual container that expands
// and collapses by playing its "expand" and "collapse" animations, and a
// scroll thumb that follows an item list or a scrolling pane.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

class ComponentVEKList;

constexpr uint32_t kComponentVEKListItemTypeId = 41;
constexpr uint32_t kComponentVEKListScrollbarTypeId = 42;

// A code-only event that an optional predicate may hold back.
template <typename... Args>
class GuardedEvent {
public:
    using Listener = Gantry::Delegate<void(Args...)>;
    using Predicate = Gantry::Delegate<bool()>;

    void Raise(Args... args) {
        if (predicate_ && !predicate_()) return;
        listeners_.Raise(args...);
    }
    void AddListener(const Listener& listener) { listeners_.AddListener(listener); }
    void RemoveListener(const Listener& listener) { listeners_.RemoveListener(listener); }
    void SetPredicate(const Predicate& predicate) { predicate_ = predicate; }

private:
    Gantry::Event<Listener> listeners_;
    Predicate predicate_;
};

class ComponentVEKListItem : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentVEKListItem();
    ~ComponentVEKListItem() override;

    Gantry::Component* Clone() override;

    // A tap from a list: tells the screen, then toggles.
    void OnTapped(const Gantry::Vector2& worldPoint);
    void ToggleExpand();

    bool IsExpanded() const { return expanded_; }
    bool IsAnimating() const { return animating_; }
    bool IsExpandable() const { return expandable_; }
    void SetExpandable(bool value) { expandable_ = value; }
    // A recycled row starts collapsed and still; a focused row starts open.
    void SetExpandedMark(bool expanded) {
        expanded_ = expanded;
        animating_ = false;
    }

    GuardedEvent<ComponentVEKListItem*, const Gantry::Vector2&, bool&> Tapped;
    GuardedEvent<ComponentVEKListItem*, bool&> ToggleRequested;
    GuardedEvent<ComponentVEKListItem*, bool&> Expanded;
    GuardedEvent<ComponentVEKListItem*, bool&> Collapsed;

private:
    void OnAnimationDone(Gantry::Component*, const Gantry::AsciiString&, bool&) { animating_ = false; }

    bool expanded_ = false;
    bool animating_ = false;
    bool expandable_ = false;
};

class ComponentVEKListScrollbar : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentVEKListScrollbar();
    ~ComponentVEKListScrollbar() override;

    Gantry::Component* Clone() override;
    void Draw() override;

    void AttachList(ComponentVEKList* list);
    // A scrolling pane: its content is the "scrollableSpace" child.
    void AttachScroller(Gantry::Component* pane);
    float GetScrollFraction();
    float GetVisibleFraction();

private:
    Gantry::Component* PaneContent() const;

    ComponentVEKList* list_ = nullptr;
    Gantry::Component* pane_ = nullptr;
};

}  // namespace Tunemoor
