// A GL table whose calls do nothing, so fuzz targets that upload need no context.
#pragma once

#include "engine/core/Debug.h"
#include "engine/render/GLApi.h"

namespace FuzzGL {

template <typename T>
T Zero() {
    return T();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define GANTRY_FUZZ_NOOP(ret, name, params, args) \
    inline ret Noop##name params {                \
        return Zero<ret>();                       \
    }
GANTRY_GL_FUNCTIONS(GANTRY_FUZZ_NOOP)
#undef GANTRY_FUZZ_NOOP
#pragma GCC diagnostic pop

inline const Gantry::GLApi& NoopGL() {
    static Gantry::GLApi api = [] {
        Gantry::GLApi a;
#define GANTRY_FUZZ_SET(ret, name, params, args) a.name = &Noop##name;
        GANTRY_GL_FUNCTIONS(GANTRY_FUZZ_SET)
#undef GANTRY_FUZZ_SET
        return a;
    }();
    return api;
}

inline void Quiet(const char*) {}

// Debug output off and GL calls going nowhere: the start of every input of a
// target that uploads.
inline void StartWithoutGL() {
    Gantry::SetDebugSink(&Quiet);
    Gantry::SetGLApi(&NoopGL());
}

}  // namespace FuzzGL
