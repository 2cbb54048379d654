/*
 * Defines the engine's built-in UI commands and hands them to the UI manager. A command turns text
 * parameters into a call on a component, the UI manager or the sound manager, and its result tells
 * the caller whether to continue. Subclasses of LightCommand have their parameter count checked by
 * the base and do their work in Run; direct subclasses of UICommand check the count in their own
 * Execute; the free functions near the end are handlers that UIDelegateCommand calls with an
 * argument it has already resolved. A wrong parameter count does nothing and returns
 * kUICommandContinue.
 */
#include <cstring>
#include <memory>

#include "engine/core/text/PropertyValueText.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/commands/UICommand.h"

namespace Gantry {

namespace {

// Commands without data of their own. Their parameters come from screen
// files, so a list outside the declared range does nothing.
class LightCommand : public IUICommand {
public:
    // The labels only describe the parameters; Execute checks against required and optional.
    // Nothing compares the two, so a subclass must pass required + optional labels itself, as
    // PlayAnimation does with 2 + 1 and three labels.
    LightCommand(const char* name, int32_t required, int32_t optional, std::vector<AsciiString> labels)
        : name_(name), required_(required), optional_(optional), labels_(std::move(labels)) {}

    AsciiString GetName() const override { return name_; }
    // Packs the minimum into the low half and the maximum, not the optional count, into the high
    // half: required 2 and optional 1 give 0x00030002.
    uint32_t GetParameterCountRange() const override {
        return (static_cast<uint32_t>(required_) & 0xFFFFu) |
               (static_cast<uint32_t>(required_ + optional_) << 16);
    }
    // The returned array belongs to the command and is valid only while the command lives; with no
    // labels the count is 0 and the pointer null.
    const AsciiString* GetParameterDefinitions(int32_t& count) const override {
        count = static_cast<int32_t>(labels_.size());
        return labels_.empty() ? nullptr : labels_.data();
    }
    // The count check comes before Run, so a subclass may index p[0] to p[required_ - 1] freely
    // but must test p.size() before it reads an optional parameter.
    int32_t Execute(Component* context, const CommandParameters& parameters) override {
        int32_t n = static_cast<int32_t>(parameters.size());
        if (n < required_ || n > required_ + optional_) return kUICommandContinue;
        return Run(context, parameters);
    }

protected:
    virtual int32_t Run(Component* context, const CommandParameters& p) = 0;

