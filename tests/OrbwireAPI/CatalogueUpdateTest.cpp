// A newer static-data set changes the catalogue in use: its items, item
// groups and scripts take effect without a restart.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <map>
#include <string>

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "OrbwireAPI/Public/Store.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"
#include "support/SignedFiles.h"
#include "support/StaticDataNames.h"
#include "support/TestKeys.h"

namespace Orbwire {
namespace {

// A real precompiled chunk of the function, as a text member of a "Scripts" file.
std::string BinaryScriptsFile(const char* code) {
    // luaL_loadstring compiles the text without running it, so this bare state needs none of the
    // names the code uses. Code that does not compile leaves the chunk empty, which the length
    // check in the test would catch.
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(L, code) == LUA_OK) {
        // lua_dump may hand over the chunk in several pieces, so the writer appends each one.
        // Returning 0 tells it to go on.
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &chunk);
    }
    lua_close(L);
    RefPtr<Value> file = RefPtr<Value>::Adopt(Value::Create());
    // The length is passed along because a compiled chunk contains zero bytes, at which a plain C
    // string would end.
    file->GetMemberByString("bonus")
        ->GetMemberByString("scriptClientCode")
        ->SetAsString(chunk.data(), chunk.size());
    return file->ToJson();
}

using OrbwireTest::kV3Names;

// The files of a set that differ from the empty catalogue.
using SetFiles = std::map<std::string, std::string>;

class CatalogueUpdateTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        key_ = OrbwireTesting::LoadTestKey();
        ASSERT_NE(key_, nullptr);
        // The files are signed with the test key, so its public half must be in place before Start
        // reads the first set.
        SetStaticDataKey(OrbwireTesting::PublicKeyOf(key_.get()));
        served_ = standin_->GetStateFolder() + "/static";
        std::filesystem::create_directories(served_);
        std::filesystem::create_directories(folder_ + "/app");
        // The starting set has one item, one group and a script that doubles what is credited. The
        // tests tell old from new by these.
        WriteSet(
            folder_ + "/app", "offline",
            {{"items", R"([{"referenceId":"amp","itemTags":["gear"],"itemScriptId":"bonus"}])"},
             {"itemgroups", R"([{"referenceId":"old","items":[{"referenceId":"amp"}]}])"},
             {"scripts",
              R"({"bonus":{"scriptClientCode":"function meta:OnAddedToInventory(u, n) return n * 2 end"}})"}});
        client_->Start();
        downloads_ = client_->GetDownloadManager();
        store_ = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
        user_ = RefPtr<User>::Adopt(client_->CreateUser());
        inventory_ = RefPtr<IInventory>::Adopt(
            RefPtr<InventoryProvider>::Adopt(client_->GetInventoryProvider())->GetInventory(user_.Get()));
    }
    // The objects taken from the client are released before the base fixture's own TearDown, and
    // the key is set back to null last.
    void TearDown() override {
        inventory_.Reset();
        user_.Reset();
        store_.Reset();
        OnlineFixture::TearDown();
        SetStaticDataKey(nullptr);
    }
    // Writes a complete set, since the info file lists every name in kV3Names. Files that the test
    // does not give are written empty.
    void WriteSet(const std::string& folder, const std::string& tag, const SetFiles& files) {
        std::string names;
        for (const char* n : kV3Names) names += std::string(names.empty() ? "" : ",") + "\"" + n + "\"";
        const auto sign = [&](const std::string& name, const std::string& data) {
            OrbwireTesting::WriteSignedFile(key_.get(), folder, name + "." + tag, "{\"data\":" + data + "}");
        };
        sign("offlineInfo", "{\"version\":\"v3\",\"files\":[" + names + "]}");
        // The empty form has to fit the file: an object for scripts, cloudobjects and settings,
        // and a list for the others.
        for (const char* n : kV3Names) {
            auto it = files.find(n);
            const std::string fallback = std::string(n) == "scripts" || std::string(n) == "cloudobjects" ||
                                                 std::string(n) == "settings"
                                             ? "{}"
                                             : "[]";
            sign(n, it != files.end() ? it->second : fallback);
        }
    }
    // Writes the files, then the table that names them, then passes the service's offer to the
    // client and waits for the downloads. For the tag "b" the table maps "items" to "items.b" and
    // the hash is "set-b". The result says whether the client took the offer.
    bool PublishAndTake(const std::string& tag, const SetFiles& files) {
        WriteSet(served_, tag, files);
        std::string table = "\"OfflineInfo\":\"offlineInfo." + tag + "\"";
        for (const char* n : kV3Names) table += std::string(",\"") + n + "\":\"" + n + "." + tag + "\"";
        OrbwireTesting::WriteBytes(served_ + "/set.json",
                                   "{\"hash\":\"set-" + tag + "\",\"hashTable\":{" + table + "}}");
        StaticData* data = client_->GetStaticData();
        RefPtr<Value> answer = RefPtr<Value>::Adopt(Value::Create());
        // The request carries the hash of the set the client has now. An answer without an offer
        // object makes the result false.
        answer->Parse(standin_->Control("{\"staticOffer\":\"" + data->GetStaticDataHash() + "\"}"));
        Value* offer = answer->GetMemberByString("staticData");
        const bool taken = offer->IsObject() && data->OfferFromReply(*offer);
        // Without this wait a test would look at the catalogue before the new files had arrived.
        PumpUntil([&] { return !downloads_->IsDownloading() && downloads_->GetPendingCount() == 0; });
        return taken;
    }

    OrbwireTesting::Pkey key_;
    std::string served_;
    // A plain pointer borrowed from the client, so it must not be used after the client is gone.
    DownloadManager* downloads_ = nullptr;
    RefPtr<StoreProvider> store_;
    RefPtr<User> user_;
    RefPtr<IInventory> inventory_;
};

