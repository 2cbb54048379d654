// Getters that hand a counted object to the caller: one reference is added
// for the caller to release; null stays null.
#pragma once

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

template <typename T>
T* Hand(const RefPtr<T>& p) {
    if (p) p->AddRef();
    return p.Get();
}

}  // namespace Orbwire
