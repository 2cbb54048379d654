// A script call round trip through the rules back end (arguments written,
// rules applied, reply built, parsed and read by XPath) against pugixml
// parsing the same reply text alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include <json/writer.h>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "engine/core/io/XmlDocument.h"

using namespace Tunemoor;

namespace {

class StubStore : public IPlayerStore {
public:
    void Save(bool, const char*) override {}
    bool SaveFileExists(const char*) override { return false; }
    std::string ReadBandName(const char*) override { return {}; }
    std::string RefuseDamagedSave(const char*) override { return {}; }
    void DeleteSaveFile(const char*) override {}
    void StampTime() override {}
    void CatchUpElapsedTime() override {}
    void StartCloudSync(bool) override {}
    void LoadGame(const char*) override {}
    void RestoreTutorialState() override {}
    void StartFreshGame() override {}
    void SyncWithCloud() override {}
};

// Reads the reply as the game model does: the result element by XPath and
// its children. The text is kept only when asked, outside the timed loops.
struct Reader {
    const pugi::xpath_query query{"/reply/scripts/run/result"};
    bool keepText = false;
    std::string lastText;
    size_t children = 0;
    void OnReply(const ScriptReply& reply) {
        pugi::xpath_node result = query.evaluate_node(*reply.document);
        children = 0;
        for (pugi::xml_node child : result.node().children()) (void)child, ++children;
        if (keepText) lastText = reply.text;
    }
};

struct Bench {
    StubStore store;
    std::unique_ptr<LocalScriptServer> server = std::make_unique<LocalScriptServer>();
    Reader reader;
    ScriptReplyTarget target;
    std::unique_ptr<Json::StreamWriter> writer;

    Bench() {
        RulesServices services;
        services.store = &store;
        server->SetServices(services);
        target.delegate.AssignMethod(&reader, &Reader::OnReply);
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        writer.reset(builder.newStreamWriter());
        for (int i = 0; i < 40; ++i) {
            SongListEntry song;
            song.name = "Song number " + std::to_string(i) + " & co";
            song.genre = "Rock";
            song.label = "Self publish";
            song.style = "Love";
            song.sales = 1000 * i;
            server->GetPlayer().songs.push_back(song);
        }
    }

    std::string Write(const Json::Value& value) {
        std::ostringstream out;
        writer->write(value, &out);
        out << '\n';
        return out.str();
    }
};

// Both sides of one script: the round trip and the bare parse of its reply.
void RoundTrip(benchmark::State& state, const char* script, bool withArgs) {
    Bench b;
    Json::Value args(Json::objectValue);
    args["flag"] = 4;
    args["stat"] = "tutorial2";
    for (auto _ : state) {
        std::string text = withArgs ? b.Write(args) : std::string();
        b.server->RunScript(script, text.c_str(), b.target);
        benchmark::DoNotOptimize(b.reader.children);
    }
    b.reader.keepText = true;
    b.server->RunScript(script, withArgs ? b.Write(args).c_str() : "", b.target);
    state.SetLabel(std::to_string(b.reader.lastText.size()) + " bytes");
}

void BareParse(benchmark::State& state, const char* script, bool withArgs) {
    Bench b;
    b.reader.keepText = true;
    b.server->RunScript(script, withArgs ? "{\"flag\":4,\"stat\":\"tutorial2\"}\n" : "", b.target);
    const std::string text = b.reader.lastText;
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_string(text.c_str());
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

// The two halves of the argument text inside the round trip: the caller's
// JSON writing and the back end's reading.
void ArgumentsWrite(benchmark::State& state) {
    Bench b;
    Json::Value args(Json::objectValue);
    args["flag"] = 4;
    args["stat"] = "tutorial2";
    for (auto _ : state) benchmark::DoNotOptimize(b.Write(args));
}

void ArgumentsRead(benchmark::State& state) {
    const std::string text = "{\"flag\":4,\"stat\":\"tutorial2\"}\n";
    for (auto _ : state) {
        ScriptArgs args;
        args.Parse(text.c_str());
        benchmark::DoNotOptimize(args.GetInt("flag"));
    }
}

BENCHMARK_CAPTURE(RoundTrip, set_tutorial_flag, "set_tutorial_flag", true);
BENCHMARK_CAPTURE(BareParse, set_tutorial_flag, "set_tutorial_flag", true);
BENCHMARK_CAPTURE(RoundTrip, list_songs, "list_songs", false);
BENCHMARK_CAPTURE(BareParse, list_songs, "list_songs", false);
BENCHMARK_CAPTURE(RoundTrip, list_genres, "list_genres", false);
BENCHMARK_CAPTURE(BareParse, list_genres, "list_genres", false);
BENCHMARK(ArgumentsWrite);
BENCHMARK(ArgumentsRead);

}  // namespace

BENCHMARK_MAIN();
