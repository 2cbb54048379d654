/*
 * Pins down how AsciiString stores, compares and edits text. Up to 31 characters live inside the
 * object and longer text in a heap block, so edits can move the text between the two, and the
 * terminator and hash have to follow. Comparison and lookup build on length and a case-insensitive
 * hash, which gives an order that is not alphabetical. Later tests turn to sources that overlap
 * the string being changed, and to every length around the inline limit.
 */
#include "engine/core/text/AsciiString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

#include "engine/core/text/HashName.h"

namespace {

using Gantry::AsciiString;

TEST(AsciiString, InlineUpTo31CharactersThenExactHeapBlock) {
    AsciiString s(std::string(31, 'a'));
    EXPECT_TRUE(s.IsInline());
    // The 32nd character no longer fits beside the terminator, so the text moves to a block of 32
    // + 1 bytes.
    s.AppendChar('b');
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(s.Capacity(), 33u);
    EXPECT_EQ(s.Length(), 32u);
    EXPECT_EQ(s.CStr()[32], '\0');
    // Text that fits again returns to the object at once; the allowance for keeping a block
    // applies to lengths above the inline limit.
    s.Resize(31);
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s, std::string(31, 'a'));
}

TEST(AsciiString, HeapBlockKeptWhileShrinkingALittleAndReplacedOnGrowth) {
    AsciiString s(std::string(100, 'x'));
    EXPECT_EQ(s.Capacity(), 101u);
    s.Resize(60);  // 61 < 101 <= 61 + 60: keeps the block
    EXPECT_EQ(s.Capacity(), 101u);
    s.Resize(40);  // 101 > 41 + 40: a block of the exact size
    EXPECT_EQ(s.Capacity(), 41u);
    // Growth is exact too: 41 characters and the terminator make 42, which leaves no spare room
    // for the next append.
    s.AppendChar('y');
    EXPECT_EQ(s.Capacity(), 42u);
    EXPECT_EQ(s, std::string(40, 'x') + "y");
}

TEST(AsciiString, NullAndEmptyAreTheSame) {
    // With a null pointer the given length of 5 is ignored.
    const AsciiString a(nullptr), b(""), c(static_cast<const char*>(nullptr), 5);
    const AsciiString* all[] = {&a, &b, &c, &AsciiString::EmptyString};
    for (const AsciiString* s : all) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_STREQ(s->CStr(), "");
        EXPECT_EQ(s->GetHash(), 0u);
    }
}

TEST(AsciiString, PointerAndLengthKeepsEmbeddedNuls) {
    AsciiString s("a\0b", 3);
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_EQ(s.GetHash(), Gantry::HashNameN("a", 1));  // the hash stops at the NUL
    EXPECT_EQ(s.FindChar('b'), -1);                     // so does FindChar
    // The backward search starts from the stored length, so it reaches characters behind the NUL.
    EXPECT_EQ(s.FindLastChar('b'), 2);
    AsciiString t("x");
    t.Append(s);  // a string argument appends all its characters
    EXPECT_EQ(t.Length(), 4u);
    // The view needs its length spelled out, since a plain literal would end at the NUL.
    EXPECT_EQ(t.View(), std::string_view("xa\0b", 4));
}

TEST(AsciiString, InteroperatesWithStandardStrings) {
    std::string std("hello");
    AsciiString s = std;
    // The view borrows the characters, so it is good only while s stays alive and unchanged.
    std::string_view view = s;
    EXPECT_EQ(view, "hello");
    EXPECT_TRUE(s == "hello");
    EXPECT_TRUE("hello" == s);
    EXPECT_TRUE(s == std::string_view("hello"));
    EXPECT_FALSE(s == "hell");
    EXPECT_EQ(s.ToStdString(), std);
    EXPECT_EQ(s + " world", "hello world");
    s += std::string_view("!");
    EXPECT_EQ(s, "hello!");
}

