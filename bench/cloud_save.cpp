// One full cloud save of the game's state through the online
// provider's documents: the game's writes into each document's edits, then
// the compacted journals and the sync request body as it goes on the wire
// (JSON, zlib, AES). Against the limit: the same keys written once as one
// value tree and encoded once. Each iteration starts from fresh, empty
// documents (made outside the timing); wall-clock time, since the library
// writes the documents' local copies. The "bytes" counter is the request
// body's size. Beside them: the edits alone, and the save after one more
// action.
// Every benchmark runs at three sizes of the state (songs / musician
// records: 10 / 10, 300 / 100, 1,000 / 500), so the growth shows in each run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/Value.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/crypto/Aes.h"
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"
#include "providers/Provider_Orbwire/UserData_Orbwire.h"
#include "support/LocalUser.h"
#include "support/TestHost.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/FakeServices.h"
#include "tests/Source/Game/RichState.h"

using namespace Tunemoor;

namespace {

// Songs and musician records of the three states.
constexpr int64_t kSizes[][2] = {{10, 10}, {300, 100}, {1000, 500}};

// The documents of one online user, made on first request as the provider
// makes them.
class BenchCloud final : public GameServices::CloudService {
public:
    explicit BenchCloud(Orbwire::CloudObjects* objects) : objects_(objects) {}
    GameServices::CloudDocument* GetDocument(GameServices::CloudUser*, const char* name) override {
        auto found = documents_.find(name);
        if (found != documents_.end()) return found->second.game.get();
        Orbwire::LocalDataStore* store = objects_->GetObject(name);
        if (store == nullptr) return nullptr;
        Entry& entry = documents_[name];
        entry.data = std::make_unique<UserData_Orbwire>(store);
        store->Release();
        entry.game = std::make_unique<GameCloudDocument_Orbwire>(entry.data.get());
        return entry.game.get();
    }

private:
    struct Entry {
        std::unique_ptr<UserData_Orbwire> data;
        std::unique_ptr<GameCloudDocument_Orbwire> game;
    };
    Orbwire::CloudObjects* objects_;
    std::map<std::string, Entry> documents_;
};

struct World {
    GameTesting::ScopedTimeService time;
    GameTesting::ScopedCloud fakes;
    PlayerState player;
    std::string folder;
    Orbwire::RefPtr<OrbwireTesting::TestHost> host;
    Orbwire::RefPtr<Orbwire::Client> client;
    Orbwire::RefPtr<Orbwire::CloudObjectProvider> provider;
    Gantry::AesCbcCipher cipher;
    int users = 0;

    World() {
        char pattern[] = "/tmp/tunemoor-bench-cloud-XXXXXX";
        folder = mkdtemp(pattern);
        host = new OrbwireTesting::TestHost(folder, folder);
        client = Orbwire::RefPtr<Orbwire::Client>::Adopt(
            Orbwire::Client::Create({"tunemoor", "", ""}, host.Get()));
        provider = Orbwire::RefPtr<Orbwire::CloudObjectProvider>::Adopt(client->GetCloudObjectProvider());
        std::ifstream in(std::string(TUNEMOOR_SOURCE_DIR) + "/data/orbwire/cloudobjects.json");
        std::stringstream text;
        text << in.rdbuf();
        Orbwire::Value* kinds = Orbwire::Value::Create();
        kinds->Parse(text.str());
        provider->LoadKinds(*kinds);
        kinds->Release();
        cipher.SetKey("bench-cloud-key1", "bench-cloud-iv01");

        player.Initialise();
        Resize(300, 100);
    }

