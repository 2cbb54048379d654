// Every GL call of the renderer goes through this table, so that logic tests
// can swap in a recording fake while rendering tests use the real driver.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// X(return type, name, parameter list, argument list)
#define GANTRY_GL_FUNCTIONS(X)                                                                              \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                     \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                               \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                   \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                 \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                    \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                   \
      (target, size, data, usage))                                                                          \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),             \
      (target, offset, size, data))                                                                         \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                            \
    X(void, Clear, (GLbitfield mask), (mask))                                                               \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                         \
    X(void, ClearDepthf, (GLfloat d), (d))                                                                  \
    X(void, CompileShader, (GLuint shader), (shader))                                                       \
    X(void, CompressedTexImage2D,                                                                           \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,      \
       GLsizei imageSize, const void* data),                                                                \
      (target, level, internalformat, width, height, border, imageSize, data))                              \
    X(void, CopyTexSubImage2D,                                                                              \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,           \
       GLsizei height),                                                                                     \
      (target, level, xoffset, yoffset, x, y, width, height))                                               \
    X(GLuint, CreateProgram, (void), ())                                                                    \
    X(GLuint, CreateShader, (GLenum type), (type))                                                          \
    X(void, CullFace, (GLenum mode), (mode))                                                                \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                 \
    X(void, DeleteProgram, (GLuint program), (program))                                                     \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))              \
    X(void, DeleteShader, (GLuint shader), (shader))                                                        \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                             \
    X(void, DepthFunc, (GLenum func), (func))                                                               \
    X(void, DepthMask, (GLboolean flag), (flag))                                                            \
    X(void, Disable, (GLenum cap), (cap))                                                                   \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                              \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                    \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                   \
      (mode, count, type, indices))                                                                         \
    X(void, Enable, (GLenum cap), (cap))                                                                    \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                               \
    X(void, FramebufferRenderbuffer,                                                                        \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),                   \
      (target, attachment, renderbuffertarget, renderbuffer))                                               \
    X(void, FramebufferTexture2D,                                                                           \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                    \
      (target, attachment, textarget, texture, level))                                                      \
    X(void, FrontFace, (GLenum mode), (mode))                                                               \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                        \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                         \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))                      \
    X(void, GenTextures, (GLsizei n, GLuint * textures), (n, textures))                                     \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))                      \
    X(GLenum, GetError, (void), ())                                                                         \
    X(void, GetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                       \
    X(void, GetIntegerv, (GLenum pname, GLint * data), (pname, data))                                       \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog),       \
      (program, bufSize, length, infoLog))                                                                  \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params), (program, pname, params))         \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog),         \
      (shader, bufSize, length, infoLog))                                                                   \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))            \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                     \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                     \
    X(void, LinkProgram, (GLuint program), (program))                                                       \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                       \
    X(void, ReadPixels,                                                                                     \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),          \
      (x, y, width, height, format, type, pixels))                                                          \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),     \
      (target, internalformat, width, height))                                                              \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))              \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length), \
      (shader, count, string, length))                                                                      \
    X(void, TexImage2D,                                                                                     \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,       \
       GLenum format, GLenum type, const void* pixels),                                                     \
      (target, level, internalformat, width, height, border, format, type, pixels))                         \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))              \
    X(void, TexSubImage2D,                                                                                  \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,             \
       GLenum format, GLenum type, const void* pixels),                                                     \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                               \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0))                                        \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                          \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                    \
      (location, v0, v1, v2, v3))                                                                           \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))        \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),   \
      (location, count, transpose, value))                                                                  \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),   \
      (location, count, transpose, value))                                                                  \
    X(void, UseProgram, (GLuint program), (program))                                                        \
    X(void, VertexAttribPointer,                                                                            \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),   \
      (index, size, type, normalized, stride, pointer))                                                     \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

namespace Gantry {

// One plain function pointer for each entry of the list above, named without the gl prefix:
// Gl().Clear(mask) calls whatever the Clear member points at. The members have no default values,
// so a table built by hand must fill each one its callers reach; one left null crashes when
// called. Queries count as much as draws: FrameReplay branches on what GetIntegerv writes for the
// scissor test, and compares the viewport it reports before setting another, so a fake that writes
// nothing there leaves the caller's starting values to decide.
struct GLApi {
// Turns one list entry into one member declaration. X(void, BindBuffer, (GLenum target, GLuint
// buffer), (target, buffer)) becomes void(*BindBuffer)(GLenum target, GLuint buffer); and an entry
// without parameters, such as CreateProgram, becomes GLuint(*CreateProgram)(void);. The parameter
// list brings its own parentheses, which also keep its commas from splitting it into several macro
// arguments. The argument list is not used here; it serves expansions that write a forwarding
// call, where a function body has to pass its parameters on by name.
#define GANTRY_GL_MEMBER(ret, name, params, args) ret(*name) params;
    // Members come out in list order, and the driver's table is initialised by position from the
    // same list, so the two cannot drift apart. To add a GL call, add one X(...) entry: the member
    // and its driver pointer both follow from it, and any place in the list will do. The entry's
    // name must be the GL function's name less its gl prefix, because the driver's table pastes
    // the prefix back on to find the function. A table elsewhere that is filled by position must
    // follow the list's order as well.
    GANTRY_GL_FUNCTIONS(GANTRY_GL_MEMBER)
#undef GANTRY_GL_MEMBER
};

// The table in use: the driver's functions unless a test installed its own.
const GLApi& Gl();
// Installs a table (null restores the driver's); returns the previous one.
const GLApi* SetGLApi(const GLApi* api);
// The driver's own table, whichever one is installed. A fake that records a call and then passes
// it on must go through this one: Gl().Clear inside an installed Clear would call itself without
// end, while DriverGLApi().Clear reaches the driver. It is also a full starting point for a
// partial fake: copy it, replace only the members of interest, and install the copy for as long as
// it lives. The members carry no user pointer, so what a replacement records has to sit in static
// or global storage.
const GLApi& DriverGLApi();

}  // namespace Gantry
