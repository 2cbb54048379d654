// Dispatch by name, the reply envelope and refused calls.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <json/writer.h>

#include <cstdlib>
#include "Source/Game/Content/SongTitles.h"
#include "Source/Game/RulesRandom.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

using RulesTesting::RulesFixture;

namespace {

// An empty indentation makes the writer put everything on one line, as in {"name":"a"}. It adds no
// line end itself, so one is appended, as in many of the literal arguments in these tests.
std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

// The whole reply of a call that has nothing to report. It is compared as text, so even added
// white space would fail the test.
const char kEmptyResult[] = "<reply><scripts><run status=\"ok\"><result></result></run></scripts></reply>";

TEST(ScriptDispatch, NamesMatchIgnoringCaseOnlyAtTheirLength) {
    RulesFixture f;
    for (const char* name : {"energy_poll", "ENERGY_POLL", "Energy_Poll"}) {
        auto r = f.Run(name);
        EXPECT_TRUE(r.handled) << name;
        EXPECT_EQ(r.text, kEmptyResult) << name;
        EXPECT_EQ(r.errorFlag, 0);
    }
}

// A name the back end does not know: one line on standard output (not the
// debug log), false, and no reply at all.
TEST(ScriptDispatch, UnknownScriptGetsNoReply) {
    RulesFixture f;
    // Static, so that the lambda below can append to it without a capture. It keeps its contents
    // if the test is repeated in one process, hence the clear.
    static std::string logged;
    logged.clear();
    // Near misses of a real name: a blank or a tab too many, a letter too few. They would match if
    // names were compared by prefix or trimmed first.
    for (const char* name : {"check_for_refund", "energy_poll ", "energy_pol", "", "energy_poll\t"}) {
        const Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { logged += text; });
        testing::internal::CaptureStdout();
        auto r = f.Run(name);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The capture has ended and the old sink is back before the first check, so that a failure
        // message reaches the real output.
        Gantry::SetDebugSink(previous);
        EXPECT_FALSE(r.handled) << name;
        EXPECT_EQ(r.replies, 0) << name;
        EXPECT_EQ(printed, std::string("Unhandled script call: ") + name + "\n");
    }
    EXPECT_EQ(logged, "");
}

// The name is known, so the call returns true, but the delegate is not called. A caller that waits
// for a reply to this script would wait for good.
TEST(ScriptDispatch, SongCompleteRecordingIsAcceptedWithoutReply) {
    RulesFixture f;
    auto r = f.Run("song_complete_recording", "{\"x\":1}\n");
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.replies, 0);
}

TEST(ScriptDispatch, ContextWordsComeBackWithTheReply) {
    RulesFixture f;
    struct Catcher {
        intptr_t a = 0, b = 0;
        void On(const ScriptReply& r) {
            a = r.subject;
            b = r.completion;
        }
    } catcher;
    // The two words are handed back untouched. They differ from each other and from the catcher's
    // zeros, so a swapped or missing word shows. The checks directly after RunScript also rely on
    // the reply arriving before it returns.
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&catcher, &Catcher::On);
    target.subject = 11;
    target.completion = 22;
    EXPECT_TRUE(f.server->RunScript("unpause_game", "", target));
    EXPECT_EQ(catcher.a, 11);
    EXPECT_EQ(catcher.b, 22);
}

