#include "engine/render/InlineShader.h"

namespace Gantry {

GLuint CompileInlineShader(const GLApi& gl, GLenum type, const char* source) {
    const GLuint shader = gl.CreateShader(type);
    if (shader == 0) return 0;
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace Gantry
