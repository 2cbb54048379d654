/*
 * Keeps one pointer to the table in use. Calls made through Gl() follow it, so swapping the
 * pointer redirects them at once without touching any caller.
 */
#include "engine/render/GLApi.h"

namespace Gantry {
namespace {

// Filled by position from the same list that declares the struct's members, so each driver
// function lands in the slot of its own name. No cast is made: a list entry whose signature
// differs from the GLES2 header's fails to compile here.
const GLApi kDriver = {
#define GANTRY_GL_DRIVER(ret, name, params, args) &gl##name,
    GANTRY_GL_FUNCTIONS(GANTRY_GL_DRIVER)
#undef GANTRY_GL_DRIVER
};

// Never null: it starts at the driver's table and SetGLApi turns null into that table, so Gl() can
// dereference it unchecked. It is read and written without a lock, so a swap must not run while
// another thread calls Gl().
const GLApi* g_current = &kDriver;

}  // namespace

const GLApi& Gl() {
    return *g_current;
}

const GLApi* SetGLApi(const GLApi* api) {
    const GLApi* old = g_current;
    // Only the address is kept, so an installed table must outlive its use, and editing one of its
    // members takes effect at the next call. A reference taken earlier from Gl() still names the
    // old table.
    g_current = api != nullptr ? api : &kDriver;
    return old;
}

const GLApi& DriverGLApi() {
    return kDriver;
}

}  // namespace Gantry
