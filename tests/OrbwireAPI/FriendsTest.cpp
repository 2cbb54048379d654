// Friends lists and the download manager against the stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"
#include "support/SignedFiles.h"

namespace Orbwire {
namespace {

using OrbwireTesting::ReadBytes;
using OrbwireTesting::WriteBytes;

// Turns each notice into text, with "ok" for a null error, so that a test can wait for the vector
// to grow and then compare its last entry.
class ListEvents : public IFriendsListListener {
public:
    void OnGlobalFriendsLoaded(const char* error, FriendsList*) override {
        global.push_back(error ? error : "ok");
    }
    void OnProductFamilyFriendsLoaded(const char* error, FriendsList*) override {
        product.push_back(error ? error : "ok");
    }
    std::vector<std::string> global, product;
};

// When the account lost its token: after how many global-list notices.
class TokenEvents : public IUserListener {
public:
    // The list events are borrowed, not held: they must outlive this listener, as the fixture's
    // events_ does.
    explicit TokenEvents(const ListEvents* list) : list_(list) {}
    // Stores how many global-list notices had arrived when the token went. If the list tells its
    // listeners first, the number already includes the notice of the failed reply.
    void OnAuthTokenCleared(IUser*) override { clearedAfter.push_back(list_->global.size()); }
    std::vector<size_t> clearedAfter;

private:
    const ListEvents* list_;
};

// Counts notices over every record it is added to; the picture test adds one object to two
// friends.
class PictureEvents : public IFriendUserListener {
public:
    void OnProfilePictureChanged(FriendUser*) override { ++changes; }
    int changes = 0;
};

// The target bound into a DownloadCompletion. It keeps each reported path rather than a flag, so a
// second call or an empty path would show.
class Completions : public RefCounted {
public:
    void OnDone(const std::string& path) { paths.push_back(path); }
    std::vector<std::string> paths;
};

class FriendsTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        client_->Start();
        downloads_ = client_->GetDownloadManager();
        ASSERT_NE(downloads_, nullptr);
        // The manager takes its time from now_, so a test passes a retry delay by adding to the
        // member instead of waiting.
        downloads_->SetClock([this] { return now_; });
        std::filesystem::create_directories(standin_->GetStateFolder() + "/pictures");
        account_ = RefPtr<User>::Adopt(client_->CreateUser());
        ASSERT_TRUE(account_->SetAuthentication("token-1", "u0", false));
        provider_ = RefPtr<FriendsProvider>::Adopt(client_->GetFriendsProvider());
        list_ = RefPtr<FriendsList>::Adopt(provider_->GetFriendsList(account_.Get(), "guid-1"));
        events_ = new ListEvents();
        list_->AddListener(events_.Get());
    }
    void TearDown() override {
        // The list is null here when SetUp stopped at a failed assertion, since TearDown runs even
        // then, or when the test has reset it. What this class holds is released before the base
        // class cleans up.
        if (list_) list_->RemoveListener(events_.Get());
        list_.Reset();
        provider_.Reset();
        account_.Reset();
        OnlineFixture::TearDown();
    }
    void SetFriends(const std::string& json) {
        // The text is pasted in as it is, so it must be a complete JSON object. A failed ASSERT
        // leaves only this helper; the test itself goes on.
        ASSERT_NE(standin_->Control("{\"friends\":" + json + "}"), "");
    }
    void RefreshGlobal() {
        // Waiting for more notices than there were before the call keeps an earlier notice from
        // ending the wait. A notice of failure ends it as well, so callers check the text where it
        // matters.
        const size_t before = events_->global.size();
        list_->RefreshGlobalFriends();
        ASSERT_TRUE(PumpUntil([&] { return events_->global.size() > before; }));
    }
    std::string PictureUrl(const std::string& name) const {
        return standin_->GetUniverse() + "pictures/" + name;
    }
    RefPtr<FriendUser> Global(int32_t i) { return RefPtr<FriendUser>::Adopt(list_->GetGlobalFriend(i)); }
    // Both parts are needed: a URL that waits for its retry, or has failed for good, is not
    // downloading but still counts as pending.
    bool Idle() { return !downloads_->IsDownloading() && downloads_->GetPendingCount() == 0; }

    int64_t now_ = 1000;
    DownloadManager* downloads_ = nullptr;
    RefPtr<User> account_;
    RefPtr<FriendsProvider> provider_;
    RefPtr<FriendsList> list_;
    RefPtr<ListEvents> events_;
};

