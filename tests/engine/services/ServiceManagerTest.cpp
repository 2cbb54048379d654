/*
 * Runs the service manager and its service lists against fakes that write each call of interest
 * into one shared log. In the manager tests a TestFactory builds a TestProvider, whose Init
 * configures, registers and enables the fakes a test gave it; other tests put fakes straight into
 * a ServiceList. The fixture points g_log at its own vector for the length of a test. Tests
 * compare whole logs, so they check order and absence of calls as well as presence, and many clear
 * the log first to drop start-up lines.
 */
#include "engine/services/ServiceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/services/UpdateCheck.h"
#include "engine/services/users/UserStore.h"

namespace {

using namespace Gantry;
using ServicesTesting::ServicesTest;

// Not owned: it points at the running fixture's vector and is null outside a test, when Log drops
// its lines.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& line) {
    if (g_log != nullptr) g_log->push_back(line);
}

// Supplies the members common to the service interfaces, so a fake for one interface adds just its
// own calls. The tag identifies the object in the log, since several fakes may share a provider
// name.
template <typename I>
class Fake : public I {
public:
    // An empty instance name gives a key of provider and interface alone, such as
    // Provider_Alpha/IPushService; instance "a" adds /a to it.
    Fake(const char* provider, const char* tag, const char* instance = "")
        : provider(provider), tag(tag), instance(instance) {}
    bool Configure() override {
        Log(tag + ".Configure");
        return configureResult;
    }
    void Update() override { Log(tag + ".Update"); }
    const AsciiString& GetProviderName() const override { return provider; }
    const AsciiString& GetInstanceName() const override { return instance; }
    void OnEnabled() override { Log(tag + ".OnEnabled"); }
    void OnDisabled() override { Log(tag + ".OnDisabled"); }

    AsciiString provider;
    std::string tag;
    AsciiString instance;
    bool configureResult = true;
};

class FakePush : public Fake<IPushService> {
public:
    using Fake::Fake;
    void StartSession() override { Log(tag + ".StartSession"); }
    void SendEvent(const char* type, const char* name) override {
        Log(tag + ".SendEvent " + type + " " + name);
    }
    bool IsSending() override { return pending; }
    // Set by hand and independent of the enabled flag, so a test can tell whether a disabled
    // service is still asked.
    bool pending = false;
};

class FakePurchase : public Fake<IPurchaseService> {
public:
    using Fake::Fake;
    // Compares text, not pointers, because currencyName is a std::string; currency must therefore
    // not be null. A fake left with the empty default supports no named currency.
    bool SupportsCurrency(const char* currency) override { return currency == currencyName; }
    std::string currencyName;
};

class FakeVersion : public Fake<IVersionService> {
public:
    using Fake::Fake;
    void Check() override { Log(tag + ".Check"); }
    int32_t GetUpdateState() override { return state; }
    const char* GetUpdateUrl() override { return url; }
    // The version list treats 4 as no answer: with both fakes at 4 it reports 0.
    int32_t state = 4;
    const char* url = nullptr;
};

class FakeAchievement final : public Achievement {
public:
    explicit FakeAchievement(const char* id) : id(id) {}
    // The pointer stays valid as long as this object lives and its id is unchanged.
    const char* GetId() const override { return id.c_str(); }
    std::string id;
};

class FakeAchievements : public Fake<IAchievementService> {
public:
    using Fake::Fake;
    bool IsLoaded() override { return loaded; }
    int32_t GetAchievementCount() override { return static_cast<int32_t>(items.size()); }
    // The index is not checked, so it must lie below GetAchievementCount. The result points into
    // items and is lost if the vector is reassigned or grows.
    const Achievement* GetAchievementAt(int32_t i) override { return &items[static_cast<size_t>(i)].first; }
    bool GetAchievementProgress(User*, const char* id, int32_t& value) override {
        for (auto& [a, v] : items)
            if (a.id == id) {
                value = v;
                return true;
            }
        // An unknown id leaves value untouched, so the caller must look at the result before using
        // it.
        return false;
    }
    // Logs without changing items, so values written during a sync cannot feed back into what the
    // fake reports.
    void SetAchievementProgress(User*, const char* id, int32_t value) override {
        Log(tag + ".Set " + id + "=" + std::to_string(value));
    }
    bool loaded = true;
    std::vector<std::pair<FakeAchievement, int32_t>> items;
};

