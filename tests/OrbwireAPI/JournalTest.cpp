/*
 * Tests the change journal, a flat JSON array of operation codes and their arguments.
 * ReplayJournal applies it to a data document and stamps the replay time at the matching places of
 * a meta document; CompactJournal shortens it. Tables fix the effect of the codes and the journals
 * that are refused. The compaction tests mostly replay a journal before and after compacting on
 * equal data and ask for equal results, at last for 2000 generated journals whose compaction is
 * given the data they will meet.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Journal.h"
#include "OrbwireAPI/Public/Value.h"
#include "support/ParsedJson.h"
#include "tests/OrbwireAPI/support/CanonicalJson.h"

namespace Orbwire {
namespace {

// The tables below have this value written into their expected stamps, so the two change together.
constexpr uint32_t kReplayTime = 1000;

using OrbwireTest::Parse;

// Passing an earlier result as "from" continues it: Crc("b", Crc("a")) equals Crc("ab"). The hash
// tests build nested values this way.
uint32_t Crc(const std::string& text, uint32_t from = 0) {
    return static_cast<uint32_t>(
        crc32(from, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// Member order carries no meaning: a compacted journal may create members
// in another order.
std::string Canonical(const Value& v) {
    return OrbwireTest::CanonicalJson(v);
}

// Holds both documents twice. The tables compare the plain texts, where member order counts; the
// compaction tests compare the canonical ones, where it does not.
struct Replayed {
    bool ok;
    std::string data;
    std::string meta;
    std::string canonicalData;
    std::string canonicalMeta;
};

Replayed Replay(const std::string& data, const std::string& meta, const std::string& journal,
                uint32_t time = kReplayTime) {
    RefPtr<Value> d = Parse(data), m = Parse(meta), j = Parse(journal);
    // The documents are read out even when the replay fails, because the operations before the bad
    // one must still show.
    const bool ok = ReplayJournal(*d, *m, time, *j);
    return {ok, d->ToJson(), m->ToJson(), Canonical(*d), Canonical(*m)};
}

// One row per operation code: data and meta before, the journal, and what
// data and meta hold after a replay at time 1000.
struct OpCase {
    const char* name;
    const char* data;
    const char* meta;
    const char* journal;
    const char* dataAfter;
    const char* metaAfter;
};

TEST(JournalReplay, EachCodeChangesDataAndStampsAsTabled) {
    // Code 10 carries the hash its old value must have, and 44 and 45 the hash of the elements to
    // remove. A number hashes as its text, so Crc("3") stands for the value 3. The row strings
    // must live until the loop is over, since the cases keep only their c_str() pointers.
    const std::string hashOf3 = std::to_string(Crc("3"));
    const std::string row10 = "[10,\"x\",7," + hashOf3 + "]";
    const std::string row44 = "[44,\"x\"," + std::to_string(Crc("2")) + "]";
    const std::string row45 = "[45,\"x\"," + std::to_string(Crc("2")) + "]";
    // In the first row 0 steps into "a", 20 adds 1 to its "x", 1 steps back out, and 20 adds 2 to
    // "y" at the root; meta is walked along the same path. In "27 ten seconds on" the rate 2 is
    // multiplied by the time since the stamp: 1 + 2 * (1000 - 990) = 21. In "46 bounded append"
    // the last argument is the greatest length, so appending 4 pushes the 1 out of [1,2,3].
    const OpCase cases[] = {
        {"push and pop", "{}", "{}", "[0,\"a\",20,\"x\",1,1,20,\"y\",2]", "{\"a\":{\"x\":1},\"y\":2}",
         "{\"a\":{\"x\":1000},\"y\":1000}"},
        {"pop many", "{}", "{}", "[0,\"a\",0,\"b\",20,\"x\",1,2,2,20,\"y\",2]",
         "{\"a\":{\"b\":{\"x\":1}},\"y\":2}", "{\"a\":{\"b\":{\"x\":1000}},\"y\":1000}"},
        {"number key selects an element", "{\"l\":[1,2]}", "{}", "[0,\"l\",20,1,5]", "{\"l\":[1,7]}",
         "{\"l\":[null,1000]}"},
        {"10 hash matches", "{\"x\":3}", "{}", row10.c_str(), "{\"x\":7}", "{\"x\":1000}"},
        {"10 hash differs: skip", "{\"x\":4}", "{}", row10.c_str(), "{\"x\":4}", "{}"},
        {"10 over null ignores the hash", "{}", "{}", row10.c_str(), "{\"x\":7}", "{\"x\":1000}"},
        {"11 keeps the smaller", "{\"x\":3}", "{}", "[11,\"x\",5]", "{\"x\":3}", "{}"},
        {"11 replaces a text", "{\"x\":\"a\"}", "{}", "[11,\"x\",5]", "{\"x\":5}", "{\"x\":1000}"},
        {"12 keeps the larger", "{\"x\":3}", "{}", "[12,\"x\",5]", "{\"x\":5}", "{\"x\":1000}"},
        {"13 older than the stamp: skip", "{\"x\":1}", "{\"x\":900}", "[13,\"x\",2,800]", "{\"x\":1}",
         "{\"x\":900}"},
        {"13 newer", "{\"x\":1}", "{\"x\":900}", "[13,\"x\",2,950]", "{\"x\":2}", "{\"x\":1000}"},
        {"13 without S uses the replay time", "{\"x\":1}", "{\"x\":900}", "[13,\"x\",2,null]", "{\"x\":2}",
         "{\"x\":1000}"},
        {"20 add", "{\"x\":3}", "{}", "[20,\"x\",4]", "{\"x\":7}", "{\"x\":1000}"},
        {"20 add to a missing member", "{}", "{}", "[20,\"x\",4]", "{\"x\":4}", "{\"x\":1000}"},
        {"21 multiply", "{\"x\":3}", "{}", "[21,\"x\",4]", "{\"x\":12}", "{\"x\":1000}"},
        {"22 and", "{\"x\":6}", "{}", "[22,\"x\",3]", "{\"x\":2}", "{\"x\":1000}"},
        {"23 or", "{\"x\":6}", "{}", "[23,\"x\",3]", "{\"x\":7}", "{\"x\":1000}"},
        {"24 xor", "{\"x\":6}", "{}", "[24,\"x\",3]", "{\"x\":5}", "{\"x\":1000}"},
        {"25 not", "{\"x\":0}", "{}", "[25,\"x\"]", "{\"x\":4294967295}", "{\"x\":1000}"},
        {"26 modulo", "{\"x\":7}", "{}", "[26,\"x\",4]", "{\"x\":3}", "{\"x\":1000}"},
        {"27 ten seconds on", "{\"x\":1}", "{\"x\":990}", "[27,\"x\",2]", "{\"x\":21}", "{\"x\":1000}"},
        {"27 same second: skip", "{\"x\":1}", "{\"x\":1000}", "[27,\"x\",2]", "{\"x\":1}", "{\"x\":1000}"},
        {"30 append text", "{\"x\":\"ab\"}", "{}", "[30,\"x\",\"cd\"]", "{\"x\":\"abcd\"}", "{\"x\":1000}"},
        {"30 over a number starts empty", "{\"x\":5}", "{}", "[30,\"x\",7]", "{\"x\":\"7\"}", "{\"x\":1000}"},
        {"40 prepend", "{\"x\":[1]}", "{}", "[40,\"x\",0]", "{\"x\":[0,1]}", "{\"x\":1000}"},
        {"40 makes an array", "{\"x\":5}", "{}", "[40,\"x\",0]", "{\"x\":[0]}", "{\"x\":1000}"},
        {"41 append", "{\"x\":[1]}", "{}", "[41,\"x\",2]", "{\"x\":[1,2]}", "{\"x\":1000}"},
        {"42 remove first", "{\"x\":[1,2]}", "{}", "[42,\"x\"]", "{\"x\":[2]}", "{\"x\":1000}"},
        {"43 remove last", "{\"x\":[1,2]}", "{}", "[43,\"x\"]", "{\"x\":[1]}", "{\"x\":1000}"},
        {"44 remove every equal", "{\"x\":[2,1,2]}", "{}", row44.c_str(), "{\"x\":[1]}", "{\"x\":1000}"},
        {"45 remove the first equal", "{\"x\":[2,1,2]}", "{}", row45.c_str(), "{\"x\":[1,2]}",
         "{\"x\":1000}"},
        {"45 no match: no stamp", "{\"x\":[1]}", "{}", row45.c_str(), "{\"x\":[1]}", "{}"},
        {"46 bounded append", "{\"x\":[1,2,3]}", "{}", "[46,\"x\",4,3]", "{\"x\":[2,3,4]}", "{\"x\":1000}"},
        {"46 without a bound: skip", "{\"x\":[1]}", "{}", "[46,\"x\",4,\"3\"]", "{\"x\":[1]}", "{}"},
        {"50 toggle", "{}", "{}", "[50,\"x\"]", "{\"x\":true}", "{\"x\":1000}"},
        {"51 and on a boolean: no stamp", "{\"x\":true}", "{}", "[51,\"x\",false]", "{\"x\":false}", "{}"},
        {"51 on a non-boolean", "{\"x\":1}", "{}", "[51,\"x\",true]", "{\"x\":false}", "{\"x\":1000}"},
        {"52 or on a boolean", "{\"x\":false}", "{}", "[52,\"x\",true]", "{\"x\":true}", "{}"},
        {"52 on a non-boolean", "{}", "{}", "[52,\"x\",1]", "{\"x\":true}", "{\"x\":1000}"},
        {"53 twice with true", "{\"x\":false}", "{}", "[53,\"x\",true,53,\"x\",true]", "{\"x\":false}", "{}"},
        {"60 rename", "{\"a\":1}", "{}", "[60,\"a\",\"b\"]", "{\"b\":1}", "{}"},
        {"60 rename an element", "{\"l\":[1,2,3]}", "{}", "[0,\"l\",60,0,5]", "{\"l\":[2,3,null,null,1]}",
         "{\"l\":null}"},
        {"-1 10 merges into the node", "{\"a\":1}", "{}", "[-1,10,\"a\",{\"b\":2,\"c\":3},null]",
         "{\"a\":1,\"b\":2,\"c\":3}", "{\"a\":1000}"},
        {"-1 11 compares the member K of V", "{\"a\":5}", "{}", "[-1,11,\"a\",{\"a\":4,\"b\":1}]",
         "{\"a\":4,\"b\":1}", "{\"a\":1000}"},
        {"-1 11 not smaller: skip", "{\"a\":5}", "{}", "[-1,11,\"a\",{\"a\":6,\"b\":1}]", "{\"a\":5}", "{}"},
    };
    for (const OpCase& c : cases) {
        // In the row "60 rename an element" the result fits a value that is first set at index 5,
        // giving [1,2,3,null,null,1], and then removed at index 0, which moves it down to 4.
        // Stepping into "l" is enough to create a null member in meta, though the rename stamps
        // nothing.
        const Replayed r = Replay(c.data, c.meta, c.journal);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.data, c.dataAfter) << c.name;
        EXPECT_EQ(r.meta, c.metaAfter) << c.name;
    }
}

TEST(JournalReplay, BadJournalsFailAndKeepTheEarlierOperations) {
    struct Case {
        const char* name;
        const char* journal;
        const char* dataAfter;
    };
    // Where a good record comes first, "x":1 in the result shows that it is kept and not rolled
    // back. Where the bad record is the first, the data stays as it was. Even a bare step leaves a
    // trace: "[0,\"a\",2,2]" has created "a" as null before the pop of two levels fails at a depth
    // of one.
    const Case cases[] = {
        {"a text in code position", "[20,\"x\",1,\"20\"]", "{\"l\":[],\"x\":1}"},
        {"an unknown code", "[20,\"x\",1,99,\"x\"]", "{\"l\":[],\"x\":1}"},
        {"a key that is neither number nor text", "[20,\"x\",1,20,null,1]", "{\"l\":[],\"x\":1}"},
        {"pop at the root", "[20,\"x\",1,1]", "{\"l\":[],\"x\":1}"},
        {"pop many at the root, also for 0", "[2,0]", "{\"l\":[]}"},
        {"pop more than pushed", "[0,\"a\",2,2]", "{\"l\":[],\"a\":null}"},
        {"a prefix at the end", "[20,\"x\",1,-1]", "{\"l\":[],\"x\":1}"},
        {"a merge of a non-object", "[-1,10,\"x\",5,null]", "{\"l\":[]}"},
        {"rename to a non-key", "[60,\"x\",null]", "{\"l\":[]}"},
        {"missing arguments", "[20,\"x\"]", "{\"l\":[]}"},
        {"a negative index into an array", "[0,\"l\",20,-1,1]", "{\"l\":[]}"},
        {"an index far past the end", "[0,\"l\",20,100000,1]", "{\"l\":[]}"},
        {"not an array", "{\"a\":1}", "{\"l\":[]}"},
    };
    for (const Case& c : cases) {
        const Replayed r = Replay("{\"l\":[]}", "{}", c.journal);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.data, c.dataAfter) << c.name;
    }
}

TEST(JournalReplay, RenameIntoABadIndexLeavesTheArrayWhole) {
    // The target index -1 is refused before element 0 leaves its place. Were the element taken out
    // first, the failure would lose it.
    const Replayed r = Replay("{\"l\":[1,2]}", "{}", "[0,\"l\",60,0,-1]");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.data, "{\"l\":[1,2]}");
}

TEST(StructuralHashTest, FollowsTheCrcRules) {
    // Empty containers and null share the hash 0, so the hash cannot tell them apart.
    EXPECT_EQ(StructuralHash(*Parse("{}")), 0u);
    EXPECT_EQ(StructuralHash(*Parse("[]")), 0u);
    EXPECT_EQ(StructuralHash(*Parse("null")), 0u);
    // The hash sees only the text of a plain value, so a number and the string with the same
    // digits are equal to it.
    EXPECT_EQ(StructuralHash(*Parse("1")), StructuralHash(*Parse("\"1\"")));
    EXPECT_EQ(StructuralHash(*Parse("1")), Crc("1"));
    // A float is hashed in its six-decimal form, so 1.0 and 1 differ.
    EXPECT_EQ(StructuralHash(*Parse("1.0")), Crc("1.000000"));
    EXPECT_EQ(StructuralHash(*Parse("true")), Crc("true"));
    // Each element's hash is continued with the text of its index, and the results are joined by
    // XOR. XOR ignores order, so the position of an element counts only through its index.
    EXPECT_EQ(StructuralHash(*Parse("[7,8]")), Crc("0", Crc("7")) ^ Crc("1", Crc("8")));
    // The value comes first and the keys follow from the inside out, so this equals Crc("2ba").
    EXPECT_EQ(StructuralHash(*Parse("{\"a\":{\"b\":2}}")), Crc("a", Crc("b", Crc("2"))));
    // Member order does not matter.
    EXPECT_EQ(StructuralHash(*Parse("{\"a\":1,\"b\":2}")), StructuralHash(*Parse("{\"b\":2,\"a\":1}")));
    EXPECT_NE(StructuralHash(*Parse("[1,2]")), StructuralHash(*Parse("[1,3]")));
}

// ---- compaction -------------------------------------------------------------

std::string Compacted(const std::string& journal) {
    RefPtr<Value> j = Parse(journal);
    // EXPECT and not ASSERT, as gtest allows ASSERT only in functions that return void.
    EXPECT_TRUE(CompactJournal(*j)) << journal;
    return j->ToJson();
}

// Replays both journals on copies of one document and compares.
void ExpectSameReplay(const std::string& data, const std::string& journal) {
    RefPtr<Value> compacted = Parse(journal);
    ASSERT_TRUE(CompactJournal(*compacted));
    const Replayed a = Replay(data, "{}", journal);
    // Replay takes text, so the compacted journal is also written out and parsed again on the way.
    const Replayed b = Replay(data, "{}", compacted->ToJson());
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(a.canonicalData, b.canonicalData) << journal << " compacted to " << compacted->ToJson();
    EXPECT_EQ(a.canonicalMeta, b.canonicalMeta) << journal << " compacted to " << compacted->ToJson();
}

TEST(JournalCompaction, MergesRepeatedChangesOfOneMember) {
    struct Case {
        const char* journal;
        const char* compacted;
    };
    // In the first row the 1 and 2 added to "x" become 3. A node's own records come before those
    // of its children, so "y" moves to the front, and the closing pop is no longer needed. In the
    // unfolded product row the result would be about 9.26e18, above the signed 64-bit maximum of
    // about 9.22e18.
    const Case cases[] = {
        {"[0,\"a\",20,\"x\",1,20,\"x\",2,1,20,\"y\",5]", "[20,\"y\",5,0,\"a\",20,\"x\",3]"},
        {"[30,\"s\",\"ab\",30,\"s\",\"cd\"]", "[30,\"s\",\"abcd\"]"},
        {"[21,\"x\",2,21,\"x\",3]", "[21,\"x\",6]"},
        {"[23,\"x\",1,23,\"x\",4]", "[23,\"x\",5]"},
        {"[52,\"b\",false,52,\"b\",true]", "[52,\"b\",1]"},
        // Another key, another code, or a prefix in between keeps records apart.
        {"[20,\"x\",1,20,\"y\",1,20,\"x\",1]", "[20,\"x\",1,20,\"y\",1,20,\"x\",1]"},
        {"[20,\"x\",1,21,\"x\",2,20,\"x\",1]", "[20,\"x\",1,21,\"x\",2,20,\"x\",1]"},
        // A sum that would wrap, or a float, is not folded.
        {"[20,\"x\",-2147483648,20,\"x\",-1]", "[20,\"x\",-2147483648,20,\"x\",-1]"},
        {"[20,\"x\",0.5,20,\"x\",0.5]", "[20,\"x\",0.500000,20,\"x\",0.500000]"},
        // A product past 64 bits (two large unsigned factors) is not folded either.
        {"[21,\"x\",3074369809,21,\"x\",3011627568]", "[21,\"x\",3074369809,21,\"x\",3011627568]"},
        // Sibling nodes come out in the order first visited.
        {"[0,\"a\",20,\"x\",1,1,0,\"b\",20,\"x\",1,1,0,\"a\",20,\"x\",1]",
         "[0,\"a\",20,\"x\",2,1,0,\"b\",20,\"x\",1]"},
    };
    for (const Case& c : cases) {
        // The exact text fixes the form of the result; the replay after it shows that the meaning
        // is the same.
        EXPECT_EQ(Compacted(c.journal), c.compacted) << c.journal;
        ExpectSameReplay("{\"a\":{},\"b\":{}}", c.journal);
    }
}

// Compacted in place, a parsed journal leaves its dropped elements to its
// document: they must go (the leak check sees them) however the journal
// ends, and what stayed must outlive it when held.
TEST(JournalCompaction, DroppedElementsGoHoweverTheJournalEnds) {
    const std::string longText = "a text far longer than a value keeps in place, carved from the parse";
    // The object {"k":[1,2]} given to code 10 is the one object among the journal's elements,
    // which is how the held-element case finds it. The hash 0 after it does not matter, because
    // "m" is missing and a missing member takes the value regardless.
    const std::string journal = "[30,\"s\",\"" + longText + "\",20,\"x\",1,30,\"s\",\"" + longText +
                                "\",20,\"x\",2,0,\"o\",10,\"m\",{\"k\":[1,2]},0,1,20,\"x\",1]";
    const std::string compacted = Compacted(journal);
    enum class End { kRelease, kHeldElement, kMovedAway, kCompactedAgain, kHeapElementsDropped };
    for (const End end : {End::kRelease, End::kHeldElement, End::kMovedAway, End::kCompactedAgain,
                          End::kHeapElementsDropped}) {
        SCOPED_TRACE(static_cast<int>(end));
        RefPtr<Value> j = Parse(journal);
        if (end == End::kHeapElementsDropped) {
            // Made outside the parse: they do not go with its blocks.
            j->AppendInt(30);
            j->AppendString("s");
            j->AppendString(longText.c_str());
        }
        ASSERT_TRUE(CompactJournal(*j));
        // The appended record adds to the journal, so in that case the text is not the expected
        // one.
        if (end != End::kHeapElementsDropped) EXPECT_EQ(j->ToJson(), compacted);
        switch (end) {
            case End::kHeldElement: {
                // A kept element of the parse, held from outside: the
                // document is no longer pristine when the journal goes.
                RefPtr<Value> held;
                for (int32_t i = 0; i < j->GetMemberCount(); ++i)
                    if (j->GetMemberAt(i)->GetType() == ValueType::kObject) held = j->GetMemberAt(i);
                ASSERT_NE(held.Get(), nullptr);
                // The journal goes while "held" still points at one of its elements; the element
                // must stay readable with all it contains.
                j = nullptr;
                EXPECT_EQ(held->ToJson(), "{\"k\":[1,2]}");
                break;
            }
            case End::kMovedAway: {
                // The content moves to a Value made outside the parse, and the journal it came
                // from goes first.
                Value other;
                other.MoveContentFrom(*j);
                j = nullptr;
                EXPECT_EQ(other.ToJson(), compacted);
                break;
            }
            case End::kCompactedAgain:
                // Another 20 on "x" gives the second pass a mix of elements kept from the parse
                // and elements made afterwards.
                j->AppendInt(20);
                j->AppendString("x");
                j->AppendInt(5);
                ASSERT_TRUE(CompactJournal(*j));
                ExpectSameReplay("{\"o\":{}}", j->ToJson());
                break;
            // Nothing more to do for the other ends: the journal is released when this pass of the
            // loop is over.
            default:
                break;
        }
    }
}

TEST(JournalCompaction, ARecordAfterChildEditsOfItsMemberStaysAfterThem) {
    // Written node first, children after, this set would move ahead of the
    // child edit it overwrites.
    const std::string h = std::to_string(StructuralHash(*Parse("{\"x\":1}")));
    // The hash is that of "a" after the child edit. In order, "a" becomes {"x":1}, the hash
    // matches and the set leaves {}. With the set in front, the hash would not match the still
    // empty "a", the set would be skipped, and {"x":1} would remain.
    const std::string journal = "[0,\"a\",20,\"x\",1,1,10,\"a\",{}," + h + "]";
    EXPECT_EQ(Compacted(journal), journal);
    ExpectSameReplay("{\"a\":{}}", journal);
    const Replayed r = Replay("{\"a\":{}}", "{}", Compacted(journal));
    EXPECT_EQ(r.data, "{\"a\":{}}");

    // The rename moves what the child edits changed.
    const std::string rename = "[0,\"a\",20,\"x\",1,1,60,\"a\",\"b\",0,\"b\",20,\"x\",1]";
    // In order, "x" becomes 1 under "a", moves to "b" and becomes 2 there. With the rename in
    // front, the two edits would land in two different members.
    EXPECT_EQ(Compacted(rename), rename);
    ExpectSameReplay("{\"a\":{}}", rename);

    // A deeper edit under the member counts too, and merging stops at the flush.
    const std::string deep = "[0,\"a\",0,\"b\",20,\"x\",1,2,2,20,\"a\",1,0,\"a\",0,\"b\",20,\"x\",1]";
    // The record for "a" has to stay between the two edits of "x" below it. Only the outcome is
    // checked here, not the form of the compacted text.
    ExpectSameReplay("{\"a\":{\"b\":{}}}", deep);
}

TEST(JournalCompaction, RefusesWhatItCannotMoveAndLeavesTheJournal) {
    // The first journal is one that ReplayJournal accepts, but compaction does not take code 46;
    // the rest are malformed. A caller has to expect a refusal for a good journal too, and can
    // still replay it, since it is left as it was.
    for (const char* journal : {"[46,\"x\",1,3]", "[99]", "[1]", "[20,\"x\"]", "[0,null]", "{\"a\":1}"}) {
        RefPtr<Value> j = Parse(journal);
        const std::string before = j->ToJson();
        EXPECT_FALSE(CompactJournal(*j)) << journal;
        EXPECT_EQ(j->ToJson(), before);
    }
}

TEST(JournalCompaction, KeyKindsThatReshapeANodeAreNotReordered) {
    // A number key on a null node makes an array, a text key an object: the
    // order of first use decides the shape.
    ExpectSameReplay("{}", "[0,\"n\",0,3,20,\"x\",1,1,20,\"y\",2,0,5,20,\"x\",1]");
    // The same mixture by steps alone: 3, "k" and 5 are each entered, and nothing is written on
    // "n" directly.
    ExpectSameReplay("{}", "[0,\"n\",0,3,20,\"x\",1,1,0,\"k\",20,\"x\",1,1,0,5,20,\"x\",1]");
}

// A deterministic source of journals: raw generator words only, so every
// standard library draws the same cases.
class JournalSource {
public:
    explicit JournalSource(uint32_t seed) : words_(seed) {}
    // A value from 0 to n - 1; n must not be 0. The remainder favours low values very slightly,
    // which does not matter for the small n used here.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(words_() % n); }

    // A float literal the reader keeps as a float: near 2^24 where a step of
    // 1 rounds, a fraction, or a plain one.
    std::string Float() {
        char text[64];
        // The three kinds give 16777216.0 to 16777223.0, sevenths between about -142.86 and
        // 142.86, and 0.5 to 99.5.
        switch (Below(3)) {
            case 0:
                std::snprintf(text, sizeof text, "%u.0", (1u << 24) + Below(8));
                break;
            case 1:
                std::snprintf(text, sizeof text, "%.7f", (static_cast<double>(Below(2001)) - 1000.0) / 7.0);
                break;
            default:
                std::snprintf(text, sizeof text, "%u.5", Below(100));
                break;
        }
        return text;
    }
    std::string Number() {
        // One number in four is a float, the others run from -5 to 5. The cast comes before the
        // subtraction because 0 - 5 in unsigned arithmetic would wrap to 4294967291.
        return Below(4) == 0 ? Float() : std::to_string(static_cast<int32_t>(Below(11)) - 5);
    }
    // Only three names, so that records often meet on the same member and give the compaction
    // something to fold.
    std::string Member() { return std::string("\"") + static_cast<char>('a' + Below(3)) + "\""; }

    std::string Document() {
        std::string nested = "{\"a\":" + Float() + ",\"b\":" + Number() + "}";
        // "a" and "b" are floats at the root while "c" may be either, so both exact and rounding
        // members turn up. "n" is there from the start, so a journal's step into it finds an
        // object.
        return "{\"a\":" + Float() + ",\"b\":" + Float() + ",\"c\":" + Number() + ",\"n\":" + nested + "}";
    }

    std::string Journal() {
        // Repeats make 20 and 21 more frequent. Each of these codes is folded in the merge table
        // above.
        static constexpr int kCodes[] = {20, 20, 20, 21, 21, 23, 52};
        std::string out = "[";
        bool nested = false;
        const uint32_t records = 2 + Below(10);
        for (uint32_t i = 0; i < records; ++i) {
            // Steps into "n" or back out in turn, so a pop is written only while inside and the
            // depth never passes one. A journal may end inside "n".
            if (Below(5) == 0) {
                out += nested ? "1," : "0,\"n\",";
                nested = !nested;
            }
            const int code = kCodes[Below(sizeof kCodes / sizeof kCodes[0])];
            const std::string value = code == 52 ? (Below(2) ? "true" : "false") : Number();
            out += std::to_string(code) + "," + Member() + "," + value + ",";
        }
        // Each record ends with a comma, and there are at least two records, so the last character
        // is a comma that can become the closing bracket.
        out.back() = ']';
        return out;
    }

private:
    std::mt19937 words_;
};

std::string Exact(const Value& v) {
    return OrbwireTest::CanonicalJson(v, true);
}

TEST(JournalCompaction, CheckedAgainstTheDataItGivesExactlyWhatTheJournalGives) {
    // The fold of 1 and 1 into 2 lands on 16777218 where the steps stay at
    // 16777216: the float member keeps the two steps.
    {
        RefPtr<Value> data = Parse(R"({"x":16777216.0})"), meta = Parse("{}");
        RefPtr<Value> j = Parse(R"([20,"x",1,20,"x",1])");
        ASSERT_TRUE(CompactJournal(*j, *data, *meta, kReplayTime));
        EXPECT_EQ(j->ToJson(), R"([20,"x",1,20,"x",1])");
        // The same number, but whole: 16777216 + 1 + 1 and 16777216 + 2 are both 16777218, so
        // folding changes nothing. The same journal thus compacts differently depending on the
        // data it is checked against.
        RefPtr<Value> whole = Parse(R"({"x":16777216})");
        j = Parse(R"([20,"x",1,20,"x",1])");
        ASSERT_TRUE(CompactJournal(*j, *whole, *meta, kReplayTime));
        EXPECT_EQ(j->ToJson(), R"([20,"x",2])") << "a whole-number member still folds";
    }

    // The fixed seed makes a failing case come back on the next run.
    JournalSource source(20261216);
    int folded = 0, keptApart = 0;
    for (int n = 0; n < 2000; ++n) {
        const std::string document = source.Document();
        const std::string journal = source.Journal();
        // Parsed once each and copied: the reader's blocks are large.
        RefPtr<Value> data = Parse(document), original = Parse(journal);
        Value meta, compacted, structural;
        compacted.SetAsValue(original.Get());
        structural.SetAsValue(original.Get());
        ASSERT_TRUE(CompactJournal(compacted, *data, meta, kReplayTime)) << journal;
        // Compacted without the data, as a measure: this form cannot know which members are
        // floats.
        ASSERT_TRUE(CompactJournal(structural));
        // The first counter takes journals that became shorter; the second takes those left longer
        // than the form without data, which means a fold was held back because of what the
        // document contains.
        if (compacted.GetMemberCount() < original->GetMemberCount()) ++folded;
        if (compacted.GetMemberCount() > structural.GetMemberCount()) ++keptApart;

        // Both replays start from their own copy of the same document and an empty meta, so a
        // difference can come only from the journals.
        Value d1, m1, d2, m2;
        d1.SetAsValue(data.Get());
        d2.SetAsValue(data.Get());
        ASSERT_TRUE(ReplayJournal(d1, m1, kReplayTime, *original));
        ASSERT_TRUE(ReplayJournal(d2, m2, kReplayTime, compacted));
        // Stops at the first difference and prints the document with both journals, which is all
        // it takes to repeat the case by hand.
        ASSERT_EQ(Exact(d1), Exact(d2))
            << document << " " << journal << " compacted to " << compacted.ToJson();
        ASSERT_EQ(Exact(m1), Exact(m2)) << document << " " << journal;
    }
    // The cases must reach both roads: folds kept, and folds refused on floats.
    EXPECT_GT(folded, 300);
    EXPECT_GT(keptApart, 5) << keptApart;
}

}  // namespace
}  // namespace Orbwire