TEST_F(FriendsTest, RepliesFillTheListsAndKeepKnownRecordsHostileIdsAndThoseWithoutAnId) {
    // Eight entries go in and the bare 5 is no object, so seven are listed: u1 at 0, "../../x" at
    // 1, the empty id at 2, the backslash at 3, the control character at 4, the record without an
    // id at 5 and u2 at 6. This is a raw string, so "a\\b" reaches the JSON reader with both
    // backslashes and means one.
    SetFriends(R"({"global":[
        {"orbwireId":"u1","displayName":"Ann","profileImage":"pictures/u1.png",
         "providerIds":{"facebook":"fb1","n":5}},
        {"orbwireId":"../../x"},{"orbwireId":""},{"orbwireId":"a\\b"},{"orbwireId":"x\u0001"},{"displayName":"none"},
        5,{"orbwireId":"u2","displayName":"Bo"}],
        "product":[{"orbwireId":"u2"}]})");
    RefreshGlobal();
    EXPECT_EQ(events_->global.back(), "ok");
    // Every object is listed; the records without an id are one known
    // record, listed at each place.
    ASSERT_EQ(list_->GetGlobalFriendCount(), 7);
    // GetId gives a char pointer, null for an unknown id; the std::string makes the comparison one
    // of content.
    EXPECT_EQ(std::string(Global(1)->GetId("orbwireId")), "../../x");
    EXPECT_EQ(std::string(Global(3)->GetId("orbwireId")), "a\\b");
    EXPECT_EQ(std::string(Global(2)->GetId("orbwireId")), "");
    // Equal pointers show that an absent id and an empty one lead to the same record.
    EXPECT_EQ(Global(5).Get(), Global(2).Get());
    EXPECT_FALSE(Global(2)->HasCachedProfilePicture());
    EXPECT_EQ(std::string(Global(0)->GetId("orbwireId")), "u1");
    EXPECT_EQ(std::string(Global(0)->GetId("facebook")), "fb1");
    // The number 5 among the provider ids is not turned into text; only "facebook", which holds a
    // string, can be asked for.
    EXPECT_EQ(Global(0)->GetId("n"), nullptr);
    EXPECT_EQ(Global(0)->GetDisplayName(), "Ann");
    EXPECT_EQ(Global(0)->GetProfileImageUrl(), PictureUrl("u1.png"));

    list_->RefreshProductFamilyFriends();
    ASSERT_TRUE(PumpUntil([&] { return !events_->product.empty(); }));
    ASSERT_EQ(list_->GetProductFamilyFriendCount(), 1);
    RefPtr<FriendUser> shared = RefPtr<FriendUser>::Adopt(list_->GetProductFamilyFriend(0));
    EXPECT_EQ(shared.Get(), Global(6).Get());  // one record per id
    // An index just past the end gives null.
    EXPECT_EQ(list_->GetProductFamilyFriend(1), nullptr);
    // The log holds what the client sent: the token set in SetUp, then the device and the build.
    const std::string log = standin_->Control("{\"log\":true}");
    EXPECT_NE(log.find("\"params\":[\"token-1\",\"test-device\",\"build-1\"]"), std::string::npos) << log;

    // A known record keeps its name until the list forgets it.
    SetFriends(R"({"global":[{"orbwireId":"u1","displayName":"Ann B"}]})");
    RefreshGlobal();
    // The refresh did succeed and its reply says "Ann B"; the known record for u1 wins over it.
    EXPECT_EQ(Global(0)->GetDisplayName(), "Ann");
    // u1 stands in no other list, so after this the next reply builds its record anew, name
    // included.
    list_->ClearGlobalFriends();
    EXPECT_EQ(list_->GetGlobalFriendCount(), 0);
    RefreshGlobal();
    EXPECT_EQ(Global(0)->GetDisplayName(), "Ann B");
    // Forgetting every known record leaves the lists as they are.
    SetFriends(R"({"global":[{"orbwireId":"u1","displayName":"Ann C"}]})");
    list_->ClearKnownFriends();
    EXPECT_EQ(list_->GetGlobalFriendCount(), 1);
    RefreshGlobal();
    EXPECT_EQ(Global(0)->GetDisplayName(), "Ann C");

    // The cache brings the last reply back on a new client.
    PumpUntil([&] { return !host_->HasPendingRequests(); });
    RefPtr<Client> other =
        RefPtr<Client>::Adopt(Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
    RefPtr<FriendsProvider> otherProvider = RefPtr<FriendsProvider>::Adopt(other->GetFriendsProvider());
    RefPtr<FriendsList> cached =
        RefPtr<FriendsList>::Adopt(otherProvider->GetFriendsList(account_.Get(), "guid-1"));
    // This client is neither started nor refreshed, so the counts can come only from the cache: u1
    // from the last global reply and u2 from the earlier product reply.
    ASSERT_EQ(cached->GetGlobalFriendCount(), 1);
    ASSERT_EQ(cached->GetProductFamilyFriendCount(), 1);
    otherProvider->Clear();
}