TEST(AsciiString, HashIsCachedCaseInsensitiveAndClearedByChanges) {
    AsciiString s("Data");
    EXPECT_EQ(s.GetHash(), 0x012BEC18u);
    AsciiString copy(s);
    EXPECT_EQ(copy.GetHash(), 0x012BEC18u);
    s.Resize(4);  // unchanged length keeps the hash
    EXPECT_EQ(s.GetHash(), 0x012BEC18u);
    // The append has to discard the earlier hash, or GetHash would still answer for "Data". The
    // expected value is computed from lower-case "datax" because the hash ignores case.
    s.AppendChar('x');
    EXPECT_EQ(s.GetHash(), Gantry::HashNameN("datax", 5));
    s.Assign("abc");
    EXPECT_EQ(s.GetHash(), Gantry::HashNameN("abc", 3));
}

TEST(AsciiString, OrderIsLengthThenHashThenBytes) {
    // Two characters sort before three, although "aaa" comes first alphabetically.
    EXPECT_EQ(AsciiString::Compare("zz", "aaa"), -1);
    EXPECT_EQ(AsciiString::Compare("aaa", "zz"), 1);
    EXPECT_EQ(AsciiString::Compare("abc", "abc"), 0);
    AsciiString x("abc"), y("xyz");
    // Equal lengths fall through to the hash, so the expected sign is taken from the hashes
    // themselves and not from the alphabet.
    const int32_t byHash = x.GetHash() < y.GetHash() ? -1 : 1;
    EXPECT_EQ(AsciiString::Compare(x, y), byHash);
    // "ABC" and "abc" share a hash: the bytes decide.
    EXPECT_EQ(AsciiString::Compare("ABC", "abc"), -1);

    // Iteration follows the same order, shortest key first, so such a map does not list its keys
    // alphabetically.
    std::map<AsciiString, int, Gantry::AsciiStringLess> map;
    map["ccc"] = 1;
    map["a"] = 2;
    map["bb"] = 3;
    std::string order;
    for (auto& [key, value] : map) order += key.ToStdString() + ",";
    EXPECT_EQ(order, "a,bb,ccc,");
    std::unordered_set<AsciiString> set{"one", "two"};
    EXPECT_EQ(set.count("two"), 1u);
}

TEST(AsciiString, CompareNoCase) {
    EXPECT_EQ(AsciiString::CompareNoCase("Hello", "hELLO"), 0);
    // For equal lengths only the inequality is checked; the sign is not pinned down.
    EXPECT_NE(AsciiString::CompareNoCase("hello", "hellp"), 0);
    EXPECT_EQ(AsciiString::CompareNoCase("ab", "abc"), -1);
}

TEST(AsciiString, EqualsNeedsTheNameHash) {
    AsciiString s("Key");
    EXPECT_TRUE(s.Equals("Key", 3, Gantry::HashNameN("Key", 3)));
    // The text matches but the hash does not, and that alone makes the result false. Callers must
    // pass HashNameN of the same text.
    EXPECT_FALSE(s.Equals("Key", 3, 12345));
    // "KEY" and "Key" share a hash, so here it is the bytes that differ; EqualsNoCase accepts the
    // same arguments.
    EXPECT_FALSE(s.Equals("KEY", 3, Gantry::HashNameN("KEY", 3)));
    EXPECT_TRUE(s.EqualsNoCase("KEY", 3, Gantry::HashNameN("KEY", 3)));
}

TEST(AsciiString, EndsAndStarts) {
    AsciiString s("Texture.PNG");
    EXPECT_TRUE(s.EndsWith(".PNG", 4));
    EXPECT_FALSE(s.EndsWith(".png", 4));
    EXPECT_TRUE(s.EndsWithNoCase(".png", 4));
    EXPECT_TRUE(s.StartsWithNoCase("texture", 7));
    // An empty prefix matches whatever the pointer holds.
    EXPECT_TRUE(s.StartsWithNoCase("x", 0));
    EXPECT_FALSE(s.StartsWithNoCase("a-much-longer-prefix", 20));
    // A comparison that stopped at the NUL would see "tex" on both sides and wrongly accept it.
    EXPECT_FALSE(s.StartsWithNoCase("tex\0zzz", 7));  // a NUL in one text only
}

