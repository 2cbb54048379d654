// Shaders compiled from source held in the code, for the few draws that run
// outside the shader manager's programs (the launch image, the depth target's
// copy back).
#pragma once

#include "engine/render/GLApi.h"

namespace Gantry {

// The compiled shader, or 0 when it does not compile (nothing is left behind).
GLuint CompileInlineShader(const GLApi& gl, GLenum type, const char* source);

}  // namespace Gantry
