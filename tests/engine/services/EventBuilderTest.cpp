/*
 * Loads trigger descriptions from XML, sends named events and checks what the builders were given.
 * A recording factory is registered as Custom, and the builders it creates write their type and
 * parameters as one line into a shared list. Set-up clears that list and registers the factory,
 * and tear-down unregisters it and resets the dispatcher, so that one test's triggers do not
 * answer the next test's events. Further tests configure parameters directly and read their values
 * without a trigger.
 */
#include "engine/services/EventBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RegisteredVar.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/XmlDocument.h"

namespace {

using namespace Gantry;

// The tests never hold the builders that a trigger creates, so Send leaves its result here, one
// entry per builder run.
std::vector<std::string> g_sent;

// Sends "type|key=value|..." for the valid parameters it was given.
class RecordingBuilder : public EventBuilder {
public:
    explicit RecordingBuilder(const char* type) : type(type) {}
    // Only the pointer is kept, so the parameter must still exist when Send runs. The order of the
    // calls becomes the order in the recorded line.
    void AddParam(const EventParam* param) override { params.push_back(param); }
    void Send(const NamedEvent& event) override {
        std::string line = type;
        for (const EventParam* p : params) {
            line += "|" + p->GetKey().ToStdString() + "=";
            line += p->IsValid() ? p->GetValue(event).ToStdString() : "<invalid>";
        }
        g_sent.push_back(line);
    }
    std::string type;
    std::vector<const EventParam*> params;
};

class RecordingFactory : public EventBuilderFactory {
public:
    explicit RecordingFactory(const char* name) : name(name) {}
    const char* GetName() const override { return name; }
    EventBuilder* Create() override { return new RecordingBuilder(name); }
    const char* name;
};

class EventBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        // The registry gets the address of a fixture member, which is why TearDown must unregister
        // it before the fixture is destroyed.
        EventBuilderRegistry::Register(&custom);
    }
    void TearDown() override {
        EventBuilderRegistry::Unregister("Custom");
        EventDispatcher::ResetForTests();
    }
    // The returned node is a handle into doc, so doc is a member and not a local. Loading another
    // text replaces the tree, and nodes from the earlier call must not be used after that.
    pugi::xml_node Load(const char* xml) {
        EXPECT_TRUE(doc.Parse(xml));
        return doc.document_element();
    }
    RecordingFactory custom{"Custom"};
    XmlDocument doc;
};