TEST_F(CatalogueUpdateTest, ANewSetsScriptsItemsAndGroupsTakeEffect) {
    // The first set's script doubles the 1. These 2 are the base for the sum after the update.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 1), 2);
    RefPtr<IStoreItem> amp = RefPtr<IStoreItem>::Adopt(store_->GetItem("amp"));
    ASSERT_TRUE(PublishAndTake(
        "b",
        {{"items",
          R"([{"referenceId":"amp","itemTags":["loud"],"itemScriptId":"bonus"},{"referenceId":"pick"}])"},
         {"itemgroups", R"([{"referenceId":"new","items":[{"referenceId":"pick"}]}])"},
         {"scripts",
          R"({"bonus":{"scriptClientCode":"function meta:OnAddedToInventory(u, n) return n * 3 end"}})"}}));
    // 2 + 1 * 3 = 5. The old script would have given 4, and no script 3.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 1), 5) << "the new script replaces the old one";
    // The update fills the item in place, so the pointer taken before it sees the new tags too.
    EXPECT_EQ(RefPtr<IStoreItem>::Adopt(store_->GetItem("amp")).Get(), amp.Get());
    EXPECT_EQ(amp->GetTagCount(), 2) << "the new set's tags follow the old ones";
    EXPECT_STREQ(amp->GetTag(1), "loud");
    EXPECT_TRUE(amp->HasTag("gear"));
    EXPECT_TRUE(RefPtr<IStoreItem>::Adopt(store_->GetItem("pick")));
    // Unlike the tags, the groups are replaced: "old" is gone.
    EXPECT_EQ(store_->GetItemGroupCount(), 1);
    EXPECT_STREQ(store_->GetItemGroupIdByIndex(0), "new");
}

TEST_F(CatalogueUpdateTest, APrecompiledChunkInASignedScriptsFileDoesNotRun) {
    // The factor 5 makes the outcome readable: had the chunk run, one amp would count as 5, while
    // the first set's function gives 2.
    const std::string scripts = BinaryScriptsFile("function meta:OnAddedToInventory(u, n) return n * 5 end");
    // The signed file must carry the chunk byte for byte, or this proves nothing.
    RefPtr<Value> back = RefPtr<Value>::Adopt(Value::Create());
    ASSERT_TRUE(back->Parse(scripts));
    size_t length = 0;
    const char* bytes =
        back->GetMemberByString("bonus")->GetMemberByString("scriptClientCode")->AsString(&length);
    ASSERT_GT(length, 4u);
    ASSERT_EQ(std::string(bytes, 4), std::string(LUA_SIGNATURE));
    lua_State* L = luaL_newstate();
    // Mode "b" accepts nothing but a binary chunk, so success shows that this one is whole. If it
    // has no effect later, the cause is not a damaged chunk.
    EXPECT_EQ(luaL_loadbufferx(L, bytes, length, "chunk", "b"), LUA_OK)
        << "a loader that takes binary would run it";
    lua_close(L);
    // The set itself must be taken, and its item still names the script "bonus". Otherwise the 2
    // below would only show that nothing was updated.
    ASSERT_TRUE(PublishAndTake(
        "c", {{"items", R"([{"referenceId":"amp","itemScriptId":"bonus"}])"}, {"scripts", scripts}}));
    // The old function stays in the script's table: the chunk never ran.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 1), 2);
}

}  // namespace
}  // namespace Orbwire
