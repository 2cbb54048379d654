/*
 * Replaces the GL function table with fakes that write each call down as text and imitate just
 * enough GL state for tests to read results back. A macro makes a logging fake for each function
 * in GANTRY_GL_FUNCTIONS; hand-written versions then call that fake and add names, buffer bytes,
 * RGBA textures, framebuffers and captured vertices. All of it lives in one shared State, reached
 * through g_state. A Scope has to exist before any GL call, since it resets that State and
 * installs the table, and its end puts the previous table back.
 */
#include "RecordingGL.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace RecordingGL {
namespace {

// Set by Get. The fakes use it without a null check, so Get has to run before the first call.
State* g_state = nullptr;
// Set by a fake just before RecordArgs, because the macro passes on a ready bracketed argument
// list with no room for the name.
const char* g_name = "";

// Strings are logged by content, in quotes. A writable char pointer picks the template below
// instead, so an output buffer is not read as text.
std::string Arg(const char* s) {
    return s ? std::string("\"") + s + "\"" : "null";
}
template <class T>
std::string Arg(T v) {
    if constexpr (std::is_pointer_v<T>) {
        // The address is left out because it changes from run to run and would spoil comparisons.
        return v ? "ptr" : "null";
    } else if constexpr (std::is_floating_point_v<T>) {
        char b[32];
        // %g keeps the text short: 1.0 is logged as 1 and 0.5 as 0.5.
        std::snprintf(b, sizeof(b), "%g", static_cast<double>(v));
        return b;
    } else {
        // Enums come out as decimal numbers, so GL_ARRAY_BUFFER reads 34962 in the log.
        return std::to_string(static_cast<long long>(v));
    }
}

// Builds the text that Count, Has and Find search, such as BindBuffer(34962,7), with commas and no
// spaces. The fold runs left to right, so arguments keep their order.
template <class... A>
void RecordArgs(A... a) {
    std::string s = g_name;
    s += '(';
    bool first = true;
    ((s += (first ? "" : ","), s += Arg(a), first = false), ...);
    s += ')';
    g_state->calls.push_back(s);
}

// Lets one macro serve all return types: void has no value to build, and other types give zero or
// null.
template <class R>
R DefaultValue() {
    if constexpr (!std::is_void_v<R>) return R{};
}

// For BindBuffer this defines FakeBindBuffer, which logs its arguments and returns the default
// value. It changes nothing in State but the log.
#define GANTRY_GL_FAKE(ret, name, params, args) \
    ret Fake##name params {                     \
        g_name = #name;                         \
        RecordArgs args;                        \
        return DefaultValue<ret>();             \
    }
GANTRY_GL_FUNCTIONS(GANTRY_GL_FAKE)
#undef GANTRY_GL_FAKE