// A provider whose Init follows the usual pattern over the services a test gives it.
class TestProvider : public Provider {
public:
    explicit TestProvider(std::string name) : name(std::move(name)) {}
    // Two passes: every service is configured before the first is registered, so one failure
    // leaves nothing half registered. Services configured before the failing one are not undone.
    bool Init() override {
        Log(name + ".Init");
        for (auto& s : services)
            if (!s.service->Configure()) return false;
        for (auto& s : services) {
            // Registration comes before enabling, so OnEnabled runs when the service has already
            // been offered to the manager.
            s.registerWith(s.service.get());
            s.service->SetEnabled(true);
        }
        return true;
    }
    const char* GetName() const override { return name.c_str(); }
    void Update() override { Log(name + ".Update"); }
    void CreateUserComponent(User*) override { Log(name + ".CreateUserComponent"); }

    template <typename I, typename S>
    S* Add(S* service) {
        // Entry holds a plain Service, so the lambda keeps the two types: it casts back to S and
        // registers under I. The cast is right because the lambda is stored beside the very object
        // it was made for.
        services.push_back({std::unique_ptr<Service>(service), [](Service* s) {
                                ServiceManager::GetInstance().RegisterService<I>(static_cast<S*>(s));
                            }});
        return service;
    }

    struct Entry {
        std::unique_ptr<Service> service;
        std::function<void(Service*)> registerWith;
    };
    std::string name;
    std::vector<Entry> services;
};

// Create leaves its product in created, which stays null if the manager never asks for it. The
// name is kept as a bare pointer, so it must outlive the factory; the tests pass literals.
class TestFactory : public ProviderFactory {
public:
    TestFactory(const char* name, std::function<void(TestProvider&)> setup = {})
        : name(name), setup(std::move(setup)) {}
    Provider* Create(ServiceManager&) override {
        created = new TestProvider(name);
        // Setup runs before the provider is handed over, so its services are in place by the time
        // Init is called.
        if (setup) setup(*created);
        return created;
    }
    const char* GetName() const override { return name; }
    const char* name;
    std::function<void(TestProvider&)> setup;
    TestProvider* created = nullptr;
};

// No object of this class is made; it gives GetProvider a type that carries the name of the
// disabled provider.
class Provider_Twitter : public TestProvider {
public:
    static constexpr const char* kName = "Provider_Twitter";
};

class ServiceManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        g_log = &log;
    }
    void TearDown() override {
        // The base goes first, so anything logged while it cleans up still has a live vector. The
        // pointer is cleared before that vector is destroyed with the fixture.
        ServicesTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

// Four services are offered and three are listed: p2 has the key of p1 and the first one wins, so
// the list holds p1, pa, pb in that order.
TEST_F(ServiceManagerTest, RegistrationKeysFirstWinsAndInstances) {
    ServiceManager& m = Start("<serviceManager/>");
    TestFactory alpha("Provider_Alpha", [](TestProvider& p) {
        p.Add<IPushService>(new FakePush("Provider_Alpha", "p1"));
        p.Add<IPushService>(new FakePush("Provider_Alpha", "p2"));  // same key: not listed
        p.Add<IPushService>(new FakePush("Provider_Alpha", "pa", "a"));
        p.Add<IPushService>(new FakePush("Provider_Alpha", "pb", "b"));
    });
    m.RegisterProviderFactory(alpha);
    m.InitialiseProviders();

    ServiceList<IPushService>* list = m.GetServiceList<IPushService>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildCount(), 3);
    EXPECT_EQ(static_cast<FakePush*>(list->GetChild(0))->tag, "p1");
    EXPECT_EQ(static_cast<FakePush*>(list->GetChild(2))->tag, "pb");
    for (const char* key : {"Provider_Alpha/IPushService", "Provider_Alpha/IPushService/a",
                            "Provider_Alpha/IPushService/b", "Provider_Default/IVersionService"})
        EXPECT_EQ(m.GetRegisteredServices().count(AsciiString(key)), 1u) << key;
    // Three push keys plus the default provider's version service.
    EXPECT_EQ(m.GetRegisteredServices().size(), 4u);

    // The same object again changes nothing.
    m.RegisterService<IPushService>(static_cast<FakePush*>(list->GetChild(1)));
    EXPECT_EQ(list->GetChildCount(), 3);
}

