// Small steps the front-end screens take on their components. Each skips a
// component its path does not find (RequireComponent logs it once).
#pragma once

#include <string>

#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Colour.h"
#include "engine/render/SpriteFrameCache.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class MusicianHandle;
class UIController;

namespace FrontEnd {

inline constexpr Gantry::Colour kWhite{255, 255, 255, 255};
inline constexpr Gantry::Colour kGrey{128, 128, 128, 255};

Gantry::Component* Find(ComponentPath& path);
void Enable(ComponentPath& path, bool enabled);
void SetInput(ComponentPath& path, bool enabled);
void SetColour(ComponentPath& path, const Gantry::Colour& colour);
void SetText(ComponentPath& path, const std::string& text);
std::string GetText(ComponentPath& path);
// With the descendants.
void Play(ComponentPath& path, const char* animation);
void StopAll(ComponentPath& path);
void PoseAtStart(ComponentPath& path, const char* animation, bool descendants = true);
void PoseAtEnd(ComponentPath& path, const char* animation, bool descendants = true);
bool IsPlaying(ComponentPath& path, const char* animation);
// Input on and white, or off and grey.
void SetLive(ComponentPath& path, bool live);
// A component found under another by a child path ("ConfirmDelete").
Gantry::Component* Below(ComponentPath& path, const char* childPath);

// The host a screen opened under, or null: among its parents, else the
// parent it last had. The hub's own view of it is FrontEnd::HubOf
// (MainGameScreen.h).
IScreenHost* HostOf(const UIController* controller);
const ScreenSeams& SeamsOf(const UIController* controller);
void PlaySound(const UIController* controller, int32_t soundId);
void FadeOutMusic(const UIController* controller);

// The musician's texture frame, its textures loaded first; null for a
// musician without a look.
Gantry::SmartPtr<Gantry::SpriteFrame> MusicianFigure(MusicianHandle* musician);

}  // namespace FrontEnd
}  // namespace Tunemoor
