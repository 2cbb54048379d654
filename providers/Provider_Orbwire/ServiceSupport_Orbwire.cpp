/*
 * Helpers shared by the services, which reach the signed-in library user through the engine user's
 * component and pass notices on through a callback list.
 */
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

#include <algorithm>

#include "engine/services/users/User.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const Gantry::AsciiString& OrbwireServiceProviderName() {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

Orbwire::User* OrbwireLibraryUser(Gantry::User* user) {
    if (user == nullptr) return nullptr;
    auto* component = static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName));
    return component != nullptr ? component->GetLibraryUser() : nullptr;
}

void ChangeCallbacks::Remove(const Callback& callback) {
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
}

void ChangeCallbacks::CallAll() const {
    // Adding to the vector during the walk could invalidate its iterators. A callback removed
    // meanwhile is still called this time, and an added one waits for the next.
    const std::vector<Callback> snapshot = callbacks_;
    for (const Callback& callback : snapshot) callback.Invoke();
}
