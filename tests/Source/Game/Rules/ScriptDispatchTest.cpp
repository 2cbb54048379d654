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

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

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
    static std::string logged;
    logged.clear();
    for (const char* name : {"check_for_refund", "energy_poll ", "energy_pol", "", "energy_poll\t"}) {
        const Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { logged += text; });
        testing::internal::CaptureStdout();
        auto r = f.Run(name);
        const std::string printed = testing::internal::GetCapturedStdout();
        Gantry::SetDebugSink(previous);
        EXPECT_FALSE(r.handled) << name;
        EXPECT_EQ(r.replies, 0) << name;
        EXPECT_EQ(printed, std::string("Unhandled script call: ") + name + "\n");
    }
    EXPECT_EQ(logged, "");
}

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
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&catcher, &Catcher::On);
    target.subject = 11;
    target.completion = 22;
    EXPECT_TRUE(f.server->RunScript("unpause_game", "", target));
    EXPECT_EQ(catcher.a, 11);
    EXPECT_EQ(catcher.b, 22);
}

// Argument text that does not parse, and members of the wrong type, read as
// their defaults: the call runs and is answered "ok". Handlers that find
// nothing under the defaults still refuse.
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
        {"increment_stat", "{\"challenge\":false,\"delta\":3}\n", "error", 0},
        {"increment_stat", "{\"delta\":3,\"stat\":{\"a\":1}}\n", "error", 0},
        {"get_muso_info", "{\"id\":\"4242\"}\n", "error", 0},
        {"get_muso_info", "{\"id\":19}\n", "error", 0},
        {"public_check", "{\"name\":[\"a\"]}\n", "ok", 0},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        auto r = f.Run(c.script, c.args.c_str());
        const std::string what = std::string(c.script) + " " + c.args.substr(0, 40);
        EXPECT_TRUE(r.handled) << what;
        EXPECT_EQ(r.replies, 1) << what;
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(f.server->GetPlayer().band.size(), c.band) << what;
    }
    // Names that are no text make musicians from the fallback template.
    RulesFixture f;
    f.Run("choose_starter_band", "{\"name1\":5,\"name2\":\"Zeke Zodiac\"}\n");
    ASSERT_EQ(f.server->GetPlayer().band.size(), 4u);
    EXPECT_EQ(f.server->GetPlayer().band[0]->name, "Tiny Huge");
    EXPECT_EQ(f.server->GetPlayer().band[1]->name, "Zeke Zodiac");
}

TEST(ScriptDispatch, EmptyArgumentsReadAsNoMembers) {
    Json::Value value;
    EXPECT_TRUE(ParseScriptArguments(value, ""));
    EXPECT_TRUE(value.isObject());
    EXPECT_TRUE(ParseScriptArguments(value, "{}\n"));
    EXPECT_EQ(value.size(), 0u);
    EXPECT_FALSE(ParseScriptArguments(value, "{"));
    EXPECT_TRUE(value.isNull());

    ScriptArgs args;
    ASSERT_TRUE(args.Parse("{\"n\":3, /* skipped */ \"t\":\"x\",\"b\":true}\n"));
    EXPECT_EQ(args.GetInt("n"), 3);
    EXPECT_EQ(args.GetInt("missing", -4), -4);
    EXPECT_EQ(args.GetString("t", kMaxNameBytes), "x");
    EXPECT_TRUE(args.GetBool("b"));
    EXPECT_FALSE(args.HasBadMember());
    EXPECT_EQ(args.GetInt("t", 9), 9);
    EXPECT_EQ(args.GetBadMember(), "t");
}

