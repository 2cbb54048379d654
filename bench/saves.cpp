// Saving and loading a 300-song player state in both forms, next to pugixml
// printing and parsing the same XML document on its own; the save to disk
// next to pugixml writing the same document with the same durability steps
// (temporary file, fsync, rename, folder fsync); and the first save after a
// load of many songs. Files go to TUNEMOOR_BENCH_SAVE_DIR, else the system's
// temporary folder. Run each side on its own (--benchmark_filter) for
// comparisons.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/XmlDocument.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/FakeServices.h"
#include "tests/Source/Game/RichState.h"

using namespace Tunemoor;

namespace {

constexpr int kSongs = 300;

void ClearActive(void* host) {
    static_cast<GameTesting::FakeSaveHost*>(host)->ClearActive();
}

struct World {
    GameTesting::ScopedTimeService time;
    GameTesting::ScopedCloud cloud;
    PlayerState player;
    PlayerSaveFile saveFile{player};
    PlayerCloudSave cloudSave{player};
    std::string xmlText;

    World() {
        PlayerState::SetResetHook(ClearActive, &cloud.host);
        player.Initialise();
        player.Reset();
        GameTesting::FillRichState(player, kSongs, cloud.host.active);
        Gantry::XmlDocument document;
        saveFile.SaveToXml(document);
        xmlText = document.Print();
    }
    ~World() { PlayerState::SetResetHook(nullptr, nullptr); }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

void BM_PugiPrint(benchmark::State& state) {
    World& w = TheWorld();
    pugi::xml_document document;
    document.load_string(w.xmlText.c_str());
    for (auto _ : state) {
        std::ostringstream out;
        document.save(out, "    ");
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_PugiPrint);

void BM_PugiParse(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_string(w.xmlText.c_str()));
    }
}
BENCHMARK(BM_PugiParse);

void BM_SaveXml(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        Gantry::XmlDocument document;
        w.saveFile.SaveToXml(document);
        benchmark::DoNotOptimize(document.Print().size());
    }
}
BENCHMARK(BM_SaveXml);

void BM_LoadXml(benchmark::State& state) {
    World& w = TheWorld();
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    std::vector<SongRecord*> kept = w.cloud.host.active;
    w.cloud.host.active.clear();
    for (auto _ : state) {
        loaded.Reset();
        Gantry::XmlDocument document;
        document.Parse(w.xmlText.c_str());
        loadedFile.LoadFromXml(document);
        benchmark::DoNotOptimize(loaded.songs.size());
    }
    w.cloud.host.ClearActive();
    w.cloud.host.active = kept;
}
BENCHMARK(BM_LoadXml);

// Every value written, as after a device change or an old version.
void BM_SaveCloudFull(benchmark::State& state) {
    World& w = TheWorld();
    BalanceSettings::GetInstance()->saveBackend = "orbwire";
    for (auto _ : state) {
        SetLoadedCloudVersion(0);
        w.cloudSave.Save(false);
    }
}
BENCHMARK(BM_SaveCloudFull);

// The usual save after a cloud load: only changes are written.
void BM_SaveCloudChanges(benchmark::State& state) {
    World& w = TheWorld();
    SetLoadedCloudVersion(0);
    w.cloudSave.Save(false);
    SetLoadedCloudVersion(4);
    w.player.savedSongCount = static_cast<int32_t>(w.player.songs.size());
    for (auto _ : state) w.cloudSave.Save(false);
}
BENCHMARK(BM_SaveCloudChanges);

void BM_LoadCloud(benchmark::State& state) {
    World& w = TheWorld();
    SetLoadedCloudVersion(0);
    w.cloudSave.Save(false);
    PlayerState loaded;
    PlayerCloudSave loadedCloud(loaded);
    std::vector<SongRecord*> kept = w.cloud.host.active;
    w.cloud.host.active.clear();
    for (auto _ : state) {
        loaded.Reset();
        loadedCloud.Load();
        benchmark::DoNotOptimize(loaded.songs.size());
    }
    w.cloud.host.ClearActive();
    w.cloud.host.active = kept;
}
BENCHMARK(BM_LoadCloud);

// A scratch folder mounted as the only file source while it lives.
struct DiskFolder {
    std::string path;
    DiskFolder() {
        const char* base = std::getenv("TUNEMOOR_BENCH_SAVE_DIR");
        std::string pattern = (base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                              "tunemoor-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(path.c_str(), false);
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);
    }
    ~DiskFolder() {
        Gantry::FileSystem::GetInstance().Clear();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The game's save: the document built from the state and written through
// the file layer.
void BM_SaveXmlToDisk(benchmark::State& state) {
    World& w = TheWorld();
    DiskFolder folder;
    BalanceSettings::GetInstance()->saveBackend = "xml";
    for (auto _ : state) w.saveFile.Save(false, "tunemoor1.xml");
    BalanceSettings::GetInstance()->saveBackend = "orbwire";
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.xmlText.size()));
}
BENCHMARK(BM_SaveXmlToDisk)->UseRealTime();

// pugixml writing the same, already built document the same way.
void BM_PugiSaveToDisk(benchmark::State& state) {
    World& w = TheWorld();
    DiskFolder folder;
    pugi::xml_document document;
    document.load_string(w.xmlText.c_str());
    const std::string target = folder.path + "/tunemoor1.xml";
    for (auto _ : state) {
        std::string temporary = target + "tmpXXXXXX";
        const int fd = mkstemp(temporary.data());
        std::FILE* f = fdopen(fd, "wb");
        pugi::xml_writer_file writer(f);
        document.save(writer, "    ");
        bool ok = std::fflush(f) == 0 && fsync(fd) == 0;
        ok = std::fclose(f) == 0 && ok;
        ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
        const int dir = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY);
        fsync(dir);
        close(dir);
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.xmlText.size()));
}
BENCHMARK(BM_PugiSaveToDisk)->UseRealTime();

// The first save after a load of many songs trims them to the cap; nothing
// is written, so only the trim and its bookkeeping are timed.
void BM_FirstSaveAfterManySongs(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<PlayerSong> many;
    for (int64_t i = 0; i < state.range(0); ++i) many.push_back(w.player.songs[static_cast<size_t>(i) % 300]);
    std::vector<SongRecord*> kept = w.cloud.host.active;
    w.cloud.host.active.clear();
    PlayerState player;
    PlayerSaveFile saveFile(player);
    BalanceSettings::GetInstance()->saveBackend = "none";
    for (auto _ : state) {
        state.PauseTiming();
        player.songs = many;
        state.ResumeTiming();
        saveFile.Save(false, nullptr);
        benchmark::DoNotOptimize(player.songs.size());
    }
    BalanceSettings::GetInstance()->saveBackend = "orbwire";
    w.cloud.host.active = kept;
}
BENCHMARK(BM_FirstSaveAfterManySongs)->Arg(4096)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
