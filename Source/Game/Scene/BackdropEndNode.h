// Draws nothing: marks where a scene's backdrop ends among the frame's
// sprite batch entries. What is drawn before it stays still while the rest
// of the scene plays, so the batch may keep it as one off-screen copy (see
// SpriteBatch::MarkBackdropEnd).
#pragma once

#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

class BackdropEndNode final : public SceneNode {
public:
    void Draw() override;
};

}  // namespace Tunemoor
