// Reports for an attached UI debugger: property changes and animation starts,
// progress and stops, as tagged big-endian records.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ParamBlock.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class BinaryWriter;

// The channel a debugger listens on; only its name is used.
struct UIDebugChannel {
    AsciiString name;
};

enum : uint32_t {
    kUIDebugPropertyChanged = 6,
    kUIDebugAnimationStarted = 18,
    kUIDebugAnimationStopped = 19,
    kUIDebugAnimationProgress = 21,
};

class UIDebugMessage {
public:
    static constexpr uint32_t kTag = 0x4245504D;
    static constexpr uint32_t kHeaderSize = 20;

    explicit UIDebugMessage(uint32_t kind);
    virtual ~UIDebugMessage() = default;
    virtual void AppendParameters(std::vector<ParamBlock>& blocks) const = 0;

    uint32_t time = 0;
    uint32_t kind = 0;
};

class UIDebugPropertyChanged : public UIDebugMessage {
public:
    UIDebugPropertyChanged() : UIDebugMessage(kUIDebugPropertyChanged) {}
    void AppendParameters(std::vector<ParamBlock>& blocks) const override;
    AsciiString path, property, variant, value;
};

// Started and progress carry the position; stopped does not.
class UIDebugAnimationMessage : public UIDebugMessage {
public:
    explicit UIDebugAnimationMessage(uint32_t kind) : UIDebugMessage(kind) {}
    void AppendParameters(std::vector<ParamBlock>& blocks) const override;
    AsciiString path, animation;
    int32_t positionMs = 0;
};

// A text block: the characters and a NUL; an empty text has no payload.
ParamBlock MakeTextParamBlock(const char* text);

void SerializeUIDebugMessage(const UIDebugMessage& message, BinaryWriter& writer);
void SendUIDebugMessage(const UIDebugChannel* channel, const UIDebugMessage& message);

void ReportPropertyChanged(const UIDebugChannel* channel, const char* path, const char* property,
                           const char* variant, const char* value);
void ReportAnimationStarted(const UIDebugChannel* channel, const char* path, const char* animation,
                            int32_t positionMs);
void ReportAnimationStopped(const UIDebugChannel* channel, const char* path, const char* animation);
void ReportAnimationProgress(const UIDebugChannel* channel, const char* path, const char* animation,
                             int32_t positionMs);

}  // namespace Gantry
