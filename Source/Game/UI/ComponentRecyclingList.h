// A scrolling pane for long lists whose rows are made on demand: on every
// layout the list asks its row provider how many rows there are and how tall
// each is, keeps components only for the rows in view, asks for the rows
// that scroll in and hands back those that scroll out. It follows the finger
// once it has moved 5 units, coasts after a quick release and clamps or
// pulls back elastically at the ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/components/ComponentScrollingPane.h"
#include "engine/ui/components/DragDriftModel.h"

namespace Tunemoor {

// Implemented by the screen that fills the list. Rows must carry their index
// in decimal as their id: the list finds them again by it.
class RecyclingListRowProvider {
public:
    RecyclingListRowProvider();
    virtual ~RecyclingListRowProvider();
    RecyclingListRowProvider(const RecyclingListRowProvider&) = delete;
    RecyclingListRowProvider& operator=(const RecyclingListRowProvider&) = delete;

    virtual int32_t GetRowCount() = 0;
    virtual Gantry::Component* CreateRow(int32_t index) = 0;
    // Takes back a row that left the view; the list neither hides nor frees it.
    virtual void ReleaseRow(Gantry::Component* row) = 0;
    virtual float GetRowHeight(int32_t index) = 0;

    // What a list keeps of its provider: it reads empty once the provider is gone.
    std::weak_ptr<RecyclingListRowProvider*> GetHandle() const { return self_; }

private:
    std::shared_ptr<RecyclingListRowProvider*> self_;
};

class ComponentRecyclingList : public Gantry::ComponentGenericScrollingPane {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();
    // Distance in whole units the finger travels before the list follows it.
    static constexpr int32_t kDragStart = 5;
    // Whether a finger that went down at `from` and is now at `to` has gone
    // far enough for a drag: a row or button it pressed hands it to the list.
    static bool IsDragFrom(const Gantry::Vector2& from, const Gantry::Vector2& to) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float reach = static_cast<float>(kDragStart);
        return dx * dx + dy * dy >= reach * reach;
    }
    // A release within this many seconds of the last move flings.
    static constexpr double kQuickRelease = 0.15;
    // Velocity samples are renewed after this many seconds.
    static constexpr double kSampleAge = 0.15;
    // The fling's velocity is per coasting step of this many seconds.
    static constexpr double kFlingStep = 0.015;
    static constexpr float kCoastStep = 1.0f / 60.0f;
    static constexpr float kCoastDamping = 0.95f;
    static constexpr float kElasticBrake = 0.03f;
    static constexpr float kElasticReturn = 0.08f;
    static constexpr float kElasticDragShare = 0.5f;

    ComponentRecyclingList();
    ~ComponentRecyclingList() override;

    void UpdateLayout(float dt) override;
    void PostUpdate() override;
    void DockChildren() override;

    // Keeps a weak handle on the provider and hands back every row.
    void SetRowProvider(RecyclingListRowProvider* provider);
    RecyclingListRowProvider* GetRowProvider() const;
    void ReleaseAllRows();
    void LayoutRows();
    void EnsureRowsLaidOut();

    void SetScrollAxes(bool x, bool y) {
        m_bScrollX = x;
        m_bScrollY = y;
    }
    void SetElasticBounds(bool elastic) { m_bElasticBounds = elastic; }
    void SetScrollEnabled(bool enabled) { m_bScrollEnabled = enabled; }
    bool IsCoasting() const { return m_bCoasting; }
    bool IsDragging() const { return m_bDragging; }
    const Gantry::Vector2& GetCoastVelocity() const { return m_coastVelocity; }
    void StartCoast(const Gantry::Vector2& velocity, const Gantry::Vector2& min, const Gantry::Vector2& max);

private:
    static double Now();
    void BeginPress(const Gantry::Vector2& point);
    void Motion(float dt);
    void Coast(float dt);
    void FlingOnRelease();
    void TouchDown(const Gantry::Vector2& point, bool obscured, bool& handled);
    void OnDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnDownObscured(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnUp(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnMoved(Gantry::Component*, const Gantry::Vector2& point, bool& handled);

    std::weak_ptr<RecyclingListRowProvider*> m_rowProvider;
    Gantry::Vector2 m_touchStart;
    Gantry::Vector2 m_lastTouch;
    Gantry::Vector2 m_contentStart;
    int32_t m_state = 0;
    bool m_bPressed = false;
    bool m_bDragging = false;
    bool m_bScrollX = false;
    bool m_bScrollY = true;
    bool m_bCoasting = false;
    bool m_bElasticBounds = true;
    bool m_bScrollEnabled = true;
    Gantry::Vector2 m_pressContent;
    Gantry::Vector2 m_pressPoint;
    // Seconds of the engine's monotonic clock; doubles keep a long uptime exact.
    double m_sampleTime = 0.0;
    Gantry::Vector2 m_samplePosition;
    bool m_bMoved = false;
    double m_lastMoveTime = 0.0;
    Gantry::Vector2 m_coastVelocity;
    Gantry::Vector2 m_coastMin;
    Gantry::Vector2 m_coastMax;
    Gantry::Vector2 m_boundsMin;
    // Rows found under the space at the start of a layout, by index.
    std::vector<std::pair<int32_t, Gantry::Component*>> m_existing;
};

// The row index an id names: the decimal form exactly ("%d"), else -1.
int32_t ParseRowIndex(const Gantry::AsciiString& id);

}  // namespace Tunemoor
