// What requests need of a library user. The user record itself (profile,
// data, sign-in) implements it.
#pragma once

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class IUser : public RefCounted {
public:
    // Null when the user is not signed in.
    virtual const char* GetAuthToken() const = 0;
    // 32 hexadecimal digits naming the user's folder on the device.
    virtual const char* GetGUID() const = 0;
    // The service's account id, or null before the account is known.
    virtual const char* GetOrbwireID() const = 0;
};

}  // namespace Orbwire