// Argument text that does not parse, and members of the wrong type, read as
// their defaults: the call runs and is answered "ok", never with an error.
TEST(ScriptDispatch, BadArgumentsReadAsTheirDefaults) {
    // Deep enough to refuse, short enough to be read.
    std::string nested = "{\"name1\":";
    nested.append(60000, '[');
    struct Case {
        const char* script;
        std::string args;
        const char* status;
        size_t band;  // band size afterwards
    } cases[] = {
        {"choose_starter_band", "{\"name1\":", "ok", 4},
        {"choose_starter_band", "[1,2]\n", "ok", 4},
        {"choose_starter_band", "{\"name1\":5,\"name2\":\"Zeke Zodiac\"}\n", "ok", 4},
        {"choose_starter_band", "{} trailing", "ok", 4},
        {"choose_starter_band", nested, "ok", 4},
        {"increment_stat", "{\"challenge\":false,\"delta\":3}\n", "ok", 0},
        {"increment_stat", "{\"delta\":3,\"stat\":{\"a\":1}}\n", "ok", 0},
        {"get_muso_info", "{\"id\":\"4242\"}\n", "ok", 0},
        {"get_muso_info", "{\"id\":19}\n", "ok", 0},
        {"public_check", "{\"name\":[\"a\"]}\n", "ok", 0},
    };
    // Each row gets a fixture of its own, so the band size comes from that one call. The starter
    // band has four members even when no name can be read; the other scripts leave the band empty.
    for (const Case& c : cases) {
        RulesFixture f;
        auto r = f.Run(c.script, c.args.c_str());
        // The nested case is over 60,000 characters long, so a failure message shows only the
        // first 40.
        const std::string what = std::string(c.script) + " " + c.args.substr(0, 40);
        EXPECT_TRUE(r.handled) << what;
        EXPECT_EQ(r.replies, 1) << what;
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.errorFlag, 0) << what;
        EXPECT_EQ(f.server->GetPlayer().band.size(), c.band) << what;
    }
    // A statistic without a name is counted like any other.
    RulesFixture g;
    g.Run("increment_stat", "{\"delta\":3}\n");
    EXPECT_EQ(g.server->GetStat(""), 3);
    // A musician nobody has: the same element with every value empty.
    EXPECT_EQ(g.Run("get_muso_info", "{\"id\":\"4242\"}\n").text,
              "<reply><scripts><run status=\"ok\"><result fave=\"\" gender=\"\" genre=\"\" "
              "/></run></scripts></reply>");
    // Names that are no text make musicians from the fallback template.
    RulesFixture f;
    f.Run("choose_starter_band", "{\"name1\":5,\"name2\":\"Zeke Zodiac\"}\n");
    // Guards the indexing below. The bad first name does not shift the others: the fallback
    // musician takes place 0 and "Zeke Zodiac" stays at place 1.
    ASSERT_EQ(f.server->GetPlayer().band.size(), 4u);
    EXPECT_EQ(f.server->GetPlayer().band[0]->name, "Tiny Huge");
    EXPECT_EQ(f.server->GetPlayer().band[1]->name, "Zeke Zodiac");
}

TEST(ScriptDispatch, EmptyArgumentsReadAsNoMembers) {
    // The same value is used for every parse, which shows that each one replaces the old contents.
    // A failed parse leaves null, not the object from the call before.
    Json::Value value;
    EXPECT_TRUE(ParseScriptArguments(value, ""));
    EXPECT_TRUE(value.isObject());
    EXPECT_TRUE(ParseScriptArguments(value, "{}\n"));
    EXPECT_EQ(value.size(), 0u);
    EXPECT_FALSE(ParseScriptArguments(value, "{"));
    EXPECT_TRUE(value.isNull());

    ScriptArgs args;
    // Comments inside the JSON are accepted and skipped.
    ASSERT_TRUE(args.Parse("{\"n\":3, /* skipped */ \"t\":\"x\",\"b\":true}\n"));
    EXPECT_EQ(args.GetInt("n"), 3);
    EXPECT_EQ(args.GetInt("missing", -4), -4);
    EXPECT_EQ(args.GetString("t"), "x");
    EXPECT_TRUE(args.GetBool("b"));
    // Must come before the bad read below. The missing member above gave its default of -4 without
    // being marked, because absent is not the same as wrong.
    EXPECT_FALSE(args.HasBadMember());
    // "x" cannot be read as a number, so the default of 9 comes back and the member's name is
    // remembered for GetBadMember.
    EXPECT_EQ(args.GetInt("t", 9), 9);
    EXPECT_EQ(args.GetBadMember(), "t");

    // Numbers and booleans read as text give their text; fractions and
    // booleans read as integers their whole part.
    ScriptArgs other;
    ASSERT_TRUE(other.Parse("{\"id\":19,\"neg\":-4,\"f\":2.75,\"nf\":-2.5,\"b\":true,\"big\":5e9}"));
    EXPECT_EQ(other.GetString("id"), "19");
    EXPECT_EQ(other.GetString("neg"), "-4");
    EXPECT_EQ(other.GetString("b"), "true");
    EXPECT_EQ(other.GetInt("f"), 2);
    // Cut towards zero: -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(other.GetInt("nf"), -2);
    EXPECT_EQ(other.GetInt("b"), 1);
    // None of the conversions above count as bad, although the types differ from those asked for.
    EXPECT_FALSE(other.HasBadMember());
    // 5e9 is beyond the int32_t limit of 2,147,483,647. It is not clamped or wrapped: the default
    // of 7 comes back and the member is marked as bad.
    EXPECT_EQ(other.GetInt("big", 7), 7);
    EXPECT_TRUE(other.HasBadMember());
}

