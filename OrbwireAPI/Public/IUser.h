// What requests need of a library user. The user record itself (profile,
// data, sign-in) implements it.
#pragma once

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class IUser : public RefCounted {
public:
    // Null when the user is not signed in.
    virtual const char* GetAuthToken() const = 0;
};

}  // namespace Orbwire
