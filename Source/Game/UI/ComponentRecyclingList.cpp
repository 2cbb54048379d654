/*
 * Scrolls a long column of rows while keeping components only for those near the view. Touch
 * handlers record the finger, and the layout pass turns that record into a content position, by
 * dragging or by coasting after a release. A later update step walks the row indexes, has the
 * provider create or take back rows, and resizes the scrolled space, whose size sets the bounds at
 * the next press. The provider is held weakly, so without one the rows are simply not laid out.
 */
#include "Source/Game/UI/ComponentRecyclingList.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/UI/ComponentVEKListItem.h"
#include "engine/core/Clock.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::Vector2;

// The shared pointer holds the provider's own address. A list locks a weak handle to it, so once
// the provider and its self_ are gone the list reads null.
RecyclingListRowProvider::RecyclingListRowProvider()
    : self_(std::make_shared<RecyclingListRowProvider*>(this)) {}

RecyclingListRowProvider::~RecyclingListRowProvider() = default;

int32_t ParseRowIndex(const Gantry::AsciiString& id) {
    const char* s = id.CStr();
    size_t n = id.Length();
    // The largest int32_t, 2147483647, has ten digits, so longer ids cannot fit, and ten digits
    // cannot overflow the int64_t below.
    if (n == 0 || n > 10) return -1;
    // "0" alone, or digits without a leading zero: the form "%d" writes.
    if (s[0] == '0' && n > 1) return -1;
    int64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value > INT32_MAX ? -1 : static_cast<int32_t>(value);
}

const Gantry::ComponentTypeInfo& ComponentRecyclingList::StaticTypeInfo() {
    static const Gantry::ComponentTypeInfo info{"ComponentRecyclingList", Gantry::NextComponentTypeId(),
                                                &Gantry::ComponentGenericScrollingPane::StaticTypeInfo()};
    return info;
}

ComponentRecyclingList::ComponentRecyclingList() : ComponentGenericScrollingPane(StaticTypeInfo()) {
    // Moves and releases outside the list share the handlers used inside it, so a drag carries on
    // past the edge and its release still ends the press.
    OnTouchDownEvent.AddListener(this, &ComponentRecyclingList::OnDown);
    OnTouchDownObscuredEvent.AddListener(this, &ComponentRecyclingList::OnDownObscured);
    OnTouchUpEvent.AddListener(this, &ComponentRecyclingList::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentRecyclingList::OnUp);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentRecyclingList::OnMoved);
    OnTouchMovedEvent.AddListener(this, &ComponentRecyclingList::OnMoved);
    OnTouchDraggedEvent.AddListener(this, &ComponentRecyclingList::OnMoved);
}

ComponentRecyclingList::~ComponentRecyclingList() = default;

double ComponentRecyclingList::Now() {
    return static_cast<double>(Gantry::GetClock().MonotonicTicks()) / 1e9;
}

RecyclingListRowProvider* ComponentRecyclingList::GetRowProvider() const {
    auto handle = m_rowProvider.lock();
    return handle ? *handle : nullptr;
}

void ComponentRecyclingList::SetRowProvider(RecyclingListRowProvider* provider) {
    m_rowProvider = provider ? provider->GetHandle() : std::weak_ptr<RecyclingListRowProvider*>();
    ReleaseAllRows();
}

void ComponentRecyclingList::ReleaseAllRows() {
    RecyclingListRowProvider* provider = GetRowProvider();
    if (provider && m_pScrollableSpace) {
        // The provider may take rows out of the space while they are handed back.
        std::vector<Component*> rows;
        for (Component* c = m_pScrollableSpace->GetFirstChild(); c; c = c->GetNextSibling())
            rows.push_back(c);
        for (Component* row : rows) provider->ReleaseRow(row);
    }
    SetContentPosition({0.0f, 0.0f});
}

void ComponentRecyclingList::UpdateLayout(float dt) {
    // Rows are laid out after the update pass, not by the visual's docking.
    const bool docked = m_bChildrenDocked;
    // Claiming that the children are docked keeps ComponentVisual from docking them. The real flag
    // is put back before Motion, which may ask for a new layout and must have the last word.
    m_bChildrenDocked = true;
    ComponentVisual::UpdateLayout(dt);
    m_bChildrenDocked = docked;
    Motion(dt);
}

void ComponentRecyclingList::PostUpdate() {
    EnsureRowsLaidOut();
}

void ComponentRecyclingList::EnsureRowsLaidOut() {
    if (m_bChildrenDocked) return;
    DockChildren();
    m_bChildrenDocked = true;
}

void ComponentRecyclingList::DockChildren() {
    LayoutRows();
}

