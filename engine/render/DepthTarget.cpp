#include "engine/render/DepthTarget.h"

#include "engine/core/Warning.h"
#include "engine/render/GLApi.h"
#include "engine/render/InlineShader.h"
#include "engine/render/ShaderManager.h"

namespace Gantry {

namespace {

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

// Puts back the texture bound on unit 0 and the active unit when it goes.
class TextureUnitKeeper {
public:
    explicit TextureUnitKeeper(const GLApi& gl) : gl_(gl) {
        gl_.GetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    }
    ~TextureUnitKeeper() {
        gl_.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        gl_.ActiveTexture(static_cast<GLenum>(unit_));
    }
    TextureUnitKeeper(const TextureUnitKeeper&) = delete;
    TextureUnitKeeper& operator=(const TextureUnitKeeper&) = delete;

private:
    const GLApi& gl_;
    GLint unit_ = GL_TEXTURE0;
    GLint texture_ = 0;
};

}  // namespace

DepthTarget& DepthTarget::GetInstance() {
    static DepthTarget instance;
    return instance;
}

void DepthTarget::Forget() {
    framebuffer_ = colour_ = depth_ = program_ = 0;
    positionAttribute_ = areaUniform_ = imageUniform_ = -1;
    width_ = height_ = 0;
    failed_ = false;
    api_ = nullptr;
}

void DepthTarget::Release() {
    // Names made through another table (a test's fake) are not this one's to delete.
    if (api_ == &Gl()) {
        const GLApi& gl = Gl();
        if (framebuffer_ != 0) gl.DeleteFramebuffers(1, &framebuffer_);
        if (depth_ != 0) gl.DeleteRenderbuffers(1, &depth_);
        if (colour_ != 0) gl.DeleteTextures(1, &colour_);
        if (program_ != 0) gl.DeleteProgram(program_);
    }
    Forget();
    nesting_ = 0;
    offScreen_ = false;
}

bool DepthTarget::MakeProgram() {
    if (program_ != 0) return true;
    const GLApi& gl = Gl();
    const GLuint program = LinkInlineProgram(gl, kCopyVertexSource, kCopyFragmentSource);
    if (program == 0) return false;
    positionAttribute_ = gl.GetAttribLocation(program, "a_position");
    areaUniform_ = gl.GetUniformLocation(program, "u_area");
    imageUniform_ = gl.GetUniformLocation(program, "u_image");
    if (positionAttribute_ < 0) {
        gl.DeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

bool DepthTarget::Prepare(int width, int height, bool alpha) {
    const GLApi& gl = Gl();
    if (api_ != &gl) Forget();
    api_ = &gl;
    if (failed_) return false;
    if (framebuffer_ != 0 && width == width_ && height == height_ && alpha == alpha_) return true;
    if (framebuffer_ == 0) {
        gl.GenFramebuffers(1, &framebuffer_);
        gl.GenTextures(1, &colour_);
        gl.GenRenderbuffers(1, &depth_);
    }
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    {
        TextureUnitKeeper keep(gl);
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    }
    GLint renderbuffer = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    width_ = width;
    height_ = height;
    alpha_ = alpha;
    if (complete && MakeProgram()) return true;
    WarningPrint("No off-screen depth buffer (%dx%d): 3D models draw without depth testing\n", width, height);
    failed_ = true;
    return false;
}

void DepthTarget::Begin() {
    if (nesting_++ > 0) return;
    const GLApi& gl = Gl();
    GLint depthBits = 0;
    gl.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits > 0) return;
    gl.GetIntegerv(GL_VIEWPORT, viewport_);
    if (viewport_[2] <= 0 || viewport_[3] <= 0 || viewport_[0] < 0 || viewport_[1] < 0) return;
    GLint alphaBits = 0;
    gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    // The target covers the framebuffer up to the viewport's far corner, so
    // the viewport and any scissor box apply to it unchanged.
    if (!Prepare(viewport_[0] + viewport_[2], viewport_[1] + viewport_[3], alphaBits > 0)) return;
    {
        TextureUnitKeeper keep(gl);
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, viewport_[0], viewport_[1], viewport_[0], viewport_[1],
                             viewport_[2], viewport_[3]);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLint depthMask = GL_TRUE;
    gl.GetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    if (depthMask == GL_FALSE) gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    if (depthMask == GL_FALSE) gl.DepthMask(GL_FALSE);
    offScreen_ = true;
}

void DepthTarget::End() {
    if (nesting_ == 0 || --nesting_ > 0) return;
    if (!offScreen_) return;
    offScreen_ = false;
    Gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    Composite();
}

void DepthTarget::Composite() {
    const GLApi& gl = Gl();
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
        gl.Uniform4f(areaUniform_, float(viewport_[0]) / float(width_), float(viewport_[1]) / float(height_),
                     float(viewport_[0] + viewport_[2]) / float(width_),
                     float(viewport_[1] + viewport_[3]) / float(height_));
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        if (blend != 0) gl.Disable(GL_BLEND);
        if (cull != 0) gl.Disable(GL_CULL_FACE);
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

}  // namespace Gantry
