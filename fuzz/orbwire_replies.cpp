// What a reply means once the envelope is open: the client's handlers of
// sync, sign-in, account changes, cloud objects, leagues, news, friends and
// the update check read server JSON into the user's records. Byte 0 picks
// the calls; the rest is the reply every request of this input gets.
// Whatever it says, the client must neither crash nor leak, and a signed-in
// user must stay usable.
//   make fuzz FUZZ_TARGETS=orbwire_replies FUZZ_SECONDS=120
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/News.h"
#include "OrbwireAPI/Public/User.h"
#include "fuzz/support/FuzzHost.h"

namespace {

using Orbwire::RefPtr;

// The order fixes what byte 0 selects: adding or moving an entry changes which calls a stored
// input makes. kCallCount must stay last, as it is the modulus for that byte.
enum Calls : uint8_t {
    kSync,
    kGuest,
    kLogin,
    kAccountChanges,
    kMerge,
    kCloudObjects,
    kLeagues,
    kNews,
    kFriends,
    kUpdateCheck,
    kCallCount
};

// The limit counts the selector byte, so the longest reply is 65535 bytes.
constexpr size_t kMaxInput = 1 << 16;
// Frames after the calls: replies that lead to further requests get theirs.
constexpr int kFrames = 4;
// The signed-in user and the other account need different ids, so that merging and reading a
// friend's object concern someone else.
constexpr const char* kAccountId = "100001";
constexpr const char* kFriendId = "100002";

// Makes one group of calls on the signed-in user and ignores their results and tickets; the caller
// then runs the client's frames. Objects returned by the getters are adopted, so each RefPtr gives
// back the reference it was handed when its case ends.
void Call(Orbwire::Client& client, Orbwire::User& user, uint8_t calls) {
    switch (calls) {
        case kSync:
            user.Sync();
            break;
        case kGuest: {
            RefPtr<Orbwire::Auth> auth = RefPtr<Orbwire::Auth>::Adopt(client.GetAuth());
            RefPtr<Orbwire::AuthRequest> r = RefPtr<Orbwire::AuthRequest>::Adopt(auth->Guest(&user));
            r->Send();
            break;
        }
        // Three kinds of request share the one reply, so a single input is read as an answer to
        // each of them.
        case kLogin: {
            RefPtr<Orbwire::Auth> auth = RefPtr<Orbwire::Auth>::Adopt(client.GetAuth());
            RefPtr<Orbwire::AuthRequest> r =
                RefPtr<Orbwire::AuthRequest>::Adopt(auth->LoginWithEmail(&user, "a@b.c", "pw", "tok"));
            r->Send();
            RefPtr<Orbwire::AuthRequest> o = RefPtr<Orbwire::AuthRequest>::Adopt(
                auth->LoginWithOAuth(&user, "google", "access", "refresh", "3600", "tok"));
            o->Send();
            RefPtr<Orbwire::AuthRequest> f =
                RefPtr<Orbwire::AuthRequest>::Adopt(auth->SendForgotPasswordEmail("a@b.c"));
            f->Send();
            break;
        }
        case kAccountChanges:
            user.ChangeDisplayName("Fuzz");
            user.ChangeEmail("a@b.c");
            user.ChangePassword("pw1", "pw2");
            user.ChangeEmailSubscriptions(true, false);
            user.Register("a@b.c", "pw", "Fuzz", true, false);
            user.LinkFacebook("fbauth", "3600");
            break;
        case kMerge:
            user.ShouldMerge(kFriendId, "other-token");
            user.Merge("other-token");
            break;
        case kCloudObjects: {
            RefPtr<Orbwire::CloudObjectProvider> provider =
                RefPtr<Orbwire::CloudObjectProvider>::Adopt(client.GetCloudObjectProvider());
            RefPtr<Orbwire::CloudObjects> objects =
                RefPtr<Orbwire::CloudObjects>::Adopt(provider->GetCloudObjects(&user));
            // Without the object set there is nothing to refresh, and the provider is released on
            // the way out.
            if (!objects) break;
            RefPtr<Orbwire::FriendUser> friendRecord = new Orbwire::FriendUser(&client);
            // The friend is filled from a fixed element holding just an id, not from the fuzzed
            // reply, so the request for the friend's object can be tried whatever the input says.
            RefPtr<Orbwire::Value> element = RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
            element->GetMemberByString("orbwireId")->SetAsString(kFriendId);
            friendRecord->Fill(*element);
            RefPtr<Orbwire::LocalDataStore> other = RefPtr<Orbwire::LocalDataStore>::Adopt(
                objects->GetFriendObject(friendRecord.Get(), "profile"));
            int32_t ticket = 0;
            if (other) objects->RefreshObject(other.Get(), &ticket);
            RefPtr<Orbwire::LocalDataStore> own =
                RefPtr<Orbwire::LocalDataStore>::Adopt(objects->GetObject("profile"));
            if (own) {
                objects->RefreshObject(own.Get(), &ticket);
                // The array only borrows the pointer; own keeps the reference until the block
                // ends.
                Orbwire::LocalDataStore* list[] = {own.Get()};
                objects->UpdateObjects(list, 1, &ticket);
            }
            break;
        }
        case kLeagues: {
            RefPtr<Orbwire::Leagues> leagues = RefPtr<Orbwire::Leagues>::Adopt(client.GetLeagues());
            int32_t ticket = 0;
            leagues->JoinLeague(&user, &ticket, "Club");
            leagues->GetUserLeague(&user, &ticket);
            leagues->GetTopLeagues(&user, &ticket);
            // The league id is fixed instead of taken from the join reply, so activity is asked
            // for even when joining fails.
            leagues->GetRecentActivity(&user, &ticket, "league-Club");
            leagues->UpdateLeagueScore(&user, &ticket, 5, nullptr);
            break;
        }
        case kNews: {
            RefPtr<Orbwire::NewsProvider> provider =
                RefPtr<Orbwire::NewsProvider>::Adopt(client.GetNewsProvider());
            RefPtr<Orbwire::News> news = RefPtr<Orbwire::News>::Adopt(provider->GetNews(&user));
            if (news) news->SyncNews();
            break;
        }
        case kFriends: {
            RefPtr<Orbwire::FriendsProvider> provider =
                RefPtr<Orbwire::FriendsProvider>::Adopt(client.GetFriendsProvider());
            // This list is held as a plain pointer, so the case must release it itself; an early
            // exit added after the null check would leak it.
            Orbwire::FriendsList* list = provider->GetFriendsList(&user, user.GetGUID());
            if (list == nullptr) break;
            list->RefreshGlobalFriends();
            list->RefreshProductFamilyFriends();
            list->Release();
            break;
        }
        // kUpdateCheck lands here.
        default:
            client.CheckForUpdate();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte, and size - 1 would wrap round. One byte is enough: it
    // gives an empty reply.
    if (size == 0 || size > kMaxInput) return 0;
    RefPtr<FuzzHost::Host> host = new FuzzHost::Host;
    // The reply is in place before the client exists, so even a request made while starting would
    // get it.
    host->SetReply(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    Orbwire::ClientConfig config;
    config.gameFamily = "tunemoor";
    config.universe = "http://127.0.0.1:9/";
    config.buildId = "fuzz-build";
    {
        // The inner scope makes the order of release plain: user first, then client, and the host,
        // which the client was given as a bare pointer, last.
        RefPtr<Orbwire::Client> client =
            RefPtr<Orbwire::Client>::Adopt(Orbwire::Client::Create(config, host.Get()));
        client->Start();
        RefPtr<Orbwire::User> user = RefPtr<Orbwire::User>::Adopt(client->CreateUser());
        // Signing in locally with a fixed token lets the calls start from a signed-in user without
        // depending on the fuzzed reply.
        user->SetAuthentication("token", kAccountId, true);
        // A first byte of 23 gives 23 % 10 = 3, which is kAccountChanges; 0 and 10 both give
        // kSync.
        Call(*client, *user, data[0] % kCallCount);
        // The fixed number of frames also ends the run when replies keep causing new requests.
        for (int i = 0; i < kFrames; ++i) client->Update();
    }
    return 0;
}