    // The player's state with this many songs and musician records: the
    // rich state's, the extra musicians half in the lounge, half fired.
    void Resize(int songs, int musicians) {
        if (songs == songs_ && musicians == musicians_) return;
        songs_ = songs;
        musicians_ = musicians;
        player.Reset();
        fakes.host.active.clear();
        GameTesting::FillRichState(player, songs, fakes.host.active);
        for (int i = static_cast<int>(player.band.size() + player.vipLounge.size() +
                                      player.firedMusicians.size());
             i < musicians; ++i) {
            const std::string name = "Session Player " + std::to_string(i);
            auto& list = i % 2 == 0 ? player.vipLounge : player.firedMusicians;
            list.push_back(GameTesting::RichMusician(name.c_str(), 0, 1000 + 10 * i));
        }
        // The saves leave the currencies to the bank.
        GameServices::SetBankService(nullptr);
    }

    void Resize(const benchmark::State& state) {
        Resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    }

    int songs_ = -1;
    int musicians_ = -1;
    ~World() { std::filesystem::remove_all(folder); }

    // A user no document of which exists yet.
    Orbwire::RefPtr<OrbwireTesting::LocalUser> FreshUser() {
        char guid[33];
        std::snprintf(guid, sizeof guid, "%032x", ++users);
        return new OrbwireTesting::LocalUser(guid, std::to_string(1000 + users));
    }
};

// The world outlives the benchmarks (the library's statics may still refer
// to it at exit), so only its folder is removed then.
World& TheWorld() {
    static World* world = new World;
    static const bool folderRemovedAtExit = [] {
        std::atexit([] { std::filesystem::remove_all(TheWorld().folder); });
        return true;
    }();
    (void)folderRemovedAtExit;
    return *world;
}

constexpr const char* kDocuments[] = {"save", "save2", "vip", "attrs", "asongs", "buys", "songs1", "songs2"};

// A fresh user whose documents exist (empty), as after the game first asked
// for them; made and dropped outside the timing.
struct FreshDocuments {
    Orbwire::RefPtr<OrbwireTesting::LocalUser> user;
    Orbwire::RefPtr<Orbwire::CloudObjects> objects;
    std::unique_ptr<BenchCloud> cloud;

    explicit FreshDocuments(World& w) : user(w.FreshUser()) {
        objects = Orbwire::RefPtr<Orbwire::CloudObjects>::Adopt(w.provider->GetCloudObjects(user.Get()));
        cloud = std::make_unique<BenchCloud>(objects.Get());
        for (const char* name : kDocuments) cloud->GetDocument(nullptr, name);
        GameServices::SetCloudService(cloud.get());
    }
    void Drop(World& w) {
        GameServices::SetCloudService(&w.fakes.cloud);
        cloud.reset();
        objects.Reset();
        w.provider->Clear();
        std::filesystem::remove_all(w.folder + "/Game");
    }
};

void StateSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"songs", "musicians"});
    for (const auto& size : kSizes) b->Args({size[0], size[1]});
}

