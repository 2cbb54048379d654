/*
 * Keeps one text under a key and remembers what was last seen there. Keep skips an unchanged
 * value; if a write based on the remembered value fails, it reads the stored one and tries once
 * more.
 */
#include "providers/Provider_Facebook/PendingSignInState.h"

#include "engine/services/users/KeyStore.h"

namespace Tunemoor {

void PendingSignInState::Keep(const std::string& state) {
    if (state == known_) return;
    if (!Gantry::LocalKeyStore::Write(key_, state, known_)) {
        // An earlier run left its own value there.
        std::string current;
        if (!Gantry::LocalKeyStore::Read(key_, current) ||
            !Gantry::LocalKeyStore::Write(key_, state, current))
            return;
    }
    // Not reached when writing fails, so a later Keep with the same value tries again.
    known_ = state;
}

std::string PendingSignInState::Recall() {
    std::string text;
    known_ = Gantry::LocalKeyStore::Read(key_, text) ? text : std::string();
    return known_;
}

}  // namespace Tunemoor
