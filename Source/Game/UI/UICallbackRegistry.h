// The screens' process-wide table of named UI callbacks. The game's screens
// register nothing in it yet; the UI start-up starts it so that later
// callbacks find it running.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"

namespace Tunemoor {

class UICallbackRegistry {
public:
    using Callback = Gantry::Delegate<void()>;

    static UICallbackRegistry& GetInstance();
    static void ResetForTests();

    virtual ~UICallbackRegistry() = default;
    virtual void Start() {}
    // Runs a callback handed in; an empty one does nothing.
    virtual void Invoke(const Callback& callback);
    virtual void Add(const std::string& name, const Callback& callback);
    // How many callbacks are registered under the name.
    size_t GetCount(const std::string& name) const;

private:
    std::map<std::string, std::vector<Callback>> callbacks_;
};

}  // namespace Tunemoor
