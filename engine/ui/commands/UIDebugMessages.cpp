/*
 * Turns UI changes into binary records and hands them to the default blob sink. The Report
 * functions fill a message object, SendUIDebugMessage serializes it into a temporary writer, and
 * the sink gets the bytes together with a hash of the channel name. Each message type adds its own
 * payload through AppendParameters, so the framing code does not depend on the concrete type.
 */
#include "engine/ui/commands/UIDebugMessages.h"

#include <cstring>
#include <ctime>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/text/HashName.h"

namespace Gantry {

namespace {
constexpr uint32_t kTextBlock = 19;
}

// The clock is read when the message is built, not when it is sent, and only the low 32 bits of
// the seconds are kept.
UIDebugMessage::UIDebugMessage(uint32_t kind)
    : time(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) & 0xFFFFFFFFu)), kind(kind) {}

ParamBlock MakeTextParamBlock(const char* text) {
    ParamBlock block;
    // A null pointer counts as length 0, the same as an empty text. Otherwise the stored size
    // includes the terminator, so "on" takes 3 bytes.
    size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        block.SetData(kTextBlock, 0, nullptr);
    else
        block.SetData(kTextBlock, static_cast<uint32_t>(length + 1), text);
    return block;
}

void UIDebugPropertyChanged::AppendParameters(std::vector<ParamBlock>& blocks) const {
    // The four texts are told apart by position only, so this order is part of the format.
    blocks.push_back(MakeTextParamBlock(path.CStr()));
    blocks.push_back(MakeTextParamBlock(property.CStr()));
    blocks.push_back(MakeTextParamBlock(variant.CStr()));
    blocks.push_back(MakeTextParamBlock(value.CStr()));
}

void UIDebugAnimationMessage::AppendParameters(std::vector<ParamBlock>& blocks) const {
    blocks.push_back(MakeTextParamBlock(path.CStr()));
    blocks.push_back(MakeTextParamBlock(animation.CStr()));
    if (kind != kUIDebugAnimationStopped) blocks.push_back(ParamBlock(positionMs));
}

void SerializeUIDebugMessage(const UIDebugMessage& message, BinaryWriter& writer) {
    std::vector<ParamBlock> blocks;
    message.AppendParameters(blocks);
    // The body size is written ahead of the blocks, so it has to be summed first. It covers the
    // group header and the stored blocks, but not the message's own 20 bytes, the five words from
    // the tag to the body size.
    uint32_t body = ParamBlockGroup::kHeaderSize;
    for (const ParamBlock& b : blocks) body += b.GetStoredSize();
    writer.WriteUInt32(UIDebugMessage::kTag);
    writer.WriteUInt32(UIDebugMessage::kHeaderSize);
    writer.WriteUInt32(message.time);
    writer.WriteUInt32(message.kind);
    writer.WriteUInt32(body);
    writer.WriteUInt32(ParamBlockGroup::kTag);
    writer.WriteUInt32(ParamBlockGroup::kHeaderSize);
    writer.WriteUInt32(static_cast<uint32_t>(blocks.size()));
    for (const ParamBlock& b : blocks) b.Write(writer);
}

void SendUIDebugMessage(const UIDebugChannel* channel, const UIDebugMessage& message) {
    BinaryWriter writer(4096, kEndianSwapped);
    SerializeUIDebugMessage(message, writer);
    // Without a channel the message is still delivered, under hash 0.
    uint32_t hash = channel ? HashName(channel->name.CStr()) : 0;
    GetDefaultBlobSink().Deliver(hash, writer.GetData(), writer.GetSize());
}

void ReportPropertyChanged(const UIDebugChannel* channel, const char* path, const char* property,
                           const char* variant, const char* value) {
    UIDebugPropertyChanged message;
    message.path = path;
    message.property = property;
    message.variant = variant;
    message.value = value;
    SendUIDebugMessage(channel, message);
}

namespace {
void ReportAnimation(uint32_t kind, const UIDebugChannel* channel, const char* path, const char* animation,
                     int32_t positionMs) {
    UIDebugAnimationMessage message(kind);
    message.path = path;
    message.animation = animation;
    message.positionMs = positionMs;
    SendUIDebugMessage(channel, message);
}
}  // namespace

void ReportAnimationStarted(const UIDebugChannel* channel, const char* path, const char* animation,
                            int32_t positionMs) {
    ReportAnimation(kUIDebugAnimationStarted, channel, path, animation, positionMs);
}

void ReportAnimationStopped(const UIDebugChannel* channel, const char* path, const char* animation) {
    // The 0 is a filler: AppendParameters writes no position for the stopped kind.
    ReportAnimation(kUIDebugAnimationStopped, channel, path, animation, 0);
}

void ReportAnimationProgress(const UIDebugChannel* channel, const char* path, const char* animation,
                             int32_t positionMs) {
    ReportAnimation(kUIDebugAnimationProgress, channel, path, animation, positionMs);
}

}  // namespace Gantry