void ComponentRecyclingList::LayoutRows() {
    RecyclingListRowProvider* provider = GetRowProvider();
    if (!provider || !m_pScrollableSpace) return;
    // The few rows that exist, sorted by index, so rows out of view cost
    // neither an id text nor a child search.
    m_existing.clear();
    for (Component* c = m_pScrollableSpace->GetFirstChild(); c; c = c->GetNextSibling()) {
        int32_t index = ParseRowIndex(c->GetId());
        if (index >= 0 && c->IsA(Gantry::kComponentVisualTypeId)) m_existing.emplace_back(index, c);
    }
    // Sorted to match the rising i below, so one forward pass pairs rows with indexes. Stable, so
    // among rows with the same index the first child is taken.
    std::stable_sort(m_existing.begin(), m_existing.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto next = m_existing.begin();

    const int32_t n = provider->GetRowCount();
    const float visibleMin = GetVisibleMin().y, visibleMax = GetVisibleMax().y;
    float y = 0.0f, widest = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        while (next != m_existing.end() && next->first < i) ++next;
        Component* row = nullptr;
        if (next != m_existing.end() && next->first == i) row = next->second;
        const float h = provider->GetRowHeight(i);
        // A row touching an edge counts as visible. With rows 50 high and a view from 100 to 200,
        // row 0 ends at 50 and is skipped, row 1 ends at 100 and stays, row 4 starts at 200 and
        // stays, and row 5 is skipped.
        if (y + h < visibleMin || visibleMax < y) {
            y += h;
            if (row) provider->ReleaseRow(row);
            continue;
        }
        if (!row) {
            // The provider must give the row an id that ParseRowIndex reads back as i; otherwise
            // the next pass does not find it and asks for another.
            row = provider->CreateRow(i);
            if (!row || !row->IsA(Gantry::kComponentVisualTypeId)) {
                y += h;
                continue;
            }
            if (row->GetParent() != m_pScrollableSpace) m_pScrollableSpace->AddChild(row);
        }
        auto* visual = static_cast<Gantry::ComponentVisual*>(row);
        visual->SetPosition({0.0f, y, 0.0f});
        y += visual->GetHeight();
        widest = std::max(widest, visual->GetWidth());
    }
    // Hidden rows count with the provider's height and visible ones with their own, so the total
    // can shift while scrolling if the two differ. The width covers visible rows only.
    m_pScrollableSpace->SetSize(widest, y);
}

void ComponentRecyclingList::TouchDown(const Vector2& point, bool obscured, bool& handled) {
    if (!IsTouchable() || !m_bScrollEnabled) {
        handled = false;
        return;
    }
    // An obscured press takes no focus here, and OnMoved ignores moves without it.
    if (!obscured) RequestFocus();
    BeginPress(point);
    m_touchStart = m_lastTouch = point;
    m_contentStart = GetContentPosition();
    m_state = Gantry::kDragStateDragged;
    FireScrollStarted();
    handled = true;
}

void ComponentRecyclingList::BeginPress(const Vector2& point) {
    if (m_bPressed) return;
    m_bCoasting = false;
    const float spaceW = m_pScrollableSpace ? m_pScrollableSpace->GetWidth() : 0.0f;
    const float spaceH = m_pScrollableSpace ? m_pScrollableSpace->GetHeight() : 0.0f;
    // The lowest content position on each axis. A list 300 high over a space of 1000 gives min(0,
    // -700) = -700; over a space of 200 it gives min(0, 100) = 0, which leaves no scroll range.
    m_boundsMin = {std::min(0.0f, GetWidth() - spaceW), std::min(0.0f, GetHeight() - spaceH)};
    m_pressContent = GetContentPosition();
    m_pressPoint = point;
    m_sampleTime = Now();
    m_samplePosition = GetContentPosition();
    m_bPressed = true;
    m_bDragging = false;
    m_bMoved = false;
}

void ComponentRecyclingList::OnDown(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, false, handled);
}

void ComponentRecyclingList::OnDownObscured(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, true, handled);
}

// Only records the point; Motion applies it in the layout pass, so several moves in one frame cost
// one placement.
void ComponentRecyclingList::OnMoved(Component*, const Vector2& point, bool&) {
    if (!HasFocus()) return;
    m_bMoved = true;
    m_lastTouch = point;
}

void ComponentRecyclingList::Motion(float dt) {
    if (m_bMoved) {
        const Vector2 d{m_lastTouch.x - m_pressPoint.x, m_lastTouch.y - m_pressPoint.y};
        // Whole units are compared, so a move of 9.9 counts as 9. Only an axis that scrolls can
        // start a drag.
        if (!m_bDragging && ((m_bScrollX && std::fabs(std::trunc(d.x)) >= kDragStart) ||
                             (m_bScrollY && std::fabs(std::trunc(d.y)) >= kDragStart)))
            m_bDragging = true;
        if (m_bDragging) {
            const Vector2 content = GetContentPosition();
            auto place = [this](float target, float min) {
                if (m_bElasticBounds) {
                    // The distance past a bound: with min at -700, a target of -730 gives -30 and
                    // a target of 40 gives 40. Inside the bounds it is 0 and the target stands.
                    float over = target < min ? target - min : (target > 0.0f ? target : 0.0f);
                    return target - kElasticDragShare * over;
                }
                return std::clamp(target, min, 0.0f);
            };
            float x = m_bScrollX ? place(m_pressContent.x + d.x, m_boundsMin.x) : content.x;
            float y = m_bScrollY ? place(m_pressContent.y + d.y, m_boundsMin.y) : content.y;
            SetContentPosition({x, y});
            InvalidateDocking();
            const double now = Now();
            m_lastMoveTime = now;
            // Replacing an old sample makes the release speed reflect the latest stretch of the
            // drag, not the whole of it.
            if (now - m_sampleTime > kSampleAge) {
                m_sampleTime = now;
                m_samplePosition = GetContentPosition();
            }
        }
    }
    if (m_bCoasting) {
        Coast(dt);
        InvalidateDocking();
    }
}