// Player text goes into attributes escaped and comes back intact.
TEST(ScriptDispatch, PlayerTextRoundTripsThroughReplies) {
    const std::string hostile = "Ba\"nd <x/> & 'co' \xC3\xA9\xE2\x99\xAA\" injected=\"1";
    RulesFixture f;
    Json::Value args(Json::objectValue);
    args["name"] = hostile;
    const std::string text = Compact(args);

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
        void On(const ScriptReply& reply) {
            pugi::xml_node result = reply.document->select_node("/reply/scripts/run/result").node();
            const std::string before = result.attribute("name").value();
            if (depth < 3) {
                ++depth;
                const std::string args = "{\"name\":\"level " + std::to_string(depth) + "\"}";
                ScriptReplyTarget inner;
                inner.delegate.AssignMethod(this, &Nester::On);
                server->RunScript("public_check", args.c_str(), inner);
            }
            EXPECT_EQ(std::string(result.attribute("name").value()), before);
            EXPECT_NE(std::string(reply.text).find(before), std::string::npos);
            names.push_back(before);
        }
    } nester;
    nester.server = f.server.get();
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&nester, &Nester::On);
    f.server->RunScript("public_check", "{\"name\":\"level 0\"}", target);
    EXPECT_EQ(nester.names, (std::vector<std::string>{"level 3", "level 2", "level 1", "level 0"}));
}

// Outside text over its limit refuses the call whole: a failure reply, and
// nothing kept, saved or sent on. One byte less is accepted.
TEST(ScriptDispatch, TextOverItsLimitIsRefused) {
    auto with = [](const char* key, size_t bytes, Json::Value args = Json::Value(Json::objectValue)) {
        args[key] = std::string(bytes, 'n');
        return Compact(args);
    };
    Json::Value song(Json::objectValue);
    song["genre"] = "Rock";
    song["lyrical_style"] = "Love";
    song["record_label"] = "Self publish";
    Json::Value flag(Json::objectValue);
    flag["flag"] = 1;
    Json::Value delta(Json::objectValue);
    delta["delta"] = 1;
    struct Case {
        const char* script;
        std::string args;     // over the limit
        std::string atLimit;  // the same call one byte shorter; empty: not run
    } cases[] = {
        {"public_check", with("name", kMaxPublicCheckNameBytes + 1), with("name", kMaxPublicCheckNameBytes)},
        {"public_check", with("name", 10 * 1024 * 1024), ""},
        {"choose_starter_band", with("name1", kMaxNameBytes + 1), ""},
        {"set_tutorial_flag", with("stat", kMaxNameBytes + 1, flag), with("stat", kMaxNameBytes, flag)},
        {"increment_stat", with("stat", kMaxNameBytes + 1, delta), with("stat", kMaxNameBytes, delta)},
        {"set_song_settings", with("name", kMaxSongNameBytes + 1, song),
         with("name", kMaxSongNameBytes, song)},
        {"set_song_settings", with("genre", kMaxNameBytes + 1, song), ""},
        {"set_song_name", with("name", kMaxSongNameBytes + 1), with("name", kMaxSongNameBytes)},
        {"get_random_song_name", with("genre", kMaxNameBytes + 1), with("genre", kMaxNameBytes)},
        {"use_gift_code", with("id", kMaxGiftCodeBytes + 1), ""},
        // The whole call: a short member behind a long run of blanks.
        {"set_tutorial_flag", std::string(kMaxScriptArgumentBytes, ' ') + R"({"flag":1,"stat":"tutorial"})",
         ""},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.Run("add_song");
        const auto stats = f.server->GetPlayer().stats;
        const std::string songName = f.server->GetSongWork().name;
        std::map<std::string, int32_t> taken;
        f.server->TakePendingRewards(taken);
        auto r = f.Run(c.script, c.args.c_str());
        const std::string what = std::string(c.script) + " " + c.args.substr(0, 40);
        // "use_gift_code" never answers.
        const bool answers = std::string(c.script) != "use_gift_code";
        EXPECT_EQ(r.replies, answers ? 1 : 0) << what;
        if (answers) {
            EXPECT_EQ(r.errorFlag, 1) << what;
            EXPECT_NE(r.text.find("too long"), std::string::npos) << what;
            EXPECT_LT(r.text.size(), 200u) << what;
        }
        EXPECT_EQ(f.server->GetPlayer().stats, stats) << what;
        EXPECT_TRUE(f.server->GetPlayer().band.empty()) << what;
        EXPECT_EQ(f.server->GetSongWork().name, songName) << what;
        EXPECT_TRUE(f.server->GetPendingRewards().empty()) << what;
        EXPECT_TRUE(f.store.saves.empty()) << what;
        if (c.atLimit.empty()) continue;
        EXPECT_EQ(f.Run(c.script, c.atLimit.c_str()).errorFlag, 0) << what;
    }
}

