/*
 * Passes the studio scene's HUD requests on to the hub, and reads or replaces the scene nodes held
 * by the hint marker sprites. The link keeps nothing but a reference to the hub, so the hub must
 * outlive it.
 */
#include "Source/Game/Screens/HubStudioLink.h"

#include <string>

#include "Source/Game/Screens/ChallengeScreen.h"
#include "Source/Game/Screens/MainGameScreen.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor {

namespace {

// Gives null for an index out of range, and both marker methods treat null as having no marker to
// work on. Index 3 looks up ".Hints@GameLayerSprite_3".
ComponentGameLayerSprite* FindMarker(int32_t index) {
    if (index < 0 || index >= IHintMarkers::kMarkerCount) return nullptr;
    // Looked up each time: the hint screen comes and goes.
    ComponentPath path((HubStudioLink::kMarkerPath + std::to_string(index)).c_str());
    return path.ResolveAs<ComponentGameLayerSprite>();
}

}  // namespace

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

// The cast gives null when the child is absent or is some other controller, and the call then does
// nothing.
void HubStudioLink::StartSolo() {
    // The studio's solo intro has ended: the tap game starts.
    if (auto* challenge = dynamic_cast<ChallengeScreen*>(hub_.GetChild(HubChild::Challenge))) challenge->StartSolo();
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

// A null node is passed on to the marker like any other value.
void HubStudioLink::SetMarkerNode(int32_t index, SceneNode* node) {
    if (ComponentGameLayerSprite* marker = FindMarker(index)) marker->SetNode(node);
}

}  // namespace Tunemoor