// Player text goes into attributes escaped and comes back intact.
TEST(ScriptDispatch, PlayerTextRoundTripsThroughReplies) {
    // Holds the five characters XML escapes, two multi-byte UTF-8 characters and a tail that would
    // become a second attribute if the quotes were not escaped.
    const std::string hostile = "Ba\"nd <x/> & 'co' \xC3\xA9\xE2\x99\xAA\" injected=\"1";
    RulesFixture f;
    Json::Value args(Json::objectValue);
    args["name"] = hostile;
    const std::string text = Compact(args);

    // Copies what it needs during the callback, as the document belongs to the reply. The
    // attribute count adds up over calls, so it is checked before the second call is made.
    struct Reader {
        std::string name;
        int attributes = 0;
        void On(const ScriptReply& r) {
            pugi::xml_node result = r.document->select_node("/reply/scripts/run/result").node();
            name = result.attribute("name").value();
            for (pugi::xml_attribute a = result.first_attribute(); a; a = a.next_attribute()) ++attributes;
        }
    } reader;
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&reader, &Reader::On);
    f.server->RunScript("public_check", text.c_str(), target);
    EXPECT_EQ(reader.name, hostile);
    EXPECT_EQ(reader.attributes, 1);

    // The longest name the reply holds comes back whole.
    std::string longName(kMaxPublicCheckNameBytes, 'z');
    args["name"] = longName;
    f.server->RunScript("public_check", Compact(args).c_str(), target);
    EXPECT_EQ(reader.name, longName);

    // Takes the other way to a reply: the name is put straight into the player's songs, and the
    // reply text is parsed here instead of using the document handed to a delegate.
    SongListEntry song;
    song.name = hostile;
    song.genre = "Rock";
    f.server->GetPlayer().songs.push_back(song);
    auto r = f.Run("list_songs");
    Gantry::XmlDocument doc;
    ASSERT_TRUE(doc.Parse(r.text.c_str()));
    EXPECT_EQ(
        std::string(doc.select_node("/reply/scripts/run/result/value").node().attribute("name").value()),
        hostile);
}

// A reply delegate may call again; the outer reply's document stays whole
// while the inner call parses its own.
TEST(ScriptDispatch, NestedCallsKeepTheirOwnReplies) {
    RulesFixture f;
    struct Nester {
        LocalScriptServer* server = nullptr;
        int depth = 0;
        std::vector<std::string> names;
        // Reads the name, makes the inner call, then reads it again through the same node. If the
        // inner call reused the outer document or text, the second reading would differ or the
        // node would no longer be valid.
        void On(const ScriptReply& reply) {
            pugi::xml_node result = reply.document->select_node("/reply/scripts/run/result").node();
            const std::string before = result.attribute("name").value();
            // Ends the recursion: "level 0" calls with 1, 2 and 3 in turn, and the reply for
            // "level 3" makes no further call.
            if (depth < 3) {
                ++depth;
                const std::string args = "{\"name\":\"level " + std::to_string(depth) + "\"}";
                ScriptReplyTarget inner;
                inner.delegate.AssignMethod(this, &Nester::On);
                server->RunScript("public_check", args.c_str(), inner);
            }
            EXPECT_EQ(std::string(result.attribute("name").value()), before);
            EXPECT_NE(std::string(reply.text).find(before), std::string::npos);
            // Stored only after the inner call has returned, so the deepest name comes first and
            // the outermost last.
            names.push_back(before);
        }
    } nester;
    nester.server = f.server.get();
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&nester, &Nester::On);
    f.server->RunScript("public_check", "{\"name\":\"level 0\"}", target);
    EXPECT_EQ(nester.names, (std::vector<std::string>{"level 3", "level 2", "level 1", "level 0"}));
}