TEST(AsciiString, DerivedStrings) {
    AsciiString s("Hello World");
    EXPECT_EQ(s.Substring(6), "World");
    EXPECT_EQ(s.Substring(0, 5), "Hello");
    // The second argument is an end position, not a length: a length of 3 would give "lo " here.
    EXPECT_EQ(s.Substring(3, 3), "");
    EXPECT_EQ(s.ToLower(), "hello world");
    EXPECT_EQ(s.ToUpper(), "HELLO WORLD");
    EXPECT_EQ(s.ReplaceChar('o', '0'), "Hell0 W0rld");
    // The operations above return new strings and leave the source as it was.
    EXPECT_EQ(s, "Hello World");
}

TEST(AsciiString, Trim) {
    EXPECT_EQ(AsciiString(" a ").Trim(), "a");
    EXPECT_EQ(AsciiString(" \t \t").Trim(), "");
    EXPECT_EQ(AsciiString("").Trim(), "");
    EXPECT_EQ(AsciiString("a b").Trim(), "a b");
}

TEST(AsciiString, PadToWidth) {
    EXPECT_EQ(AsciiString("abcdef").PadToWidth(3, 0), "abc");
    // Alignment also decides which end is cut: right-aligned text keeps its last characters, the
    // other kind its first.
    EXPECT_EQ(AsciiString("abcdef").PadToWidth(3, 1), "def");
    EXPECT_EQ(AsciiString("ab").PadToWidth(4, 0), "ab  ");
    EXPECT_EQ(AsciiString("ab").PadToWidth(4, 1), "  ab");
    EXPECT_EQ(AsciiString("ab").PadToWidth(4, 2), "ab  ");  // only 1 aligns right
    EXPECT_EQ(AsciiString("ab").PadToWidth(0, 1), "");
}

TEST(AsciiString, PrefixLines) {
    const AsciiString text("a\nb"), prefix("> ");
    // The mode picks the lines: 0 all of them, 1 the first, 2 all but the first, 3 none.
    EXPECT_EQ(text.PrefixLines(prefix, 0), "> a\n> b");
    EXPECT_EQ(text.PrefixLines(prefix, 1), "> a\nb");
    EXPECT_EQ(text.PrefixLines(prefix, 2), "a\n> b");
    EXPECT_EQ(text.PrefixLines(prefix, 3), "a\nb");
    // A trailing newline starts one more line, which is empty but still gets its prefix.
    EXPECT_EQ(AsciiString("a\n").PrefixLines(prefix, 0), "> a\n> ");
}

TEST(AsciiString, Appending) {
    AsciiString s("x");
    // The pointer form stops at the first NUL even though 5 was passed, so nothing is added,
    // unlike an AsciiString argument, which brings all its characters.
    s.Append("\0abcd", 5);
    s.Append(static_cast<const char*>(nullptr));
    s.Append(AsciiString());
    EXPECT_EQ(s, "x");
    s.Append("yz", 1);
    s.AppendBool(true);
    s.AppendChar(',');
    s.AppendFloat(0.5f);
    s.AppendChar(',');
    s.AppendInt(-12);
    s.AppendUInt(4000000000u);
    EXPECT_EQ(s, "xytrue,0.500000,-124000000000");
    AsciiString big;
    big.AppendFloat(3.4e38f);  // longer than a 32-byte scratch
    // 39 digits before the point, the point itself and six decimals.
    EXPECT_EQ(big.Length(), 46u);
    AsciiString ul;
    ul.AppendULong(18446744073709551615ul);
    EXPECT_EQ(ul, "18446744073709551615");
}

