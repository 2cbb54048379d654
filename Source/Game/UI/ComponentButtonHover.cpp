/*
 * Gives a button a hover state for a pressed pointer moving over it, and optionally a polygon as
 * its hit area. The first such move takes the UI focus and applies the enabled scale and colour
 * effects; a release or a move outside undoes them and clears the focus. Each layout update also
 * checks the focus, so a hover ends when another component takes it. The masked kind changes only
 * the hit test, reading its polygon from properties at the first test and falling back to the
 * rectangle when there is none.
 */
#include "Source/Game/UI/ComponentButtonHover.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::BindablePropertyBase;
using Gantry::Colour;
using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector2;
using Gantry::Vector3;

namespace {

// A button scaled above this already counts as enlarged.
constexpr float kEnlargedScale = 1.001f;
// A component with this id is scaled and moved in the button's stead, leaving the button's own
// scale and position alone.
const char* const kReplicaId = "ButtonReplica";

// Whole-number fields: a leading integer, the rest (a fraction) ignored; a
// field that does not start with a number counts as 0.
float ParseWhole(const std::string& field) {
    return static_cast<float>(std::strtol(field.c_str(), nullptr, 10));
}

// Keeps empty pieces: "1  2" with two spaces gives "1", "" and "2", and empty text gives one empty
// piece. ParseMask counts the pieces, so stray separators matter there.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return pieces;
}

}  // namespace

const ComponentTypeInfo& ComponentButtonHover::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButtonHover", kComponentButtonHoverTypeId,
                                        &Gantry::ComponentButton::StaticTypeInfo()};
    return info;
}

ComponentButtonHover::ComponentButtonHover() : ComponentButtonHover(StaticTypeInfo()) {}

ComponentButtonHover::ComponentButtonHover(const ComponentTypeInfo& typeInfo) : ComponentButton(typeInfo) {
    // With these defaults a hover takes the focus but changes neither size nor colour.
    scaleChangeWhenHover_ = boolProperties_.GetOrCreate("scaleChangeWhenHover", false);
    scaleHover_ = floatProperties_.GetOrCreate("scalehover", 1.0f);
    colourChangeWhenHover_ = boolProperties_.GetOrCreate("colourChangeWhenHover", false);
    colourHover_ = colourProperties_.GetOrCreate("colourHover", Colour(0, 0, 0, 255));
    centerXWhenScale_ = boolProperties_.GetOrCreate("centerXWhenScale", false);
    centerYWhenScale_ = boolProperties_.GetOrCreate("centerYWhenScale", false);
    // A finger that went down elsewhere reaches the button only this way.
    SetTracksMovesUnfocused(true);
    OnTouchMovedEvent.AddListener(this, &ComponentButtonHover::BeginHover);
    OnTouchUpEvent.AddListener(this, &ComponentButtonHover::EndHover);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentButtonHover::EndHover);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentButtonHover::EndHover);
}

ComponentButtonHover::~ComponentButtonHover() = default;

void ComponentButtonHover::BeginHover(Component*, const Vector2&, bool& handled) {
    // A mouse moving with no button down is not a finger dragged over.
    if (!Gantry::UIManager::GetInstance().IsPointerDown()) return;
    // Later moves of the same hover are only claimed; running the rest again would save the hover
    // colour as the normal one.
    if (hovering_) {
        handled = true;
        return;
    }
    // Taken before the scaling shifts the button, so that UndoScale can put it back; the first
    // recorded position is kept for later hovers.
    if (!savedPosition_) savedPosition_ = GetPosition();
    // The hover lasts only while this button has the focus, as UpdateLayout checks.
    Gantry::UIManager::GetInstance().SetFocus(this);
    // A button that is already enlarged is not enlarged again.
    if (scaleChangeWhenHover_->GetValue() && m_pScale->GetValue().x < kEnlargedScale) {
        float s = scaleHover_->GetValue();
        float cx = centerXWhenScale_->GetValue() ? 1.0f : 0.0f;
        float cy = centerYWhenScale_->GetValue() ? 1.0f : 0.0f;
        // Half the growth, negative when enlarging: a width of 100 at scale 1.2 gives -10, which
        // moves the left edge back so the middle stays put. With centring off for an axis, cx or
        // cy is 0 and no shift is made.
        offsetX_ = (GetWidth() - GetWidth() * s) * 0.5f;
        offsetY_ = (GetHeight() - GetHeight() * s) * 0.5f;
        if (Component* replica = FindComponent(kReplicaId)) {
            replica->SetProperty<Vector3>("scale", Vector3{s, s, s});
            // The replica's resting position is taken to be zero, so the offset alone is its
            // position; UndoScale sets it back to zero.
            replica->SetProperty<Vector3>("position", Vector3{cx * offsetX_, cy * offsetY_, 0.0f});
        } else {
            Vector3 p = GetPosition();
            m_pScale->SetValue(Vector3{s, s, s});
            SetPosition(Vector3{p.x + cx * offsetX_, p.y + cy * offsetY_, 0.0f});
        }
    }
    if (colourChangeWhenHover_->GetValue()) {
        savedColour_ = GetColour();
        SetColour(colourHover_->GetValue());
    }
    hovering_ = true;
    handled = true;
}

void ComponentButtonHover::UndoScale() {
    if (Component* replica = FindComponent(kReplicaId)) {
        replica->SetProperty<Vector3>("scale", Vector3{1.0f, 1.0f, 1.0f});
        replica->SetProperty<Vector3>("position", Vector3{});
        return;
    }
    // The resting scale is taken to be 1 on every axis.
    m_pScale->SetValue(Vector3{1.0f, 1.0f, 1.0f});
    // EndHover can run without a hover before it. The current position is then recorded, and
    // setting it again leaves the button where it is.
    if (!savedPosition_) savedPosition_ = GetPosition();
    SetPosition(*savedPosition_);
}