// Text of any length is taken whole and answered "ok"; only the name
// "public_check" echoes is cut to what its reply element holds.
TEST(ScriptDispatch, LongTextIsTakenWhole) {
    // 102,400 bytes, well past 64 KiB, so a fixed buffer or a 16-bit length anywhere on the way
    // would show.
    const std::string longName(100 * 1024, 'n');
    Json::Value song(Json::objectValue);
    song["genre"] = "Rock";
    song["lyrical_style"] = "Love";
    song["record_label"] = "Self publish";
    song["name"] = longName;
    RulesFixture f;
    f.Run("add_song");
    auto r = f.Run("set_song_settings", Compact(song).c_str());
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(r.errorFlag, 0);
    EXPECT_EQ(f.server->GetSongWork().name, longName);
    Json::Value rename(Json::objectValue);
    // One character longer than the name already set, so the check below cannot pass on the old
    // value.
    rename["name"] = longName + "!";
    EXPECT_EQ(f.Run("set_song_name", Compact(rename).c_str()).status, "ok");
    EXPECT_EQ(f.server->GetSongWork().name, longName + "!");

    Json::Value stat(Json::objectValue);
    stat["stat"] = longName;
    stat["delta"] = 2;
    EXPECT_EQ(f.Run("increment_stat", Compact(stat).c_str()).status, "ok");
    EXPECT_EQ(f.server->GetStat(longName), 2);

    Json::Value title(Json::objectValue);
    // No genre has this name, yet the call is still answered "ok".
    title["genre"] = longName;
    EXPECT_EQ(f.Run("get_random_song_name", Compact(title).c_str()).status, "ok");

    // The whole call past 64 KiB: a short member behind a long run of blanks.
    EXPECT_EQ(
        f.Run("set_tutorial_flag", (std::string(128 * 1024, ' ') + R"({"flag":5,"stat":"tutorial"})").c_str())
            .status,
        "ok");
    // The member stands behind 131,072 blanks, so a value of 5 means the text was read to its end.
    EXPECT_EQ(f.server->GetStat("tutorial"), 5);

    struct Echo {
        std::string name;
        void On(const ScriptReply& r) {
            name = r.document->select_node("/reply/scripts/run/result").node().attribute("name").value();
        }
    } echo;
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&echo, &Echo::On);
    Json::Value check(Json::objectValue);
    check["name"] = std::string(kMaxPublicCheckNameBytes, 'z');
    f.server->RunScript("public_check", Compact(check).c_str(), target);
    EXPECT_EQ(echo.name, std::string(kMaxPublicCheckNameBytes, 'z'));
    // One byte over the limit: the last "z" is dropped and the rest is still answered.
    check["name"] = std::string(kMaxPublicCheckNameBytes + 1, 'z');
    f.server->RunScript("public_check", Compact(check).c_str(), target);
    EXPECT_EQ(echo.name, std::string(kMaxPublicCheckNameBytes, 'z'));
    // A character that does not fit whole is left out whole.
    check["name"] = std::string(kMaxPublicCheckNameBytes - 1, 'z') + "\xC3\xA9";
    // The two-byte character would end one byte past the limit. A cut at the byte would leave its
    // first half, which is not valid UTF-8, so the result is one byte shorter than the limit.
    f.server->RunScript("public_check", Compact(check).c_str(), target);
    EXPECT_EQ(echo.name, std::string(kMaxPublicCheckNameBytes - 1, 'z'));
}

// Names a screen hands over directly are taken as they come, and the
// answer is always true.
TEST(ScriptDispatch, BandAndNickNamesAreTakenAsTheyCome) {
    RulesFixture f;
    struct Answer {
        int calls = 0;
        bool ok = false;
        void On(bool result) {
            ++calls;
            ok = result;
        }
    } answer;
    // Holds a pointer to answer, which has to outlive every call made with this delegate.
    const LocalScriptServer::SetUserValueDelegate done(&answer, &Answer::On);
    const std::string longName(4096, 'b');
    f.server->SetUserValue("band_name", longName.c_str(), done);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(f.server->GetPlayer().bandName, longName);
    f.server->SetUserValue("nickname", "Nick", done);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(f.server->GetPlayer().nickname, "Nick");
    // A key that is neither of the two names is answered with true as well.
    f.server->SetUserValue("other", "x", done);
    EXPECT_TRUE(answer.ok);
    // The ok flag stays true after the first answer, so only the count shows that each of the
    // three calls was answered, and answered once.
    EXPECT_EQ(answer.calls, 3);
    // Setting a name changes the player in memory but does not write a save by itself.
    EXPECT_TRUE(f.store.saves.empty());
}