TEST(AsciiString, AppendingItselfAndAssigningFromItself) {
    AsciiString s(std::string(20, 'q'));
    // Going from 20 to 40 characters moves the text out of the object, so the source must stay
    // readable until it has been copied.
    s.Append(s);
    EXPECT_EQ(s, std::string(40, 'q'));
    // The source lies in the block that growing to 51 bytes replaces; freeing that block before
    // the copy would read released memory.
    s.Append(s.CStr() + 30, 10);
    EXPECT_EQ(s, std::string(50, 'q'));
    // Five of the 50 characters remain, and they move from the heap block into the object whose
    // block is being given up.
    s.Assign(s.CStr() + 45);
    EXPECT_EQ(s, "qqqqq");
    const AsciiString& sameString = s;  // through a reference: the self-assignment is the point
    s = sameString;
    EXPECT_EQ(s, "qqqqq");
}

// A short string takes a part of its own characters in place: every part of
// every short length, with distinct characters so that a byte copied out of
// order shows.
TEST(AsciiString, AssigningAPartOfItsOwnShortText) {
    // 31 different characters, the longest text held inline. Source and target often overlap:
    // start 1 with length 30 shifts every character down by one place.
    const std::string text = "0123456789abcdefghijklmnopqrstu";
    for (size_t start = 0; start < text.size(); ++start) {
        for (size_t length = 0; start + length <= text.size(); ++length) {
            // A fresh string for each pair, since Assign overwrites the text it reads from.
            AsciiString s(text);
            s.Assign(s.CStr() + start, length);
            ASSERT_EQ(s, text.substr(start, length)) << start << "+" << length;
            EXPECT_TRUE(s.IsInline());
        }
    }
}

TEST(AsciiString, MoveLeavesSourceEmpty) {
    AsciiString a(std::string(40, 'm'));
    AsciiString b(std::move(a));
    EXPECT_EQ(b, std::string(40, 'm'));
    EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move)
    // A string that has been moved from can be assigned again.
    a = std::move(b);
    EXPECT_EQ(a.Length(), 40u);
}

// Short texts are copied in pieces of 16, 8, 4 and single bytes: every
// length across those steps and across the inline limit, made every way,
// over empty, short and heap-held strings.
TEST(AsciiString, EveryLengthCopiesExactlyItsBytes) {
    std::string source;
    // Runs from 'A' (65) to 'h' (104) without repeats, so a byte from the wrong position is
    // noticed.
    for (int i = 0; i < 40; ++i) source += static_cast<char>('A' + i);
    const std::string longText(70, '#');
    for (size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const std::string want = source.substr(0, n);
        const AsciiString made(source.data(), n);
        const AsciiString copied(made);
        AsciiString moveSource(made);
        const AsciiString moved(std::move(moveSource));
        // For n below 32 the target has to give up its heap block and return to inline storage;
        // from 32 on it stays on the heap.
        AsciiString assignedOverLong(longText);
        assignedOverLong = made;
        AsciiString viewOverLong(longText);
        viewOverLong = std::string_view(source.data(), n);
        AsciiString moveOverShort("short");
        AsciiString moveOverShortSource(made);
        moveOverShort = std::move(moveOverShortSource);
        AsciiString fromCString(want.c_str());
        for (const AsciiString* s : std::initializer_list<const AsciiString*>{
                 &made, &copied, &moved, &assignedOverLong, &viewOverLong, &moveOverShort, &fromCString}) {
            EXPECT_EQ(s->View(), want);
            EXPECT_EQ(s->CStr()[n], '\0');
            EXPECT_EQ(s->IsInline(), n < 32);
            // The hash must depend on the text alone, not on the way the string was made.
            EXPECT_EQ(s->GetHash(), made.GetHash());
        }
        EXPECT_TRUE(moveSource.IsEmpty());  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(moveSource.CStr()[0], '\0');
    }
}

TEST(AsciiString, FindOnEmptyString) {
    // A backward search that starts from length 0 must not step below the first character.
    EXPECT_EQ(AsciiString().FindChar('a'), -1);
    EXPECT_EQ(AsciiString().FindLastChar('a'), -1);
    EXPECT_EQ(AsciiString("abca").FindChar('a'), 0);
    EXPECT_EQ(AsciiString("abca").FindLastChar('a'), 3);
}

}  // namespace
