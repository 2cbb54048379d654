/*
 * Tests how mailto links are encoded and passed to the installed open handler. The handler is a
 * plain function pointer that can carry no state, so RecordUrl leaves the link in a global.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/os/MailComposer.h"

namespace Gantry {
namespace {

std::string g_openedUrl;
bool RecordUrl(const char* url) {
    g_openedUrl = url;
    return true;
}

TEST(MailComposer, BuildsEncodedMailtoLink) {
    // With no handler installed the call reports failure, so this check has to come before the
    // handler is set.
    EXPECT_FALSE(OpenMailComposer("a@b.c", "s", "b"));
    OpenUrlHandler old = SetOpenUrlHandler(&RecordUrl);
    EXPECT_TRUE(OpenMailComposer("team@example.com", "Hi there!", "a=b&c 100%\n\xC3\xA9"));
    SetOpenUrlHandler(old);
    // Encoding goes byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9.
    EXPECT_EQ(g_openedUrl, "mailto:team@example.com?subject=Hi%20there%21&body=a%3Db%26c%20100%25%0A%C3%A9");
}

TEST(MailComposer, EncodesEverythingButTheUnreservedBytes) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Null encodes like an empty text, and a space becomes %20, not a plus sign.
    for (Case c : {Case{nullptr, ""}, Case{"", ""}, Case{"aZ09-.*_", "aZ09-.*_"}, Case{"a&b", "a%26b"},
                   Case{"x=1", "x%3D1"}, Case{"?#+/ ", "%3F%23%2B%2F%20"}, Case{"\xFF\x7F", "%FF%7F"}})
        EXPECT_EQ(UrlEncodeForMail(c.text), c.encoded) << (c.text ? c.text : "null");
    // A subject holding '&' and '=' cannot forge a body field.
    EXPECT_EQ(BuildMailtoUrl("a@b.c", "x&body=y", "z"), "mailto:a@b.c?subject=x%26body%3Dy&body=z");
}

}  // namespace
}  // namespace Gantry