TEST(ScriptReplyText, EscapesAndFormats) {
    std::string out;
    // Only the text put in for %s is escaped. The format's own markup passes through, so player
    // text must come in as an argument and never as part of the format.
    AppendReplyF(out, "<v a=\"%s\" n=\"%i\" f=\"%.2f\" p=\"%%\" />", "<&>\"'", -3, 12.5);
    EXPECT_EQ(out, "<v a=\"&lt;&amp;&gt;&quot;&apos;\" n=\"-3\" f=\"12.50\" p=\"%\" />");
    EXPECT_STREQ(CloseScriptReply(true), "</result></run></scripts></reply>");
    // For a reply whose result element is already closed, such as the single-tag one of
    // "get_muso_info" above.
    EXPECT_STREQ(CloseScriptReply(false), "</run></scripts></reply>");
}

// Numbers in replies read exactly as printf writes them.
TEST(ScriptReplyText, NumbersMatchPrintf) {
    // The platform's own snprintf serves as the reference. The longest case, the largest double
    // with "%f", takes 309 digits, a point and six decimals, which fits in 512 bytes.
    auto printed = [](const char* format, auto value) {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), format, value);
        return std::string(buffer);
    };
    // INT_MIN matters because its positive counterpart does not fit in an int, so code that
    // negates first and prints the digits after would fail.
    for (int v : {0, 1, -1, 7, 10, -99, 123456789, INT_MAX, INT_MIN}) {
        for (const char* format : {"%i", "%d", "%3i", "%x"}) {
            std::string out;
            AppendReplyF(out, format, v);
            EXPECT_EQ(out, printed(format, v)) << format << " " << v;
        }
    }
    // Picked for rounding and size: 0.125 is an exact tie at two decimals while 0.135 is not exact
    // in binary, 99.995 may carry into a new digit, and negative zero must keep its sign.
    for (double v : {0.0, -0.0, 0.5, 0.428571, 1.0 / 3.0, 2.0 / 3.0, 0.0000005, 0.0000015, 0.125, 0.135, 12.5,
                     -7.25, 99.995, 1e9, 3.4e38, -1e300, 1.7976931348623157e308,
                     std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        for (const char* format : {"%f", "%.2f", "%.0f", "%.6f", "%8.3f", "%g"}) {
            std::string out;
            AppendReplyF(out, format, v);
            EXPECT_EQ(out, printed(format, v)) << format << " " << v;
        }
    }
    // Widening keeps the float's error: 0.7f becomes about 0.69999999, which still has to print as
    // 0.700000.
    for (float v : {0.7f, 0.4f, 0.2f, 2.0f / 7.0f, 300.0f / 7.0f}) {
        std::string out;
        AppendReplyF(out, "%f", static_cast<double>(v));
        EXPECT_EQ(out, printed("%f", static_cast<double>(v))) << v;
    }
}

}  // namespace

TEST(ScriptDispatch, RandomSongNameIgnoresTheCaseOfGenreAndStyle) {
    RulesFixture f;
    for (const char* args :
         {"{\"genre\":\"Rock\",\"style\":\"Love\"}\n", "{\"genre\":\"rock\",\"style\":\"love\"}\n"}) {
        // Seeded the same way before the script call and before the direct call below, so both
        // take the same draws. An extra draw in the script before the title is made would break
        // the match.
        Tunemoor::SeedRulesRandom(7);
        auto r = f.Run("get_random_song_name", args);
        ASSERT_EQ(r.status, "ok") << args;
        Gantry::XmlDocument doc;
        ASSERT_TRUE(doc.Parse(r.text.c_str()));
        const std::string title =
            doc.select_node("/reply/scripts/run/result").node().attribute("name").value();
        Tunemoor::SeedRulesRandom(7);
        // The expected title is made from lower-case names in both rounds, so the "Rock" round
        // passes only if case plays no part in the choice.
        EXPECT_EQ(title, SongTitleGenerator("rock", "love")) << args;
        EXPECT_GE(title.size(), 1u);
        EXPECT_LE(title.size(), 21u);
    }
}

}  // namespace Tunemoor
