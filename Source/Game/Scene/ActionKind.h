// What an action is, for the code that steps the common classes directly.
#pragma once

#include <cstdint>

namespace Tunemoor {

// The classes the manager and the combining actions step directly, without a
// virtual call per level; every other class is stepped through its virtuals.
// A class claims its kind for itself alone (SetKind<Class>): an object of a
// subclass is seen as Other, so its own overrides always run. A step record
// names its running leaf by the same kinds.
enum class ActionKind : uint8_t {
    Other,
    Delay,
    MoveTo,
    MoveBy,
    FadeIn,
    FadeOut,
    ScaleTo,
    Sequence,
    Spawn,
    RepeatForever,
    Ease,
};

}  // namespace Tunemoor
