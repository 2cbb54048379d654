#include <gtest/gtest.h>

#include "Source/Game/Content/StoreCondition.h"
#include "Source/Game/State/PlayerState.h"
#include "tests/Source/Game/FakeStore.h"

namespace Tunemoor {

namespace {

class StoreConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = PlayerState::GetActive();
        PlayerState::SetActive(&m_player);
    }
    void TearDown() override { PlayerState::SetActive(m_previous); }

    bool Holds(const std::string& json, const char* stat, int32_t value) {
        if (stat != nullptr) m_player.stats[stat] = value;
        Gantry::SmartPtr<StoreCondition> condition = ConditionParser::Parse(GameTesting::JsonValue(json));
        EXPECT_TRUE(condition);
        return condition && condition->Evaluate();
    }

    PlayerState m_player;
    PlayerState* m_previous = nullptr;
};

TEST_F(StoreConditionTest, ParsedConditionsHoldAsTheirOperatorSays) {
    struct Case {
        const char* json;
        const char* stat;
        int32_t value;
        bool holds;
    };
    const Case cases[] = {
        {R"({"attr":"recgamelevel","op":"<","val":2})", "recgamelevel", 0, true},
        {R"({"attr":"recgamelevel","op":"<","val":2})", "recgamelevel", 1, true},
        {R"({"attr":"recgamelevel","op":"<","val":2})", "recgamelevel", 2, false},
        // No "op" means ">=".
        {R"({"attr":"tutorial","val":18})", "tutorial", 17, false},
        {R"({"attr":"tutorial","val":18})", "tutorial", 18, true},
        {R"({"attr":"tutorial","val":18})", "tutorial", 40, true},
        // Unknown operators, "==" among them, are ">=".
        {R"({"attr":"tutorial","op":"==","val":5})", "tutorial", 6, true},
        {R"({"attr":"tutorial","op":"~","val":5})", "tutorial", 4, false},
        {R"({"attr":"a","op":"=","val":3})", "a", 3, true},
        {R"({"attr":"a","op":"!=","val":3})", "a", 3, false},
        {R"({"attr":"a","op":">","val":3})", "a", 4, true},
        {R"({"attr":"a","op":"<=","val":3})", "a", 3, true},
        {R"({"attr":"a","op":">=","val":-3})", "a", -2147483647 - 1, false},
        // A statistic never set compares as 0.
        {R"({"attr":"never_set","op":"=","val":0})", nullptr, 0, true},
        // No attr, or a non-text one: always holds.
        {R"({"op":"<","val":0})", nullptr, 0, true},
        {R"({"attr":7,"op":"<","val":0})", nullptr, 0, true},
        // A non-numeric val reads as 0; a non-text op as ">=".
        {R"({"attr":"b","op":"=","val":"12"})", "b", 0, true},
        {R"({"attr":"b","op":5,"val":1})", "b", 1, true},
        {"true", nullptr, 0, true},
        {"false", nullptr, 0, false},
        {"null", nullptr, 0, true},
        {"", nullptr, 0, true},
        {"[1,2]", nullptr, 0, true},
        {"\"text\"", nullptr, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds(c.json, c.stat, c.value), c.holds) << c.json << " at " << c.value;
}

TEST_F(StoreConditionTest, OperatorCodes) {
    const char* texts[] = {"=", "!=", "<", ">", "<=", ">=", "==", "", "=>"};
    const int32_t codes[] = {0, 1, 2, 3, 4, 5, 5, 5, 5};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(ConditionParser::OperatorCode(texts[i]), codes[i]) << texts[i];
    EXPECT_EQ(ConditionParser::OperatorCode(nullptr), 5);
}

TEST_F(StoreConditionTest, ComparisonReadsTheLiveStatisticAndRejectsUnknownCodes) {
    StatComparison atLeastTwo("fans", 2, StatComparison::GreaterOrEqual);
    EXPECT_FALSE(atLeastTwo.Evaluate());
    m_player.stats["fans"] = 2;
    EXPECT_TRUE(atLeastTwo.Evaluate());
    EXPECT_TRUE(StatComparison().Evaluate());
    EXPECT_FALSE(StatComparison("fans", 2, 6).Evaluate());
    EXPECT_FALSE(StatComparison("fans", 2, -1).Evaluate());
    PlayerState::SetActive(nullptr);
    EXPECT_TRUE(StatComparison("fans", 0, StatComparison::Equal).Evaluate());
}

}  // namespace

}  // namespace Tunemoor
