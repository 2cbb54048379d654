// Small pieces the provider's catalogue services share: the provider name
// they answer, the library user behind an engine user, and the list of
// engine callbacks a library notice is passed on to.
#pragma once

#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class User;
}
namespace Orbwire {
class User;
}

// "Provider_Orbwire" as the services' provider name.
const Gantry::AsciiString& OrbwireServiceProviderName();

// The library user held by the engine user's "Orbwire" component, or null
// (no user, no component, or a component without an online session).
Orbwire::User* OrbwireLibraryUser(Gantry::User* user);

// Engine callbacks without arguments, in the order added; one added twice is
// called twice. A callback may add or remove callbacks while being called:
// the firing walks a copy.
class ChangeCallbacks {
public:
    using Callback = Gantry::Delegate0<void>;

    void Add(const Callback& callback) { callbacks_.push_back(callback); }
    // Removes every equal entry.
    void Remove(const Callback& callback);
    void CallAll() const;
    size_t GetCount() const { return callbacks_.size(); }

private:
    std::vector<Callback> callbacks_;
};
