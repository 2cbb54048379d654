/*
 * Clears the bound framebuffer to black and draws one texture over a given rectangle, with a
 * program linked for this one call and deleted before it returns. GL state is put back in two
 * layers: the clear colour, viewport and scissor test around everything, and the texture, buffer,
 * blend and program state only once there is a program to draw with. The shader manager's current
 * program is bound again last, after the raw program binding is restored.
 */
#include "engine/render/LaunchImageQuad.h"

#include "engine/core/Warning.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/InlineShader.h"
#include "engine/render/ShaderManager.h"

namespace Gantry {

namespace {

// Maps the quad's corners to texture coordinates. Straight, the top left corner (-1, 1) gives (0,
// 0), so the texture's first row is at the top. Turned, the same corner gives (1, 0) and the
// bottom left one (0, 0), so the first row runs up the left side. u_turned is 0 or 1, so mix picks
// one of the two.
constexpr const char* kVertexSource =
    "attribute vec2 a_position;\n"
    "uniform float u_turned;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    vec2 straight = vec2(a_position.x * 0.5 + 0.5, 0.5 - a_position.y * 0.5);\n"
    "    vec2 turned = vec2(a_position.y * 0.5 + 0.5, a_position.x * 0.5 + 0.5);\n"
    "    v_uv = mix(straight, turned, u_turned);\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
constexpr const char* kFragmentSource =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_image;\n"
    "void main() { gl_FragColor = texture2D(u_image, v_uv); }\n";

}  // namespace

bool LaunchImageQuad::Draw(uint32_t glTexture, int32_t pictureLeft, int32_t pictureBottom,
                           int32_t pictureWidth, int32_t pictureHeight, bool turned) {
    // Drawn outside the frames: the next frame cannot build on what is shown.
    FrameReplay::BeforeDrawOutsideFrame();
    const GLApi& gl = Gl();
    // The state the clear and the draw set is the renderer's: it is put back after.
    GLfloat previousClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLint previousViewport[4] = {0, 0, 0, 0}, scissor = 0;
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);
    gl.GetIntegerv(GL_VIEWPORT, previousViewport);
    gl.GetIntegerv(GL_SCISSOR_TEST, &scissor);
    // The clear takes the whole framebuffer, margins and all.
    if (scissor != 0) gl.Disable(GL_SCISSOR_TEST);
    // Places the quad's -1..1 corners on the picture. The viewport does not limit a clear, so the
    // margins still turn black.
    gl.Viewport(pictureLeft, pictureBottom, pictureWidth, pictureHeight);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Without a texture nothing is linked, but the clear above has already been done.
    const GLuint program = glTexture != 0 ? LinkInlineProgram(gl, kVertexSource, kFragmentSource) : 0;
    bool drawn = false;
    if (program != 0) {
        const GLint position = gl.GetAttribLocation(program, "a_position");
        if (position >= 0) {
            GLint previousTexture = 0, previousBuffer = 0, previousProgram = 0, previousUnit = 0, blend = 0;
            gl.GetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
            gl.GetIntegerv(GL_BLEND, &blend);
            // Unit 0 is made active before its binding is read, so that the texture saved,
            // replaced and put back is that unit's own.
            gl.ActiveTexture(GL_TEXTURE0);
            gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
            gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
            gl.GetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
            gl.UseProgram(program);
            gl.Uniform1i(gl.GetUniformLocation(program, "u_image"), 0);
            gl.Uniform1f(gl.GetUniformLocation(program, "u_turned"), turned ? 1.0f : 0.0f);
            gl.BindTexture(GL_TEXTURE_2D, glTexture);
            gl.Disable(GL_BLEND);
            // The quad comes from client memory: with a buffer bound, GL would take the pointer as
            // an offset into it.
            gl.BindBuffer(GL_ARRAY_BUFFER, 0);
            DrawViewportQuad(gl, position);
            gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
            gl.ActiveTexture(static_cast<GLenum>(previousUnit));
            gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
            if (blend != 0) gl.Enable(GL_BLEND);
            gl.UseProgram(static_cast<GLuint>(previousProgram));
            drawn = gl.GetError() == GL_NO_ERROR;
            // The renderer's program keeps its attribute arrays enabled while it
            // stays current: bound again, it enables them again.
            if (ShaderProgram* current = ShaderManager::GetInstance().GetCurrentProgram()) current->Bind();
        }
    }
    gl.ClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
    gl.Viewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    if (scissor != 0) gl.Enable(GL_SCISSOR_TEST);
    if (glTexture == 0) return false;
    // The earlier program is current again by now, so GL can free this one at once instead of
    // keeping it until it is no longer in use.
    if (program != 0) gl.DeleteProgram(program);
    if (!drawn) WarningPrint("The launch image could not be drawn\n");
    return drawn;
}

}  // namespace Gantry
