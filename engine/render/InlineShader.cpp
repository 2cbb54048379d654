/*
 * Builds small programs from source strings and draws a quad over the whole viewport with them.
 * Failure at any step comes back as program 0, with the objects made so far deleted.
 */
#include "engine/render/InlineShader.h"

namespace Gantry {

namespace {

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

}  // namespace

GLuint LinkInlineProgram(const GLApi& gl, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = CompileInlineShader(gl, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileInlineShader(gl, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages must have compiled; if only one did, its shader is still deleted below.
    GLuint program = vertex != 0 && fragment != 0 ? gl.CreateProgram() : 0;
    if (program != 0) {
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        gl.LinkProgram(program);
        GLint linked = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            gl.DeleteProgram(program);
            program = 0;
        }
    }
    // Attached shaders stay alive until their program is deleted.
    if (vertex != 0) gl.DeleteShader(vertex);
    if (fragment != 0) gl.DeleteShader(fragment);
    return program;
}

// The caller must have the program in use and pass a real attribute location: -1 would turn into a
// huge index.
void DrawViewportQuad(const GLApi& gl, GLint positionAttribute) {
    static constexpr GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    const auto attribute = static_cast<GLuint>(positionAttribute);
    // The corners are read from client memory, so no array buffer may be bound, or GL would take
    // the pointer as an offset into it.
    gl.VertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    gl.EnableVertexAttribArray(attribute);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.DisableVertexAttribArray(attribute);
}

}  // namespace Gantry
