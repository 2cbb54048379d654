/*
 * Implements the shared parts of UI commands: parameter counts and labels, and the lookup of the
 * component or screen that a text parameter names. UICommandParameters derives the counts from the
 * labels, UICommand copies them, and ValidateParameterCount tests a call against them. Lookups try
 * keywords relative to the context first and otherwise ask the UI manager.
 */
#include "engine/ui/commands/UICommand.h"

#include <cstring>
#include <string_view>

#include "engine/ui/Component.h"
#include "engine/ui/ComponentPathText.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

// Required is whatever the labels leave after the optional ones, which are the last: four labels
// with an optional count of 1 give required 3.
UICommandParameters::UICommandParameters(int32_t optionalCount, const char* l1, const char* l2,
                                         const char* l3, const char* l4, const char* l5, const char* l6,
                                         const char* l7) {
    const char* given[] = {l1, l2, l3, l4, l5, l6, l7};
    for (const char* label : given) {
        if (!label || !*label) break;
        labels.emplace_back(label);
    }
    if (static_cast<int32_t>(labels.size()) < optionalCount) {
        // Both counts stay 0 along with the labels, and ValidateParameterCount accepts any number
        // of parameters for such a record.
        labels.clear();
        return;
    }
    optional = optionalCount;
    required = static_cast<int32_t>(labels.size()) - optionalCount;
}

UICommand::UICommand(const char* name, const UICommandParameters& parameters, const char* help)
    : name_(name),
      required_(parameters.required),
      optional_(parameters.optional),
      labels_(parameters.labels),
      help_(help) {}

uint32_t UICommand::GetParameterCountRange() const {
    return (static_cast<uint32_t>(required_) & 0xFFFFu) |
           (static_cast<uint32_t>(required_ + optional_) << 16);
}

const AsciiString* UICommand::GetParameterDefinitions(int32_t& count) const {
    count = static_cast<int32_t>(labels_.size());
    return labels_.empty() ? nullptr : labels_.data();
}

// A command that declares no parameters at all accepts any count; otherwise the count must lie
// between required and required + optional.
bool UICommand::ValidateParameterCount(const CommandParameters& parameters) const {
    int32_t n = static_cast<int32_t>(parameters.size());
    if (required_ > 0 && n < required_) return false;
    return required_ + optional_ == 0 || n <= required_ + optional_;
}

namespace {

enum class Prefix { None, Exact, WithPath };

// "keyword" alone, or "keyword" followed by a path separator, ignoring case.
Prefix MatchKeyword(std::string_view path, std::string_view keyword) {
    if (path.size() < keyword.size() || strncasecmp(path.data(), keyword.data(), keyword.size()) != 0)
        return Prefix::None;
    // Must precede the next line, which reads the character just after the keyword.
    if (path.size() == keyword.size()) return Prefix::Exact;
    // A longer word that merely begins with the keyword is no match: "parentscreen" does not match
    // "parent" and so reaches its own test later.
    return IsComponentPathSeparator(path[keyword.size()]) ? Prefix::WithPath : Prefix::None;
}

// Searches from the base with the rest of the path. If nothing follows the keyword and its
// separator, the result is null, not the base.
Component* FindBelow(Component* base, std::string_view path, size_t keywordLength) {
    if (!base) return nullptr;
    std::string_view rest = SkipLeadingDots(path, keywordLength);
    if (rest.empty()) return nullptr;
    return base->FindComponent(AsciiString(rest).CStr());
}

}  // namespace

// Once a keyword matches, its result is final: "parent" followed by a path gives null when there
// is no parent, and the search from the root is not tried.
Component* UICommand::ResolveTarget(Component* context, const char* text) {
    static const std::string_view kThis = "this", kParent = "parent", kParentScreen = "parentscreen";
    // A string_view must not be built from a null pointer, so null becomes an empty path and
    // resolves to nothing.
    std::string_view path = text ? std::string_view(text) : std::string_view();
    if (path.empty()) return nullptr;
    switch (MatchKeyword(path, kThis)) {
        case Prefix::Exact:
            return context;
        case Prefix::WithPath:
            return FindBelow(context, path, kThis.size());
        case Prefix::None:
            break;
    }
    Component* parent = context ? context->GetParent() : nullptr;
    switch (MatchKeyword(path, kParent)) {
        case Prefix::Exact:
            return parent;
        case Prefix::WithPath:
            return FindBelow(parent, path, kParent.size());
        case Prefix::None:
            break;
    }
    Component* screen = context ? context->FindOwningScreen() : nullptr;
    switch (MatchKeyword(path, kParentScreen)) {
        case Prefix::Exact:
            return screen;
        case Prefix::WithPath:
            return FindBelow(screen, path, kParentScreen.size());
        case Prefix::None:
            break;
    }
    return UIManager::GetInstance().FindComponent(text);
}

// Here "this" means the owning screen, while in ResolveTarget it means the context. Other paths
// must lead to a component of screen type, else the result is null.
Component* UICommand::ResolveScreen(Component* context, const char* path) {
    if (path && strcasecmp(path, "this") == 0) return context ? context->FindOwningScreen() : nullptr;
    Component* found = UIManager::GetInstance().FindComponent(path);
    return (found && found->IsA(kComponentScreenTypeId)) ? found : nullptr;
}

int32_t ExecuteUICommand(Component* context, const char* name, const CommandParameters& parameters) {
    return UIManager::GetInstance().ExecuteCommand(name, context, parameters);
}

// Several types share a label, such as Vector2, Vector3 and Rotation, so a label cannot be mapped
// back to one type.
const char* GetValueParameterLabel(uint32_t type) {
    switch (type) {
        case kPropertyTypeBool:
            return "Bool";
        case kPropertyTypeString:
            return "String";
        case kPropertyTypeVector2:
        case kPropertyTypeVector3:
        case kPropertyTypeRotation:
            return "Vector";
        case kPropertyTypeFloat:
        case kPropertyTypeInt:
            return "Number";
        case kPropertyTypeColour:
            return "Colour";
        default:
            return "Unknown";
    }
}

}  // namespace Gantry
