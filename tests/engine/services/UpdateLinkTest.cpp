/*
 * Pins how BuildUpdateLink joins a configured base address and a build id: tables of inputs check
 * that the id is percent-escaped into a single path segment, that the link starts with https
 * whatever scheme the base had, and that an unusable id yields an empty link.
 */
#include "engine/services/UpdateLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gantry::BuildUpdateLink;

TEST(UpdateLink, BuildIdStaysOnePathSegment) {
    struct Case {
        const char* id;
        const char* link;
    };
    // Escaping works on bytes, so an accented letter of two UTF-8 bytes becomes two escapes. A
    // percent sign in the id is escaped as well: "b%20" gives "b%2520", which decodes back to the
    // id as given and not to "b" and a space.
    const Case cases[] = {
        {"1234", "https://go.test/1234"},
        {"b-4.2_rc*1", "https://go.test/b-4.2_rc*1"},
        {"build 42", "https://go.test/build%2042"},
        {"a&b=c", "https://go.test/a%26b%3Dc"},
        {"../admin/x", "https://go.test/..%2Fadmin%2Fx"},
        {"b?x=1", "https://go.test/b%3Fx%3D1"},
        {"b#frag", "https://go.test/b%23frag"},
        {"b%20", "https://go.test/b%2520"},
        {"b+c", "https://go.test/b%2Bc"},
        {"caf\xC3\xA9", "https://go.test/caf%C3%A9"},
        {"\xE6\x9B\xB2\r\n", "https://go.test/%E6%9B%B2%0D%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildUpdateLink("https://go.test/", c.id), c.link) << c.id;
}

TEST(UpdateLink, BaseIsAlwaysHttpsAndFollowedByTheIdAsConfigured) {
    struct Case {
        const char* base;
        const char* link;
    };
    const Case cases[] = {
        {"https://go.test/", "https://go.test/7"},
        {"http://go.test/", "https://go.test/7"},
        {"go.test/", "https://go.test/7"},
        {"https://go.test/s/", "https://go.test/s/7"},
        {"https://go.test/s?b=", "https://go.test/s?b=7"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildUpdateLink(c.base, "7"), c.link) << c.base;
}

TEST(UpdateLink, NoLinkForUnusableIds) {
    // The length 3 keeps the NUL inside the last id; built from the literal alone, the string
    // would stop at "b" and be a usable id.
    for (const std::string& id : {std::string(), std::string("."), std::string(".."), std::string("b\0c", 3)})
        EXPECT_EQ(BuildUpdateLink("https://go.test/", id), "") << id.size();
}

}  // namespace
