/*
 * Wraps a pthread mutex made recursive, so a thread that already holds it can lock again without
 * deadlocking.
 */
#include "engine/core/Mutex.h"

#include "engine/core/Debug.h"

namespace Gantry {

Mutex::Mutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int result = pthread_mutex_init(&m_mutex, &attributes);
    GANTRY_ASSERT(result == 0);
    // The attributes matter only during initialisation; destroying them leaves the mutex
    // untouched.
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
    pthread_mutex_destroy(&m_mutex);
}

void Mutex::Lock() {
    pthread_mutex_lock(&m_mutex);
}

void Mutex::Unlock() {
    pthread_mutex_unlock(&m_mutex);
}

bool Mutex::TryLock() {
    return pthread_mutex_trylock(&m_mutex) == 0;
}

}  // namespace Gantry