TEST_F(ServiceManagerTest, AFailedConfigureRegistersNothingAndLeavesTheProviderDisabled) {
    ServiceManager& m = Start("<serviceManager/>");
    TestFactory broken("Provider_Broken", [](TestProvider& p) {
        p.Add<IPushService>(new FakePush("Provider_Broken", "ok"));
        // The failing service comes second on purpose: "ok" has been configured by then and must
        // still not be registered.
        p.Add<IPushService>(new FakePush("Provider_Broken", "bad", "x"))->configureResult = false;
    });
    m.RegisterProviderFactory(broken);
    m.InitialiseProviders();
    // A list does not exist until a service of its interface is registered, so the answer is null
    // rather than an empty list.
    EXPECT_EQ(m.GetServiceList<IPushService>(), nullptr);
    // The provider object outlives its failed Init and is merely left disabled.
    EXPECT_FALSE(broken.created->IsEnabled());
    log.clear();
    m.Update();
    EXPECT_EQ(log, std::vector<std::string>{});  // a disabled provider gets no Update
}

TEST_F(ServiceManagerTest, LookupsByProviderNameIgnoreFlags) {
    ServiceManager& m = Start("<serviceManager/>");
    // Filled in by the setup lambdas, which capture these locals by reference.
    FakePush* alphaPush = nullptr;
    FakePush* betaPush = nullptr;
    TestFactory alpha("Provider_Alpha", [&](TestProvider& p) {
        alphaPush = p.Add<IPushService>(new FakePush("Provider_Alpha", "a"));
    });
    TestFactory beta("Provider_Beta", [&](TestProvider& p) {
        betaPush = p.Add<IPushService>(new FakePush("Provider_Beta", "b"));
    });
    TestFactory gamma("Provider_Gamma");
    m.RegisterProviderFactory(alpha);
    m.RegisterProviderFactory(beta);
    m.RegisterProviderFactory(gamma);
    m.InitialiseProviders();
    betaPush->SetEnabled(false);

    // Without a name the lookup gives the first service registered, here that of Provider_Alpha.
    EXPECT_EQ(m.GetService<IPushService>(), alphaPush);
    EXPECT_EQ(m.GetService<IPushService>("Provider_Beta"), betaPush);  // disabled, still found
    EXPECT_EQ(m.GetService<IPushService>("provider_beta"), nullptr);   // exact case
    // The provider exists but has no services, which gives the same null as an unknown name.
    EXPECT_EQ(m.GetService<IPushService>("Provider_Gamma"), nullptr);
    EXPECT_EQ(m.GetService<IAnalyticsService>(), nullptr);
    EXPECT_EQ(m.GetServiceAt<IPushService>(1), betaPush);
    EXPECT_EQ(m.GetServiceAt<IPushService>(-1), nullptr);
    EXPECT_EQ(m.GetServiceAt<IPushService>(2), nullptr);
    EXPECT_NE(m.GetService<IVersionService>(Provider_Default::kName), nullptr);
}

// The second entry differs from the factory's name in case alone, so that provider is not
// disabled. InitialiseProviders is never called here: registering a factory is enough to create
// its provider, and a disabled one is not even created.
TEST_F(ServiceManagerTest, DisableProviderMatchesTheExactName) {
    ServiceManager& m = Start(
        "<serviceManager><disableProvider provider='Provider_Twitter'/>"
        "<disableProvider provider='provider_facebook'/></serviceManager>");
    TestFactory twitter("Provider_Twitter");
    TestFactory facebook("Provider_Facebook");
    m.RegisterProviderFactory(twitter);
    m.RegisterProviderFactory(facebook);
    EXPECT_EQ(twitter.created, nullptr);
    EXPECT_EQ(m.GetProvider<Provider_Twitter>(), nullptr);
    EXPECT_TRUE(m.HasProvider(AsciiString("Provider_Facebook")));
    ASSERT_EQ(m.GetProviders().size(), 2u);
    EXPECT_STREQ(m.GetProviders()[0]->GetName(), "Provider_Default");  // always first
    EXPECT_NE(m.GetProvider<Provider_Default>(), nullptr);
}

// The list goes from Default, first, other to Default, other, second: the old entry is taken out
// and the new one appended, not put in its place. A null provider is ignored.
TEST_F(ServiceManagerTest, ReplacingAProviderMovesItToTheEnd) {
    ServiceManager& m = Start("<serviceManager/>");
    auto* first = new TestProvider("Provider_Same");
    auto* other = new TestProvider("Provider_Other");
    auto* second = new TestProvider("Provider_Same");
    m.AddProvider(first);
    m.AddProvider(other);
    m.AddProvider(other);  // the same object: once
    m.AddProvider(second);
    m.AddProvider(nullptr);
    ASSERT_EQ(m.GetProviders().size(), 3u);
    EXPECT_EQ(m.GetProviders()[1], other);
    EXPECT_EQ(m.GetProviders()[2], second);
    EXPECT_EQ(m.FindProvider(AsciiString("Provider_Same")), second);
    m.RemoveProvider(AsciiString("Provider_Same"));
    // Removing an unknown name changes nothing, so the count falls by one for the two calls.
    m.RemoveProvider(AsciiString("Provider_None"));
    EXPECT_EQ(m.GetProviders().size(), 2u);
}

