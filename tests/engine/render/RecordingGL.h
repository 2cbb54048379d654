// A recording stand-in for the GL driver: every call is kept as a line of
// text ("DrawArrays(5,0,4)"), queries answer from plain fields that a test
// sets. Install it with RecordingGL::Scope.
#pragma once

#include "engine/render/GLApi.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace RecordingGL {

struct State {
    std::vector<std::string> calls;
    std::string extensions = "GL_EXT_texture_compression_s3tc";
    std::vector<GLint> compressedFormats;
    GLint compileStatus = GL_TRUE;
    GLint linkStatus = GL_TRUE;
    GLenum error = GL_NO_ERROR;               // answered once by GetError, then cleared
    int failUploads = 0;                      // this many texture uploads raise GL_OUT_OF_MEMORY
    std::map<std::string, GLint> uniforms;    // name -> location; missing names answer -1
    std::map<std::string, GLint> attributes;  // name -> location
    std::vector<std::string> shaderSources;
    GLuint nextName = 1;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint alphaBits = 0;  // the framebuffer's, as GetIntegerv(GL_ALPHA_BITS) answers

    // Attributes as last set (client memory or array-buffer offsets), and for every DrawArrays or
    // DrawElements the vertices of attribute 0 (x, y, z) and 1 (u, v).
    struct Attribute {
        GLint size = 0;
        GLsizei stride = 0;
        const void* pointer = nullptr;
        GLuint buffer = 0;  // array buffer bound when the pointer was set
    };
    GLuint boundArrayBuffer = 0;
    GLuint boundElementBuffer = 0;  // DrawElements reads its indices from here when set
    std::map<GLuint, std::vector<uint8_t>> bufferContents;
    std::map<GLuint, Attribute> attributePointers;
    struct Draw {
        GLenum mode = 0;
        std::vector<float> positions;  // 3 per vertex
        std::vector<float> uvs;        // 2 per vertex
    };
    std::vector<Draw> draws;

    // The RGBA pixels of every texture made with RGBA bytes (TexImage2D, then
    // TexSubImage2D), read back by ReadPixels through a framebuffer that has
    // the texture as its colour.
    struct TextureContents {
        GLsizei width = 0;
        GLsizei height = 0;
        std::vector<uint8_t> rgba;
    };
    GLuint boundTexture = 0;
    GLuint boundFramebuffer = 0;
    std::map<GLuint, TextureContents> textures;
    std::map<GLuint, GLuint> framebufferTextures;  // framebuffer -> its colour texture
    bool framebuffersIncomplete = false;           // CheckFramebufferStatus answers incomplete

    void Clear() {
        calls.clear();
        draws.clear();
    }
    size_t Count(const std::string& prefix) const;
    bool Has(const std::string& call) const;
    // Index of the first call that starts with the prefix at or after `from`, or -1.
    int Find(const std::string& prefix, size_t from = 0) const;
};

State& Get();

// Installs the recording table for its lifetime, with a fresh state.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    State& state() { return Get(); }

private:
    const Gantry::GLApi* previous_;
};

}  // namespace RecordingGL
