// The process-wide list of objects that own GL objects. When the GL context
// goes away every member drops its GL names (Release) and makes them again
// when a context is back (Restore).
#pragma once

namespace Gantry {

class GLResource {
public:
    GLResource();
    virtual ~GLResource();
    GLResource(const GLResource&) = delete;
    GLResource& operator=(const GLResource&) = delete;

    virtual void Release() = 0;
    virtual void Restore() = 0;

    static void ReleaseAll();
    static void RestoreAll();
    static int Count();

private:
    GLResource* m_prev = nullptr;
    GLResource* m_next = nullptr;
};

}  // namespace Gantry