GLuint CreateProgram() {
    FakeCreateProgram();
    // Programs, shaders, textures, buffers and framebuffers share one counter, so no two objects
    // made within a scope have the same name, and a mixed-up name shows in the log.
    return g_state->nextName++;
}
GLuint CreateShader(GLenum type) {
    FakeCreateShader(type);
    return g_state->nextName++;
}
void GenTextures(GLsizei n, GLuint* out) {
    FakeGenTextures(n, out);
    for (GLsizei i = 0; i < n; ++i) out[i] = g_state->nextName++;
}
void BindBuffer(GLenum target, GLuint name) {
    FakeBindBuffer(target, name);
    if (target == GL_ARRAY_BUFFER) g_state->boundArrayBuffer = name;
    if (target == GL_ELEMENT_ARRAY_BUFFER) g_state->boundElementBuffer = name;
}
// Returns the recorded bytes of the buffer bound to the target, creating an empty entry on first
// use. Null means that nothing is bound or that the target is not one of the two tracked.
std::vector<uint8_t>* BoundContents(GLenum target) {
    const GLuint name = target == GL_ARRAY_BUFFER           ? g_state->boundArrayBuffer
                        : target == GL_ELEMENT_ARRAY_BUFFER ? g_state->boundElementBuffer
                                                            : 0;
    return name != 0 ? &g_state->bufferContents[name] : nullptr;
}
void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    FakeBufferData(target, size, data, usage);
    std::vector<uint8_t>* bytes = BoundContents(target);
    if (bytes == nullptr) return;
    // The store is replaced as a whole, so an upload of 120 bytes after one of 200 leaves 120.
    // Null data leaves zeros, where real GL leaves the contents undefined.
    bytes->assign(size_t(size), 0);
    if (data != nullptr) std::memcpy(bytes->data(), data, size_t(size));
}
void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    FakeBufferSubData(target, offset, size, data);
    std::vector<uint8_t>* bytes = BoundContents(target);
    // A write past the end of the store is logged but changes nothing.
    if (bytes == nullptr || data == nullptr || size_t(offset + size) > bytes->size()) return;
    std::memcpy(bytes->data() + offset, data, size_t(size));
}
void GenBuffers(GLsizei n, GLuint* out) {
    FakeGenBuffers(n, out);
    for (GLsizei i = 0; i < n; ++i) out[i] = g_state->nextName++;
}
GLint Lookup(const std::map<std::string, GLint>& m, const char* name) {
    auto it = m.find(name);
    // -1 is GL's own answer for a name the program does not use.
    return it == m.end() ? -1 : it->second;
}
GLint GetAttribLocation(GLuint program, const GLchar* name) {
    FakeGetAttribLocation(program, name);
    return Lookup(g_state->attributes, name);
}
GLint GetUniformLocation(GLuint program, const GLchar* name) {
    FakeGetUniformLocation(program, name);
    return Lookup(g_state->uniforms, name);
}
// Reading the error clears it, as in GL. The call is not logged, so error polling does not disturb
// the recorded sequence.
GLenum GetError() {
    GLenum e = g_state->error;
    g_state->error = GL_NO_ERROR;
    return e;
}
// Answers the few queries the tests set up and gives 0 for the rest. The caller asks for the
// number of compressed formats first, because the list is written out in full.
void GetIntegerv(GLenum pname, GLint* data) {
    FakeGetIntegerv(pname, data);
    if (pname == GL_NUM_COMPRESSED_TEXTURE_FORMATS) {
        *data = static_cast<GLint>(g_state->compressedFormats.size());
    } else if (pname == GL_COMPRESSED_TEXTURE_FORMATS) {
        for (size_t i = 0; i < g_state->compressedFormats.size(); ++i)
            data[i] = g_state->compressedFormats[i];
    } else if (pname == GL_VIEWPORT) {
        std::memcpy(data, g_state->viewport, sizeof(g_state->viewport));
    } else if (pname == GL_ALPHA_BITS) {
        *data = g_state->alphaBits;
    } else {
        *data = 0;
    }
}
void GetProgramiv(GLuint program, GLenum pname, GLint* params) {
    FakeGetProgramiv(program, pname, params);
    *params = pname == GL_LINK_STATUS ? g_state->linkStatus : 0;
}
void GetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    FakeGetShaderiv(shader, pname, params);
    *params = pname == GL_COMPILE_STATUS ? g_state->compileStatus : 0;
}
const GLubyte* GetString(GLenum name) {
    FakeGetString(name);
    // The pointer leads into the State's own string, so it holds until extensions is changed or
    // the State is reset.
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(g_state->extensions.c_str());
    return reinterpret_cast<const GLubyte*>("recording");
}
void ShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    FakeShaderSource(shader, count, strings, lengths);
    std::string all;
    for (GLsizei i = 0; i < count; ++i) {
        // A missing or negative length means the piece ends at its null character. The pieces are
        // joined, so shaderSources has one entry per call.
        all += lengths && lengths[i] >= 0 ? std::string(strings[i], lengths[i]) : std::string(strings[i]);
    }
    g_state->shaderSources.push_back(all);
}

