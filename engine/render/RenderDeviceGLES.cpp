/*
 * Carries out the device's state changes on GL ES and records them in one process-wide cache,
 * which the getters read instead of asking GL. A frame runs through BeginFrame, FinishFrame and
 * EndFrame: the first takes the mutex, sizes the viewport and clears, the second has deferred
 * draws resolved, and the last releases the mutex. When a frame replay is installed, it may take
 * over the clear, and changes of culling or blending and depth clears tell it to stop deferring.
 */
#include "engine/render/RenderDeviceGLES.h"

#include "engine/platform/os/DeviceInfo.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/Matrix4.h"
#include "engine/render/ShaderManager.h"

namespace Gantry {
namespace {

// Process-wide cache of the state the device set.
struct GLStateCache {
    int depthTest = 0;
    int depthWrite = 0;
    int depthFunc = kDepthLess;
    int alphaTest = 0;
    int alphaFunc = kDepthGreater;
    uint8_t alphaReference = 0;
    int cullMode = kCullNone;
    int blendSrc = kBlendOne;
    int blendDst = kBlendOne;
    int blendEnabled = 0;
    int highResolution = -1;  // -1: the platform was not asked yet
};
GLStateCache g_state;
// A pointer rather than a direct call, so that tests can substitute their own answer.
RenderDeviceGLES::ScreenQuery g_screenQuery = &IsRetinaScreen;

// Both tables are indexed directly by the engine's values, so their order must stay that of the
// enum and of the filter index.
const GLenum kCompare[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kMinFilters[6] = {GL_NEAREST,
                               GL_LINEAR,
                               GL_NEAREST_MIPMAP_NEAREST,
                               GL_LINEAR_MIPMAP_NEAREST,
                               GL_NEAREST_MIPMAP_LINEAR,
                               GL_LINEAR_MIPMAP_LINEAR};

// The factor is 1/255, so 0 gives 0.0, 51 gives about 0.2 and 255 gives about 1.0.
float ByteToFloat(uint8_t b) {
    return b * 0.003921569f;
}

}  // namespace

// BeginFrame compares this matrix with the identity to decide whether the drawable is turned;
// starting from identity means unturned.
RenderDeviceGLES::RenderDeviceGLES() {
    Matrix4::Identity(DisplayRotation);
}

// Only the record returns to its defaults; no GL call is made. The screen is queried again at the
// next IsHighResolution.
void RenderDeviceGLES::ResetStateCache() {
    g_state = GLStateCache();
}

void RenderDeviceGLES::SetScreenQueryForTests(ScreenQuery query) {
    g_screenQuery = query != nullptr ? query : &IsRetinaScreen;
    // Forgetting the stored answer makes the new query take effect even if the old one has already
    // run.
    g_state.highResolution = -1;
}

bool RenderDeviceGLES::IsHighResolution() const {
    if (g_state.highResolution < 0) g_state.highResolution = g_screenQuery() ? 1 : 0;
    return g_state.highResolution == 1;
}

// Needs a current GL context, since it sets GL state and requests programs. The program results
// are not kept here; asking for them now lets the shader manager deal with them before the first
// draw.
void RenderDeviceGLES::Init(int, const char*, void*) {
    SetClearColour(clearColour_);
    Gl().ClearDepthf(1.0f);
    g_state.alphaFunc = kDepthGreater;
    Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl().CullFace(GL_BACK);
    ShaderManager& shaders = ShaderManager::GetInstance();
    shaders.GetProgram("gles1_vertex_unlit", 0, nullptr);
    shaders.GetProgram("gles1_vertex_unlit_notexture", 2, nullptr);
    shaders.GetProgram("gles1_vertex_simple2d", 3, nullptr);
}

void RenderDeviceGLES::BeginFrame() {
    int width = GetViewportWidth(), height = GetViewportHeight();
    if (view_ != nullptr) {
        width = view_->GetFramebufferWidth();
        height = view_->GetFramebufferHeight();
    }
    float identity[16];
    Matrix4::Identity(identity);
    if (Matrix4::Equal(DisplayRotation, identity)) {
        viewport_ = {0, 0, width, height};
    } else {
        // A framebuffer of 640 by 960 gives a viewport 960 wide and 640 high.
        viewport_ = {0, 0, height, width};  // the drawable is turned by 90 degrees
    }
    // The frame holds the mutex from here to EndFrame. A second BeginFrame of
    // an open frame takes it once more, for the EndFrame that pairs with it.
    mutex_.Lock();
    if (frameOpen_) return;
    frameOpen_ = true;
    // glClear leaves depth untouched while the depth mask is off, so writing must be on before the
    // clear below, whatever the last frame left set.
    Gl().DepthMask(GL_TRUE);
    Gl().DepthFunc(GL_LEQUAL);
    g_state.depthFunc = kDepthLessEqual;
    // A window of another shape than the picture holds it centred.
    const int32_t drawn[4] = {view_ != nullptr ? view_->GetPictureLeft() : 0,
                              view_ != nullptr ? view_->GetPictureBottom() : 0,
                              GetViewportWidth() / rasterDivisor_, GetViewportHeight() / rasterDivisor_};
    // The rectangle's size is divided in whole numbers: 640 by 480 with a divisor of 2 draws 320
    // by 240. The framebuffer binding is asked of GL only when a replay needs it.
    GLint framebuffer = 0;
    if (replay_ != nullptr) Gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // A deferred frame is cleared where it is drawn again, at its end.
    if (replay_ == nullptr || !replay_->BeginFrame(drawn, framebuffer, clearColour_))
        Gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The viewport does not bound glClear, so the clear above also reaches the margins around a
    // centred picture.
    Gl().Viewport(drawn[0], drawn[1], drawn[2], drawn[3]);
}

// Closes the frame but keeps the mutex; EndFrame must still follow to release it.
void RenderDeviceGLES::FinishFrame() {
    // A frame closed without its draws resolved still gets its pixels.
    ResolveFrame();
    frameOpen_ = false;
}

// Gives back one lock taken by BeginFrame, so each BeginFrame needs its own EndFrame on the same
// thread.
void RenderDeviceGLES::EndFrame() {
    if (ending_) return;
    ending_ = true;
    ending_ = false;
    mutex_.Unlock();
}

void RenderDeviceGLES::SetDisplayColour(const Colour& colour) {
    if (!(colour == displayColour_)) displayColour_ = colour;
}

// Only the value 1 turns the test on.
void RenderDeviceGLES::SetDepthTestEnabled(int flag) {
    g_state.depthTest = flag;
    if (flag == 1) {
        Gl().Enable(GL_DEPTH_TEST);
    } else {
        Gl().Disable(GL_DEPTH_TEST);
    }
}

void RenderDeviceGLES::SetDepthWrite(int flag) {
    g_state.depthWrite = flag;
    Gl().DepthMask(static_cast<GLboolean>(flag));
}

void RenderDeviceGLES::SetDepthFunc(int compare) {
    g_state.depthFunc = compare;
    // A comparison outside the enum falls back to GL_LESS rather than reading past the table.
    Gl().DepthFunc(compare >= kDepthNever && compare <= kDepthAlways ? kCompare[compare] : GL_LESS);
}

// The alpha test is only recorded, here and in SetAlphaFunc; no GL state changes, and the values
// take effect only through code that reads the getters.
void RenderDeviceGLES::SetAlphaTestEnabled(int flag) {
    g_state.alphaTest = flag;
}

void RenderDeviceGLES::SetAlphaFunc(int compare, uint8_t reference) {
    g_state.alphaFunc = compare;
    g_state.alphaReference = reference;
}

int RenderDeviceGLES::IsDepthTestEnabled() const {
    return g_state.depthTest;
}
int RenderDeviceGLES::GetDepthWrite() const {
    return g_state.depthWrite;
}
int RenderDeviceGLES::GetDepthFunc() const {
    return g_state.depthFunc;
}
int RenderDeviceGLES::IsAlphaTestEnabled() const {
    return g_state.alphaTest;
}
int RenderDeviceGLES::GetAlphaFunc() const {
    return g_state.alphaFunc;
}
uint8_t RenderDeviceGLES::GetAlphaReference() const {
    return g_state.alphaReference;
}

void RenderDeviceGLES::SetCullMode(int mode) {
    // Deferred draws inherit culling from the draw before them, not from their caller.
    if (replay_ != nullptr) replay_->StopDeferring(FrameReplay::Stop::StateChange);
    if (mode == kCullNone) {
        Gl().Disable(GL_CULL_FACE);
    } else if (mode == kCullFrontClockwise || mode == kCullFrontCounterClockwise) {
        Gl().Enable(GL_CULL_FACE);
        // Init has GL cull back faces, so the mode only picks which winding counts as front: with
        // GL_CW, counter-clockwise triangles are dropped.
        Gl().FrontFace(mode == kCullFrontClockwise ? GL_CW : GL_CCW);
    } else {
        // An unknown mode leaves GL and the cached mode as they were.
        return;
    }
    g_state.cullMode = mode;
}

int RenderDeviceGLES::GetCullMode() const {
    return g_state.cullMode;
}

// The cache keeps the engine's factors, not the GL ones, so the getters return what the caller
// passed.
void RenderDeviceGLES::SetBlendFunc(int source, int destination) {
    g_state.blendSrc = source;
    g_state.blendDst = destination;
    Gl().BlendFunc(MapBlendFactor(source), MapBlendFactor(destination));
}

int RenderDeviceGLES::GetBlendSrc() const {
    return g_state.blendSrc;
}
int RenderDeviceGLES::GetBlendDst() const {
    return g_state.blendDst;
}

void RenderDeviceGLES::SetBlendEnabled(int flag) {
    if (replay_ != nullptr) replay_->StopDeferring(FrameReplay::Stop::StateChange);
    // A repeated setting costs no GL call. This relies on the cache matching GL, so code that
    // switches GL_BLEND directly would make the skip wrong.
    if ((flag & 1) == g_state.blendEnabled) return;
    if (flag == 1) {
        Gl().Enable(GL_BLEND);
        g_state.blendEnabled = 1;
    } else {
        Gl().Disable(GL_BLEND);
        g_state.blendEnabled = 0;
    }
}

int RenderDeviceGLES::IsBlendEnabled() const {
    return g_state.blendEnabled;
}

// The edges come as top, bottom, left, right: (0, 480, 0, 640) asks the view for a framebuffer of
// 640 by 480. The GL viewport itself is not set here; BeginFrame does that.
void RenderDeviceGLES::SetViewport(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    viewport_.top = top;
    viewport_.bottom = bottom;
    viewport_.left = left;
    viewport_.right = right;
    if (view_ != nullptr) view_->CreateCustomFramebuffer(right - left, bottom - top);
}

void RenderDeviceGLES::ClearDepth() {
    // The clear goes to GL at once, so deferring has to end first; draws still held back would
    // otherwise land after a clear they were meant to precede.
    if (replay_ != nullptr) replay_->StopDeferring(FrameReplay::Stop::DepthClear);
    Gl().Clear(GL_DEPTH_BUFFER_BIT);
}

// The colour is also kept because BeginFrame hands it to the replay, which clears deferred frames
// itself.
void RenderDeviceGLES::SetClearColour(const Colour& colour) {
    clearColour_ = colour;
    Gl().ClearColor(ByteToFloat(colour.r), ByteToFloat(colour.g), ByteToFloat(colour.b),
                    ByteToFloat(colour.a));
}

unsigned RenderDeviceGLES::GetMagFilter() const {
    return magLinear_ ? GL_LINEAR : GL_NEAREST;
}

unsigned RenderDeviceGLES::GetMinFilter() const {
    // The initial index 3 gives GL_LINEAR_MIPMAP_NEAREST. An index out of range gives GL_LINEAR,
    // which needs no mipmaps.
    return minFilter_ >= 0 && minFilter_ <= 5 ? kMinFilters[minFilter_] : GL_LINEAR;
}

unsigned RenderDeviceGLES::GetWrapS() const {
    return wrapS_ ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

unsigned RenderDeviceGLES::GetWrapT() const {
    return wrapT_ ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

unsigned RenderDeviceGLES::GetDefaultFramebuffer() const {
    return view_ != nullptr ? view_->GetDefaultFramebuffer() : 0;
}

// Changes the texture currently bound to GL_TEXTURE_2D, since wrapping belongs to the texture in
// GL; the first argument is ignored. The mode is also remembered for GetWrapS.
void RenderDeviceGLES::SetTextureWrapS(int, int mode) {
    if (mode == 1) Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (mode == 0) Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    wrapS_ = mode;
}

void RenderDeviceGLES::SetTextureWrapT(int, int mode) {
    if (mode == 1) Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mode == 0) Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    wrapT_ = mode;
}

}  // namespace Gantry