void ComponentRecyclingList::StartCoast(const Vector2& velocity, const Vector2& min, const Vector2& max) {
    m_coastVelocity = velocity;
    m_coastMin = min;
    m_coastMax = max;
    m_bCoasting = true;
}

void ComponentRecyclingList::Coast(float dt) {
    if (dt == 0.0f) return;
    // Velocity is per step, so a longer frame runs more steps: time for 2.7 steps runs 2, and time
    // for less than one still runs 1.
    const int32_t steps = std::max(1, static_cast<int32_t>(std::floor(dt / kCoastStep)));
    for (int32_t s = 0; s < steps; ++s) {
        Vector2 c = GetContentPosition();
        Vector2 p{c.x + m_coastVelocity.x, c.y + m_coastVelocity.y};
        if (!m_bElasticBounds) {
            auto clampAxis = [](float& value, float& velocity, float min) {
                float clamped = std::clamp(value, min, 0.0f);
                if (clamped != value) velocity = 0.0f;
                value = clamped;
            };
            clampAxis(p.x, m_coastVelocity.x, m_boundsMin.x);
            clampAxis(p.y, m_coastVelocity.y, m_boundsMin.y);
        }
        SetContentPosition(p);
        m_coastVelocity.x *= kCoastDamping;
        m_coastVelocity.y *= kCoastDamping;
        if (m_bElasticBounds) {
            auto pull = [](float position, float& velocity, float min, float max) {
                // The way back into range: with bounds of -700 and 0, position -730 gives 30 and
                // position 40 gives -40. Its product with the velocity is positive when the
                // content is already returning.
                float d = position < min ? min - position : (position > max ? max - position : 0.0f);
                if (d == 0.0f) return;
                // Already heading back: ease in; still heading out: brake.
                if (d * velocity > 0.0f)
                    velocity = kElasticReturn * d;
                else
                    velocity += kElasticBrake * d;
            };
            pull(p.x, m_coastVelocity.x, m_coastMin.x, m_coastMax.x);
            pull(p.y, m_coastVelocity.y, m_coastMin.y, m_coastMax.y);
        }
    }
}

void ComponentRecyclingList::FlingOnRelease() {
    const double steps = (Now() - m_sampleTime) / kFlingStep;
    // A sample taken this very moment gives no velocity to fling with.
    if (!(steps > 0.0)) return;
    const Vector2 c = GetContentPosition();
    // Content that moved 30 units over 3 steps gets a velocity of 10, the amount Coast adds in its
    // first step.
    const Vector2 v{static_cast<float>((c.x - m_samplePosition.x) / steps),
                    static_cast<float>((c.y - m_samplePosition.y) / steps)};
    const Vector2 max{0.0f, 0.0f};
    const bool inside = c.x >= m_boundsMin.x && c.x <= max.x && c.y >= m_boundsMin.y && c.y <= max.y;
    const bool slow = std::fabs(std::trunc(v.x)) <= 1.0f && std::fabs(std::trunc(v.y)) <= 1.0f;
    // Content past a bound coasts even when slow, so that the elastic pull can bring it back.
    // Truncation makes 1.9 slow and 2.0 not.
    if (slow && inside) return;
    StartCoast(v, m_boundsMin, max);
}

void ComponentRecyclingList::OnUp(Component*, const Vector2& point, bool& handled) {
    if (!IsTouchable()) {
        handled = false;
        return;
    }
    m_bPressed = false;
    if (m_bDragging) {
        m_bDragging = false;
        if (Now() - m_lastMoveTime <= kQuickRelease) FlingOnRelease();
    } else if (m_pScrollableSpace != nullptr) {
        // A tap: the row under the finger hears of it.
        const Vector2 world = LocalToWorld(point);
        Component* row = nullptr;
        m_pScrollableSpace->FindChildAtPoint(world, &row);
        // The cast gives null for a null row as well as for one of another class, so one test
        // covers a miss and a row that takes no taps.
        if (auto* item = dynamic_cast<ComponentVEKListItem*>(row); item != nullptr && item->IsActive())
            item->OnTapped(world);
    }
    // Stops Motion from placing the content by the old finger position after the release.
    m_bMoved = false;
    ReleaseFocus();
    handled = true;
}

}  // namespace Tunemoor