void ComponentButtonHover::EndHover(Component*, const Vector2&, bool& handled) {
    if (scaleChangeWhenHover_->GetValue()) UndoScale();
    if (colourChangeWhenHover_->GetValue()) SetColour(savedColour_);
    Gantry::UIManager::GetInstance().SetFocus(nullptr);
    hovering_ = false;
    handled = true;
}

void ComponentButtonHover::UpdateLayout(float dt) {
    ComponentButton::UpdateLayout(dt);
    // The focus is left alone here because it no longer belongs to this button.
    if (hovering_ && Gantry::UIManager::GetInstance().GetFocus() != this) {
        UndoScale();
        hovering_ = false;
    }
}

const ComponentTypeInfo& ComponentButtonHoverMasked::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButtonHoverMasked", kComponentButtonHoverMaskedTypeId,
                                        &ComponentButtonHover::StaticTypeInfo()};
    return info;
}

ComponentButtonHoverMasked::ComponentButtonHoverMasked() : ComponentButtonHover(StaticTypeInfo()) {}

ComponentButtonHoverMasked::~ComponentButtonHoverMasked() = default;

void ComponentButtonHoverMasked::ParseMask() {
    auto* count = FindProperty<int32_t>("nPointsMask");
    maskPointCount_ = count ? count->GetValue() : 0;
    maskPoints_.clear();
    if (maskPointCount_ == 0) return;

    auto* quadProperty = FindProperty<AsciiString>("maskQuad");
    auto* maskProperty = FindProperty<AsciiString>("mask");
    std::string quadText = quadProperty ? quadProperty->GetValue().CStr() : "";
    std::string maskText = maskProperty ? maskProperty->GetValue().CStr() : "";
    // A negative count is malformed, whereas 0 or a missing count has already returned as "no
    // mask" without a message.
    bool valid = maskPointCount_ > 0;
    std::vector<std::string> quad = Split(quadText, ' ');
    valid = valid && quad.size() == 4;
    if (valid) {
        // The order is left, right, top, bottom by value: "10 200 5 80" spans x 10 to 200 and y 5
        // to 80.
        maskMinX_ = ParseWhole(quad[0]);
        maskMaxX_ = ParseWhole(quad[1]);
        maskMinY_ = ParseWhole(quad[2]);
        maskMaxY_ = ParseWhole(quad[3]);
    }
    // Three corners read as "0 0,100 0,50 80". Corners beyond the count are ignored. A space after
    // a comma makes an empty first field, which counts as x = 0 and moves the real x into y.
    std::vector<std::string> corners = Split(maskText, ',');
    valid = valid && corners.size() >= static_cast<size_t>(maskPointCount_);
    for (int32_t i = 0; valid && i < maskPointCount_; ++i) {
        std::vector<std::string> fields = Split(corners[static_cast<size_t>(i)], ' ');
        valid = fields.size() >= 2;
        if (valid) maskPoints_.push_back(Vector2{ParseWhole(fields[0]), ParseWhole(fields[1])});
    }
    if (!valid) {
        std::fprintf(stderr,
                     "ComponentButtonHoverMasked '%s': malformed mask (%d corners, quad '%s', mask '%s'); "
                     "using its rectangle\n",
                     GetId().CStr(), maskPointCount_, quadText.c_str(), maskText.c_str());
        // Zero selects the rectangle and also marks the mask as parsed, so a bad definition is
        // reported once, even if its count was the -1 of kMaskNotParsed. Corners read before the
        // failure are dropped.
        maskPointCount_ = 0;
        maskPoints_.clear();
    }
}

bool ComponentButtonHoverMasked::ContainsPoint(int32_t x, int32_t y) {
    // Parsed once, so later changes to the mask properties have no effect.
    if (maskPointCount_ == kMaskNotParsed) ParseMask();
    if (maskPointCount_ == 0) return Component::ContainsPoint(x, y);
    // A masked button takes no hits while its parent reports a playing animation; one using its
    // rectangle has already returned.
    if (parent_ && parent_->IsAnimationPlaying("", false)) return false;
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Mask and quad are compared with the point directly, so they must be in its coordinates, not
    // relative to the button. Points on the quad's border are outside.
    if (!(maskMinX_ < fx && fx < maskMaxX_ && maskMinY_ < fy && fy < maskMaxY_)) return false;
    return PointInMask(maskPoints_, fx, fy);
}

// Counts the edges crossed to the right of the point; an odd number means inside. In the square
// (0,0) (10,0) (10,10) (0,10), the point (5,5) has only the edge at x = 10 to its right, so it is
// inside.
bool ComponentButtonHoverMasked::PointInMask(const std::vector<Vector2>& p, float x, float y) {
    bool inside = false;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        // Pairs each corner with the one before it, and the first with the last, which closes the
        // polygon.
        size_t j = i == 0 ? n - 1 : i - 1;
        // Each edge includes its lower y and excludes its higher one, so a corner where the
        // outline passes through counts once. Horizontal edges never match, which keeps the
        // division below from dividing by zero.
        if ((y >= p[i].y && y < p[j].y) || (y >= p[j].y && y < p[i].y)) {
            if (x < p[i].x + (y - p[i].y) * (p[j].x - p[i].x) / (p[j].y - p[i].y)) inside = !inside;
        }
    }
    return inside;
}

}  // namespace Tunemoor
