/*
 * Copies part of a texture to the viewport with its own small shader, then puts back the GL state
 * it saved. Prepare must have returned true before Draw, which uses the program and locations
 * cached there. Draw records the state it is about to change, draws one quad and restores that
 * state, leaving the texture unit and its binding to TextureUnitKeeper. Release or Forget clears
 * the cache, after which Prepare links again.
 */
#include "engine/render/ViewportCopy.h"

#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/InlineShader.h"
#include "engine/render/ShaderManager.h"

namespace Gantry {

namespace {

// Position -1 maps to u_area.xy and 1 to u_area.zw, so the quad's corners pick the corners of the
// source area.
constexpr const char* kCopyVertexSource =
    "attribute vec2 a_position;\n"
    "uniform vec4 u_area;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = mix(u_area.xy, u_area.zw, a_position * 0.5 + 0.5);\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
// Pixel centres map onto texel centres; nearest sampling copies them exactly.
constexpr const char* kCopyFragmentSource =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_image;\n"
    "void main() { gl_FragColor = texture2D(u_image, v_uv); }\n";

}  // namespace

TextureUnitKeeper::TextureUnitKeeper(const GLApi& gl) : gl_(gl) {
    gl_.GetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
    // The old unit is read before this switch, and the binding after it, because GL reports the
    // binding of the active unit.
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
}

TextureUnitKeeper::~TextureUnitKeeper() {
    // Relies on unit 0 still being active: code within the keeper's scope must not leave another
    // unit selected.
    gl_.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    gl_.ActiveTexture(static_cast<GLenum>(unit_));
}

void ViewportCopy::SizeSourceTexture(const GLApi& gl, uint32_t texture, int width, int height, bool alpha,
                                     bool bgra) {
    // OpenGL ES 2 wants the internal format equal to the format, hence one value for both; bgra
    // has no effect without alpha.
    const GLenum format = !alpha ? GL_RGB : bgra ? GL_BGRA_EXT : GL_RGBA;
    TextureUnitKeeper keep(gl);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
}

bool ViewportCopy::Prepare(const GLApi& gl) {
    if (program_ != 0) return true;
    const GLuint program = LinkInlineProgram(gl, kCopyVertexSource, kCopyFragmentSource);
    if (program == 0) return false;
    positionAttribute_ = gl.GetAttribLocation(program, "a_position");
    areaUniform_ = gl.GetUniformLocation(program, "u_area");
    imageUniform_ = gl.GetUniformLocation(program, "u_image");
    // program_ is still 0 here, so a later call tries again.
    if (positionAttribute_ < 0) {
        gl.DeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

void ViewportCopy::Draw(const GLApi& gl, uint32_t texture, int width, int height,
                        const int32_t viewport[4]) const {
    // Drawn straight to GL: the frame's kept draws go first.
    FrameReplay::BeforeDirectDraw();
    // What the renderer set is put back after the copy.
    GLint buffer = 0, program = 0, blend = 0, cull = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_BLEND, &blend);
    gl.GetIntegerv(GL_CULL_FACE, &cull);
    {
        TextureUnitKeeper keep(gl);
        gl.UseProgram(program_);
        gl.Uniform1i(imageUniform_, 0);
        // Viewport corners as fractions of the texture: {100, 50, 200, 100} on 400 x 200 texels
        // gives 0.25, 0.25, 0.75, 0.75.
        gl.Uniform4f(areaUniform_, float(viewport[0]) / float(width), float(viewport[1]) / float(height),
                     float(viewport[0] + viewport[2]) / float(width),
                     float(viewport[1] + viewport[3]) / float(height));
        gl.BindTexture(GL_TEXTURE_2D, texture);
        if (blend != 0) gl.Disable(GL_BLEND);
        if (cull != 0) gl.Disable(GL_CULL_FACE);
        // With no array buffer bound, GL takes attribute pointers as client memory addresses.
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        DrawViewportQuad(gl, static_cast<GLint>(positionAttribute_));
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    if (blend != 0) gl.Enable(GL_BLEND);
    if (cull != 0) gl.Enable(GL_CULL_FACE);
    gl.UseProgram(GLuint(program));
    // The renderer's program keeps its attribute arrays enabled while it stays
    // current: bound again, it enables them again.
    if (ShaderProgram* current = ShaderManager::GetInstance().GetCurrentProgram()) current->Bind();
}

void ViewportCopy::Release(const GLApi& gl) {
    // Name 0 means nothing is linked; Forget then resets the locations too, so Prepare can start
    // afresh.
    if (program_ != 0) gl.DeleteProgram(program_);
    Forget();
}

void ViewportCopy::Forget() {
    program_ = 0;
    positionAttribute_ = areaUniform_ = imageUniform_ = -1;
}

}  // namespace Gantry
