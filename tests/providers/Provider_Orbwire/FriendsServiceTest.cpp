#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OrbwireAPI/Public/DownloadManager.h"
#include "providers/Provider_Orbwire/CloudTestSupport.h"

namespace {

using OrbwireProviderTesting::CloudTest;

// Adds a second list listener and a picture listener to the cloud fixture. Each one counts its
// calls, so a test can wait for a call or prove that none came.
class FriendsServiceTest : public CloudTest {
public:
    // The listeners are public because the tests, which are derived classes, form member pointers
    // through this class's name; C++ refuses that for protected members.
    void OnLaterCallback(const char*, Gantry::User*) { ++later; }
    void OnPicture(Gantry::IFriendUser* who, const char* path) {
        ++pictures;
        pictureOwner = who;
        // A null path is stored as empty text, since building a std::string from null is
        // undefined.
        picturePath = path != nullptr ? path : "";
    }

protected:
    int later = 0;
    int pictures = 0;
    Gantry::IFriendUser* pictureOwner = nullptr;
    std::string picturePath;
};

// Bo has no provider ids, and Di is in the product list alone, so a mix-up of the two lists would
// show in the counts.
constexpr const char* kThreeFriends =
    R"({"global":[{"orbwireId":"f1","displayName":"Ann","providerIds":{"facebook":"fb1"}},)"
    R"({"orbwireId":"f2","displayName":"Bo"},{"orbwireId":"f3","displayName":"Cy","providerIds":{"facebook":"fb3"}}],)"
    R"("product":[{"orbwireId":"p1","displayName":"Di"}]})";

TEST_F(FriendsServiceTest, FriendsAreHandedOutOncePerIndexAndFoundById) {
    SetFriends(kThreeFriends);
    ASSERT_TRUE(LoadGlobalFriends());
    EXPECT_EQ(loadedError, "");
    EXPECT_EQ(loadedUser, user);  // found by the list owner's "owguid"
    ASSERT_EQ(friends->GetGlobalFriendCount(user), 3);
    Gantry::IFriendUser* cy = friends->GetGlobalFriend(user, 2);
    ASSERT_NE(cy, nullptr);
    // Asking for the same index again gives the same object, so callers may compare friends by
    // pointer.
    EXPECT_EQ(friends->GetGlobalFriend(user, 2), cy);
    EXPECT_STREQ(cy->GetDisplayName(), "Cy");
    EXPECT_STREQ(cy->GetId("orbwireId"), "f3");
    EXPECT_EQ(friends->FindGlobalFriend(user, "facebook", "fb3"), cy);
    // Provider and id must match together: "fb3" exists, but under "facebook".
    EXPECT_EQ(friends->FindGlobalFriend(user, "twitter", "fb3"), nullptr);
    EXPECT_EQ(friends->FindGlobalFriend(user, "orbwireId", "nobody"), nullptr);
    // Three friends make 0 to 2 the valid indices, so 3 is the first one past the end.
    EXPECT_EQ(friends->GetGlobalFriend(user, 3), nullptr);
    EXPECT_EQ(friends->GetGlobalFriend(user, -1), nullptr);
    EXPECT_EQ(friends->GetGlobalFriend(nullptr, 0), nullptr);
    EXPECT_EQ(friends->GetGlobalFriendCount(nullptr), 0);
    // The product-family list is its own.
    EXPECT_EQ(friends->GetProductFamilyFriendCount(user), 0);
    EXPECT_EQ(Gantry::ServiceManager::GetInstance().GetService<Gantry::IFriendsService>(), friends);
}

TEST_F(FriendsServiceTest, ClearingDropsTheHandedOutFriendsOfThatUserUpToTheFirstGap) {
    SetFriends(kThreeFriends);
    ASSERT_TRUE(LoadGlobalFriends());
    // Only index 1 handed out: clearing stops at the missing index 0 and keeps it.
    Gantry::IFriendUser* bo = friends->GetGlobalFriend(user, 1);
    ASSERT_NE(bo, nullptr);
    friends->ClearGlobalFriends(user);
    EXPECT_EQ(friends->GetGlobalFriendCount(user), 0);
    // The count is already 0, yet index 1 still answers: a record that was handed out is found
    // without regard to the list's length.
    EXPECT_EQ(friends->GetGlobalFriend(user, 1), bo);
    // Handed out from 0 on: all of them go.
    ASSERT_TRUE(LoadGlobalFriends());
    // Bo's record still sits at index 1, so filling index 0 closes the gap and the next clear
    // reaches both.
    Gantry::IFriendUser* ann = friends->GetGlobalFriend(user, 0);
    ASSERT_NE(ann, nullptr);
    friends->ClearGlobalFriends(user);
    EXPECT_EQ(friends->GetGlobalFriend(user, 0), nullptr);
    EXPECT_EQ(friends->GetGlobalFriend(user, 1), nullptr);

    // The earlier load left this above zero; without the reset the wait below would end before the
    // product-family list arrived.
    loaded = 0;
    friends->SetProductFamilyFriendsCallback(
        Gantry::FriendsLoadedCallback(this, &FriendsServiceTest::OnLoaded));
    friends->RefreshProductFamilyFriends(user);
    ASSERT_TRUE(Pump([&] { return loaded > 0; }));
    ASSERT_EQ(friends->GetProductFamilyFriendCount(user), 1);
    ASSERT_NE(friends->GetProductFamilyFriend(user, 0), nullptr);
    friends->ClearFriends(user);
    EXPECT_EQ(friends->GetProductFamilyFriendCount(user), 0);
    EXPECT_EQ(friends->GetProductFamilyFriend(user, 0), nullptr);
}

TEST_F(FriendsServiceTest, ARefreshReportsToTheCallbackSetWhenItStarted) {
    SetFriends(kThreeFriends);
    loaded = 0;
    friends->SetGlobalFriendsCallback(Gantry::FriendsLoadedCallback(this, &FriendsServiceTest::OnLoaded));
    friends->RefreshGlobalFriends(user);
    // The callback is swapped before any update has run, so the first refresh is still under way.
    friends->SetGlobalFriendsCallback(
        Gantry::FriendsLoadedCallback(this, &FriendsServiceTest::OnLaterCallback));
    ASSERT_TRUE(Pump([&] { return loaded > 0; }));
    // Further updates give a second or misdirected report time to arrive before the counters are
    // checked.
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(later, 0);
    // The listener left the list: a second refresh reports only to the new callback.
    friends->RefreshGlobalFriends(user);
    ASSERT_TRUE(Pump([&] { return later > 0; }));
    EXPECT_EQ(loaded, 1);
}

TEST_F(FriendsServiceTest, PicturesLandUnderOtaAndBadRepliesWriteNothingElsewhere) {
    std::filesystem::create_directories(standin->GetStateFolder() + "/pictures");
    {
        std::ofstream out(standin->GetStateFolder() + "/pictures/f1.png", std::ios::binary);
        out << "PNG-f1";
    }
    // Unsafe ids, wrong types, duplicates and non-objects beside one good friend.
    SetFriends(
        R"({"global":[{"orbwireId":"f1","profileImage":"pictures/f1.png"},{"orbwireId":"../../evil",)"
        R"("profileImage":"pictures/f1.png"},{"orbwireId":"a/b"},{"orbwireId":7,"displayName":[1]},"text",)"
        R"(null,{"orbwireId":"f1","displayName":{"x":1}},{"displayName":"no id"}]})");
    ASSERT_TRUE(LoadGlobalFriends());
    // The count is not pinned, as the test leaves open which malformed entries are listed; it asks
    // only that each listed index yields a record.
    const int32_t count = friends->GetGlobalFriendCount(user);
    Gantry::IFriendUser* good = nullptr;
    Gantry::IFriendUser* evil = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        Gantry::IFriendUser* f = friends->GetGlobalFriend(user, i);
        ASSERT_NE(f, nullptr);
        const std::string id = f->GetId("orbwireId") != nullptr ? f->GetId("orbwireId") : "";
        // "f1" is listed twice and only the first entry has an image, so the first match is kept.
        if (id == "f1" && good == nullptr) good = f;
        if (id == "../../evil") evil = f;
    }
    ASSERT_NE(good, nullptr);
    // A hostile id keeps its record but gets no picture.
    ASSERT_NE(evil, nullptr);
    EXPECT_FALSE(evil->HasCachedProfilePicture());
    evil->DownloadProfilePicture(
        Gantry::Delegate2<void, Gantry::IFriendUser*, const char*>(this, &FriendsServiceTest::OnPicture),
        true);
    // Its URL is fetched, and the file its id names is not written: the
    // transfer ends without a picture, and the URL is free for the next asker.
    Orbwire::DownloadManager* downloads = GetOrbwireProvider()->GetClient()->GetDownloadManager();
    // No callback is expected here, so the wait is for the download queue to run empty. The good
    // friend uses the same image URL and asks for it next.
    ASSERT_TRUE(Pump([&] { return !downloads->IsDownloading() && downloads->GetPendingCount() == 0; }));
    EXPECT_EQ(pictures, 0);
    good->DownloadProfilePicture(
        Gantry::Delegate2<void, Gantry::IFriendUser*, const char*>(this, &FriendsServiceTest::OnPicture),
        false);
    ASSERT_TRUE(Pump([&] { return pictures > 0; }));
    EXPECT_EQ(pictureOwner, good);
    EXPECT_TRUE(good->HasCachedProfilePicture());
    // The path is the client's, in the "save" mount.
    EXPECT_EQ(picturePath, "save/ota/profilePics/f1");
    EXPECT_TRUE(std::filesystem::exists(SavePath("save/ota/profilePics/f1")));
    // Nothing but the good friend's picture was written there.
    int files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(SavePath("save/ota/profilePics"))) {
        (void)entry;
        // Folders count too, so a directory made for an id such as "a/b" would also push the total
        // above one.
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(std::filesystem::exists(SavePath("evil")));
    EXPECT_FALSE(std::filesystem::exists(root + "/evil"));

    // A picture still on its way when the friend is dropped calls nobody.
    ASSERT_NE(friends->GetGlobalFriend(user, 0), nullptr);
    friends->GetGlobalFriend(user, 0)->DownloadProfilePicture(
        Gantry::Delegate2<void, Gantry::IFriendUser*, const char*>(this, &FriendsServiceTest::OnPicture),
        true);
    // No update runs between the request and this clear, so the friend is dropped before the
    // picture can be reported.
    friends->ClearGlobalFriends(user);
    for (int i = 0; i < 50; ++i) Gantry::ServiceManager::GetInstance().Update();
    // The one call counted is the good friend's from before.
    EXPECT_EQ(pictures, 1);
}

TEST_F(FriendsServiceTest, AHugeListIsListedWholeAndStillSearched) {
    std::string json = R"({"global":[)";
    for (int i = 0; i < 10000; ++i)
        json += (i ? "," : "") + std::string(R"({"orbwireId":"u)") + std::to_string(i) + "\"}";
    json += "]}";
    SetFriends(json);
    ASSERT_TRUE(LoadGlobalFriends());
    const int32_t count = friends->GetGlobalFriendCount(user);
    ASSERT_EQ(count, 10000);
    // With 10000 entries this is "u9999", the last one, so a search that stopped early would miss
    // it.
    const std::string lastId = "u" + std::to_string(count - 1);
    Gantry::IFriendUser* last = friends->FindGlobalFriend(user, "orbwireId", lastId.c_str());
    ASSERT_NE(last, nullptr);
    // The search came first and no index had been asked for yet, so both ways of asking must share
    // one record.
    EXPECT_EQ(friends->GetGlobalFriend(user, count - 1), last);
    EXPECT_EQ(friends->GetGlobalFriend(user, count), nullptr);
}

}  // namespace
