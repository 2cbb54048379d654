/*
 * Checks the conversions of event values, the arguments of named events, and their delivery
 * through the single EventDispatcher instance. Send reaches the methods subscribed under the
 * event's name, ignoring case and in order of subscription. Recorder appends every call to a log
 * shared by the listeners of a test, so one string shows who was called, in what order and with
 * which value.
 */
#include "engine/core/events/NamedEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/events/EventDispatcher.h"

namespace {

using Gantry::EventDispatcher;
using Gantry::NamedEvent;

struct Recorder {
    explicit Recorder(const char* tag, std::string* log) : tag(tag), log(log) {}
    void On(const NamedEvent& event) {
        *log += tag + ":" + event.GetName() + "(" + event.GetString("value").ToStdString() + ") ";
        // Runs while the dispatcher is still calling this very method, so the entry is removed in
        // the middle of its own dispatch.
        if (unsubscribeSelf) EventDispatcher::GetInstance().Unsubscribe("Ping", this, &Recorder::On);
        if (resend) {
            // Cleared before sending, because the nested dispatch calls this method again and
            // would otherwise recurse without end.
            resend = false;
            NamedEvent("ping").SetInt("value", 2).Send();
        }
    }
    std::string tag;
    std::string* log;
    bool unsubscribeSelf = false;
    bool resend = false;
};

struct NamedEventTest : testing::Test {
    // The test's recorders are already destroyed here, so subscriptions still pointing at them
    // must go before another test sends.
    void TearDown() override { EventDispatcher::ResetForTests(); }
    std::string log;
};

TEST(EventValue, KindsAndConversions) {
    const Gantry::EventValue none, text("12.5x"), integer(-7), real(2.75f), nullText(nullptr);
    EXPECT_FALSE(none.HasValue());
    EXPECT_EQ(none.GetInt(), 0);
    EXPECT_EQ(text.GetKind(), Gantry::EventValue::kString);
    EXPECT_EQ(text.GetInt(), 0);  // only numbers parse
    EXPECT_EQ(integer.GetText(), "-7");
    EXPECT_EQ(integer.GetInt(), -7);
    EXPECT_FLOAT_EQ(integer.GetFloat(), -7.0f);
    EXPECT_EQ(real.GetText(), "2.750000");
    EXPECT_EQ(real.GetInt(), 2);
    // Conversion cuts toward zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(Gantry::EventValue(-2.75f).GetInt(), -2);
    // A null text still counts as a value of the string kind, unlike the default-made value above.
    EXPECT_TRUE(nullText.HasValue());
    EXPECT_EQ(nullText.GetText(), "");
}

TEST(NamedEvent, ArgumentsAreCaseInsensitiveAndReplaced) {
    NamedEvent event("songReleased");
    // "FANS" replaces "fans" instead of adding a second argument, so -7 is what remains.
    event.SetString("Genre", "Rock").SetInt("fans", 40).SetInt("FANS", -7).SetFloat("score", 0.5f);
    event.SetString("empty", nullptr);
    EXPECT_STREQ(event.GetName(), "songReleased");
    EXPECT_EQ(event.GetString("genre"), "Rock");
    EXPECT_EQ(event.GetString("fans"), "-7");
    EXPECT_FLOAT_EQ(event.FindArgument("fans")->GetFloat(), -7.0f);
    EXPECT_EQ(event.GetString("score"), "0.500000");
    EXPECT_EQ(event.GetString("missing"), "");
    EXPECT_EQ(event.FindArgument("missing"), nullptr);
    // GetString returns the same empty text for a missing and an empty argument; only FindArgument
    // tells them apart.
    ASSERT_NE(event.FindArgument("empty"), nullptr);
    EXPECT_EQ(event.FindArgument("empty")->GetKind(), Gantry::EventValue::kString);
    EXPECT_EQ(event.GetString("empty"), "");

    NamedEvent copy(event);
    copy.SetInt("fans", 1);
    EXPECT_EQ(event.GetInt("fans"), -7);
    EXPECT_EQ(copy.GetInt("fans"), 1);
}

TEST_F(NamedEventTest, ListenersByNameInOrderIgnoringCase) {
    Recorder a("a", &log), b("b", &log);
    EventDispatcher::GetInstance().Subscribe("Ping", &a, &Recorder::On);
    EventDispatcher::GetInstance().Subscribe("PING", &b, &Recorder::On);
    NamedEvent("ping").SetInt("value", 1).Send();
    NamedEvent("pong").Send();  // nobody listens
    EXPECT_EQ(log, "a:ping(1) b:ping(1) ");
}

TEST_F(NamedEventTest, ListenerUnsubscribingItselfIsFreedAfterTheDispatch) {
    Recorder a("a", &log), b("b", &log);
    a.unsubscribeSelf = true;
    b.resend = true;  // a nested dispatch from inside the first one
    EventDispatcher::GetInstance().Subscribe("Ping", &a, &Recorder::On);
    EventDispatcher::GetInstance().Subscribe("Ping", &b, &Recorder::On);
    NamedEvent("Ping").SetInt("value", 1).Send();
    // The nested event reaches b alone, since a has already unsubscribed although the outer
    // dispatch is still running. The log shows the name as sent, hence the lower-case "ping".
    EXPECT_EQ(log, "a:Ping(1) b:Ping(1) b:ping(2) ");
    log.clear();
    NamedEvent("Ping").SetInt("value", 3).Send();
    EXPECT_EQ(log, "b:Ping(3) ");
}

TEST_F(NamedEventTest, UnsubscribeOfUnknownNameDoesNothing) {
    Recorder a("a", &log);
    EventDispatcher::GetInstance().Unsubscribe("never", &a, &Recorder::On);
    EventDispatcher::GetInstance().Subscribe("once", &a, &Recorder::On);
    EventDispatcher::GetInstance().Unsubscribe("once", &a, &Recorder::On);
    NamedEvent("once").Send();
    EXPECT_EQ(log, "");
}

}  // namespace
