// The game's "Custom" UI command as the application registers it: it hands
// its texts and issuing component to the relay the screens listen to.
#pragma once

#include <vector>

#include "Source/Game/UI/CustomCommandRelay.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/commands/UICommand.h"

namespace Tunemoor::ScreenTesting {

class RelayingCustomCommand : public Gantry::IUICommand {
public:
    Gantry::AsciiString GetName() const override { return "Custom"; }
    uint32_t GetParameterCountRange() const override { return 0x20001; }
    const Gantry::AsciiString* GetParameterDefinitions(int32_t& count) const override {
        static const Gantry::AsciiString kTypes[2] = {"String", "String"};
        count = 2;
        return kTypes;
    }
    int32_t Execute(Gantry::Component* context, const Gantry::CommandParameters& p) override {
        CustomCommandRelay::Raise(context, p.size() > 0 ? p[0].CStr() : "", p.size() > 1 ? p[1].CStr() : "");
        return 1;
    }

    // Registers the command with the UI once.
    static void Register() {
        Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
        if (ui.FindCommand("Custom") == nullptr) ui.RegisterCommand(new RelayingCustomCommand);
    }
};

}  // namespace Tunemoor::ScreenTesting
