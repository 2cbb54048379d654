/*
 * Checks that a registered variable answers as integer, text or boolean by reading the C++
 * variable behind its pointer, and that readers find it by name. A reference looks its name up in
 * a registry shared by the whole process, while a holder owns a text variable and publishes it for
 * its own lifetime. Because registrations outlive a statement, the tests that register a name also
 * take it out again before they end.
 */
#include "engine/core/RegisteredVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Gantry::RegisteredVar;
using Gantry::RegisteredVarRef;
using Gantry::RegisteredVarRegistry;
using Gantry::SmartPtr;

TEST(RegisteredVar, ConversionsByType) {
    int32_t i = -5;
    uint32_t u = 4000000000u;
    float f = -2.7f;
    bool yes = true;
    Gantry::AsciiString twelve("12abc"), truth("true"), trueCase("True");
    // The unsigned row wraps as an integer, 4000000000 - 4294967296 = -294967296, but keeps its
    // full value as text. The float drops its fraction towards zero, so -2.7 gives -2. Text yields
    // its leading digits, "12abc" giving 12, and counts as true for the exact word "true", not for
    // "True".
    const struct {
        SmartPtr<RegisteredVar> var;
        int32_t asInt;
        const char* asText;
        bool asBool;
    } table[] = {
        {new RegisteredVar(&i), -5, "-5", true},
        {new RegisteredVar(&u), static_cast<int32_t>(4000000000u), "4000000000", true},
        {new RegisteredVar(&f), -2, "-2.700000", true},
        {new RegisteredVar(&twelve), 12, "12abc", false},
        {new RegisteredVar(&truth), 0, "true", true},
        {new RegisteredVar(&trueCase), 0, "True", false},
        {new RegisteredVar(&yes), 1, "true", true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.asText);
        EXPECT_EQ(row.var->GetInt(), row.asInt);
        EXPECT_EQ(row.var->GetString(), row.asText);
        EXPECT_EQ(row.var->GetBool(), row.asBool);
    }
    // 1e20 lies far above the int32_t range, so the result is clamped to the largest value.
    float big = 1e20f;
    EXPECT_EQ(RegisteredVar(&big).GetInt(), INT32_MAX);  // no undefined conversion
}

TEST(RegisteredVar, ReferenceBindsOnceRegisteredAndSeesChanges) {
    RegisteredVarRef ref("score");
    EXPECT_FALSE(ref.Bind());
    EXPECT_EQ(ref.GetInt(), 0);
    EXPECT_EQ(ref.GetString(), "");
    int32_t score = 7;
    RegisteredVarRegistry::Register("score", new RegisteredVar(&score));
    EXPECT_TRUE(ref.Bind());
    // The variable keeps the address of score, so the bound reference sees 9 without a new Bind.
    // It also means score must outlive the registration.
    score = 9;
    EXPECT_EQ(ref.GetInt(), 9);
    RegisteredVarRegistry::Unregister("score");
    EXPECT_FALSE(ref.Bind());  // nobody else held it: gone
    EXPECT_EQ(ref.GetString(), "");
}

TEST(RegisteredVar, HolderPublishesTextUntilDestroyed) {
    auto holder = std::make_unique<Gantry::RegisteredVarHolder>("pushSplitId", "B");
    RegisteredVarRef ref("pushSplitId");
    EXPECT_TRUE(ref.Bind());
    EXPECT_EQ(ref.GetString(), "B");
    holder->SetText("12");
    EXPECT_EQ(ref.GetInt(), 12);
    holder.reset();
    EXPECT_FALSE(ref.Bind());
    EXPECT_EQ(ref.GetInt(), 0);
    EXPECT_EQ(ref.GetString(), "");
    EXPECT_FALSE(ref.GetBool());
}

// A holder unregisters its name when it goes, also when a later holder
// registered the name again.
TEST(RegisteredVar, ReplacedVariableStaysVisibleToOldReadersUntilGone) {
    auto first = std::make_unique<Gantry::RegisteredVarHolder>("mode", "one");
    RegisteredVarRef ref("mode");
    {
        Gantry::RegisteredVarHolder second("mode", "two");
        // No Bind was called on ref, yet it reads "one" after the name has moved on, so
        // construction already bound it to the variable registered then.
        EXPECT_EQ(ref.GetString(), "one");  // still bound to the first
        RegisteredVarRef fresh("mode");
        EXPECT_EQ(fresh.GetString(), "two");
        RegisteredVarRef other;
        other.SetName("MODE");  // names are case-sensitive
        EXPECT_FALSE(other.Bind());
        // Unregistering goes by name, not by owner: the entry removed here is the one second made,
        // so a new reader finds nothing although second still lives.
        first.reset();  // the name goes with it
        EXPECT_FALSE(ref.Bind());
        EXPECT_EQ(fresh.GetString(), "two") << "a reader bound to the second keeps it";
        EXPECT_FALSE(RegisteredVarRef("mode").Bind());
    }
    EXPECT_FALSE(ref.Bind());
}

}  // namespace
