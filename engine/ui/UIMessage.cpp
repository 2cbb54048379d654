/*
 * Names UI messages, sorts them into category bits, prints their payloads and delivers them to
 * listener groups. Each payload constructor hands its base class a matching print function, which
 * UIMessageData::Print calls. A broadcast turns the message type into a category bit, tests it
 * against the groups in the order they were added, and raises the listeners of those that match
 * until one stops the walk. The name table and the group list are function-local statics built on
 * first use; the list holds plain pointers that nothing here deletes.
 */
#include "engine/ui/UIMessage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/platform/input/InputEvent.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// The map keys are views of the text passed to Add, not copies, so the names must outlive the
// table, as string literals do.
struct TypeNames {
    std::unordered_map<std::string_view, UIMessageType> byName;
    std::map<UIMessageType, const char*> byValue;

    void Add(const char* name, UIMessageType value) {
        byName[name] = value;
        byValue[value] = name;  // several names: the last one prints
    }

    // Order matters where values repeat: 1 is added as FirstValid, RealtimeMin and then Draw, so
    // it prints as Draw, while 4 prints as RealtimeMax. The other names still parse.
    TypeNames() {
        Add("Invalid", -1);
        Add("None", 0);
        Add("FirstValid", 1);
        Add("RealtimeMin", 1);
        Add("Draw", 1);
        Add("DrawComponent", 2);
        Add("Update", 3);
        Add("UpdateComponent", 4);
        Add("RealtimeMax", 4);
        Add("InputMin", 5);
        Add("TouchDown", 5);
        Add("TouchUp", 6);
        Add("HandleInput", 7);
        Add("InputMax", 7);
        Add("AnimationMin", 8);
        Add("AnimationDispatchEvent", 8);
        Add("AnimationMax", 8);
        Add("Command", 9);
    }
};

const TypeNames& MessageTypeNames() {
    static const TypeNames names;
    return names;
}

std::vector<UIMessageListenerGroup*>& Groups() {
    static std::vector<UIMessageListenerGroup*> groups = [] {
        std::vector<UIMessageListenerGroup*> initial;
        initial.reserve(16);
        return initial;
    }();
    return groups;
}

void PrintDraw(AsciiString& out, const UIMessageData& data) {
    out.Append("UIMessageDataDraw {");
    out.Append("layer = ").AppendInt(static_cast<const UIMessageDataDraw&>(data).layer).Append(";");
    out.Append(" }");
}

void PrintUpdate(AsciiString& out, const UIMessageData& data) {
    out.Append("UIMessageDataUpdate {");
    out.Append("dt = ").AppendFloat(static_cast<const UIMessageDataUpdate&>(data).dt).Append(";");
    out.Append(" }");
}

void PrintHandleInput(AsciiString& out, const UIMessageData& data) {
    out.Append("UIMessageDataHandleInput\n{\n");
    out.Append("  inputEvent = \n");
    const InputEvent* event = static_cast<const UIMessageDataHandleInput&>(data).inputEvent;
    if (event) {
        AsciiString text = InputEvent::ToString(*event);
        std::string_view rest(text.CStr());
        // Each pass takes one line together with its newline, so a multi-line event is indented by
        // two spaces throughout.
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
            out.Append("  ").Append(line);
            rest.remove_prefix(line.size());
        }
    }
    out.Append(";\n");
    out.Append(" }");
}

void PrintText(AsciiString& out, const UIMessageData& data) {
    out.Append(static_cast<const UIMessageDataText&>(data).text);
}

}  // namespace

UIMessageType ParseMessageType(const char* name) {
    if (!name) return kUIMessageInvalid;
    auto it = MessageTypeNames().byName.find(name);
    return it == MessageTypeNames().byName.end() ? kUIMessageInvalid : it->second;
}

const char* GetMessageTypeName(UIMessageType type) {
    auto it = MessageTypeNames().byValue.find(type);
    return it == MessageTypeNames().byValue.end() ? "Invalid" : it->second;
}

// The categories are single bits, so a group's mask can combine them: a mask of 3 takes types 1 to
// 7. Type 0 has no bit and matches no mask; a value outside 0 to 9, such as -1, gets the top bit.
uint32_t GetMessageCategory(UIMessageType type) {
    if (type >= 1 && type <= 4) return 1;
    if (type >= 5 && type <= 7) return 2;
    if (type == 8) return 4;
    if (type == 9) return 8;
    if (type == 0) return 0;
    return 0x80000000u;
}

void UIMessageData::Print(AsciiString& out) const {
    if (printer) {
        printer(out, *this);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "UIMessageData(%p)", static_cast<const void*>(this));
    out.Append(text);
}

// The print functions downcast without a check, so each constructor has to pass the one written
// for its own type.
UIMessageDataDraw::UIMessageDataDraw(int32_t layer) : UIMessageData(PrintDraw), layer(layer) {}
UIMessageDataUpdate::UIMessageDataUpdate(float dt) : UIMessageData(PrintUpdate), dt(dt) {}
UIMessageDataHandleInput::UIMessageDataHandleInput(const InputEvent* event)
    : UIMessageData(PrintHandleInput), inputEvent(event) {}
UIMessageDataText::UIMessageDataText(const AsciiString& text) : UIMessageData(PrintText), text(text) {}

void AddUIMessageListenerGroup(UIMessageListenerGroup* group) {
    if (group) Groups().push_back(group);
}

void RemoveUIMessageListenerGroup(UIMessageListenerGroup* group) {
    auto& groups = Groups();
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
}

bool BroadcastUIMessage(const UIMessage& message) {
    bool result = true;
    uint32_t category = GetMessageCategory(static_cast<UIMessageType>(message.type));
    // A listener may remove groups: walk a copy.
    std::vector<UIMessageListenerGroup*> groups = Groups();
    // A group that a listener removes is still visited in this walk, so it must stay alive until
    // the broadcast ends; one added meanwhile waits for the next message.
    for (UIMessageListenerGroup* group : groups) {
        int32_t status = 0;
        bool consumed = false;
        bool matches =
            group->exactType != 0 ? group->exactType == message.type : (group->categoryMask & category) != 0;
        if (matches && (!group->predicate || group->predicate(message) == 1))
            group->listeners.Raise(message, status, consumed);
        // Status 2 cancels the message and ends the walk. Setting consumed ends it too, but the
        // result stays true unless the status is also 2.
        result = status != 2;
        if (status == 2 || consumed) break;
    }
    return result;
}

bool UIManager::BroadcastMessage(const UIMessage& message) {
    return BroadcastUIMessage(message);
}

}  // namespace Gantry