// Each save's own wall time, so that the tail shows beside the mean:
// "p50_ms", "p90_ms" and "max_ms" over the iterations of the run.
class SaveTimes {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        times_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
    }
    void Report(benchmark::State& state) {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        const auto at = [&](double share) {
            return times_[static_cast<size_t>(share * (times_.size() - 1))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["max_ms"] = times_.back();
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> times_;
};

// The compacted journals and the sync request body as it goes on the wire.
size_t EncodeSyncBody(World& w, Orbwire::CloudObjects& objects) {
    Orbwire::Value params;
    Orbwire::Value* crcs = params.GetMemberByString("userData")->GetMemberByString("cloudObjectData");
    Orbwire::RefPtr<Orbwire::TransactionGroup> group =
        Orbwire::RefPtr<Orbwire::TransactionGroup>::Adopt(objects.CollectPendingEdits(*crcs, [](uint32_t) {
            return true;  // as once the group is written
        }));
    if (group) group->ToJSON(*params.GetMemberByString("groups")->GetMemberByInt(0));
    std::string body;
    Orbwire::EncodeMessage(w.cipher, params.ToJson(), body);
    benchmark::DoNotOptimize(body.data());
    return body.size();
}

// The whole road up to the wire: the game's edits into the documents, the
// compaction, the request body and the end-of-frame write of the documents'
// local copies.
void BM_CloudSaveFull(benchmark::State& state) {
    World& w = TheWorld();
    w.Resize(state);
    size_t bytes = 0;
    SaveTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDocuments fresh(w);
        SetLoadedCloudVersion(0);
        state.ResumeTiming();
        times.Start();

        PlayerCloudSave(w.player).Save(false);
        bytes = EncodeSyncBody(w, *fresh.objects);
        // The client's end-of-frame write of the changed documents.
        w.client->SaveLocalChanges();

        times.Stop();
        state.PauseTiming();
        fresh.Drop(w);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    times.Report(state);
}
BENCHMARK(BM_CloudSaveFull)->Apply(StateSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The end-of-frame write of the changed documents alone (the edits, the
// compaction and the request body made outside the timing): the part the
// disk decides.
void BM_CloudSaveWriteOnly(benchmark::State& state) {
    World& w = TheWorld();
    w.Resize(state);
    SaveTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDocuments fresh(w);
        SetLoadedCloudVersion(0);
        PlayerCloudSave(w.player).Save(false);
        EncodeSyncBody(w, *fresh.objects);
        state.ResumeTiming();
        times.Start();

        w.client->SaveLocalChanges();

        times.Stop();
        state.PauseTiming();
        fresh.Drop(w);
        state.ResumeTiming();
    }
    times.Report(state);
}
BENCHMARK(BM_CloudSaveWriteOnly)->Apply(StateSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's edits alone: what the game waits for after an action.
void BM_CloudSaveEditsOnly(benchmark::State& state) {
    World& w = TheWorld();
    w.Resize(state);
    for (auto _ : state) {
        state.PauseTiming();
        FreshDocuments fresh(w);
        SetLoadedCloudVersion(0);
        state.ResumeTiming();

        PlayerCloudSave(w.player).Save(false);

        state.PauseTiming();
        fresh.Drop(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloudSaveEditsOnly)->Apply(StateSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save after one more action on a state already saved: only the changed
// members are written.
void BM_CloudSaveAfterOneAction(benchmark::State& state) {
    World& w = TheWorld();
    w.Resize(state);
    for (auto _ : state) {
        state.PauseTiming();
        FreshDocuments fresh(w);
        SetLoadedCloudVersion(0);
        PlayerCloudSave(w.player).Save(false);
        w.player.stats["fame"] += 1;
        state.ResumeTiming();

        PlayerCloudSave(w.player).Save(false);

        state.PauseTiming();
        fresh.Drop(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloudSaveAfterOneAction)->Apply(StateSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same keys the save writes, captured once in memory documents, then
// written as one tree and encoded once per iteration.
void BM_CloudSaveOneTreeLimit(benchmark::State& state) {
    World& w = TheWorld();
    w.Resize(state);
    GameTesting::FakeCloudService captured;
    GameServices::SetCloudService(&captured);
    SetLoadedCloudVersion(0);
    PlayerCloudSave(w.player).Save(false);
    GameServices::SetCloudService(&w.fakes.cloud);
    size_t bytes = 0;
    for (auto _ : state) {
        Orbwire::Value tree;
        for (const auto& [user, documents] : captured.users) {
            for (const auto& [name, document] : documents) {
                Orbwire::Value* data = tree.GetMemberByString(name)->GetMemberByString("data");
                for (const auto& [key, value] : document->values) {
                    Orbwire::Value* member = data->GetMemberByString(key);
                    if (value.isText)
                        member->SetAsString(value.text.c_str());
                    else
                        member->SetAsInt(value.number);
                }
            }
        }
        std::string body;
        Orbwire::EncodeMessage(w.cipher, tree.ToJson(), body);
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CloudSaveOneTreeLimit)->Apply(StateSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
