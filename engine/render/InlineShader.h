// Programs built from shader source held in the code, for the few draws that
// run outside the shader manager's programs (the launch image, the depth
// target's copy back).
#pragma once

#include "engine/render/GLApi.h"

namespace Gantry {

// The linked program, or 0 when a shader does not compile or the program does
// not link (nothing is left behind). Its shaders go with it when it is deleted.
GLuint LinkInlineProgram(const GLApi& gl, const char* vertexSource, const char* fragmentSource);

// One quad over the whole viewport, its corners (-1..1) fed from client memory
// to the attribute; the caller has unbound the array buffer.
void DrawViewportQuad(const GLApi& gl, GLint positionAttribute);

}  // namespace Gantry
