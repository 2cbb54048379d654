// Named UI commands with text parameters, run from the command lists that
// screen files attach to component events.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/CommandParameters.h"

namespace Gantry {

class Component;

enum UICommandResult : int32_t {
    kUICommandContinue = 0,
    kUICommandSkipToElse = 1,  // a false condition
    kUICommandStop = 2,
};

class IUICommand {
public:
    virtual ~IUICommand() = default;
    virtual AsciiString GetName() const = 0;
    // Minimum in the low 16 bits, maximum in the high 16 bits.
    virtual uint32_t GetParameterCountRange() const = 0;
    virtual const AsciiString* GetParameterDefinitions(int32_t& count) const = 0;
    virtual int32_t Execute(Component* context, const CommandParameters& parameters) = 0;
};

struct UICommandParameters {
    UICommandParameters() = default;
    // Labels end at the first empty one; fewer labels than `optional` clears the record.
    UICommandParameters(int32_t optional, const char* l1 = nullptr, const char* l2 = nullptr,
                        const char* l3 = nullptr, const char* l4 = nullptr, const char* l5 = nullptr,
                        const char* l6 = nullptr, const char* l7 = nullptr);

    int32_t required = 0;
    int32_t optional = 0;
    std::vector<AsciiString> labels;
};

class UICommand : public IUICommand {
public:
    UICommand(const char* name, const UICommandParameters& parameters, const char* help = nullptr);

    AsciiString GetName() const override { return name_; }
    uint32_t GetParameterCountRange() const override;
    const AsciiString* GetParameterDefinitions(int32_t& count) const override;
    const AsciiString& GetHelp() const { return help_; }

    bool ValidateParameterCount(const CommandParameters& parameters) const;

    // The component a component parameter names: "this", "parent" and
    // "parentscreen" (any case) before a path separator, else a path from the UI root.
    static Component* ResolveTarget(Component* context, const char* path);
    static Component* ResolveScreen(Component* context, const char* path);

protected:
    AsciiString name_;
    int32_t required_ = 0;
    int32_t optional_ = 0;
    std::vector<AsciiString> labels_;
    AsciiString help_;
};

enum class UIDelegateCommandKind { Text, OptionalScreen, Component };

using UITextCommandHandler = Delegate<int32_t(Component*, const AsciiString&)>;
using UIScreenCommandHandler = Delegate<int32_t(Component*, bool, Component*)>;
using UIComponentCommandHandler = Delegate<int32_t(Component*, Component*)>;

// A command whose work is a handler of one resolved argument.
template <UIDelegateCommandKind Kind>
class UIDelegateCommand : public UICommand {
public:
    using Handler = std::conditional_t<Kind == UIDelegateCommandKind::Text, UITextCommandHandler,
                                       std::conditional_t<Kind == UIDelegateCommandKind::OptionalScreen,
                                                          UIScreenCommandHandler, UIComponentCommandHandler>>;

    UIDelegateCommand(const char* name, const Handler& handler, const char* help = nullptr)
        : UICommand(name, MakeParameters(), help), handler_(handler) {}

    int32_t Execute(Component* context, const CommandParameters& parameters) override {
        if (!ValidateParameterCount(parameters) || !handler_) return kUICommandContinue;
        if constexpr (Kind == UIDelegateCommandKind::Text) {
            static AsciiString argument;
            argument = parameters.empty() ? AsciiString() : parameters[0];
            return handler_(context, argument);
        } else if constexpr (Kind == UIDelegateCommandKind::OptionalScreen) {
            bool given = !parameters.empty();
            Component* screen = given ? ResolveScreen(context, parameters[0].CStr()) : nullptr;
            return handler_(context, given, screen);
        } else {
            Component* target = parameters.empty() ? nullptr : ResolveTarget(context, parameters[0].CStr());
            return handler_(context, target);
        }
    }

private:
    static UICommandParameters MakeParameters() {
        if constexpr (Kind == UIDelegateCommandKind::Text)
            return UICommandParameters(0, "Unknown");
        else if constexpr (Kind == UIDelegateCommandKind::OptionalScreen)
            return UICommandParameters(1, "Unknown");
        else
            return UICommandParameters(0, "Component");
    }

    int32_t argumentCount_ = 1;
    Handler handler_;
};

// The command registered under `name`, run with the parameters; 0 for a name
// nobody registered.
int32_t ExecuteUICommand(Component* context, const char* name, const CommandParameters& parameters);

// Registers the engine's own commands with the UI manager, which owns them.
void RegisterBuiltInUICommands();

// The label of a value parameter by property type number.
const char* GetValueParameterLabel(uint32_t propertyType);

}  // namespace Gantry
