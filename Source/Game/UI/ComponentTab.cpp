/*
 * Gives tabs a pressed look and keeps one tab of a set selected. On touch down a ComponentTab
 * saves and changes the look of its direct children; on release it restores them, lets the base
 * button react and asks a parent ComponentTabSet to select it. The set shows this through marker
 * children, found by id, and by switching off input on the selected tab. Markers take no part in
 * the pressed look.
 */
#include "Source/Game/UI/ComponentTab.h"

#include "Source/Game/UI/GameUIDraw.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

using Gantry::Colour;
using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector2;
using Gantry::Vector3;

namespace {

// The ids must match those of the tabs' children: SelectTab finds the markers by them, and the
// pressed look skips them by the same names.
const char* const kSelectedMarker = "tabSelected";
const char* const kUnselectedMarker = "tabUnselected";

bool IsMarker(const Component* c) {
    return c->GetId() == kSelectedMarker || c->GetId() == kUnselectedMarker;
}

// Only these exact types scale: a class derived from them does not.
bool ScalesWithPush(const Component* c) {
    const Gantry::AsciiString& type = c->GetTypeInfo().name;
    return type == "ComponentText" || type == "ComponentTexture";
}

// Null gives false, so a tab without a parent or a null selection needs no check of its own. The
// static_casts below rely on this match of the exact type name.
bool IsType(const Component* c, const char* name) {
    return c && c->GetTypeInfo().name == name;
}

// Keeps the low 8 bits of the product instead of scaling it: a factor of 1 changes nothing, while
// 200 * 2 = 400 becomes 144.
uint8_t MultiplyLow8(uint8_t value, uint8_t factor) {
    return static_cast<uint8_t>(static_cast<uint32_t>(value) * factor);
}

}  // namespace

const ComponentTypeInfo& ComponentTab::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTab", kComponentTabTypeId,
                                        &Gantry::ComponentButton::StaticTypeInfo()};
    return info;
}

ComponentTab::ComponentTab() : ComponentButton(StaticTypeInfo()) {
    look_.Create(*this, "2");
    // The look changes before the button reacts, so its press sees the restored children.
    DetachTouchHandlers();
    // These listeners stand in for the button's own touch handlers, so each must pass the touch on
    // to OnDown, OnUp or OnUpOutside, or the button would not react to it.
    OnTouchDownEvent.AddListener(this, &ComponentTab::OnTabDown);
    OnTouchUpEvent.AddListener(this, &ComponentTab::OnTabUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentTab::OnTabUpOutside);
}

ComponentTab::~ComponentTab() = default;

void ComponentTab::ApplyPushLook() {
    if (look_.colourChange->GetValue()) {
        savedColours_.clear();
        Colour push = look_.colour->GetValue();
        for (Component* c = GetFirstChild(); c; c = c->GetNextSibling()) {
            auto* colour = c->FindProperty<Colour>("colour");
            if (IsMarker(c) || !colour) continue;
            Colour was = colour->GetValue();
            // The original is kept before the tint is written, as the product can't be turned back
            // into it.
            savedColours_[c] = was;
            colour->SetValue(Colour(MultiplyLow8(was.r, push.r), MultiplyLow8(was.g, push.g),
                                    MultiplyLow8(was.b, push.b), was.a));
        }
    }
    if (look_.scaleChange->GetValue()) {
        float s = look_.scale->GetValue();
        float cx = look_.CentreX(), cy = look_.CentreY();
        savedPositions_.clear();
        savedScales_.clear();
        for (Component* c = GetFirstChild(); c; c = c->GetNextSibling()) {
            if (IsMarker(c) || !ScalesWithPush(c)) continue;
            auto* position = c->FindProperty<Vector3>("position");
            auto* scale = c->FindProperty<Vector3>("scale");
            // A child needs both properties, since its position shifts to go with the new scale.
            if (!position || !scale) continue;
            Vector3 p = position->GetValue(), k = scale->GetValue();
            savedPositions_[c] = p;
            savedScales_[c] = k;
            // Moves the child by half of what scaling takes from its coordinate, weighted by the
            // centre factor: with s = 0.8, cx = 1 and p.x = 100 the new x is 100 + 20 * 0.5 = 110.
            // A scale of 1 moves nothing.
            position->SetValue(
                Vector3{p.x + cx * (p.x - s * p.x) * 0.5f, p.y + cy * (p.y - s * p.y) * 0.5f, p.z});
            scale->SetValue(Vector3{s * k.x, s * k.y, k.z});
        }
    }
}

