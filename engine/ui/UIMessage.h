// Messages the UI manager announces before it updates, draws or routes input,
// and the listener groups that may watch or cancel them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class Component;
struct InputEvent;

using UIMessageType = int32_t;

enum : int32_t {
    kUIMessageInvalid = -1,
    kUIMessageNone = 0,
    kUIMessageDraw = 1,
    kUIMessageDrawComponent = 2,
    kUIMessageUpdate = 3,
    kUIMessageUpdateComponent = 4,
    kUIMessageTouchDown = 5,
    kUIMessageTouchUp = 6,
    kUIMessageHandleInput = 7,
    kUIMessageAnimationDispatchEvent = 8,
    kUIMessageCommand = 9,
};

// Exact names; -1 for a name nobody registered.
UIMessageType ParseMessageType(const char* name);
// The name registered last for the value; "Invalid" for an unknown value.
const char* GetMessageTypeName(UIMessageType type);
uint32_t GetMessageCategory(UIMessageType type);

struct UIMessageData {
    using Printer = void (*)(AsciiString& out, const UIMessageData& data);

    explicit UIMessageData(Printer printer = nullptr) : printer(printer) {}
    virtual ~UIMessageData() = default;
    virtual void Print(AsciiString& out) const;

    Printer printer = nullptr;
};

struct UIMessageDataDraw : UIMessageData {
    explicit UIMessageDataDraw(int32_t layer);
    int32_t layer = 0;
};

struct UIMessageDataUpdate : UIMessageData {
    explicit UIMessageDataUpdate(float dt);
    float dt = 0.0f;
};

struct UIMessageDataHandleInput : UIMessageData {
    explicit UIMessageDataHandleInput(const InputEvent* event);
    const InputEvent* inputEvent = nullptr;
};

// The message text a "SendMessage" command carries.
struct UIMessageDataText : UIMessageData {
    explicit UIMessageDataText(const AsciiString& text);
    AsciiString text;
};

// The two context words are pointer-sized: the second may hold a component.
struct UIMessage {
    uint32_t type = 0;
    uintptr_t word1 = 0;
    uintptr_t word2 = 0;
    const UIMessageData* data = nullptr;
};

using UIMessageListener = Delegate<void(const UIMessage&, int32_t&, bool&)>;

struct UIMessageListenerGroup {
    Event<UIMessageListener> listeners;
    uint32_t categoryMask = 0;
    uint32_t exactType = 0;  // 0: the category mask decides
    int32_t (*predicate)(const UIMessage&) = nullptr;
};

// Nothing in the engine adds groups; tests and tools do through these.
void AddUIMessageListenerGroup(UIMessageListenerGroup* group);
void RemoveUIMessageListenerGroup(UIMessageListenerGroup* group);

// True to go on, false when a listener of the last group examined answered 2.
bool BroadcastUIMessage(const UIMessage& message);

// Whole milliseconds of UI time.
struct UITimeMs {
    uint32_t ms = 0;
    static UITimeMs FromSeconds(float seconds) { return {static_cast<uint32_t>(seconds * 1000.0f + 0.5f)}; }
    float ToSeconds() const { return static_cast<float>(ms) * 0.001f; }
    friend bool operator<(UITimeMs a, UITimeMs b) { return a.ms < b.ms; }
    friend bool operator==(UITimeMs a, UITimeMs b) { return a.ms == b.ms; }
};

}  // namespace Gantry