// Makes the next failUploads uploads report GL_OUT_OF_MEMORY: with 2, two uploads set the error
// and the third does not. The error stays until GetError collects it.
void FailUpload() {
    if (g_state->failUploads > 0) {
        --g_state->failUploads;
        g_state->error = GL_OUT_OF_MEMORY;
    }
}
void BindTexture(GLenum target, GLuint name) {
    FakeBindTexture(target, name);
    if (target == GL_TEXTURE_2D) g_state->boundTexture = name;
}
void TexImage2D(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                const void* p) {
    FakeTexImage2D(t, l, i, w, h, b, f, ty, p);
    FailUpload();
    // Contents are kept for level 0 alone, which is what ReadPixels serves.
    if (t != GL_TEXTURE_2D || l != 0) return;
    // Only RGBA bytes are kept; a texture of another format reads back nothing.
    if (f != GL_RGBA || ty != GL_UNSIGNED_BYTE) {
        // Dropping the old entry keeps a later readback from returning pixels of the earlier
        // format.
        g_state->textures.erase(g_state->boundTexture);
        return;
    }
    State::TextureContents& tex = g_state->textures[g_state->boundTexture];
    tex.width = w;
    tex.height = h;
    tex.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    if (p != nullptr) std::memcpy(tex.rgba.data(), p, tex.rgba.size());
}
// Copies tightly packed RGBA rows into the stored level. In a texture 8 pixels wide, x 2 and y 1
// start at byte (1 x 8 + 2) x 4 = 40. Rows below the texture are cut off, and a rectangle that
// sticks out sideways writes nothing.
void TexSubImage2D(GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
                   const void* p) {
    FakeTexSubImage2D(t, l, x, y, w, h, f, ty, p);
    auto it = g_state->textures.find(g_state->boundTexture);
    if (t != GL_TEXTURE_2D || l != 0 || f != GL_RGBA || ty != GL_UNSIGNED_BYTE || p == nullptr ||
        it == g_state->textures.end())
        return;
    State::TextureContents& tex = it->second;
    const uint8_t* src = static_cast<const uint8_t*>(p);
    for (GLsizei row = 0; row < h && y + row < tex.height; ++row) {
        if (x < 0 || y + row < 0 || x + w > tex.width) break;
        std::memcpy(&tex.rgba[(size_t(y + row) * size_t(tex.width) + size_t(x)) * 4],
                    src + size_t(row) * size_t(w) * 4, size_t(w) * 4);
    }
}
void DeleteTextures(GLsizei n, const GLuint* names) {
    FakeDeleteTextures(n, names);
    // A framebuffer that still refers to a deleted texture is incomplete from here on, because the
    // status check looks for its contents.
    for (GLsizei i = 0; i < n; ++i) g_state->textures.erase(names[i]);
}
void GenFramebuffers(GLsizei n, GLuint* out) {
    FakeGenFramebuffers(n, out);
    for (GLsizei i = 0; i < n; ++i) out[i] = g_state->nextName++;
}
void BindFramebuffer(GLenum target, GLuint name) {
    FakeBindFramebuffer(target, name);
    // One binding is kept for all targets, so read and draw framebuffers are not told apart.
    g_state->boundFramebuffer = name;
}
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    FakeFramebufferTexture2D(target, attachment, textarget, texture, level);
    if (attachment == GL_COLOR_ATTACHMENT0) g_state->framebufferTextures[g_state->boundFramebuffer] = texture;
}
// Complete means that colour attachment 0 has a texture with recorded RGBA contents and that the
// test has not asked for failure through framebuffersIncomplete.
GLenum CheckFramebufferStatus(GLenum target) {
    FakeCheckFramebufferStatus(target);
    auto it = g_state->framebufferTextures.find(g_state->boundFramebuffer);
    const bool complete = !g_state->framebuffersIncomplete && it != g_state->framebufferTextures.end() &&
                          g_state->textures.count(it->second) != 0;
    return complete ? GLenum(GL_FRAMEBUFFER_COMPLETE) : GLenum(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT);
}
// Reads from the texture behind the bound framebuffer, in the row order of the upload. Where there
// is nothing to read, or from the first row outside the texture on, the caller's memory is left as
// it was.
void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty, void* p) {
    FakeReadPixels(x, y, w, h, f, ty, p);
    auto fb = g_state->framebufferTextures.find(g_state->boundFramebuffer);
    if (fb == g_state->framebufferTextures.end() || f != GL_RGBA || ty != GL_UNSIGNED_BYTE) return;
    auto it = g_state->textures.find(fb->second);
    if (it == g_state->textures.end()) return;
    const State::TextureContents& tex = it->second;
    uint8_t* dst = static_cast<uint8_t*>(p);
    for (GLsizei row = 0; row < h; ++row) {
        if (x < 0 || y + row < 0 || y + row >= tex.height || x + w > tex.width) break;
        std::memcpy(dst + size_t(row) * size_t(w) * 4,
                    &tex.rgba[(size_t(y + row) * size_t(tex.width) + size_t(x)) * 4], size_t(w) * 4);
    }
}
void CompressedTexImage2D(GLenum t, GLint l, GLenum i, GLsizei w, GLsizei h, GLint b, GLsizei n,
                          const void* p) {
    FakeCompressedTexImage2D(t, l, i, w, h, b, n, p);
    FailUpload();
}

void VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                         const void* p) {
    FakeVertexAttribPointer(index, size, type, norm, stride, p);
    // The buffer bound now is stored with the pointer, as in GL, so binding another one later does
    // not redirect this attribute.
    g_state->attributePointers[index] = {size, stride, p, g_state->boundArrayBuffer};
}
// Appends one vertex to a recorded draw, taking attribute 0 as three position floats and attribute
// 1 as two uv floats. Data that is absent or runs past the buffer adds nothing, so a short list in
// the draw points to a bad upload or offset.
void CaptureVertex(State::Draw& d, GLint vertex) {
    auto take = [&](GLuint index, int n, std::vector<float>& out) {
        auto it = g_state->attributePointers.find(index);
        if (it == g_state->attributePointers.end()) return;
        const State::Attribute& a = it->second;
        const uint8_t* base = nullptr;
        size_t offset = size_t(vertex) * a.stride;
        if (a.buffer != 0) {
            // The pointer is an offset into the buffer object's recorded bytes.
            const auto& bytes = g_state->bufferContents[a.buffer];
            offset += reinterpret_cast<uintptr_t>(a.pointer);
            if (offset + n * sizeof(float) > bytes.size()) return;
            base = bytes.data() + offset;
        } else {
            if (a.pointer == nullptr) return;
            // Client memory has no known size, so the caller's array must reach as far as the draw
            // does.
            base = static_cast<const uint8_t*>(a.pointer) + offset;
        }
        for (int i = 0; i < n; ++i) {
            float f;
            // Copied bytewise because an offset need not be aligned for a float.
            std::memcpy(&f, base + i * sizeof(float), sizeof(float));
            out.push_back(f);
        }
    };
    take(0, 3, d.positions);
    take(1, 2, d.uvs);
}
void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    FakeDrawArrays(mode, first, count);
    State::Draw d;
    d.mode = mode;
    // Vertices are captured at the draw itself, since a stream buffer may be overwritten by a
    // later one.
    for (GLint v = first; v < first + count; ++v) CaptureVertex(d, v);
    g_state->draws.push_back(std::move(d));
}
// Resolves the indices to vertices, so an indexed draw is recorded in the same form as a plain
// one. Only 16-bit indices are followed; with other types the draw is kept without vertices.
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    FakeDrawElements(mode, count, type, indices);
    State::Draw d;
    d.mode = mode;
    const uint8_t* base = static_cast<const uint8_t*>(indices);
    size_t available = base != nullptr ? size_t(count) * sizeof(uint16_t) : 0;
    if (g_state->boundElementBuffer != 0) {
        // The pointer is an offset into the element buffer's recorded bytes.
        const auto& bytes = g_state->bufferContents[g_state->boundElementBuffer];
        const size_t offset = reinterpret_cast<uintptr_t>(indices);
        base = offset <= bytes.size() ? bytes.data() + offset : nullptr;
        // Reading stops at the end of the buffer: 8 bytes with offset 4 leave 4, so a draw of 3
        // indices captures 2.
        available = offset <= bytes.size() ? bytes.size() - offset : 0;
    }
    for (GLsizei i = 0; i < count && type == GL_UNSIGNED_SHORT && (i + 1) * sizeof(uint16_t) <= available;
         ++i) {
        uint16_t index;
        std::memcpy(&index, base + size_t(i) * sizeof(uint16_t), sizeof(index));
        CaptureVertex(d, index);
    }
    g_state->draws.push_back(std::move(d));
}

