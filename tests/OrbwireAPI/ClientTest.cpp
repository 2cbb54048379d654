#include <gtest/gtest.h>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"

namespace Orbwire {
namespace {

class ClientTest : public OrbwireTesting::OnlineFixture {};

TEST_F(ClientTest, TheEnvelopeCarriesTheHostsLanguage) {
    struct Case {
        const char* language;  // null: the host has none
        const char* sent;
    } cases[] = {{nullptr, "\"lang\":\"en\""}, {"", "\"lang\":\"\""}, {"de", "\"lang\":\"de\""}};
    for (const Case& c : cases) {
        host_->SetDeviceString(DeviceString::kLanguage, c.language);
        recorder_->replies.clear();
        Send("game", "update", recorder_.Get());
        ASSERT_TRUE(PumpUntil([&] { return !recorder_->replies.empty(); }));
    }
    const std::string log = standin_->Control("{\"log\":true}");
    for (const Case& c : cases) EXPECT_NE(log.find(c.sent), std::string::npos) << c.sent << " in " << log;
}

TEST_F(ClientTest, TheDeviceRecordLeavesOutEmptyTexts) {
    host_->SetDeviceString(DeviceString::kModel, "ThinkPad");
    host_->SetDeviceString(DeviceString::kManufacturer, "");
    client_->Start();
    EXPECT_EQ(client_->GetDeviceRecord().ToJson(),
              "{\"language\":\"en\",\"model\":\"ThinkPad\",\"platform\":\"iOS\"}");
    EXPECT_EQ(client_->BuildUserPath("UserData.json", "g-1"),
              client_->BuildSavePath("Game/tunemoor/Users/g-1/UserData.json"));
}

// A stored GUID names the user's folder: only the GUID form finds or makes
// a user, so no stored text steers its files elsewhere.
TEST_F(ClientTest, AUserIsFoundOrMadeOnlyByAGuid) {
    for (const char* text : {"../../../../outside", "", "0123456789ABCDEF0123456789ABCDEF",
                             "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcde/"})
        EXPECT_EQ(client_->GetUserByGuid(text), nullptr) << text;
    RefPtr<User> user = RefPtr<User>::Adopt(client_->GetUserByGuid("0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(user);
    EXPECT_STREQ(user->GetGUID(), "0123456789abcdef0123456789abcdef");
}

// The member services without notices of their own still keep listeners.
TEST_F(ClientTest, TheIdleServiceAndFriendsProviderKeepListeners) {
    RefPtr<IdleService> idle = RefPtr<IdleService>::Adopt(client_->GetIdleService());
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->GetRefCount(), 2);  // the client's and ours
    RefPtr<IIdleServiceListener> idleListener = new IIdleServiceListener;
    idle->AddListener(idleListener.Get());
    idle->AddListener(idleListener.Get());
    EXPECT_EQ(idleListener->GetRefCount(), 2);
    idle->RemoveListener(idleListener.Get());
    EXPECT_EQ(idleListener->GetRefCount(), 1);

    RefPtr<FriendsProvider> friends = RefPtr<FriendsProvider>::Adopt(client_->GetFriendsProvider());
    RefPtr<IFriendsProviderListener> friendsListener = new IFriendsProviderListener;
    friends->AddListener(friendsListener.Get());
    friends->AddListener(friendsListener.Get());
    EXPECT_EQ(friendsListener->GetRefCount(), 2);
    friends->RemoveListener(friendsListener.Get());
    friends->RemoveListener(friendsListener.Get());
    EXPECT_EQ(friendsListener->GetRefCount(), 1);
    // A listener still registered is let go with its provider.
    idle->AddListener(idleListener.Get());
    idle.Reset();
    client_.Reset();
    EXPECT_EQ(idleListener->GetRefCount(), 1);
}

// Without a game family the client holds its texts and no services; it is
// let go without fault. Without a host there is no client.
TEST_F(ClientTest, AClientWithoutAGameFamilyHoldsOnlyItsTexts) {
    RefPtr<Client> bare = RefPtr<Client>::Adopt(Client::Create({"", "https://o.test", "b-1"}, host_.Get()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetRefCount(), 1);
    EXPECT_EQ(bare->GetUniverse(), "https://o.test/");
    EXPECT_EQ(bare->GetBuildId(), "b-1");
    EXPECT_EQ(bare->GetGameFamily(), "");
    EXPECT_EQ(bare->GetDownloadManager(), nullptr);
    bare.Reset();
    EXPECT_EQ(Client::Create({"tunemoor", "", ""}, nullptr), nullptr);
}

}  // namespace
}  // namespace Orbwire
