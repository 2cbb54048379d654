// The provider documents the game ships: a provider that the desktop's
// configuration switches off must still configure when a deployment turns it
// on, so each is initialised here from its shipped document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProvidersTestSupport.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Apple/Provider_Apple.h"
#include "providers/Provider_Facebook/Provider_Facebook.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"
#include "providers/Provider_Twitter/Provider_Twitter.h"
#include "tests/engine/services/ServicesTestSupport.h"

namespace Tunemoor {

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class ShippedProviderDocuments : public ServicesTesting::ServicesTest {};

TEST_F(ShippedProviderDocuments, EachProviderTheDesktopSwitchesOffConfiguresWhenEnabled) {
    // The lambdas give every entry one signature, since some Register functions take the manager
    // and others take nothing.
    struct Case {
        const char* name;
        std::function<void(Gantry::ServiceManager&)> registerFactory;
    };
    const std::vector<Case> cases = {
        {"Provider_Kontagent", [](Gantry::ServiceManager& m) { Provider_Kontagent::Register(m); }},
        {"Provider_GameCenter", [](Gantry::ServiceManager&) { Provider_GameCenter::Register(); }},
        {"Provider_OtherLevels", [](Gantry::ServiceManager& m) { Provider_OtherLevels::Register(m); }},
        {"Provider_Apple", [](Gantry::ServiceManager& m) { Provider_Apple::Register(m); }},
        {"Provider_Facebook", [](Gantry::ServiceManager&) { Provider_Facebook::Register(); }},
        {"Provider_Twitter", [](Gantry::ServiceManager&) { Provider_Twitter::Register(); }},
    };
    for (const Case& c : cases) {
        // Adds the provider's name to any failure in this pass, as all cases share the same
        // checks.
        SCOPED_TRACE(c.name);
        const std::string shipped =
            std::string(TUNEMOOR_SOURCE_DIR) + "/data/xml/services/" + c.name + ".xml";
        // Copies the real document into the test's own tree, for example to
        // svc/Provider_Apple.xml, before the provider that configures from it is initialised.
        Put(std::string("svc/") + c.name + ".xml", ServicesTesting::ReadHostFile(shipped));
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        c.registerFactory(manager);
        manager.InitialiseProviders();
        Gantry::Provider* provider = manager.FindProvider(c.name);
        // A failure here ends the whole test, leaving later providers unchecked, because the next
        // line dereferences the pointer. A disabled provider only fails its own case.
        ASSERT_NE(provider, nullptr);
        EXPECT_TRUE(provider->IsEnabled());
        // The next pass calls Start again, so the manager is reset first, and both manager and
        // provider are fetched anew in each pass.
        Gantry::ServiceManager::ResetForTests();
    }
}

}  // namespace

}  // namespace Tunemoor