TEST_F(ServiceManagerTest, UpdateRunsConfigUsersEnabledProvidersThenLists) {
    ServiceManager& early = ServiceManager::GetInstance();
    early.Update();  // before Initialise: nothing, and no crash
    EXPECT_EQ(early.GetConfig(), nullptr);

    ServiceManager& m = Start("<serviceManager/>");
    FakePush* off = nullptr;
    TestFactory alpha("Provider_Alpha", [&](TestProvider& p) {
        p.Add<IPushService>(new FakePush("Provider_Alpha", "on"));
        // The separate instance name is needed: with the same key as "on" this service would not
        // be listed, and its silence would prove nothing.
        off = p.Add<IPushService>(new FakePush("Provider_Alpha", "off", "2"));
    });
    m.RegisterProviderFactory(alpha);
    m.InitialiseProviders();
    off->SetEnabled(false);
    log.clear();
    m.Update();
    // The provider comes before its service, and the disabled service is absent.
    EXPECT_EQ(log, (std::vector<std::string>{"Provider_Alpha.Update", "on.Update"}));

    // The user store was started: one slot with a user that got every provider's component.
    ASSERT_NE(m.GetPrimaryUser(), nullptr);
    EXPECT_EQ(m.GetUserStore()->GetSlotCount(), 1);
}

// A new service starts disabled, so the first call changes nothing; of the four calls the second
// and the last are real changes, and each gives one line.
TEST_F(ServiceManagerTest, EnabledHooksRunOnlyOnAChange) {
    FakePush push("P", "s");
    push.SetEnabled(false);
    push.SetEnabled(true);
    push.SetEnabled(true);
    push.SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"s.OnEnabled", "s.OnDisabled"}));
    push.SetAvailable(false);
    EXPECT_FALSE(push.IsActive());
}

TEST_F(ServiceManagerTest, ListsForwardToEnabledChildrenAndAnswerFromAll) {
    // Declared before its children and so destroyed after them. The fakes live on the stack, so
    // the list must neither delete its children nor touch them on destruction.
    ServiceList<IPushService> push;
    FakePush a("P", "a"), b("P", "b");
    a.SetEnabled(true);
    b.pending = true;  // disabled, but still asked
    push.AddChild(&a);
    push.AddChild(&b);
    log.clear();
    push.StartSession();
    push.SendEvent("type", "name");
    push.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a.StartSession", "a.SendEvent type name", "a.Update"}));
    // b is disabled and gets none of the calls above, yet its pending flag decides this answer:
    // commands go to enabled children, questions to all.
    EXPECT_TRUE(push.IsSending());
    EXPECT_EQ(push.GetChild(-1), nullptr);
    EXPECT_EQ(push.GetChild(2), nullptr);

    ServiceList<IPurchaseService> purchases;
    FakePurchase p1("P", "p1"), p2("P", "p2");
    p2.currencyName = "real";
    purchases.AddChild(&p1);
    purchases.AddChild(&p2);
    // p1 is asked as well but has an empty currency, so the search goes on to p2.
    EXPECT_EQ(purchases.GetServiceForCurrency("real"), &p2);
    EXPECT_EQ(purchases.GetServiceForCurrency("coins"), nullptr);
    EXPECT_EQ(p1.GetServiceForCurrency("real"), nullptr);

    // Without a store: no price, at once, and a purchase that fails at once.
    struct PriceAnswer {
        std::string product;
        // Starts as a text so that a null price, which is the expected answer, can be told from no
        // answer at all.
        const char* price = "unanswered";
        int calls = 0;
        void OnPrice(StoreItem*, const char* productId, const char* text) {
            product = productId;
            price = text;
            ++calls;
        }
    } answer;
    p1.RequestProductInfo(nullptr, "real", ProductDetailsCallback(&answer, &PriceAnswer::OnPrice));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.product, "real");
    EXPECT_EQ(answer.price, nullptr);
    struct Purchase : IStorePurchase {
        StoreItem* GetItem() const override { return nullptr; }
        void SetState(int32_t s) override { state = s; }
        void SetError(const char* m) override { error = m; }
        int32_t state = 0;
        std::string error;
    } purchase;
    p1.Purchase(&purchase);
    EXPECT_EQ(purchase.state, IStorePurchase::kFailed);
    EXPECT_EQ(purchase.error, IPurchaseService::kNoStoreError);
    // A null purchase must be accepted quietly; getting past this line is the check.
    p1.Purchase(nullptr);

    class FakeSettings : public Fake<ISettingService> {
    public:
        using Fake::Fake;
        void AddSettingsListener(const Delegate0<void>&) override { Log(tag + ".AddSettingsListener"); }
    };
    ServiceList<ISettingService> settings;
    FakeSettings s1("P", "s1"), s2("P", "s2");
    s2.SetEnabled(true);
    settings.AddChild(&s1);
    settings.AddChild(&s2);
    log.clear();
    settings.AddSettingsListener(Delegate0<void>());
    // s1 was never enabled, so the listener is passed to s2 alone.
    EXPECT_EQ(log, std::vector<std::string>{"s2.AddSettingsListener"});

    ServiceList<IAuthenticationService> empty;
    // With no child to ask, the list gives its own fallback answer.
    EXPECT_EQ(empty.QueryStatus("a", "b"), 3);

    // The authentication list forwards its two requests; a logout is asked of one service.
    class FakeAuthentication : public Fake<IAuthenticationService> {
    public:
        using Fake::Fake;
        void Request(const char* what) override { Log(tag + ".Request " + what); }
        void RequestWithCallback(const char* what, const char*, const AuthenticationCallback&) override {
            Log(tag + ".RequestWithCallback " + what);
        }
        void Logout(User*, const LogoutCallback&) override { Log(tag + ".Logout"); }
    };
    ServiceList<IAuthenticationService> authentication;
    FakeAuthentication a1("P", "a1");
    a1.SetEnabled(true);
    authentication.AddChild(&a1);
    log.clear();
    authentication.Request("one");
    authentication.RequestWithCallback("two", "x", AuthenticationCallback());
    // The fake would log a Logout line if the list passed this on; its absence from the expected
    // log is the check.
    authentication.Logout(nullptr, LogoutCallback());
    EXPECT_EQ(log, (std::vector<std::string>{"a1.Request one", "a1.RequestWithCallback two"}));
}

