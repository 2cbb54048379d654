// The news service against the stand-in's news: throttled syncs, read marks,
// cached loads and item adapters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "providers/Provider_Orbwire/NewsService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

constexpr const char* kNews = R"({"news":{"hash":"h1","ttl":90,"news":[
  {"id":"n1","title":"Tour","type":"TEXT","published":200,"expires":4000000000,"content":{"text":"On the road",
   "linkRegions":[{"x":0,"y":0,"width":10,"height":10,"link":"tour://"}]}},
  {"id":"n2","title":"Old","type":"TEXT","published":100,"expires":0,"content":{"text":"gone"}}]}})";

class NewsServiceTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        standin->Control(kNews);
        StartOnline(1);
        ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr && SlotsLoggedIn(1); }));
        user = SlotUser(0);
        service = GetOrbwireProvider()->GetNewsService();
        ASSERT_NE(service, nullptr);
        service->SetNewsCallback(Gantry::NewsCallback(this, &NewsServiceTest::OnNews));
        service->SetCachedNewsCallback(Gantry::NewsCallback(this, &NewsServiceTest::OnCached));
    }
    bool SyncAndWait() {
        const size_t before = answers.size();
        service->SyncNews(user);
        return Pump([&] { return answers.size() > before; });
    }

public:
    void OnNews(const char* error, Gantry::User* who) {
        answers.emplace_back(error != nullptr ? error : "", who);
    }
    void OnCached(const char* error, Gantry::User* who) {
        cached.emplace_back(error != nullptr ? error : "", who);
    }

protected:
    NewsService_Orbwire* service = nullptr;
    Gantry::User* user = nullptr;
    std::vector<std::pair<std::string, Gantry::User*>> answers;
    std::vector<std::pair<std::string, Gantry::User*>> cached;
};

TEST_F(NewsServiceTest, SyncIsThrottledByTheTimeToLiveUntilAnItemIsRead) {
    ASSERT_TRUE(SyncAndWait());
    EXPECT_EQ(answers.back(), std::make_pair(std::string(), user));
    EXPECT_EQ(CountCalls("news", "sync"), 1);
    ASSERT_EQ(service->GetNewsCount(user), 2);

    // Within the 90 seconds: answered at once, nothing sent.
    service->SyncNews(user);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers.back(), std::make_pair(std::string(), user));
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(CountCalls("news", "sync"), 1);

    Gantry::NewsItem* item = service->GetNewsItem(user, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(service->GetNewsItem(user, 0), item);
    EXPECT_STREQ(item->GetId(), "n1");
    EXPECT_FALSE(item->IsExpired());
    EXPECT_TRUE(service->GetNewsItem(user, 1)->IsExpired());  // expiry 0
    EXPECT_EQ(item->GetPublished(), 200);
    EXPECT_STREQ(item->GetLinkAt(5, 5), "tour://");
    float x = -1, y = -1, w = -1, h = -1;
    EXPECT_STREQ(item->GetLinkRegion(0, x, y, w, h), "tour://");
    EXPECT_EQ(w, 10);
    item->MarkRead();
    ASSERT_TRUE(SyncAndWait());
    EXPECT_EQ(CountCalls("news", "sync"), 2);
    EXPECT_EQ(service->GetNewsItem(nullptr, 0), nullptr);
    EXPECT_EQ(service->GetNewsItem(user, 2), nullptr);
}

// The news object has one notice for cached loads and syncs alike: a sync
// waiting on the news is answered by a cached load, and its own reply then
// finds no listener.
TEST_F(NewsServiceTest, ACachedLoadAnswersASyncWaitingOnTheNews) {
    ASSERT_TRUE(SyncAndWait());
    service->GetNewsItem(user, 0)->MarkRead();  // lifts the throttle
    answers.clear();
    service->SyncNews(user);
    service->LoadCachedNews(user);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0], std::make_pair(std::string(), user));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(std::string(), user));
    ASSERT_TRUE(Pump([&] { return CountCalls("news", "sync") == 2; }));
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(answers.size(), 1u);
    service->LoadCachedNews(user);
    EXPECT_EQ(cached.size(), 2u);
    EXPECT_EQ(answers.size(), 1u);
}

// Each sync gets its own listener holding the callback of its call; the
// first reply its news object raises answers every listener waiting, with
// that reply's error, and the later reply finds none.
TEST_F(NewsServiceTest, TheFirstReplyAnswersEverySyncWaitingOnTheNews) {
    std::vector<std::string> first, second;
    auto record = [](std::vector<std::string>& into) {
        return
            [&into](const char* error, Gantry::User*) { into.emplace_back(error != nullptr ? error : ""); };
    };
    struct Relay {
        std::function<void(const char*, Gantry::User*)> call;
        void On(const char* error, Gantry::User* who) { call(error, who); }
    } firstRelay{record(first)}, secondRelay{record(second)};
    standin->Control(R"({"nextError":"news down"})");
    service->SetNewsCallback(Gantry::NewsCallback(&firstRelay, &Relay::On));
    service->SyncNews(user);
    service->SetNewsCallback(Gantry::NewsCallback(&secondRelay, &Relay::On));
    service->SyncNews(user);
    ASSERT_TRUE(Pump([&] { return !first.empty() && !second.empty(); }));
    ASSERT_TRUE(Pump([&] { return CountCalls("news", "sync") == 2; }));
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(first, second);
}

// The client cancels what is still out when it goes, after the services:
// the failure raised then must not reach the freed news service.
TEST_F(NewsServiceTest, ASyncStillOutAtShutDownReachesNoFreedService) {
    service->SyncNews(user);
    Gantry::ServiceManager::ResetForTests();
    EXPECT_TRUE(answers.empty());
}

TEST_F(NewsServiceTest, ClearNewsDropsEveryUsersAdapters) {
    ASSERT_TRUE(SyncAndWait());
    Gantry::NewsItem* first = service->GetNewsItem(user, 0);
    ASSERT_NE(first, nullptr);
    service->ClearNews(nullptr);
    EXPECT_EQ(service->GetNewsCount(user), 2);  // a null user clears no library news
    Gantry::NewsItem* again = service->GetNewsItem(user, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetId(), "n1");
    service->ClearNews(user);
    EXPECT_EQ(service->GetNewsCount(user), 0);
    EXPECT_EQ(service->GetNewsItem(user, 0), nullptr);
}

}  // namespace