TEST_F(FriendsTest, ALongReplyIsListedWhole) {
    // The ids run from f0 to f5000, so a cut at 5000 entries would lose just the one looked up at
    // the end.
    constexpr int kFriends = 5001;
    std::string json = R"({"global":[)";
    for (int i = 0; i < kFriends; ++i)
        json += (i ? ",{\"orbwireId\":\"f" : "{\"orbwireId\":\"f") + std::to_string(i) + "\"}";
    SetFriends(json + "]}");
    RefreshGlobal();
    ASSERT_EQ(list_->GetGlobalFriendCount(), kFriends);
    EXPECT_EQ(std::string(Global(kFriends - 1)->GetId("orbwireId")), "f5000");
}

// A refused token: the list keeps its entries, tells its listeners, and only
// then does the account lose the token.
TEST_F(FriendsTest, AFailedReplyKeepsTheEntriesThenClearsTheAccountsToken) {
    SetFriends(R"({"global":[{"orbwireId":"u1"}]})");
    RefreshGlobal();
    RefPtr<TokenEvents> tokens = new TokenEvents(events_.Get());
    account_->AddListener(tokens.Get());
    ASSERT_TRUE(account_->SetAuthentication("", "u0", false));  // the stand-in refuses an empty token
    RefreshGlobal();
    account_->RemoveListener(tokens.Get());
    EXPECT_EQ(events_->global.back(), "response failed");
    EXPECT_EQ(list_->GetGlobalFriendCount(), 1);
    // One good and one refused refresh make two notices, so the expected vector is {2}: the token
    // was cleared once, and after the second notice. A 1 would mean that the account heard of it
    // before the list's listeners did.
    EXPECT_EQ(tokens->clearedAfter, std::vector<size_t>{events_->global.size()});
}

TEST_F(FriendsTest, ProfilePicturesDownloadIntoOtaAndComeFromDiskAfterwards) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/u1.png", "PNG-u1");
    SetFriends(R"({"global":[{"orbwireId":"u1","profileImage":"pictures/u1.png"},{"orbwireId":"u2"}]})");
    RefreshGlobal();
    RefPtr<PictureEvents> pictures = new PictureEvents();
    RefPtr<FriendUser> ann = Global(0), bo = Global(1);
    ann->AddListener(pictures.Get());
    bo->AddListener(pictures.Get());

    bo->DownloadProfilePicture(false);  // no image: told at once, nothing fetched
    EXPECT_EQ(pictures->changes, 1);
    EXPECT_FALSE(bo->IsDownloadingProfilePicture());

    EXPECT_FALSE(ann->HasCachedProfilePicture());
    ann->DownloadProfilePicture(false);
    EXPECT_TRUE(ann->IsDownloadingProfilePicture());
    ann->DownloadProfilePicture(false);  // already running: ignored
    ASSERT_TRUE(PumpUntil([&] { return !ann->IsDownloadingProfilePicture(); }));
    // One notice for each friend: the ignored second call for the same picture adds none.
    EXPECT_EQ(pictures->changes, 2);
    // The file is named after the friend's id, without the ".png" of the URL.
    const std::string path = host_->GetSaveFolder() + std::string("/ota/profilePics/u1");
    EXPECT_EQ(ann->GetProfilePicturePath(), path);
    EXPECT_EQ(ReadBytes(path), "PNG-u1");
    EXPECT_TRUE(ann->HasCachedProfilePicture());

    // Unforced requests of a finished URL are answered from disk, also after a restart.
    RefPtr<Completions> done = new Completions();
    downloads_->Download(PictureUrl("u1.png"), DownloadCompletion::Bind(done.Get(), &Completions::OnDone), "",
                         false);
    // Nothing is pumped between the call and this check, so the answer must come from within
    // Download itself.
    ASSERT_EQ(done->paths.size(), 1u);
    EXPECT_EQ(done->paths[0], path);
    ann->RemoveListener(pictures.Get());
    bo->RemoveListener(pictures.Get());
    // TearDown later finds list_ null and skips its listener call.
    list_.Reset();
    provider_.Reset();
    account_.Reset();  // a user goes with its client
    client_.Reset();
    // The new client shares only the host, and with it the save folder. It must find the finished
    // URL in what the first one left on disk. The manager is asked for again below, as downloads_
    // was obtained from the old client.
    client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "build-1"}, host_.Get()));
    client_->Start();
    client_->GetDownloadManager()->Download(
        PictureUrl("u1.png"), DownloadCompletion::Bind(done.Get(), &Completions::OnDone), "", false);
    ASSERT_EQ(done->paths.size(), 2u);
    EXPECT_EQ(done->paths[1], path);
}