void ComponentTab::RestoreLook() {
    if (look_.colourChange->GetValue()) {
        // Walks the present children and uses the saved pointers only as keys, so a child removed
        // during the press is never touched, and one added since has no entry and stays as it is.
        for (Component* c = GetFirstChild(); c; c = c->GetNextSibling()) {
            auto saved = savedColours_.find(c);
            if (saved != savedColours_.end()) c->SetProperty<Colour>("colour", saved->second);
        }
    }
    if (look_.scaleChange->GetValue()) {
        for (Component* c = GetFirstChild(); c; c = c->GetNextSibling()) {
            if (!ScalesWithPush(c)) continue;
            auto position = savedPositions_.find(c);
            if (position != savedPositions_.end()) c->SetProperty<Vector3>("position", position->second);
            auto scale = savedScales_.find(c);
            if (scale != savedScales_.end()) c->SetProperty<Vector3>("scale", scale->second);
        }
    }
}

void ComponentTab::OnTabDown(Component* sender, const Vector2& at, bool& handled) {
    ApplyPushLook();
    OnDown(sender, at, handled);
    pressed_ = true;
}

void ComponentTab::OnTabUp(Component* sender, const Vector2& at, bool& handled) {
    RestoreLook();
    OnUp(sender, at, handled);
    // Selects only if a touch down has come since the last release handled here. Under any other
    // kind of parent the tab works as a plain button.
    if (pressed_ && IsType(GetParent(), "ComponentTabSet"))
        static_cast<ComponentTabSet*>(GetParent())->SelectTab(this);
    pressed_ = false;
}

// A release outside the tab restores the look but selects nothing.
void ComponentTab::OnTabUpOutside(Component* sender, const Vector2& at, bool& handled) {
    RestoreLook();
    OnUpOutside(sender, at, handled);
}

void ComponentTab::Draw() {
    if (!GetTexture()) return;
    Vector3 origin = m_pOrigin->GetValue();
    float sx = m_worldScale.x, sy = m_worldScale.y, w = GetWidth(), h = GetHeight();
    Gantry::Vector2 pos = m_pTexCoordPos->GetValue(), size = m_pTexCoordSize->GetValue();
    // Corners rather than position and size: a position of 0.25 with a size of 0.5 ends at 0.75.
    const float texRect[4] = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    // The quad is placed by its centre, so half the scaled size is added once the origin is taken
    // off: x = 100, scale 1, origin 0 and width 50 give 125.
    Gantry::GetWidgetDrawTarget().AddQuad(GetTexture(), m_absolutePosition.x - sx * origin.x + sx * w / 2,
                                          m_absolutePosition.y - sy * origin.y + sy * h / 2, sx * w,
                                          -(sy * h), -m_pRotation->GetValue().z, texRect, GetWorldColour(),
                                          static_cast<int>(QuadBlend::Automatic));
}

const ComponentTypeInfo& ComponentTabSet::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentTabSet", kComponentTabSetTypeId,
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentTabSet::ComponentTabSet() : ComponentVisual(StaticTypeInfo()) {}

ComponentTabSet::~ComponentTabSet() = default;

// Children that aren't tabs are passed over, and a tab may lack either marker. Null, or a
// component that isn't a child of this set, leaves every tab unselected with its input on.
void ComponentTabSet::SelectTab(Component* selected) {
    for (Component* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        if (!IsType(c, "ComponentTab")) continue;
        if (Component* marker = c->FindChild(kSelectedMarker)) marker->SetEnabled(c == selected);
        if (Component* marker = c->FindChild(kUnselectedMarker)) marker->SetEnabled(c != selected);
        // The selected tab takes no input, so it can't be pressed again until another selection
        // gives it back.
        c->SetProperty<bool>("inputEnabled", c != selected);
    }
    if (IsType(selected, "ComponentTab")) static_cast<ComponentTab*>(selected)->BringToFront();
}

}  // namespace Tunemoor
