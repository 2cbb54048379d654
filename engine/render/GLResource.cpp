/*
 * Threads each live object onto one unlocked, doubly linked list from its constructor, newest
 * first, and takes it off in the destructor.
 */
#include "engine/render/GLResource.h"

namespace Gantry {
namespace {
GLResource* g_head = nullptr;
}

GLResource::GLResource() {
    m_next = g_head;
    if (g_head != nullptr) g_head->m_prev = this;
    g_head = this;
}

GLResource::~GLResource() {
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        g_head = m_next;
    }
    if (m_next != nullptr) m_next->m_prev = m_prev;
}

void GLResource::ReleaseAll() {
    // The next pointer is read after Release returns, so Release must not destroy its own object.
    for (GLResource* r = g_head; r != nullptr; r = r->m_next) r->Release();
}

void GLResource::RestoreAll() {
    for (GLResource* r = g_head; r != nullptr; r = r->m_next) r->Restore();
}

int GLResource::Count() {
    int n = 0;
    for (GLResource* r = g_head; r != nullptr; r = r->m_next) ++n;
    return n;
}

}  // namespace Gantry
