/*
 * Carries calls between the studio scene and the hub in both directions. Scene requests for the
 * HUD are forwarded at once to the hub screen, its counters or its widgets, while the menu's
 * questions go to the one scene held here and get an empty answer when none is set. A tap arrives
 * as an event from that scene and becomes a contextual menu at the actor's bounds. Hint markers
 * need no scene: the sprite is found by path on each call, and its box is refitted when it is
 * given a node.
 */
#include "Source/Game/Screens/Hub/HubStudioLink.h"

#include <algorithm>
#include <string>

#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

ComponentGameLayerSprite* FindMarker(int32_t index) {
    if (index < 0 || index >= IHintMarkers::kMarkerCount) return nullptr;
    // Looked up each time: the hint screen comes and goes.
    ComponentPath path((HubStudioLink::kMarkerPath + std::to_string(index)).c_str());
    return path.ResolveAs<ComponentGameLayerSprite>();
}

// The lowest edge of the HUD's counters that show; false when none does (a
// part of the HUD slid away leaves the room open where it was).
bool CountersLowerEdge(float& y) {
    // The first counter found sets y as it is and later ones can only lower the edge on screen:
    // edges at 40 and 64 give 64. When none shows, y is left untouched, so callers must check the
    // result.
    bool found = false;
    for (ComponentPath* counter : {&HubPaths::FameButton, &HubPaths::CashButton, &HubPaths::InspiradoButton,
                                   &HubPaths::DrinkCounter}) {
        Gantry::Component* c = counter->Resolve();
        if (c == nullptr || !c->IsActive()) continue;
        const float edge = c->GetWorldBounds().y1;
        y = found ? std::max(y, edge) : edge;
        found = true;
    }
    return found;
}

}  // namespace

HubStudioLink::~HubStudioLink() {
    SetScene(nullptr);
}

// The scene is not owned and must be let go of here before it dies, because the next change of
// scene, or the destructor, reaches into the old one to remove the listener. Setting the same
// scene again returns early, which keeps one tap from being delivered twice.
void HubStudioLink::SetScene(StudioScene* scene) {
    if (scene_ == scene) return;
    if (scene_ != nullptr) scene_->musicianTapped.RemoveListener(this, &HubStudioLink::OnMusicianTapped);
    scene_ = scene;
    if (scene_ != nullptr) scene_->musicianTapped.AddListener(this, &HubStudioLink::OnMusicianTapped);
}

void HubStudioLink::OnMusicianTapped(SpriteNode* actor, MusicianHandle* musician) {
    if (musician == nullptr) return;
    float rect[4] = {};
    if (actor != nullptr && scene_ != nullptr) scene_->GetActorBounds(actor, rect);
    hub_.OpenContextualMenu(rect, musician);
}

void HubStudioLink::HideSlotHighlight() {
    if (scene_ != nullptr) scene_->HideSlotHighlight(0);
}

MusicianHandle* HubStudioLink::FindMusicianAt(int32_t x, int32_t y, float rect[4]) {
    if (scene_ == nullptr) return nullptr;
    Gantry::Vector2 p{static_cast<float>(x), static_cast<float>(y)};
    // On a small screen the point (100, 40) with a view origin of (30, 0) becomes (230, 80): the
    // doubling comes first, and the origin is added undoubled.
    if (Gantry::UIManager::GetInstance().GetUniformScale() < ContextualMenu::kSmallScale) {
        p.x *= 2.0f;
        p.y *= 2.0f;
    }
    const Gantry::Vector2 origin = GetViewOrigin();
    MusicianHandle* musician =
        scene_->FindMusicianAt(static_cast<int32_t>(p.x + origin.x), static_cast<int32_t>(p.y + origin.y));
    if (musician != nullptr) {
        // rect is written only when the musician has an actor in the room; otherwise the caller's
        // values stay.
        if (MusicianActor* actor = scene_->FindMusicianActor(musician)) scene_->GetActorBounds(actor, rect);
    }
    return musician;
}

void HubStudioLink::ShowBark(const std::string& text, MusicianHandle* musician) {
    if (scene_ != nullptr) scene_->ShowBark(text, musician);
}

Gantry::Vector2 HubStudioLink::GetViewOrigin() {
    const GameCamera* camera = scene_ != nullptr ? scene_->GetCamera() : nullptr;
    return camera != nullptr ? camera->GetViewOrigin() : Gantry::Vector2{};
}

void HubStudioLink::CloseContextualMenuIfOpen() {
    hub_.CloseContextualMenuIfOpen();
}

bool HubStudioLink::IsHudSliding() {
    return hub_.IsHudSliding();
}

bool HubStudioLink::HasOpenChild() {
    return hub_.HasOpenChild();
}

void HubStudioLink::AddHudCounter(int32_t attribute, int32_t amount) {
    hub_.GetCounters().AddHudCounter(attribute, amount);
}

void HubStudioLink::ShowInspiradoGain(float delaySeconds) {
    hub_.ShowInspiradoGain(delaySeconds);
}

void HubStudioLink::StartSolo() {
    hub_.StartSolo();
}

void HubStudioLink::SetHudFade(float alpha) {
    hub_.GetWidgets().FadeHud(alpha);
}

bool HubStudioLink::FindInspiradoIcon(Gantry::Vector2& uiPoint) {
    return hub_.FindInspiradoIcon(uiPoint);
}

SceneNode* HubStudioLink::GetMarkerNode(int32_t index) {
    ComponentGameLayerSprite* marker = FindMarker(index);
    return marker != nullptr ? marker->GetNode() : nullptr;
}

void HubStudioLink::SetMarkerNode(int32_t index, SceneNode* node) {
    ComponentGameLayerSprite* marker = FindMarker(index);
    if (marker == nullptr) return;
    // Fitted before the node is attached, so the marker has its box by then. Clearing a marker
    // leaves the box alone.
    if (node != nullptr) FitMarkerToRoom(marker);
    marker->SetNode(node);
}

void HubStudioLink::FitMarkerToRoom(ComponentGameLayerSprite* marker) {
    if (marker == nullptr) return;
    // World points are the viewport's.
    const Gantry::Vector2 viewport = Gantry::UIManager::GetInstance().GetViewportSize();
    float top = 0.0f, bottom = viewport.y;
    if (float edge = 0.0f; CountersLowerEdge(edge)) top = std::max(top, edge);
    Gantry::Component* controls = HubPaths::GameControls.Resolve();
    if (controls != nullptr && controls->IsActive()) bottom = std::min(bottom, controls->GetWorldBounds().y0);
    // top is clamped first because it is the lower limit for bottom, and std::clamp needs its
    // limits in order. In a viewport 600 high, counters ending at 80 and controls starting at 500
    // give 80 to 500; controls starting at 50 give an empty box at 80.
    top = std::clamp(top, 0.0f, viewport.y);
    bottom = std::clamp(bottom, top, viewport.y);
    Gantry::Vector2 from{0.0f, top}, to{viewport.x, bottom};
    // Both corners are converted, not just the origin, so the size also comes out in the parent's
    // units.
    if (Gantry::Component* parent = marker->GetParent()) {
        from = parent->WorldToLocal(from);
        to = parent->WorldToLocal(to);
    }
    marker->SetPosition({from.x, from.y, 0.0f});
    marker->SetSize(to.x - from.x, to.y - from.y);
}

}  // namespace Tunemoor
