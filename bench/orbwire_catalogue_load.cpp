// A "v3" store catalogue of 1,000 items that name 50 scripts, read from its
// JSON texts into a fresh client (items, payment providers, item groups, then
// the scripts run into their tables), against a plain JSON parse of the same
// texts (the limit). Items are catalogue loads.
#include <benchmark/benchmark.h>

#include <string>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/Store.h"

namespace {

using Orbwire::Client;
using Orbwire::RefPtr;
using Orbwire::Value;

// Tied to the group loop below, whose 20 groups of 50 name item0 to item999. With fewer items,
// groups would refer to ids that the items text lacks.
constexpr int kItems = 1000;
// Items pick their script by index modulo this count, so each script is shared by 20 items.
constexpr int kScripts = 50;

// Nothing on disk and no network: the catalogue load touches neither.
class NullHost : public Orbwire::IHost {
public:
    bool IsReachable() override { return false; }
    const char* GetDeviceString(Orbwire::DeviceString) override { return nullptr; }
    const char* GetApplicationFolder() override { return "/nonexistent"; }
    const char* GetSaveFolder() override { return "/nonexistent"; }
    int GetFileInfo(const char*) override { return -1; }
    bool DeleteFile(const char*) override { return false; }
    bool MoveFile(const char*, const char*) override { return false; }
    // No path can be opened through this host, whatever the folder getters return.
    Orbwire::IHostFile* OpenFile(const char*, Orbwire::FileMode) override { return nullptr; }
    Orbwire::IHostHttpRequest* CreateHttpRequest(const char*, Orbwire::HttpMethod) override {
        return nullptr;
    }
};

// The four JSON texts are built by appending. The member initialisers open the brackets and the
// constructor closes them, so an added field has to go in before the closing append.
struct Texts {
    std::string items = "[";
    std::string providers = "[{\"paymentProviderId\":\"Apple\",\"skusLookup\":{";
    std::string groups = "[";
    std::string scripts = "{";
    Texts() {
        // Collected apart because the SKU lookup and the prices are sibling objects in one
        // provider: both are filled in the same loop, but the lookup must be closed before the
        // prices begin.
        std::string prices;
        for (int i = 0; i < kItems; ++i) {
            const std::string id = "item" + std::to_string(i);
            // Item 57, for example, gets tag t7, script s7, bonus 0 and a cost of 67 cash; its
            // entry in the provider's prices is 156.
            items += (i ? "," : "") + std::string("{\"referenceId\":\"") + id + "\",\"itemName\":\"Item " +
                     std::to_string(i) + "\",\"itemTags\":[\"t" + std::to_string(i % 10) +
                     "\",\"shop\"],\"itemMaxQty\":99,\"itemScriptId\":\"s" + std::to_string(i % kScripts) +
                     "\",\"itemScriptData\":{\"bonus\":" + std::to_string(i % 3) +
                     "},\"itemPricing\":[{\"a\":[{\"amount\":" + std::to_string(10 + i) +
                     ",\"currency\":\"cash\"}]}],\"itemMetaData\":{\"slot\":\"gear\"}}";
            providers += (i ? "," : "") + std::string("\"") + id + "\":\"com.tunemoor." + id + "\"";
            prices += (i ? "," : "") + std::string("\"") + id + "\":" + std::to_string(99 + i);
        }
        items += "]";
        providers += "},\"prices\":{" + prices + "}}]";
        for (int g = 0; g < 20; ++g) {
            groups +=
                (g ? "," : "") + std::string("{\"referenceId\":\"g") + std::to_string(g) + "\",\"items\":[";
            // Group g takes the consecutive items from g * 50, so group 19 ends at item999 and no
            // item is in two groups.
            for (int k = 0; k < 50; ++k)
                groups += (k ? "," : "") + std::string("{\"referenceId\":\"item") +
                          std::to_string(g * 50 + k) + "\"}";
            groups += "]}";
        }
        groups += "]";
        for (int s = 0; s < kScripts; ++s)
            scripts += (s ? "," : "") + std::string("\"s") + std::to_string(s) +
                       "\":{\"scriptClientCode\":\"function meta:OnAddedToInventory(user, n) return n * " +
                       std::to_string(s % 3 + 1) + " end\"}";
        scripts += "}";
    }
};

// Built once, on the first call. Both benchmarks call this before their loops, so building the
// texts is not timed.
const Texts& GetTexts() {
    static const Texts texts;
    return texts;
}

// Each call parses into a new Value, so no iteration reuses an earlier tree.
RefPtr<Value> Parse(const std::string& text) {
    RefPtr<Value> v = RefPtr<Value>::Adopt(Value::Create());
    v->Parse(text);
    return v;
}

void BM_CatalogueLoad(benchmark::State& state) {
    const Texts& t = GetTexts();
    RefPtr<NullHost> host = new NullHost();
    for (auto _ : state) {
        // Creating the client and its store is left out of the timing. Each iteration needs new
        // ones, or later loads would go into a store that is already filled.
        state.PauseTiming();
        RefPtr<Client> client = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host.Get()));
        RefPtr<Orbwire::StoreProvider> store =
            RefPtr<Orbwire::StoreProvider>::Adopt(client->GetStoreProvider());
        state.ResumeTiming();
        // These are the same four parses that BM_PlainJsonParse times, so the difference between
        // the two results is the cost of the load and the scripts.
        RefPtr<Value> items = Parse(t.items), providers = Parse(t.providers), groups = Parse(t.groups),
                      scripts = Parse(t.scripts);
        store->LoadV3(*items, *providers, *groups);
        client->GetScriptRegistry()->RunClientScripts(*scripts);
        benchmark::DoNotOptimize(store->GetItemCount());
        state.PauseTiming();
        // The store, obtained from the client, is released first, and both go while timing is
        // paused. The parsed values live until the end of the loop body, after timing resumes, so
        // freeing them is counted here as in the plain parse.
        store.Reset();
        client.Reset();
        state.ResumeTiming();
    }
    // One item is one whole catalogue load, not one of the 1,000 store items.
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainJsonParse(benchmark::State& state) {
    const Texts& t = GetTexts();
    for (auto _ : state) {
        RefPtr<Value> items = Parse(t.items), providers = Parse(t.providers), groups = Parse(t.groups),
                      scripts = Parse(t.scripts);
        // Using a count from all four trees keeps the parses from being optimised away.
        benchmark::DoNotOptimize(items->GetMemberCount() + providers->GetMemberCount() +
                                 groups->GetMemberCount() + scripts->GetMemberCount());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
