// The game's "Custom" UI command: screens pass one or two texts, and the
// command hands them on to whoever listens to OnExecuted.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/events/Event.h"
#include "engine/ui/commands/UICommand.h"

namespace Tunemoor {

class CustomUICommand : public Gantry::IUICommand {
public:
    // (argument count, first argument, second argument); a missing argument is "".
    using ExecutedEvent = Gantry::Event<Gantry::Delegate<void(int32_t, const char*, const char*)>>;
    static ExecutedEvent& OnExecuted();

    Gantry::AsciiString GetName() const override { return "Custom"; }
    // One to two arguments.
    uint32_t GetParameterCountRange() const override { return 0x20001; }
    const Gantry::AsciiString* GetParameterDefinitions(int32_t& count) const override;
    int32_t Execute(Gantry::Component* context, const Gantry::CommandParameters& parameters) override;
};

}  // namespace Tunemoor
