// The game's scrolling list: lays item components one after another along
// one axis, scrolls them with the finger (drag, fling, rubber band), can
// centre and snap to a current item, and enables only the items in view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

class ComponentVEKListScrollbar;

constexpr uint32_t kComponentVEKListTypeId = 40;

class ComponentVEKList : public Gantry::ComponentVisual {
public:
    using CurrentItemListener = Gantry::Delegate<void(ComponentVEKList*, int32_t)>;

    // A release after this many units of movement is a drag, else a tap.
    static constexpr int32_t kTapSlop = 4;
    static constexpr float kSampleSeconds = 0.5f;
    // Scales the fling speed down to 0.7 of the speed measured over the sample.
    static constexpr float kFlingTimeScale = 0.7f;
    static constexpr float kFlingThreshold = 1000.0f;
    // Compared after dropping the fraction, so a fling goes on at 10.0 and ends at 9.9.
    static constexpr float kFlingStopSpeed = 10.0f;
    static constexpr float kFlingDamping = 0.94f;
    static constexpr int32_t kMovingFrames = 5;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentVEKList();
    ~ComponentVEKList() override;

    void UpdateLayout(float dt) override;
    void Draw() override {}
    void PostUpdate() override;
    // The list places its items itself through SetItemPosition, so there is no docking to do.
    void DockChildren() override {}

    void AddItem(Gantry::ComponentVisual* item);
    void RemoveItem(Gantry::ComponentVisual* item);
    void LayoutItems();
    void Refresh();
    void UpdateItemVisibility();
    void Clear(bool destroyItems);
    // Without soft clamping the scroll is made at once even if animate is true, and is then held
    // to the bounds by ScrollBy.
    void ScrollToItem(int32_t index, bool animate, bool centre);
    void ScrollBy(float delta);
    void SetScrollbar(ComponentVEKListScrollbar* scrollbar);

    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    Gantry::ComponentVisual* GetItem(int32_t index) const;
    Gantry::ComponentVisual* GetCurrentItem() const { return currentItem_; }
    int32_t GetCurrentIndex() const { return currentIndex_; }
    int32_t GetIndexOf(const Gantry::Component* item) const;
    // MoveItems sets the countdown to kMovingFrames and each UpdateLayout takes one off, so this
    // stays true for a few updates after the last move.
    bool IsMoving() const { return movingCountdown_ > 0; }
    float GetScrollFraction() const;
    float GetVisibleFraction() const;
    float GetScrollOffset() const { return offset_; }
    float GetContentLength() const { return contentLength_; }
    bool IsFlinging() const { return flinging_; }
    bool IsScrollToActive() const { return scrollToActive_; }
    ComponentVEKListScrollbar* GetScrollbar() const { return scrollbar_; }

    // Raised from within MoveItems with the new index, and only when another item becomes current.
    // Emptying the list does not raise it.
    Gantry::Event<CurrentItemListener> CurrentItemChanged;

private:
    bool Vertical() const { return scrollVertically_->GetValue(); }
    float ListExtent() const { return Vertical() ? GetHeight() : GetWidth(); }
    float ItemExtent(const Gantry::ComponentVisual* item) const;
    float UnscaledExtent(const Gantry::ComponentVisual* item) const;
    float ItemPosition(const Gantry::ComponentVisual* item) const;
    void SetItemPosition(Gantry::ComponentVisual* item, float along);
    float SelectionPoint() const;
    float UpperBound() const;
    float EndExtent() const;
    // The offset at which the last item ends at EndExtent. A view of 400 with 1000 of content
    // gives -600. When the content is shorter than the view this lies above UpperBound, so code
    // that uses both must not count on their order.
    float LowerBound() const { return EndExtent() - contentLength_; }
    float Axis(const Gantry::Vector2& p) const { return Vertical() ? p.y : p.x; }
    static double Now();

    void MoveItems(float delta);
    void UpdateCurrentItem();
    void Settle();

    void OnTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnTouchUp(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnTouchMove(Gantry::Component*, const Gantry::Vector2& point, bool& handled);

    Gantry::BindableProperty<bool>* centerSelection_ = nullptr;
    Gantry::BindableProperty<bool>* scrollVertically_ = nullptr;
    Gantry::BindableProperty<bool>* clamping_ = nullptr;
    Gantry::BindableProperty<bool>* softClamping_ = nullptr;
    Gantry::BindableProperty<float>* softClampingDrag_ = nullptr;
    Gantry::BindableProperty<float>* softClampingSpeedInc_ = nullptr;
    Gantry::BindableProperty<float>* softClampingSpeedMax_ = nullptr;
    Gantry::BindableProperty<float>* extentsBegin_ = nullptr;
    Gantry::BindableProperty<float>* extentsEnd_ = nullptr;
    Gantry::BindableProperty<bool>* snapToItem_ = nullptr;
    Gantry::BindableProperty<bool>* tapToScroll_ = nullptr;

    int32_t currentIndex_ = 0;
    bool dragging_ = false;
    // In display order, which the layout and the search for the current item both rely on. The
    // pointers are plain ones: an item destroyed elsewhere has to be taken out with RemoveItem
    // first.
    std::vector<Gantry::ComponentVisual*> items_;
    // The sum of the item extents along the axis; LayoutItems builds it afresh.
    float contentLength_ = 0.0f;
    // Position of the first item's start along the axis: 0 at the start of an uncentred list,
    // negative once scrolled on.
    float offset_ = 0.0f;
    bool touching_ = false;
    Gantry::Vector2 touchStart_;
    Gantry::Vector2 lastTouch_;
    int32_t movedDistance_ = 0;
    // Units per update, not per second. Set to 0 by a touch or an animated scroll request, so each
    // settling movement speeds up from rest.
    float settleSpeed_ = 0.0f;
    // Worked out in PostUpdate and read by the next Settle and PostUpdate.
    bool anyItemAnimating_ = false;
    Gantry::ComponentVisual* currentItem_ = nullptr;
    // While set, new touches are ignored and Settle heads for scrollToTarget_. Settle clears it on
    // arrival, and Clear does too.
    bool scrollToActive_ = false;
    float scrollToTarget_ = 0.0f;
    bool tapInProgress_ = false;
    bool noScrollbar_ = true;
    ComponentVEKListScrollbar* scrollbar_ = nullptr;
    float touchDownOffset_ = 0.0f;
    // Time and offset of the sample from which OnTouchUp works out the fling speed; the two are
    // always replaced together.
    double sampleTime_ = 0.0;
    float sampleOffset_ = 0.0f;
    // Units per second along the axis, with the sign of the offset change.
    float flingVelocity_ = 0.0f;
    bool flinging_ = false;
    int32_t movingCountdown_ = 0;
};

}  // namespace Tunemoor
