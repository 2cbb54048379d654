/*
 * Checks the counted handles through which engine code reads and writes structured values, using a
 * fake value as the backing object. Empty handles must answer with defaults, so lookups can be
 * chained without testing each step. Handles own the fakes by reference count, and a static count
 * of live fakes shows whether the last release destroyed them.
 */
#include "engine/core/ValueRef.h"

#include <gtest/gtest.h>

#include "engine/core/FakeServiceValue.h"

namespace {

using Gantry::MutableValueRef;
using Gantry::ValueRef;
using TestDoubles::FakeServiceValue;

TEST(ValueRef, EmptyHandleAnswersNeutrally) {
    ValueRef empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_FALSE(empty.IsBool());
    EXPECT_FALSE(empty.IsNumber());
    EXPECT_FALSE(empty.IsString());
    EXPECT_FALSE(empty.IsObject());
    EXPECT_EQ(empty.AsInt(7), 7);
    EXPECT_STREQ(empty.AsString("dflt"), "dflt");
    EXPECT_TRUE(empty.AsBool(true));
    EXPECT_TRUE(empty.GetField("a").IsEmpty());
    EXPECT_TRUE(empty.GetMember("a").IsEmpty());
    EXPECT_TRUE(empty.GetElement(0).IsEmpty());
    EXPECT_TRUE(empty.GetMemberAt(0).IsEmpty());
    EXPECT_TRUE(empty.CreateValue().IsEmpty());
}

TEST(ValueRef, ForwardsToTheValueAndWalksDocuments) {
    // The fakes start as raw pointers. Adding list to root hands it over, and doc then holds root,
    // so the whole tree goes when doc leaves its block; root must not be used after that.
    auto* root = new FakeServiceValue;
    auto* list = new FakeServiceValue;
    list->Push(FakeServiceValue::Number(10));
    list->Push(FakeServiceValue::Text("second"));
    root->Add("count", FakeServiceValue::Number(12));
    root->Add("name", FakeServiceValue::Text("band"));
    root->Add("list", list);
    {
        ValueRef doc(root);
        EXPECT_TRUE(doc.IsObject());
        EXPECT_FALSE(doc.IsNull());
        EXPECT_EQ(doc.GetField("count").AsInt(0), 12);
        EXPECT_TRUE(doc.GetField("count").IsNumber());
        EXPECT_STREQ(doc.GetField("name").AsString(""), "band");
        EXPECT_EQ(doc.GetField("list").GetElement(0).AsInt(0), 10);
        EXPECT_STREQ(doc.GetField("list").GetElement(1).AsString(""), "second");
        // A chain through missing members ends in the default.
        EXPECT_EQ(doc.GetField("missing").GetElement(3).GetField("x").AsInt(5), 5);
        EXPECT_EQ(doc.GetField("list").GetElement(9).AsInt(-1), -1);
        // The chained reads above must not have created the member they asked for.
        EXPECT_FALSE(root->HasMember("missing"));
        // The second lookup form is the value's get-or-create one.
        EXPECT_TRUE(doc.GetMember("added").IsNull());
        EXPECT_FALSE(doc.GetMember("added").IsEmpty());
        EXPECT_TRUE(root->HasMember("added"));
        // Index 3 lies past the two pushed elements. The value made there is null, so AsInt still
        // returns the default.
        EXPECT_EQ(doc.GetField("list").GetMemberAt(3).AsInt(-2), -2);  // made as null
        EXPECT_EQ(doc.GetField("list").GetElement(3).AsInt(-3), -3);
    }
    EXPECT_EQ(FakeServiceValue::s_live, 0);
}

TEST(ValueRef, CopiesShareOneValueAndReleaseIt) {
    auto* value = FakeServiceValue::Number(3);
    {
        ValueRef a(value);
        EXPECT_EQ(value->GetRefCount(), 1);
        {
            // Copying adds a reference instead of cloning the value, so both handles see the same
            // object and the count falls back to 1 when b goes.
            ValueRef b = a;
            EXPECT_EQ(value->GetRefCount(), 2);
            EXPECT_EQ(b.Get(), a.Get());
        }
        EXPECT_EQ(value->GetRefCount(), 1);
        EXPECT_EQ(FakeServiceValue::s_live, 1);
    }
    EXPECT_EQ(FakeServiceValue::s_live, 0);
}

TEST(ValueRef, MutableHandleSetsThroughTheFiveSetters) {
    ValueRef doc(new FakeServiceValue);
    MutableValueRef made = doc.CreateValue();
    ASSERT_FALSE(made.IsEmpty());
    // The cast relies on the fake's CreateValue making another fake. The pointer adds no reference
    // and stays valid while made holds the value.
    auto* v = static_cast<FakeServiceValue*>(made.Get());
    made.Set1("text");
    EXPECT_EQ(v->GetKind(), FakeServiceValue::Kind::String);
    made.Set2(-4);
    EXPECT_EQ(v->GetNumber(), -4);
    // This exceeds the int32_t maximum, so passing through a signed setter would turn it into
    // -294967296.
    made.Set3(4000000000u);
    EXPECT_EQ(v->GetNumber(), 4000000000.0);
    // 0.5 is exact in binary, so comparing for equality holds after widening to double.
    made.Set4(0.5f);
    EXPECT_EQ(v->GetNumber(), 0.5);
    made.Set5(true);
    // The default is false, so true can come only from the stored value.
    EXPECT_TRUE(ValueRef(made.Get()).AsBool(false));
}

}  // namespace