// An id that is no plain file name keeps its record but gets no picture: the
// file it would name lies outside "ota/profilePics/".
TEST_F(FriendsTest, AHostileIdGetsNoPicture) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/p.png", "PICTURE");
    // From "ota/profilePics/" the id "../../secret" climbs two folders and names exactly this
    // file, so using the id as a path would find and overwrite it.
    const std::string outside = host_->GetSaveFolder() + std::string("/secret");
    WriteBytes(outside, "SECRET");
    // The folder has to exist, because a path through a missing folder does not resolve even when
    // ".." follows. Without it the picture would seem absent for the wrong reason.
    std::filesystem::create_directories(host_->GetSaveFolder() + std::string("/ota/profilePics"));
    SetFriends(R"({"global":[{"orbwireId":"../../secret","profileImage":"pictures/p.png"}]})");
    RefreshGlobal();
    ASSERT_EQ(list_->GetGlobalFriendCount(), 1);
    RefPtr<FriendUser> record = Global(0);
    EXPECT_FALSE(record->HasCachedProfilePicture());
    record->DownloadProfilePicture(true);
    // A few rounds give a download, had one been started, the chance to begin and finish before
    // the checks.
    for (int i = 0; i < 5; ++i) client_->Update();
    PumpUntil([&] { return Idle(); });
    EXPECT_EQ(record->GetProfilePicturePath(), "");
    EXPECT_EQ(ReadBytes(outside), "SECRET");
}

TEST_F(FriendsTest, ASecondDownloadOfAPendingUrlIsIgnored) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/p.png", "P");
    RefPtr<Completions> a = new Completions(), b = new Completions();
    downloads_->Download(PictureUrl("p.png"), DownloadCompletion::Bind(a.Get(), &Completions::OnDone), "",
                         false);
    downloads_->Download(PictureUrl("p.png"), DownloadCompletion::Bind(b.Get(), &Completions::OnDone),
                         "other.png", false);
    EXPECT_EQ(downloads_->GetPendingCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return !a->paths.empty(); }));
    // Lets whatever might have been queued behind the first download run out before b is checked.
    PumpUntil([&] { return Idle(); });
    EXPECT_TRUE(b->paths.empty());
    EXPECT_EQ(ReadBytes(a->paths[0]), "P");
    // The ignored call loses its local name along with its completion.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/save/ota/other.png"));
}

TEST_F(FriendsTest, AnEmptyFileIsWrittenAndReportedDone) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/empty.png", "");
    RefPtr<Completions> done = new Completions();
    downloads_->Download(PictureUrl("empty.png"), DownloadCompletion::Bind(done.Get(), &Completions::OnDone),
                         "", false);
    ASSERT_TRUE(PumpUntil([&] { return !done->paths.empty(); }));
    ASSERT_NE(done->paths[0], "");
    // Existence is checked on its own, since a comparison with "" says little about whether a file
    // is there.
    EXPECT_TRUE(std::filesystem::exists(done->paths[0]));
    EXPECT_EQ(ReadBytes(done->paths[0]), "");
    EXPECT_EQ(downloads_->GetFinishedPath(PictureUrl("empty.png")), done->paths[0]);
}

// A file that cannot be written is dropped: its requester is not told.
TEST_F(FriendsTest, AFileThatCannotBeWrittenIsDroppedUnanswered) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/w.png", "W");
    std::filesystem::create_directories(folder_ + "/save/ota");
    // A plain file holds the name that "blocked/w.png" needs as a folder, so the write fails
    // whatever rights the test runs with.
    WriteBytes(folder_ + "/save/ota/blocked", "a file where a folder should be");
    RefPtr<Completions> done = new Completions();
    downloads_->Download(PictureUrl("w.png"), DownloadCompletion::Bind(done.Get(), &Completions::OnDone),
                         "blocked/w.png", false);
    // The completion is not called here, so the test watches the download begin and then end.
    // Without the first wait the second could be met before anything had started.
    ASSERT_TRUE(PumpUntil([&] { return downloads_->IsDownloading(); }));
    ASSERT_TRUE(PumpUntil([&] { return !downloads_->IsDownloading(); }));
    EXPECT_TRUE(done->paths.empty());
    // The fetch itself succeeded, so the entry is removed and not kept for another try, unlike a
    // URL that fails.
    EXPECT_EQ(downloads_->GetPendingCount(), 0u);
    EXPECT_EQ(downloads_->GetFinishedPath(PictureUrl("w.png")), "");
}