// The list takes the first child that has an answer. With states 4 and 2 it reports 2 and the
// second child's address; once both are 4 it reports 0.
TEST_F(ServiceManagerTest, VersionListAnswersAndChecksOnlyOnTheChangeToNoAnswer) {
    ServiceList<IVersionService> list;
    EXPECT_EQ(list.GetUpdateState(), 0);
    FakeVersion first("P", "v1"), second("P", "v2");
    first.SetEnabled(true);
    second.SetEnabled(true);
    second.state = 2;
    second.url = "http://second/";
    list.AddChild(&first);
    list.AddChild(&second);
    EXPECT_EQ(list.GetUpdateState(), 2);
    EXPECT_STREQ(list.GetUpdateUrl(), "http://second/");
    second.state = 4;
    EXPECT_EQ(list.GetUpdateState(), 0);

    log.clear();
    list.Check();
    // Still no answer since the call before, so nothing is forwarded again.
    list.Check();
    EXPECT_EQ(log, (std::vector<std::string>{"v1.Check", "v2.Check"}));
    first.state = 1;
    // This call sees an answer and forwards nothing, but it must happen: it lets the list notice
    // the later return to 4 as a change. That adds two lines to the first two, which makes four.
    list.Check();
    first.state = 4;
    list.Check();
    EXPECT_EQ(log.size(), 4u);
}

// For "win" the loaded values are 3 and 5, so 5 is sent. It comes from b, which is disabled: it
// contributes but receives nothing. "hidden" is never sent, because c, its sole holder, is not
// loaded, while a value of 0 is still sent.
TEST_F(ServiceManagerTest, AchievementSyncSendsTheBestLoadedValueToEnabledServices) {
    ServiceList<IAchievementService> list;
    FakeAchievements a("P", "a"), b("P", "b"), c("P", "c");
    a.items = {{FakeAchievement("win"), 3}, {FakeAchievement("zero"), 0}};
    b.items = {{FakeAchievement("win"), 5}};
    c.items = {{FakeAchievement("hidden"), 9}};
    c.loaded = false;
    a.SetEnabled(true);
    c.SetEnabled(true);  // not loaded: contributes nothing, still receives
    for (auto* s : {&a, &b, &c}) list.AddChild(s);
    log.clear();
    list.SyncAchievements(nullptr);
    // Grouped by achievement and then by service in list order. The user is null throughout, which
    // the fakes ignore.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Set win=5", "c.Set win=5", "a.Set zero=0", "c.Set zero=0"}));
}

}  // namespace
