/*
 * Fixes the byte layout of serialised UI debug messages, so that a change to field order, byte
 * order or block lengths shows up as a failure. Each message is written to memory and compared
 * byte for byte or by its total size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/io/BinaryStream.h"
#include "engine/ui/commands/UIDebugMessages.h"

using namespace Gantry;

namespace {

// The bytes are copied out because the writer and its buffer end with this function.
std::vector<uint8_t> Serialise(const UIDebugMessage& message) {
    BinaryWriter writer(4096, kEndianSwapped);
    SerializeUIDebugMessage(message, writer);
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

TEST(UIDebugMessages, AnimationStoppedIsSeventyThreeBytesInOrder) {
    UIDebugAnimationMessage message(kUIDebugAnimationStopped);
    message.time = 0x01020304;
    message.path = "a.b";
    message.animation = "show";
    // The header's last number, 53, counts the bytes after it: 12 for the list and 20 and 21 for
    // the text blocks. Each text length includes the terminating zero, so "a.b" is 4.
    const std::vector<uint8_t> expected = {
        'B', 'E', 'P', 'M', 0, 0, 0, 20, 1, 2, 3, 4, 0, 0, 0, 19, 0,   0,   0,   53,  // message header
        'B', 'E', 'M', 'B', 0, 0, 0, 12, 0, 0, 0, 2,                                  // block list
        'B', 'E', 'M', 'C', 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0, 19, 'a', '.', 'b', 0,   //
        'B', 'E', 'M', 'C', 0, 0, 0, 16, 0, 0, 0, 5, 0, 0, 0, 19, 's', 'h', 'o', 'w', 0,
    };
    EXPECT_EQ(Serialise(message), expected);
}

TEST(UIDebugMessages, EmptyTextsAndPositions) {
    UIDebugAnimationMessage message(kUIDebugAnimationProgress);
    message.time = 0;
    message.path = "a";
    message.positionMs = 1000;
    std::vector<uint8_t> bytes = Serialise(message);
    // Header 32, path block 18, empty name block 16, position block 20.
    ASSERT_EQ(bytes.size(), 32u + 18u + 16u + 20u);
    const std::vector<uint8_t> emptyName = {'B', 'E', 'M', 'C', 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 19};
    // The name block follows the 32 header bytes and 18 path bytes, and an empty text writes no
    // terminator.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 50, bytes.begin() + 66), emptyName);
    // 1000 is 0x3E8, stored with the high byte first.
    const std::vector<uint8_t> position = {0, 0, 0, 4, 0, 0, 0, 16, 0x00, 0x00, 0x03, 0xE8};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 74, bytes.end()), position);

    UIDebugPropertyChanged changed;
    changed.path = "a";
    changed.property = "x";
    changed.value = "1";
    // Four text blocks; the empty variant has no payload.
    EXPECT_EQ(Serialise(changed).size(), 32u + 18u + 18u + 16u + 18u);
    EXPECT_EQ(changed.kind, 6u);
}

}  // namespace