TEST_F(EventBuilderTest, NamedEventFiresBuildersWithEveryParameterKind) {
    // The holder keeps the variable registered for as long as it lives, so it has to outlast the
    // sending of the event below.
    RegisteredVarHolder split("pushSplitId", "1234");
    EventTriggerMap triggers;
    triggers.Load(Load(
        "<IPushService>"
        "  <abstractBuilder type='common'><param type='Basic' key='app' value='tunemoor'/></abstractBuilder>"
        "  <event trigger='songReleased'>"
        "    <builder type='Custom' parent='common'>"
        "      <param type='EventArg' key='genre' arg='genre'/>"
        "      <param type='Json' key='info'>"
        "        <param type='EventArg' key='fans' arg='fans'/>"
        "        <param type='EventArg' key='gone' arg='missing'/>"
        "        <param type='Basic' key='tag' value='a \"b\"'/>"
        "      </param>"
        "      <param type='RegisteredVar' key='split' value='pushSplitId' mod='10'/>"
        "      <param type='RegisteredVar' key='whole' value='pushSplitId' mod='0'/>"
        "      <param type='Nope' key='skipped'/>"
        "      <param key='untyped'/>"
        "    </builder>"
        "    <builder type='Unknown'/>"
        "  </event>"
        "  <event><builder type='Custom'/></event>"
        "</IPushService>"));
    // Only one trigger is counted, since the event element without a trigger attribute is left
    // out.
    EXPECT_EQ(triggers.Size(), 1u);

    NamedEvent("songReleased").SetString("genre", "Rock").SetInt("fans", 40).Send();
    // One line, because the builder of type Unknown has no factory and is passed over without
    // stopping the other one.
    ASSERT_EQ(g_sent.size(), 1u);
    // The inherited parameter comes first, then the builder's own in document order. The JSON text
    // drops the argument that the event does not carry, writes 40 as a string, escapes the quotes
    // and ends with a line break. 1234 mod 10 gives 4, mod 0 leaves 1234 alone, and the two
    // parameters with an unknown or absent type are gone.
    EXPECT_EQ(g_sent[0],
              "Custom|app=tunemoor|genre=Rock|info={\"fans\":\"40\",\"tag\":\"a \\\"b\\\"\"}\n"
              "|split=4|whole=1234");
    // An event that no trigger names must leave the list as it was.
    NamedEvent("otherEvent").Send();
    EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(EventBuilderTest, AbstractParentsCountOnlyWhenDefinedEarlier) {
    AbstractBuilderMap builders;
    LoadAbstractBuilders(
        Load(
            "<s>"
            "  <abstractBuilder type='B' parent='A'><param type='Basic' key='b' value='1'/></abstractBuilder>"
            "  <abstractBuilder type='A'><param type='Basic' key='a' value='1'/>"
            "    <param type='Basic' key='k' value='parent'/></abstractBuilder>"
            "  <abstractBuilder type='C' parent='A'><param type='Basic' key='c' value='1'/>"
            "    <param type='Basic' key='k' value='child'/></abstractBuilder>"
            "</s>"),
        builders);
    // B names A before A has been read, so it inherits nothing and keeps only its own parameter.
    ASSERT_EQ(builders[AsciiString("B")].Size(), 1u);
    const EventParamList& c = builders[AsciiString("C")];
    // A's two keys and C's two share the key k, which makes three and not four.
    ASSERT_EQ(c.Size(), 3u);
    NamedEvent none("x");
    // The overridden key keeps the parent's place; new keys follow.
    EXPECT_EQ(c.At(0)->GetKey(), "a");
    EXPECT_EQ(c.At(1)->GetKey(), "k");
    EXPECT_EQ(c.At(1)->GetValue(none), "child");
    EXPECT_EQ(c.At(2)->GetKey(), "c");
}

TEST_F(EventBuilderTest, TriggersWithOneNameShareAndRunInDocumentOrder) {
    RecordingFactory second("Second");
    EventBuilderRegistry::Register(&second);
    EventTriggerMap triggers;
    triggers.Load(
        Load("<s><event trigger='go'><builder type='Custom'/></event>"
             "<event trigger='go'><builder type='Second'/></event></s>"));
    // Both elements go into one entry, whose builders then run one after the other for a single
    // event.
    EXPECT_EQ(triggers.Size(), 1u);
    NamedEvent("go").Send();
    EXPECT_EQ(g_sent, (std::vector<std::string>{"Custom", "Second"}));
    // The factory is a local, so it must leave the registry before the test returns.
    EventBuilderRegistry::Unregister("Second");
}

TEST_F(EventBuilderTest, EmptyJsonAndRegisteredVariableReadings) {
    // The remainder keeps the sign of the value, so -1234 with 10 gives -4. A divisor of 0 or one
    // that is not a number leaves the value as it is, and without a divisor even "12abc" passes
    // through as text.
    struct Case {
        const char* initial;
        const char* mod;
        const char* expected;
    } cases[] = {
        {"1234", "10", "4"},   {"-1234", "10", "-4"}, {"1234", "0", "1234"},
        {"1234", "x", "1234"}, {"-7", "-1", "0"},     {"12abc", nullptr, "12abc"},
    };
    for (const Case& c : cases) {
        // A new holder in each round registers v with that case's value and takes it away again at
        // the end of the round.
        RegisteredVarHolder holder("v", c.initial);
        std::string xml = std::string("<param type='RegisteredVar' key='k' value='v'") +
                          (c.mod != nullptr ? std::string(" mod='") + c.mod + "'" : "") + "/>";
        RegisteredVarParam param;
        param.Configure(Load(xml.c_str()));
        ASSERT_TRUE(param.IsValid()) << xml;
        EXPECT_EQ(param.GetValue(NamedEvent("e")), c.expected) << xml;
    }
    // Once the variable is gone the parameter is no longer valid.
    RegisteredVarParam orphan;
    {
        RegisteredVarHolder holder("gone", "1");
        orphan.Configure(Load("<param type='RegisteredVar' key='k' value='gone'/>"));
        EXPECT_TRUE(orphan.IsValid());
    }
    EXPECT_FALSE(orphan.IsValid());

    JsonParam json;
    json.Configure(Load("<param key='j'><param type='EventArg' key='a' arg='missing'/></param>"));
    // With its only member absent, the result is an empty object and not an empty string.
    EXPECT_EQ(json.GetValue(NamedEvent("e")), "{}\n");
}

}  // namespace
