// The provider tests' harness: the user-store fixture (temporary save, data,
// keychain and pasteboard folders, manual clock), the online stand-in as a
// child on 127.0.0.1, a "Provider_Orbwire.xml", and a service manager with
// the provider and a user store of two slots. Tests reach the stand-in
// through the ORBWIRE_UNIVERSE setting unless they say otherwise.
#pragma once

#include <poll.h>

#include <functional>
#include <memory>
#include <string>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/services/users/UsersTestSupport.h"
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "support/StandinProcess.h"

namespace OrbwireProviderTesting {

inline constexpr const char* kProviderXml = "<provider><gameFamily value=\"tunemoor\"/></provider>";
// Frames a test waits for the stand-in at most (start-up sized, not a timed assertion).
inline constexpr int kMaxFrames = 3000;
inline constexpr int kFrameMilliseconds = 5;

class ProviderTest : public UsersTesting::UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        Gantry::DeviceInfo::Create();
        standin = std::make_unique<OrbwireTesting::StandinProcess>();
        ASSERT_TRUE(standin->Start());
        setenv("TUNEMOOR_ORBWIRE_UNIVERSE", standin->GetUniverse().c_str(), 1);
        Put("svc/Provider_Orbwire.xml", kProviderXml);
    }
    void TearDown() override {
        gameCloud_.reset();
        Gantry::ServiceManager::ResetForTests();
        Gantry::EventDispatcher::ResetForTests();
        standin.reset();
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        Gantry::DeviceInfo::Destroy();
        UsersTest::TearDown();
    }

    Gantry::ServiceManager& StartOnline(int32_t slots = 2) {
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        Provider_Orbwire::Register(manager);
        manager.GetUserStore()->SetSlotCount(slots);
        manager.InitialiseProviders();
        // As the game installs its seams once the providers have started.
        gameCloud_ = GameCloud_Orbwire::ForServices(manager);
        if (gameCloud_) gameCloud_->Install();
        return manager;
    }

    // Frames until the condition holds; false when it never did.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < kMaxFrames; ++i) {
            Gantry::ServiceManager::GetInstance().Update();
            if (done()) return true;
            ::poll(nullptr, 0, kFrameMilliseconds);
        }
        return false;
    }

    Gantry::UserStore& Store() { return *Gantry::ServiceManager::GetInstance().GetUserStore(); }
    Gantry::User* SlotUser(int32_t slot) { return Store().GetSlot(slot)->user.Get(); }
    UserComponent_Orbwire* ComponentOf(Gantry::User* user) {
        return user != nullptr
                   ? static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName))
                   : nullptr;
    }
    Orbwire::User* LibraryUserOf(int32_t slot) {
        UserComponent_Orbwire* component = ComponentOf(SlotUser(slot));
        return component != nullptr ? component->GetLibraryUser() : nullptr;
    }
    bool SlotsLoggedIn(int32_t slots) {
        for (int32_t i = 0; i < slots; ++i) {
            Gantry::User* user = SlotUser(i);
            if (user == nullptr || user->GetValue("owauth") == nullptr) return false;
        }
        return true;
    }

    // How many calls of service/method the stand-in has answered.
    int CountCalls(const char* service, const char* method) {
        Orbwire::Value* answer = Orbwire::Value::Create();
        int count = 0;
        if (answer->Parse(standin->Control("{\"log\":true}"))) {
            const Orbwire::Value* log = answer->FindMember("log");
            for (int32_t i = 0; log != nullptr && i < log->GetMemberCount(); ++i) {
                Orbwire::Value* entry = const_cast<Orbwire::Value*>(log)->GetMemberAt(i);
                const Orbwire::Value* s = entry->FindMember("service");
                const Orbwire::Value* m = entry->FindMember("method");
                if (s != nullptr && m != nullptr && std::string(s->AsString("")) == service &&
                    std::string(m->AsString("")) == method)
                    ++count;
            }
        }
        answer->Release();
        return count;
    }

    std::unique_ptr<OrbwireTesting::StandinProcess> standin;
    std::unique_ptr<GameCloud_Orbwire> gameCloud_;
};

}  // namespace OrbwireProviderTesting