    AsciiString name_;
    int32_t required_;
    int32_t optional_;
    std::vector<AsciiString> labels_;
};

// Sets one property from text. T selects both the parser and the typed property lookup, so the
// same property name may need a different SetProperty command depending on its type.
template <typename T>
class SetPropertyCommand : public LightCommand {
public:
    SetPropertyCommand(const char* name, const char* valueLabel)
        : LightCommand(name, 3, 0, {"Component", "Property", valueLabel}) {}

protected:
    int32_t Run(Component* context, const CommandParameters& p) override {
        Component* target = UICommand::ResolveTarget(context, p[0].CStr());
        if (!target) return kUICommandContinue;
        // Value-initialised so that the parser starts from a defined value.
        T value{};
        ParsePropertyValue(p[2].CStr(), value);
        // A component without a property of this name and type is left alone, and the command list
        // still continues.
        if (BindableProperty<T>* property = target->FindProperty<T>(p[1].CStr())) property->SetValue(value);
        return kUICommandContinue;
    }
};

// Starts from false, which is the result whenever the parser leaves the value untouched.
bool ParseBool(const AsciiString& text) {
    bool value = false;
    ParsePropertyValue(text.CStr(), value);
    return value;
}

// Starts an animation on one component, or through the UI manager when the first parameter is
// "root".
class PlayAnimationCommand : public LightCommand {
public:
    PlayAnimationCommand() : LightCommand("PlayAnimation", 2, 1, {"Component", "Animation", "Bool"}) {}

protected:
    int32_t Run(Component* context, const CommandParameters& p) override {
        // "root" is compared with case, unlike the keywords in ResolveTarget, and is tested first
        // because ResolveTarget would treat it as an ordinary path. The optional third parameter
        // is not read on this route.
        if (std::strcmp(p[0].CStr(), "root") == 0) {
            UIManager::GetInstance().PlayAnimationOnScreens(p[1].CStr());
            return kUICommandContinue;
        }
        Component* target = UICommand::ResolveTarget(context, p[0].CStr());
        if (!target) return kUICommandContinue;
        // With two parameters the call is recursive; a third one decides it by its text.
        bool recursive = p.size() == 3 ? ParseBool(p[2]) : true;
        target->PlayAnimation(p[1].CStr(), recursive);
        return kUICommandContinue;
    }
};

// Mirrors PlayAnimation for a single component, with the same recursive default, but gives "root"
// no special meaning: it goes to ResolveTarget like other paths.
class StopAnimationCommand : public LightCommand {
public:
    StopAnimationCommand() : LightCommand("StopAnimation", 2, 1, {"Component", "Animation", "Bool"}) {}

protected:
    int32_t Run(Component* context, const CommandParameters& p) override {
        Component* target = UICommand::ResolveTarget(context, p[0].CStr());
        if (!target) return kUICommandContinue;
        bool recursive = p.size() == 3 ? ParseBool(p[2]) : true;
        target->StopAnimation(p[1].CStr(), recursive);
        return kUICommandContinue;
    }
};

// Works as a condition in a command list: the result is kUICommandContinue only when the target's
// finished animation has exactly this name, case included.
class IsAnimFinishedCommand : public LightCommand {
public:
    IsAnimFinishedCommand() : LightCommand("IsAnimFinished", 2, 0, {"Component", "Animation"}) {}

protected:
    int32_t Run(Component* context, const CommandParameters& p) override {
        Component* target = UICommand::ResolveTarget(context, p[0].CStr());
        // A missing target counts as not finished, so the result is stop here, where the other
        // animation commands continue.
        if (!target) return kUICommandStop;
        return std::strcmp(target->GetFinishedAnimationName().CStr(), p[1].CStr()) == 0 ? kUICommandContinue
                                                                                        : kUICommandStop;
    }
};

class PlaySoundCommand : public LightCommand {
public:
    PlaySoundCommand() : LightCommand("PlaySound", 1, 0, {"String"}) {}

protected:
    int32_t Run(Component*, const CommandParameters& p) override {
        SoundManager::GetInstance().PlaySound(p[0].CStr(), nullptr, 0.0f);
        return kUICommandContinue;
    }
};

// One parameter starts the music directly; a second one turns the call into a cross-fade over that
// many seconds.
class PlayMusicCommand : public LightCommand {
public:
    PlayMusicCommand() : LightCommand("PlayMusic", 1, 1, {"String", "Number"}) {}

protected:
    int32_t Run(Component*, const CommandParameters& p) override {
        // The base has already limited the count to 1 or 2, so the else branch can read p[1].
        if (p.size() == 1) {
            SoundManager::GetInstance().PlayMusic(p[0].CStr());
        } else {
            float seconds = 0.0f;
            ParsePropertyValue(p[1].CStr(), seconds);
            SoundManager::GetInstance().CrossFadeMusic(p[0].CStr(), seconds);
        }
        return kUICommandContinue;
    }
};

// The outgoing screen is resolved here; the transition itself and its
// completion belong to the screen class.
class TransitionToScreenCommand : public LightCommand {
public:
    TransitionToScreenCommand() : LightCommand("TransitionToScreen", 2, 0, {"Screen", "Screen"}) {}

protected:
    int32_t Run(Component* context, const CommandParameters& p) override {
        Component* outgoing = nullptr;
        // "this" in any case means the screen that owns the context, not the context itself;
        // without a context there is no outgoing screen.
        if (strcasecmp(p[0].CStr(), "this") == 0) {
            outgoing = context ? context->FindOwningScreen() : nullptr;
        } else {
            Component* found = UIManager::GetInstance().FindComponent(p[0].CStr());
            // A path may lead to any kind of component, so the type is tested before the result is
            // used as a screen.
            outgoing = (found && found->IsA(kComponentScreenTypeId)) ? found : nullptr;
        }
        // The incoming screen is passed on as text, unresolved. Without an outgoing screen no
        // transition begins.
        if (outgoing) UIManager::GetInstance().BeginScreenTransition(outgoing, p[1]);
        return kUICommandContinue;
    }
};

// Derives from UICommand directly, so no base class checks the count before Execute. Four labels
// with one optional give a range of 3 to 4, which the test in Execute must match.
class PlayAnimationDelayedCommand : public UICommand {
public:
    PlayAnimationDelayedCommand()
        : UICommand("PlayAnimationDelayed",
                    UICommandParameters(1, "Component", "Animation", "Number", "Value"),
                    "Plays the specified animation after the specified delay.") {}
    int32_t Execute(Component* context, const CommandParameters& p) override {
        if (p.size() != 3 && p.size() != 4) return kUICommandContinue;
        uint32_t delay = 0;
        ParsePropertyValue(p[2].CStr(), delay);
        Component* target = ResolveTarget(context, p[0].CStr());
        if (!target) return kUICommandContinue;
        // The recursive flag is the fourth parameter here, after the delay, and defaults to true
        // when left out.
        bool recursive = p.size() < 4 ? true : ParseBool(p[3]);
        target->PlayAnimationDelayed(p[1].CStr(), delay, recursive);
        return kUICommandContinue;
    }
};

const char kSendMessageHelp[] =
    "SendMessage\n  Used to send a message to the UIManager, which then broadcasts to all listeners.\n"
    "  Parameters:\n    MessageType        - The type of the message, from the UIMessageType enum, typically "
    "'custom'\n    (Optional) Message - The content of the message, passed to the listeners.";

// Broadcasts a message built from text, and lets the outcome of the broadcast decide whether the
// command list goes on.
class SendMessageCommand : public UICommand {
public:
    SendMessageCommand()
        : UICommand("SendMessage", UICommandParameters(1, "String", "String"), kSendMessageHelp) {}
    int32_t Execute(Component* context, const CommandParameters& p) override {
        if (p.size() != 1 && p.size() != 2) return kUICommandContinue;
        UIMessageType type = ParseMessageType(p[0].CStr());
        // Type numbers outside 1 to 9 are dropped before anything is broadcast, and the list
        // continues.
        if (type < 1 || type > 9) return kUICommandContinue;
        // Lives on the stack, and the message holds only its address, so a listener must not keep
        // the data pointer after the broadcast returns.
        UIMessageDataText data(p.size() == 2 ? p[1] : AsciiString());
        UIMessage message;
        message.type = static_cast<uint32_t>(type);
        // The sender travels twice: as its id hash, 0 without a context, and as its pointer in
        // word2.
        message.word1 = context ? context->GetIdHash() : 0;
        message.word2 = reinterpret_cast<uintptr_t>(context);
        message.data = &data;
        return UIManager::GetInstance().BroadcastMessage(message) ? kUICommandContinue : kUICommandStop;
    }
};

const char kInvalidateLayoutHelp[] =
    "InvalidateLayout\n  Calls InvalidateLayout on the specified component.\n"
    "  If not a ComponentVisual, the command is ignored and a warning is logged.\n  Parameters:\n"
    "    (Optional) ComponentPath - The path to the component, if not specified, the current component is "
    "used.";

// Takes at most one parameter; a missing or empty one means the context itself.
class InvalidateLayoutCommand : public UICommand {
public:
    InvalidateLayoutCommand()
        : UICommand("InvalidateLayout", UICommandParameters(1, "String"), kInvalidateLayoutHelp) {}
    int32_t Execute(Component* context, const CommandParameters& p) override {
        if (p.size() > 1) return kUICommandContinue;
        Component* target = (p.empty() || p[0].IsEmpty()) ? context : ResolveTarget(context, p[0].CStr());
        // Both the context and a resolved target can be null or not visual, so one test covers
        // both cases.
        if (target && target->IsA(kComponentVisualTypeId)) target->InvalidateLayout();
        return kUICommandContinue;
    }
};

const char kInvokeTriggerHelp[] =
    "InvokeTrigger - Gets the specified ComponentTrigger, and calls its' Fire() function.\n Parameters:\n  "
    "Component* - The target ComponentTrigger.\n";
const char kResetComponentHelp[] =
    "ResetComponent - Resets the component properties to their original loaded state.\n Parameters:\n  "
    "Component* - The target ComponentTrigger.\n";

int32_t DisplayScreen(Component*, const AsciiString& name) {
    UIManager::GetInstance().DisplayScreen(name.CStr());
    return kUICommandContinue;
}

int32_t LoadScreen(Component*, const AsciiString& name) {
    UIManager::GetInstance().LoadScreen(name.CStr());
    return kUICommandContinue;
}

// For "this" the owning screen is looked up and its id queued, so both branches give the manager
// text and not a pointer. Another name is queued without checking that such a screen exists.
int32_t RemoveScreen(Component* context, const AsciiString& name) {
    if (name == "this") {
        Component* screen = context ? context->FindOwningScreen() : nullptr;
        if (screen) UIManager::GetInstance().QueueScreenRemoval(screen->GetId().CStr());
        return kUICommandContinue;
    }
    UIManager::GetInstance().QueueScreenRemoval(name.CStr());
    return kUICommandContinue;
}
// The given flag separates a missing parameter from one that named no screen: the first falls back
// to the owning screen, the second leaves screen null and hides nothing.
int32_t HideScreen(Component* context, bool given, Component* screen) {
    if (!given) screen = context ? context->FindOwningScreen() : nullptr;
    // The operation is a replaceable hook and may be unset, in which case the command does
    // nothing.
    auto hide = UIManager::GetWidgetOperations().hideScreen;
    if (screen && hide) hide(screen);
    return kUICommandContinue;
}
// The target arrives resolved by UIDelegateCommand and is null when its path matched nothing. As
// in HideScreen, an unset hook makes this a no-op.
int32_t InvokeTrigger(Component*, Component* target) {
    auto fire = UIManager::GetWidgetOperations().fireTrigger;
    if (target && fire) fire(target);
    return kUICommandContinue;
}
int32_t ResetComponent(Component*, Component* target) {
    if (target) target->Reset();
    return kUICommandContinue;
}

}  // namespace

// The engine's own commands ("SetProperty_bool" ... "ResetComponent") are
// created here, in their fixed order.
void RegisterBuiltInUICommands() {
    // The three aliases fix the handler signature and the parameter count: Text and Component
    // commands take exactly one parameter, OptionalScreen takes none or one.
    UIManager& ui = UIManager::GetInstance();
    using TextCommand = UIDelegateCommand<UIDelegateCommandKind::Text>;
    using ScreenCommand = UIDelegateCommand<UIDelegateCommandKind::OptionalScreen>;
    using ComponentCommand = UIDelegateCommand<UIDelegateCommandKind::Component>;
    // One instantiation per value type. The labels agree with GetValueParameterLabel, so a new
    // property type needs changes in both places.
    ui.RegisterCommand(new SetPropertyCommand<bool>("SetProperty_bool", "Bool"));
    ui.RegisterCommand(new SetPropertyCommand<AsciiString>("SetProperty_string", "String"));
    ui.RegisterCommand(new SetPropertyCommand<Vector2>("SetProperty_vector2", "Vector"));
    ui.RegisterCommand(new SetPropertyCommand<Vector3>("SetProperty_vector3", "Vector"));
    ui.RegisterCommand(new SetPropertyCommand<float>("SetProperty_float", "Number"));
    ui.RegisterCommand(new SetPropertyCommand<Rotation>("SetProperty_rotation", "Vector"));
    ui.RegisterCommand(new SetPropertyCommand<int32_t>("SetProperty_int", "Number"));
    ui.RegisterCommand(new SetPropertyCommand<Colour>("SetProperty_colour", "Colour"));
    ui.RegisterCommand(new PlayAnimationCommand());
    ui.RegisterCommand(new PlayAnimationDelayedCommand());
    ui.RegisterCommand(new StopAnimationCommand());
    // The manager takes ownership of each command, so nothing here deletes them.
    ui.RegisterCommand(new TextCommand("DisplayScreen", TextCommand::Handler(&DisplayScreen), ""));
    ui.RegisterCommand(new TextCommand("LoadScreen", TextCommand::Handler(&LoadScreen), ""));
    ui.RegisterCommand(new ScreenCommand("HideScreen", ScreenCommand::Handler(&HideScreen), ""));
    ui.RegisterCommand(new TransitionToScreenCommand());
    ui.RegisterCommand(new TextCommand("RemoveScreen", TextCommand::Handler(&RemoveScreen), ""));
    ui.RegisterCommand(new IsAnimFinishedCommand());
    ui.RegisterCommand(new SendMessageCommand());
    ui.RegisterCommand(new PlaySoundCommand());
    ui.RegisterCommand(new PlayMusicCommand());
    ui.RegisterCommand(new InvalidateLayoutCommand());
    ui.RegisterCommand(
        new ComponentCommand("InvokeTrigger", ComponentCommand::Handler(&InvokeTrigger), kInvokeTriggerHelp));
    ui.RegisterCommand(new ComponentCommand("ResetComponent", ComponentCommand::Handler(&ResetComponent),
                                            kResetComponentHelp));
}

}  // namespace Gantry
