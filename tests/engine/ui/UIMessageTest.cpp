/*
 * Pins down the names, values and category bits of message types, the text of the data printers,
 * the time conversions and the broadcast over listener groups. In a broadcast the message's type
 * gives its category, a group's exact type, mask and predicate decide whether its listeners run,
 * and their answers decide whether later groups are asked. Groups are registered by address, so
 * they must be removed before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIMessage.h"

using namespace Gantry;

TEST(UIMessages, TypeNamesAndCategories) {
    struct Case {
        const char* name;
        int32_t value;
    } names[] = {{"Command", 9}, {"FirstValid", 1}, {"RealtimeMax", 4}, {"InputMin", 5}, {"AnimationMin", 8},
                 {"None", 0},    {"Invalid", -1},   {"custom", -1},     {"command", -1}};
    for (const Case& c : names) EXPECT_EQ(ParseMessageType(c.name), c.value) << c.name;
    EXPECT_EQ(ParseMessageType(nullptr), -1);

    // Names may share a value, of which one is printed: "InputMin" parses to 5, which prints as
    // "TouchDown". The index is value + 1, because the rows start at -1.
    const char* printed[] = {"Invalid",   "None",    "Draw",     "DrawComponent", "Update",  "RealtimeMax",
                             "TouchDown", "TouchUp", "InputMax", "AnimationMax",  "Command", "Invalid"};
    for (int32_t value = -1; value <= 10; ++value)
        EXPECT_STREQ(GetMessageTypeName(value), printed[value + 1]) << value;

    // Types 1 to 4 have bit 1, 5 to 7 bit 2, 8 bit 4 and 9 bit 8. None has no bit, and values
    // outside the range get the top bit.
    uint32_t categories[] = {0x80000000u, 0, 1, 1, 1, 1, 2, 2, 2, 4, 8, 0x80000000u};
    for (int32_t value = -1; value <= 10; ++value)
        EXPECT_EQ(GetMessageCategory(value), categories[value + 1]);
}

TEST(UIMessages, DataPrinters) {
    AsciiString draw, update;
    UIMessageDataDraw(2).Print(draw);
    UIMessageDataUpdate(0.5f).Print(update);
    EXPECT_STREQ(draw.CStr(), "UIMessageDataDraw {layer = 2; }");
    EXPECT_STREQ(update.CStr(), "UIMessageDataUpdate {dt = 0.500000; }");
    AsciiString plain;
    UIMessageData data;
    data.Print(plain);
    EXPECT_EQ(std::string(plain.CStr()).rfind("UIMessageData(", 0), 0u);
}

TEST(UIMessages, TimeConversions) {
    // This is 1.5 ms, which comes out as 2: the fraction is rounded, not cut off.
    EXPECT_EQ(UITimeMs::FromSeconds(0.0015f).ms, 2u);
    EXPECT_EQ(UITimeMs::FromSeconds(2.5f).ms, 2500u);
    EXPECT_FLOAT_EQ(UITimeMs{250}.ToSeconds(), 0.25f);
    EXPECT_TRUE(UITimeMs{1} < UITimeMs{2});
}

namespace {

struct Answering {
    int32_t status = 0;
    bool consume = false;
    int calls = 0;
    void On(const UIMessage&, int32_t& s, bool& consumed) {
        ++calls;
        s = status;
        consumed = consume;
    }
};

int32_t RejectAll(const UIMessage&) {
    return 0;
}

}  // namespace

TEST(UIMessages, BroadcastFollowsGroupOrderAndMatchingRules) {
    UIMessage update{3, 0, 0, nullptr};
    EXPECT_TRUE(BroadcastUIMessage(update));  // no groups

    Answering first, second, third;
    UIMessageListenerGroup byCategory, byType, filtered;
    byCategory.categoryMask = 1;
    byCategory.listeners.AddListener(&first, &Answering::On);
    byType.exactType = 9;
    byType.categoryMask = 1;  // ignored: the exact type decides
    byType.listeners.AddListener(&second, &Answering::On);
    filtered.categoryMask = 0xFFFFFFFFu;
    // The mask lets any category through, so only the predicate's 0 keeps this group silent.
    filtered.predicate = RejectAll;
    filtered.listeners.AddListener(&third, &Answering::On);
    AddUIMessageListenerGroup(&byCategory);
    AddUIMessageListenerGroup(&byType);
    AddUIMessageListenerGroup(&filtered);

    EXPECT_TRUE(BroadcastUIMessage(update));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(third.calls, 0);

    // A group answering 2 stops the broadcast and cancels.
    first.status = 2;
    EXPECT_FALSE(BroadcastUIMessage(update));
    EXPECT_EQ(second.calls, 0);

    // Consumed without 2 ends it, answering true.
    first.status = 0;
    first.consume = true;
    // Type 9 has category 8, outside the first group's mask of 1, so only the second group is
    // asked.
    UIMessage command{9, 0, 0, nullptr};
    EXPECT_TRUE(BroadcastUIMessage(command));
    EXPECT_EQ(second.calls, 1);
    second.status = 2;
    EXPECT_FALSE(BroadcastUIMessage(command));

    RemoveUIMessageListenerGroup(&byCategory);
    RemoveUIMessageListenerGroup(&byType);
    RemoveUIMessageListenerGroup(&filtered);
    EXPECT_TRUE(BroadcastUIMessage(command));
}