TEST_F(FriendsTest, AFailingUrlIsRetriedOnceAfterTheDelayThenWaitsUnanswered) {
    RefPtr<Completions> done = new Completions();
    downloads_->Download(PictureUrl("missing.png"),
                         DownloadCompletion::Bind(done.Get(), &Completions::OnDone), "", false);
    ASSERT_TRUE(PumpUntil([&] { return downloads_->IsDownloading(); }));
    ASSERT_TRUE(PumpUntil([&] { return !downloads_->IsDownloading(); }));
    EXPECT_TRUE(done->paths.empty());
    // One second short of the delay: the failure fell at 1000, and the clock now stands at 999 +
    // kRetrySeconds.
    now_ += DownloadManager::kRetrySeconds - 1;
    for (int i = 0; i < 5; ++i) client_->Update();
    EXPECT_FALSE(downloads_->IsDownloading());  // too early for the retry
    // Exactly kRetrySeconds after the failure is enough; the next update starts the retry.
    now_ += 1;
    client_->Update();
    EXPECT_TRUE(downloads_->IsDownloading());
    ASSERT_TRUE(PumpUntil([&] { return !downloads_->IsDownloading(); }));
    // After the second failure it stays pending, is never tried again and
    // its completion is not called.
    now_ += 10 * DownloadManager::kRetrySeconds;
    for (int i = 0; i < 5; ++i) client_->Update();
    EXPECT_FALSE(downloads_->IsDownloading());
    EXPECT_TRUE(done->paths.empty());
    EXPECT_EQ(downloads_->GetPendingCount(), 1u);
}

// Every URL is fetched. A file that would not land in "ota/" is then dropped
// as one that cannot be written; a URL the stand-in or the transport does not
// serve fails and stays pending. Nothing outside "ota/" is written or read.
TEST_F(FriendsTest, HostileUrlsAndNamesWriteNothingOutsideOta) {
    WriteBytes(standin_->GetStateFolder() + "/pictures/ok.png", "OK");
    const std::string secret = folder_ + "/secret.txt";
    WriteBytes(secret, "SECRET");
    struct Case {
        const char* what;
        std::string url;
        std::string localName;
        bool served;  // fetched, then dropped; else failed and pending
    } cases[] = {
        {"URL ending in a slash", standin_->GetUniverse() + "pictures/", "", false},
        {"URL naming ..", standin_->GetUniverse() + "pictures/..", "", false},
        {"local name climbing out", PictureUrl("ok.png"), "../../x", true},
        {"local name with a backslash", PictureUrl("ok.png"), "a\\b", true},
        {"empty part", PictureUrl("ok.png"), "profilePics/", true},
        {"not http", "file://" + secret, "", false},
    };
    for (const Case& c : cases) {
        RefPtr<Completions> done = new Completions();
        // Failed URLs pile up over the loop, three by its end, so each case compares with the
        // count just before it.
        const size_t pending = downloads_->GetPendingCount();
        // Three cases use the URL of ok.png in turn. That works because a dropped file does not
        // stay pending; a second download of a pending URL would be ignored.
        downloads_->Download(c.url, DownloadCompletion::Bind(done.Get(), &Completions::OnDone), c.localName,
                             true);
        ASSERT_TRUE(PumpUntil([&] { return downloads_->IsDownloading(); })) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return !downloads_->IsDownloading(); })) << c.what;
        EXPECT_TRUE(done->paths.empty()) << c.what;
        EXPECT_EQ(downloads_->GetPendingCount(), pending + (c.served ? 0 : 1)) << c.what;
        EXPECT_EQ(downloads_->GetFinishedPath(c.url), "") << c.what;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ + "/save")) {
        if (!entry.is_regular_file()) continue;
        const std::string p = entry.path().string();
        if (p.find("/save/ota/") == std::string::npos) EXPECT_NE(p.find(".json"), std::string::npos) << p;
        EXPECT_NE(ReadBytes(p), "SECRET") << p;
    }
    // From "save/ota/" the local name "../../x" leads here, above the folder walked by the loop.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/x"));
}

}  // namespace
}  // namespace Orbwire