// Names a screen hands over directly are held to the same limit.
TEST(ScriptDispatch, OverlongBandOrNickNameIsRefused) {
    RulesFixture f;
    struct Answer {
        int calls = 0;
        bool ok = false;
        void On(bool result) {
            ++calls;
            ok = result;
        }
    } answer;
    const LocalScriptServer::SetUserValueDelegate done(&answer, &Answer::On);
    f.server->SetUserValue("band_name", "The Band", done);
    f.server->SetUserValue("band_name", std::string(kMaxNameBytes + 1, 'b').c_str(), done);
    EXPECT_EQ(answer.calls, 2);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(f.server->GetPlayer().bandName, "The Band");
    f.server->SetUserValue("nickname", std::string(kMaxNameBytes + 1, 'n').c_str(), done);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(f.server->GetPlayer().nickname, "");
    f.server->SetUserValue("nickname", std::string(kMaxNameBytes, 'n').c_str(), done);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(f.server->GetPlayer().nickname.size(), kMaxNameBytes);
}

TEST(ScriptReplyText, EscapesAndFormats) {
    std::string out;
    AppendReplyF(out, "<v a=\"%s\" n=\"%i\" f=\"%.2f\" p=\"%%\" />", "<&>\"'", -3, 12.5);
    EXPECT_EQ(out, "<v a=\"&lt;&amp;&gt;&quot;&apos;\" n=\"-3\" f=\"12.50\" p=\"%\" />");
    EXPECT_STREQ(CloseScriptReply(true), "</result></run></scripts></reply>");
    EXPECT_STREQ(CloseScriptReply(false), "</run></scripts></reply>");
}

// Numbers in replies read exactly as printf writes them.
TEST(ScriptReplyText, NumbersMatchPrintf) {
    auto printed = [](const char* format, auto value) {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), format, value);
        return std::string(buffer);
    };
    for (int v : {0, 1, -1, 7, 10, -99, 123456789, INT_MAX, INT_MIN}) {
        for (const char* format : {"%i", "%d", "%3i", "%x"}) {
            std::string out;
            AppendReplyF(out, format, v);
            EXPECT_EQ(out, printed(format, v)) << format << " " << v;
        }
    }
    for (double v : {0.0, -0.0, 0.5, 0.428571, 1.0 / 3.0, 2.0 / 3.0, 0.0000005, 0.0000015, 0.125, 0.135, 12.5,
                     -7.25, 99.995, 1e9, 3.4e38, -1e300, 1.7976931348623157e308,
                     std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        for (const char* format : {"%f", "%.2f", "%.0f", "%.6f", "%8.3f", "%g"}) {
            std::string out;
            AppendReplyF(out, format, v);
            EXPECT_EQ(out, printed(format, v)) << format << " " << v;
        }
    }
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
        Tunemoor::SeedRulesRandom(7);
        auto r = f.Run("get_random_song_name", args);
        ASSERT_EQ(r.status, "ok") << args;
        Gantry::XmlDocument doc;
        ASSERT_TRUE(doc.Parse(r.text.c_str()));
        const std::string title =
            doc.select_node("/reply/scripts/run/result").node().attribute("name").value();
        Tunemoor::SeedRulesRandom(7);
        EXPECT_EQ(title, SongTitleGenerator("rock", "love")) << args;
        EXPECT_GE(title.size(), 1u);
        EXPECT_LE(title.size(), 21u);
    }
}

}  // namespace Tunemoor