// Fills the table with logging fakes in list order, which has to match the member order of GLApi,
// and then replaces those that need state. A stateful function not assigned here would be logged
// but have no effect.
Gantry::GLApi MakeTable() {
    Gantry::GLApi t = {
#define GANTRY_GL_FAKE_ENTRY(ret, name, params, args) &Fake##name,
        GANTRY_GL_FUNCTIONS(GANTRY_GL_FAKE_ENTRY)
#undef GANTRY_GL_FAKE_ENTRY
    };
    t.CreateProgram = &CreateProgram;
    t.CreateShader = &CreateShader;
    t.GenTextures = &GenTextures;
    t.GenBuffers = &GenBuffers;
    t.BindBuffer = &BindBuffer;
    t.BufferData = &BufferData;
    t.BufferSubData = &BufferSubData;
    t.GetAttribLocation = &GetAttribLocation;
    t.GetUniformLocation = &GetUniformLocation;
    t.GetError = &GetError;
    t.GetIntegerv = &GetIntegerv;
    t.GetProgramiv = &GetProgramiv;
    t.GetShaderiv = &GetShaderiv;
    t.GetString = &GetString;
    t.ShaderSource = &ShaderSource;
    t.TexImage2D = &TexImage2D;
    t.TexSubImage2D = &TexSubImage2D;
    t.BindTexture = &BindTexture;
    t.DeleteTextures = &DeleteTextures;
    t.GenFramebuffers = &GenFramebuffers;
    t.BindFramebuffer = &BindFramebuffer;
    t.FramebufferTexture2D = &FramebufferTexture2D;
    t.CheckFramebufferStatus = &CheckFramebufferStatus;
    t.ReadPixels = &ReadPixels;
    t.VertexAttribPointer = &VertexAttribPointer;
    t.DrawArrays = &DrawArrays;
    t.DrawElements = &DrawElements;
    t.CompressedTexImage2D = &CompressedTexImage2D;
    return t;
}

// Lives as long as the program, so the pointer given to SetGLApi stays valid for any scope.
const Gantry::GLApi kTable = MakeTable();

}  // namespace

// Counts calls that begin with the prefix, so "GenBuffers(" takes in any arguments while a closing
// bracket pins down the whole call.
size_t State::Count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

bool State::Has(const std::string& call) const {
    for (const auto& c : calls) {
        if (c == call) return true;
    }
    return false;
}

// Gives the index of the first match at or after from, or -1. Passing an earlier result plus one
// checks that one call follows another.
int State::Find(const std::string& prefix, size_t from) const {
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    }
    return -1;
}

State& Get() {
    static State state;
    g_state = &state;
    return state;
}

// The State is reset before the table goes in, so g_state is set when the first call arrives.
// Scopes may nest as far as the table goes, but they share one State, so an inner scope wipes the
// outer one's log.
Scope::Scope() {
    Get() = State();
    previous_ = Gantry::SetGLApi(&kTable);
}

// The State is left as it is, so the log can still be read through Get after the scope has ended.
Scope::~Scope() {
    Gantry::SetGLApi(previous_);
}

}  // namespace RecordingGL
