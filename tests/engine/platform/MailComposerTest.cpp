/*
 * Checks that a percent-encoded mailto link reaches the installed URL handler, and that composing
 * fails without one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/MailComposer.h"

namespace Gantry {
namespace {

std::string g_openedUrl;
bool RecordUrl(const char* url) {
    g_openedUrl = url;
    return true;
}

TEST(MailComposer, BuildsEncodedMailtoLink) {
    EXPECT_FALSE(OpenMailComposer("a@b.c", "s", "b"));
    OpenUrlHandler old = SetOpenUrlHandler(&RecordUrl);
    EXPECT_TRUE(OpenMailComposer("team@example.com", "Hi there!", "a=b&c 100%\n\xC3\xA9"));
    SetOpenUrlHandler(old);
    // A bare "&" would end the body field; "=" may stay.
    EXPECT_EQ(g_openedUrl, "mailto:team@example.com?subject=Hi%20there%21&body=a=b&c%20100%25%0A%C3%A9");
}

}  // namespace
}  // namespace Gantry
