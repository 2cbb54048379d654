// The user-store tests' fixture: the services fixture's scratch save folder,
// the keychain and pasteboard stand-ins in folders of their own under it, a
// known sequence of user ids, and helpers to play the maker's other
// application by writing the shared copies between steps.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/services/ServicesTestSupport.h"
#include "engine/services/users/KeyStore.h"
#include "engine/services/users/Keychain.h"
#include "engine/services/users/NamedPasteboard.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"

namespace UsersTesting {

class UsersTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        for (const char* name : {"TUNEMOOR_KEYCHAIN_DIR", "TUNEMOOR_PASTEBOARD_DIR"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? value : "");
        }
        setenv("TUNEMOOR_KEYCHAIN_DIR", (root + "/keychain").c_str(), 1);
        setenv("TUNEMOOR_PASTEBOARD_DIR", (root + "/pasteboard").c_str(), 1);
        Gantry::User::SetIdSource(&ids);
    }
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        Gantry::User::SetIdSource(nullptr);
        // Back to what the test run set: never the user's own folders.
        for (const auto& [name, value] : saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        ServicesTest::TearDown();
    }

    // A manager with its user store and no online provider.
    Gantry::UserStore& StartStore(int32_t slots = 1) {
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        Gantry::UserStore& store = *manager.GetUserStore();
        store.SetSlotCount(slots);
        manager.InitialiseProviders();
        return store;
    }

    std::string KeychainItemPath(const char* name) const {
        return Gantry::Keychain::GetItemPath(
            {Gantry::kKeyStoreService, Gantry::KeyStore::GetAccessGroup(), name});
    }
    std::string PasteboardPath() const {
        return Gantry::NamedPasteboard::GetPath(Gantry::KeyStore::GetPasteboardName());
    }
    // What the maker's other application does: all three shared copies.
    void OtherAppWritesUsers(const std::string& text) {
        ServicesTesting::WriteHostFile(SavePath("KeyStore.Users.txt"), text + std::string(1, '\0'));
        Gantry::NamedPasteboard board =
            Gantry::NamedPasteboard::FindOrCreate(Gantry::KeyStore::GetPasteboardName());
        board.SetData(Gantry::kKeyStorePasteboardType, Gantry::KeyStore::Encipher(text));
        Gantry::Keychain::Write({Gantry::kKeyStoreService, Gantry::KeyStore::GetAccessGroup(), "Users"},
                                text);
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    Gantry::MersenneTwister ids{20240601u};
    std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace UsersTesting
