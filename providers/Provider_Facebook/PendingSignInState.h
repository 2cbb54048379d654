// The state value of a browser sign-in under way, kept in the device's own
// key store as the platform sign-in libraries keep it in the keychain: the
// game reopened by the sign-in's redirect still knows its own sign-in, and
// no other. The file is read only when a redirect asks for it and written
// only when the value changes, so a run without sign-ins never touches it.
#pragma once

#include <string>

namespace Tunemoor {

class PendingSignInState {
public:
    explicit PendingSignInState(const char* key) : key_(key) {}
    void Keep(const std::string& state);
    // The kept value, "" when none.
    std::string Recall();

private:
    const char* key_;
    // What the file holds, as far as this object has seen.
    std::string known_;
};

}  // namespace Tunemoor
