// The cloud and friends tests' fixture: the provider online with one slot
// user, the game's catalogue of cloud object kinds, and waiting for a
// callback to arrive.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "OrbwireAPI/Public/CloudObject.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace OrbwireProviderTesting {

// The game's own catalogue of cloud object kinds.
inline std::string GameCloudObjectKinds() {
    std::ifstream in(std::string(TUNEMOOR_SOURCE_DIR) + "/data/orbwire/cloudobjects.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CloudTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        BeforeStart();
        StartOnline(1);
        LoadKinds();
        ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1) && LibraryUserOf(0) != nullptr; }));
        user = SlotUser(0);
        cloud = GetOrbwireProvider()->GetCloudService();
        friends = GetOrbwireProvider()->GetFriendsService();
        ASSERT_NE(cloud, nullptr);
        ASSERT_NE(friends, nullptr);
    }

    virtual void BeforeStart() {}

    void LoadKinds() {
        Orbwire::Value* kinds = Orbwire::Value::Create();
        ASSERT_TRUE(kinds->Parse(GameCloudObjectKinds()));
        Orbwire::CloudObjectProvider* provider = GetOrbwireProvider()->GetClient()->GetCloudObjectProvider();
        provider->LoadKinds(*kinds);
        provider->Release();
        kinds->Release();
    }

    void SetFriends(const std::string& json) {
        ASSERT_NE(standin->Control("{\"friends\":" + json + "}"), "");
    }

    // Refreshes the user's global friends and waits for the list.
    bool LoadGlobalFriends() {
        loaded = 0;
        friends->SetGlobalFriendsCallback(Gantry::FriendsLoadedCallback(this, &CloudTest::OnLoaded));
        friends->RefreshGlobalFriends(user);
        return Pump([&] { return loaded > 0; });
    }

public:
    void OnLoaded(const char* error, Gantry::User* owner) {
        ++loaded;
        loadedError = error != nullptr ? error : "";
        loadedUser = owner;
    }

protected:
    Gantry::User* user = nullptr;
    CloudService_Orbwire* cloud = nullptr;
    FriendsService_Orbwire* friends = nullptr;
    int loaded = 0;
    std::string loadedError;
    Gantry::User* loadedUser = nullptr;
};

}  // namespace OrbwireProviderTesting
