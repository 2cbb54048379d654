// Small steps the hub's popups take on their components. Each finds its
// component through RequireComponent, so a damaged screen file skips the step
// instead of crashing.
#pragma once

#include <string>

#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class IScreenHost;
class UIController;

namespace PopupSteps {

void Play(ComponentPath& path, const char* animation);
void StopAll(ComponentPath& path);
void SetEnabled(ComponentPath& path, bool enabled);
void SetInput(ComponentPath& path, bool enabled);
void SetText(ComponentPath& path, const std::string& text, bool localise);
void SetScale(ComponentPath& path, const Gantry::Vector3& scale);
// Scale 0, then the elastic pop to 1 with the wobble sound.
void PopIn(ComponentPath& path);
// Shows the sprite frame on a texture component; a missing frame leaves the
// texture as it was. False when nothing changed.
bool ShowSpriteFrame(Gantry::Component* component, const std::string& frameName);
// Loads the screen unless it is loaded already, and switches its root off
// until the popup opens.
void LoadDisabled(const char* screen, ComponentPath& root);
// The host the popup opened under, or null (a test may push it elsewhere).
// The hub's own view of it is PopupSteps::HubOf (MainGameScreen.h).
IScreenHost* HostOf(const UIController& popup);

}  // namespace PopupSteps

}  // namespace Tunemoor
