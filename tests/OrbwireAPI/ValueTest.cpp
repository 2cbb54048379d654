#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {
namespace {

// A value owned by the test.
struct Owned {
    Owned() : v(Value::Create()) {}
    explicit Owned(const char* json) : v(Value::Create()) { EXPECT_TRUE(v->Parse(json)) << json; }
    ~Owned() { v->Release(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Value* operator->() const { return v; }
    Value& operator*() const { return *v; }
    Value* v;
};

TEST(ValueTest, RefCountingAndListenerBasics) {
    Value* v = Value::Create();
    EXPECT_EQ(v->AddRef(), 2);
    EXPECT_EQ(v->AddRef(), 3);
    EXPECT_EQ(v->Release(), 2);
    EXPECT_EQ(v->Release(), 1);
    EXPECT_EQ(v->Release(), 0);  // destroyed
}

// Kept elements stay the same objects, a second use is a copy, new ones are
// taken over, the rest go; on parsed and on built arrays alike.
TEST(ValueTest, RearrangedElementsKeepTakeAndDrop) {
    for (const bool parsed : {true, false}) {
        Owned a("[]");
        if (parsed) {
            ASSERT_TRUE(a.v->Parse("[\"x\",{\"k\":[1,2]},3,4.5]"));
        } else {
            a.v->AppendString("x");
            a.v->AppendInt(0);
            a.v->GetMemberAt(1)->Parse("{\"k\":[1,2]}");
            a.v->AppendInt(3);
            a.v->AppendFloat(4.5f);
        }
        Value* object = a.v->GetMemberAt(1);
        Value* made = Value::Create();
        made->SetAsString("new");
        a.v->RearrangeElements({{1, nullptr}, {-1, made}, {0, nullptr}, {1, nullptr}});
        EXPECT_EQ(a.v->ToJson(), "[{\"k\":[1,2]},\"new\",\"x\",{\"k\":[1,2]}]") << parsed;
        EXPECT_EQ(a.v->GetMemberAt(0), object);
        EXPECT_NE(a.v->GetMemberAt(3), object);
        // The copy is independent of the original.
        a.v->GetMemberAt(3)->GetMemberByString("k")->AppendInt(9);
        EXPECT_EQ(a.v->GetMemberAt(0)->ToJson(), "{\"k\":[1,2]}");
        a.v->RearrangeElements({});
        EXPECT_EQ(a.v->ToJson(), "[]");
    }
    // Not an array: untouched, and what was made is released.
    Owned o("{\"a\":1}");
    o.v->RearrangeElements({{-1, Value::Create()}, {0, nullptr}});
    EXPECT_EQ(o.v->ToJson(), "{\"a\":1}");
}

// New integers are written over dropped scalars while there are some, then
// made; dropped containers go. The rearranged array stays independent.
TEST(ValueTest, RearrangedIntegersTakeTheRoomOfDroppedElements) {
    for (const bool parsed : {true, false}) {
        Owned a("[]");
        if (parsed) {
            ASSERT_TRUE(a.v->Parse("[\"a long text that needs its own bytes\",{\"k\":[1]},3,4.5]"));
        } else {
            a.v->AppendString("a long text that needs its own bytes");
            a.v->AppendInt(0);
            a.v->GetMemberAt(1)->Parse("{\"k\":[1]}");
            a.v->AppendInt(3);
            a.v->AppendFloat(4.5f);
        }
        Value* kept = a.v->GetMemberAt(2);
        a.v->RearrangeElements(
            {{-1, nullptr, 7}, {2, nullptr}, {-1, nullptr, -8}, {-1, nullptr, 9}, {2, nullptr}});
        EXPECT_EQ(a.v->ToJson(), "[7,3,-8,9,3]") << parsed;
        EXPECT_EQ(a.v->GetMemberAt(1), kept);
        for (int32_t i : {0, 2, 3}) EXPECT_TRUE(a.v->GetMemberAt(i)->IsInt()) << i;
        for (int32_t i = 0; i < a.v->GetMemberCount(); ++i)
            EXPECT_EQ(a.v->GetMemberAt(i)->GetParent(), a.v) << i;
        a.v->GetMemberAt(0)->SetAsString("changed");
        a.v->AppendString("more");
        EXPECT_EQ(a.v->ToJson(), "[\"changed\",3,-8,9,3,\"more\"]") << parsed;
    }
}

TEST(ValueTest, NumberAndNameKeysAddressOneMember) {
    Owned o;
    Value* byName = o->GetMemberByString("5");
    byName->SetAsInt(7);
    EXPECT_EQ(o->GetMemberByInt(5), byName);
    EXPECT_EQ(o->GetMemberCount(), 1);
}

// The read-only lookups make what they look for, each after its own rule.
TEST(ValueTest, ReadOnlyLookupsFollowTheirOwnConversions) {
    Owned array("[1,2]");
    const Value& a = *array.v;
    EXPECT_TRUE(a.GetMemberByString("x")->IsNull());
    EXPECT_EQ(array.v->ToJson(), R"({"x":null})");  // the elements are not carried over
    Owned text("\"t\"");
    const Value& t = *text.v;
    t[5].SetAsInt(1);
    EXPECT_EQ(text.v->ToJson(), "{5:1}");
    Owned list("[1]");
    EXPECT_EQ(static_cast<const Value&>(*list.v)[2].GetParent(), list.v);
    EXPECT_EQ(list.v->ToJson(), "[1,null,null]");
    Owned flag("true");
    const Value* none = static_cast<const Value&>(*flag.v).GetMemberAt(0);
    EXPECT_TRUE(none->IsNull());
    EXPECT_TRUE(flag.v->IsBool());
}

TEST(ValueTest, CollidingKeyNamesStayApart) {
    // "key271718" and "key202277" share one lookup2 hash.
    Owned o;
    o->GetMemberByString("key271718")->SetAsInt(1);
    o->GetMemberByString("key202277")->SetAsInt(2);
    EXPECT_EQ(o->GetMemberCount(), 2);
    EXPECT_EQ(o->GetMemberByString("key271718")->AsInt(0), 1);
    EXPECT_EQ(o->GetMemberByString("key202277")->AsInt(0), 2);
    o->RemoveMemberByString("key271718");
    EXPECT_EQ(o->GetMemberByString("key202277")->AsInt(0), 2);
    EXPECT_EQ(o->ToJson(), "{\"key202277\":2}");
}

TEST(ValueTest, ParsingIntoExistingContainersKeepsTheirShape) {
    Owned a("[9,9,9,9,9]");
    ASSERT_TRUE(a->Parse("[1,2]"));
    EXPECT_EQ(a->ToJson(), "[1,2,null,null,null]");
    Owned o("{\"a\":0,\"b\":2}");
    ASSERT_TRUE(o->Parse("{\"a\":1}"));
    EXPECT_EQ(o->ToJson(), "{\"a\":1,\"b\":null}");
    Owned empty("[1,2]");
    ASSERT_TRUE(empty->Parse("[]"));
    EXPECT_EQ(empty->ToJson(), "[1,2]");
}

TEST(ValueTest, NumberTextsAndTheirTypes) {
    struct Case {
        const char* text;
        bool ok;
        ValueType type;
    } cases[] = {
        {"-7", true, ValueType::kInt},
        {"7", true, ValueType::kUInt},
        {"7.0", true, ValueType::kFloat},
        {"7e0", true, ValueType::kFloat},
        {"-", false, ValueType::kNull},
        {"true", true, ValueType::kBool},
        {"nul", false, ValueType::kNull},
        {"\"x", false, ValueType::kNull},
        {"{\"a\" 1}", false, ValueType::kObject},
        {"[1 2]", false, ValueType::kArray},
        {"", false, ValueType::kNull},
        {"/* c */ // d\n 3", true, ValueType::kUInt},
    };
    for (const Case& c : cases) {
        Owned v;
        EXPECT_EQ(v->Parse(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v->GetType(), c.type) << c.text;
        }
    }
    Owned v;
    EXPECT_TRUE(v->Parse(std::string(127, '1')));
    EXPECT_FALSE(v->Parse(std::string(128, '1')));
}

TEST(ValueTest, BareNumberKeyIsWrittenQuoted) {
    Owned o("{5:\"five\"}");
    EXPECT_EQ(o->GetMemberByString("5")->AsString(""), std::string("five"));
    EXPECT_EQ(o->ToJson(), "{\"5\":\"five\"}");
}

TEST(ValueTest, ControlBytesRoundTrip) {
    Owned s;
    s->SetAsString("\x01q\"/\\\n", 6);
    EXPECT_EQ(s->ToJson(), "\"\\u0001q\\\"\\/\\\\\\n\"");
    Owned back;
    ASSERT_TRUE(back->Parse(s->ToJson()));
    size_t length = 0;
    const char* bytes = back->AsString(&length);
    EXPECT_EQ(std::string(bytes, length), std::string("\x01q\"/\\\n", 6));
}

// A string with escapes is decoded through the reader's buffer: short and
// long ones (past the buffer's first room), values and keys, come out whole,
// and an unfinished one still fails.
TEST(ValueTest, EscapedStringsReadWholeOrFail) {
    const std::string manyNewlines(40, '\n');
    std::string manyNewlinesText = "\"";
    for (size_t i = 0; i < manyNewlines.size(); ++i) manyNewlinesText += "\\n";
    manyNewlinesText += "\"";
    std::string longPath;
    std::string longPathText = "\"";
    for (int i = 0; i < 40; ++i) {
        longPath += "segment" + std::to_string(i) + "/";
        longPathText += "segment" + std::to_string(i) + "\\/";
    }
    longPathText += "\"";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {R"("a\/b")", "a/b"},
        {R"("band\/musicians\/3\/skills")", "band/musicians/3/skills"},
        {R"("\u0041\u0042 long enough to leave the inline buffer")",
         "AB long enough to leave the inline buffer"},
        {R"("ends in an escape past the inline room\\")", "ends in an escape past the inline room\\"},
        {manyNewlinesText, manyNewlines},
        {longPathText, longPath},
    };
    for (const auto& c : cases) {
        Owned v;
        ASSERT_TRUE(v->Parse(c.text)) << c.text;
        size_t length = 0;
        const char* bytes = v->AsString(&length);
        EXPECT_EQ(std::string(bytes, length), c.expected) << c.text;
        // The same text as a member name.
        Owned o;
        ASSERT_TRUE(o->Parse("{" + c.text + ":1}")) << c.text;
        const Value* member = o->FindMember(c.expected);
        ASSERT_NE(member, nullptr) << c.text;
        EXPECT_EQ(member->AsInt(0), 1);
    }
    for (const char* unfinished :
         {R"("abc\/def)", R"("abc\)", R"("a long text with an escape\/ and no end)"}) {
        Owned v;
        EXPECT_FALSE(v->Parse(unfinished)) << unfinished;
    }
    // One parse reuses the buffer: a shorter string after a longer one keeps
    // none of the longer one's bytes.
    Owned list;
    ASSERT_TRUE(list->Parse("[" + longPathText + R"(,"x\/y","\/"])"));
    EXPECT_STREQ(list->GetMemberAt(0)->AsString(""), longPath.c_str());
    EXPECT_STREQ(list->GetMemberAt(1)->AsString(""), "x/y");
    EXPECT_STREQ(list->GetMemberAt(2)->AsString(""), "/");
}

// Member names of every length around the in-place copy's piece sizes (and
// past the in-place room) are kept whole and found again.
TEST(ValueTest, MemberNamesOfEveryLengthKeptWhole) {
    std::string json = "{";
    for (size_t length = 0; length <= 30; ++length) {
        if (length != 0) json += ",";
        std::string name;
        for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + (i * 7 + length) % 26);
        json += "\"" + name + "\":" + std::to_string(length);
    }
    json += "}";
    Owned v;
    ASSERT_TRUE(v->Parse(json));
    EXPECT_EQ(v->GetMemberCount(), 31);
    for (size_t length = 0; length <= 30; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + (i * 7 + length) % 26);
        const Value* member = v->FindMember(name);
        ASSERT_NE(member, nullptr) << length;
        EXPECT_EQ(member->AsInt(-1), static_cast<int32_t>(length));
    }
    EXPECT_EQ(v->ToJson(), json);
}
TEST(ValueTest, Conversions) {
    struct Case {
        const char* json;
        bool asBool;
        int32_t asInt;
    } cases[] = {
        {"\"yes\"", false, 0}, {"\"2\"", true, 2},        {"\"true\"", true, 0},
        {"null", false, 0},    {"[]", true, 0},           {"1.9", true, 1},
        {"-1.9", true, -1},    {"1e20", true, INT32_MAX}, {"4294967295", true, -1},
    };
    for (const Case& c : cases) {
        Owned v(c.json);
        EXPECT_EQ(v->AsBool(false), c.asBool) << c.json;
        EXPECT_EQ(v->AsInt(0), c.asInt) << c.json;
    }
    Owned negative("-2.5");
    EXPECT_EQ(negative->AsUInt(9), 0u);
}

TEST(ValueTest, EqualityAndOrdering) {
    Owned a("0.1"), b("0.1000001"), one("1"), text("\"1\""), yes("true"), minus("-1"), big("4294967295");
    EXPECT_TRUE(a->Equals(b.v));
    EXPECT_FALSE(b->LessOrEqual(a.v));
    EXPECT_TRUE(one->Equals(text.v));
    EXPECT_TRUE(one->Equals(yes.v));
    EXPECT_TRUE(minus->LessThan(big.v));  // mathematical, not by bit pattern
    EXPECT_FALSE(text->LessThan(big.v));  // not a number
    EXPECT_TRUE(big->GreaterThan(minus.v));
}

TEST(ValueTest, Arithmetic) {
    struct Case {
        const char* a;
        const char* b;
        Value* (Value::*op)(const Value*);
        const char* result;
    } cases[] = {
        {"7.5", "2", &Value::Modulo, "1.500000"},
        {"-7", "2", &Value::Divide, "-3"},
        {"7", "0", &Value::Divide, "0"},  // no trap
        {"-7", "0", &Value::Modulo, "0"},
        {"-2147483648", "-1", &Value::Divide, "0"},  // no overflow trap
        {"-2147483648", "-1", &Value::Modulo, "0"},
        {"-2147483648", "-1", &Value::Add, "2147483647"},  // wraps
        {"2147483647", "1", &Value::Add, "2147483648"},    // both uint
        {"7", "0", &Value::Modulo, "0"},                   // unsigned
        {"\"x\"", "[]", &Value::Add, "\"x\""},             // no numbers: unchanged
    };
    for (const Case& c : cases) {
        Owned a(c.a), b(c.b);
        ((*a).*(c.op))(b.v);
        EXPECT_EQ(a->ToJson(), c.result) << c.a << " op " << c.b;
    }
}

TEST(ValueTest, PrependAndRemoveFirst) {
    Owned a("[1,2,3]");
    a->PrependInt(0);
    EXPECT_EQ(a->ToJson(), "[0,1,2,3]");
    Value* first = a->GetMemberAt(0);
    first->AddRef();
    a->RemoveFirst();
    EXPECT_EQ(a->ToJson(), "[1,2,3]");
    EXPECT_EQ(first->GetParent(), nullptr);  // detached, still ours
    EXPECT_EQ(first->Release(), 0);
}

TEST(ValueTest, ArrayBecomesObjectWithNumberKeys) {
    Owned a("[\"x\",\"y\"]");
    a->GetMemberByString("z")->SetAsBool(true);
    EXPECT_EQ(a->ToJson(), "{0:\"x\",1:\"y\",\"z\":true}");
    EXPECT_EQ(a->GetMemberByInt(1)->AsString(""), std::string("y"));
}

// A string and an element list share their room in a value: every change of
// type between them, in place, by a move, a copy or a parse, keeps the one the
// new type reads (the sanitizers see a step that reads the other).
TEST(ValueTest, ChangesOfTypeBetweenTextAndElementsKeepTheContent) {
    const std::string longText(40, 'q');  // beyond a string's own room
    struct Step {
        const char* name;
        std::function<void(Value&)> apply;
        std::string json;
    };
    const std::vector<Step> steps = {
        {"string", [&](Value& v) { v.SetAsString(longText.c_str()); }, "\"" + longText + "\""},
        {"string to array", [](Value& v) { v.GetMemberByInt(1)->SetAsString("b"); }, "[null,\"b\"]"},
        {"array to string", [](Value& v) { v.SetAsString("s"); }, "\"s\""},
        {"string grows", [](Value& v) { v.AppendToString("t"); }, "\"st\""},
        {"string to object", [](Value& v) { v.GetMemberByString("k")->SetAsString("w"); }, "{\"k\":\"w\"}"},
        {"object to number", [](Value& v) { v.SetAsInt(3); }, "3"},
        {"number to string", [](Value& v) { v.SetAsString("n"); }, "\"n\""},
        {"parse an array into a string", [](Value& v) { EXPECT_TRUE(v.Parse("[\"x\",[\"y\"]]")); },
         "[\"x\",[\"y\"]]"},
        {"parse a string into an array", [](Value& v) { EXPECT_TRUE(v.Parse("\"p\"")); }, "\"p\""},
        {"an array moved over a string",
         [](Value& v) {
             Owned from("[\"m\",1]");
             v.MoveContentFrom(*from);
             EXPECT_TRUE(from->IsNull());
         },
         "[\"m\",1]"},
        {"a string moved over an array",
         [&](Value& v) {
             Owned from;
             from->SetAsString(longText.c_str());
             v.MoveContentFrom(*from);
             EXPECT_TRUE(from->IsNull());
         },
         "\"" + longText + "\""},
        {"an array copied over a string", [](Value& v) { v.SetAsValue(Owned("[\"c\",{\"d\":\"e\"}]").v); },
         "[\"c\",{\"d\":\"e\"}]"},
        {"a string copied over an array", [](Value& v) { v.SetAsValue(Owned("\"f\"").v); }, "\"f\""},
    };
    Owned v;
    for (const Step& step : steps) {
        step.apply(*v);
        EXPECT_EQ(v->ToJson(), step.json) << step.name;
        Value* copy = v->Clone();
        EXPECT_TRUE(copy->Equals(v.v)) << step.name;
        copy->Release();
    }
}

TEST(ValueTest, CopyingAValueIntoItsOwnParent) {
    Owned o("{\"a\":{\"b\":[1,2]}}");
    o->SetAsValue(o->GetMemberByString("a"));
    EXPECT_EQ(o->ToJson(), "{\"b\":[1,2]}");
    o->AppendValue(o.v);  // an object becomes an array holding a copy of its old self
    EXPECT_EQ(o->GetMemberCount(), 1);
}

TEST(ValueTest, HashKnowsNoOrderOfInsertion) {
    Owned a("{\"x\":1,\"y\":2}"), b("{\"y\":2,\"x\":1}"), c("{\"x\":1,\"y\":3}");
    EXPECT_EQ(a->Hash(), b->Hash());
    EXPECT_NE(a->Hash(), c->Hash());
}

TEST(ValueTest, HostileNestingFailsWithoutCrashing) {
    Owned v;
    EXPECT_FALSE(v->Parse(std::string(100000, '[')));
    EXPECT_FALSE(v->Parse("\"\\u12"));
}

constexpr const char* kFloatMaxText = "340282346638528859811704183484516925440.000000";

TEST(ValueTest, NumberTextsReadAsTheWideReadsWouldThenKeepTheirLowBits) {
    struct Case {
        const char* text;
        const char* json;
    } cases[] = {
        {"4294967296", "0"},
        {"99999999999999999999", "4294967295"},
        {"-2147483649", "2147483647"},
        {"-99999999999999999999", "0"},
        {"-0", "0"},
        {"00012", "12"},
        {"1e50", kFloatMaxText},
        {"1e-50", "0.000000"},
        {"-.5", "-0.500000"},
        {"1.e2", "100.000000"},
        {"1e", "1.000000"},
        {"0.1", "0.100000"},
        // Eight digits and more are read eight at a time first.
        {"12345678", "12345678"},
        {"-87654321", "-87654321"},
        {"1797130042", "1797130042"},
        {"00000000", "0"},
        {"99999999.5", "100000000.000000"},
        {"1234567", "1234567"},
    };
    for (const Case& c : cases) {
        Owned v(c.text);
        EXPECT_EQ(v->ToJson(), c.json) << c.text;
    }
    Owned key("{-5:1,2.5:2}");
    EXPECT_EQ(key->ToJson(), "{\"-5\":1,\"2.500000\":2}");
}

// A float beyond single precision is held as the largest float of its sign,
// so what was parsed writes a text that reads back to the same text.
TEST(ValueTest, FloatsBeyondSinglePrecisionWriteBackAsNumbers) {
    const std::string max = kFloatMaxText;
    const struct {
        const char* text;
        std::string json;
    } cases[] = {
        {"5e55", max},
        {"1e39", max},
        {"-1e39", "-" + max},
        {"3.5e38", max},
        {"[1e39,{\"a\":-5e55}]", "[" + max + ",{\"a\":-" + max + "}]"},
        {"3.4028234e38", max},
    };
    for (const auto& c : cases) {
        Owned v(c.text);
        EXPECT_EQ(v->ToJson(), c.json) << c.text;
        Owned back;
        ASSERT_TRUE(back->Parse(v->ToJson())) << c.text;
        EXPECT_EQ(back->ToJson(), c.json) << c.text;
    }
    // Set by a caller rather than parsed: still a number the reader takes.
    for (const float f : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
        Owned v;
        v->SetAsFloat(f);
        Owned back;
        EXPECT_TRUE(back->Parse(v->ToJson())) << v->ToJson();
        EXPECT_EQ(back->ToJson(), v->ToJson());
    }
}

TEST(ValueTest, NestingUpToTheLimitParses) {
    constexpr int kLimit = 256;
    Owned v;
    EXPECT_TRUE(v->Parse(std::string(kLimit, '[') + std::string(kLimit, ']')));
    EXPECT_FALSE(v->Parse(std::string(kLimit + 1, '[') + std::string(kLimit + 1, ']')));
}

// Values a parse makes itself (members of a new object, elements past an
// array's end) are filled in place; values that already exist are read
// into. Both ways give the same tree: each text is read into a new value,
// then again into that value.
TEST(ValueTest, NewAndExistingValuesOfAParseReadAlike) {
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    wide += R"("k3":"again","k35":[1],"k39":{"x":1}})";
    std::string wideExpected = "{";
    for (int i = 0; i < 40; ++i) {
        const std::string v = i == 3    ? "\"again\""
                              : i == 35 ? "[1]"
                              : i == 39 ? "{\"x\":1}"
                                        : std::to_string(i);
        wideExpected += (i != 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + v;
    }
    wideExpected += "}";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        // Nested objects and arrays, every kind of scalar at each level.
        {R"({"a":{"b":{"c":[1,{"d":"x"}]}},"e":[],"f":{}})",
         R"({"a":{"b":{"c":[1,{"d":"x"}]}},"e":[],"f":{}})"},
        {R"({"s":"text","u":7,"i":-7,"f":0.5,"t":true,"g":false,"n":null})",
         R"({"s":"text","u":7,"i":-7,"f":0.500000,"t":true,"g":false,"n":null})"},
        {R"([["text",7,-7,0.5,true,false,null],{"k":[{}]}])",
         R"([["text",7,-7,0.500000,true,false,null],{"k":[{}]}])"},
        {" { \"a\" : [ 1 , \"b\" ] , /* c */ \"d\" : { } } ", R"({"a":[1,"b"],"d":{}})"},
        // A repeated name reads into the member it has, whatever its type.
        {R"({"a":"text","a":5})", R"({"a":5})"},
        {R"({"a":5,"a":"text","a":{"x":1}})", R"({"a":{"x":1}})"},
        {R"({"a":{"x":1},"a":{"y":2}})", R"({"a":{"x":null,"y":2}})"},
        {R"({"a":[1,2,3],"a":[4]})", R"({"a":[4,null,null]})"},
        {wide, wideExpected},  // repeats past the members gathered before the object is made
        // Escapes in values and names, runs around the fixed piece's length,
        // and an escape among the text's last bytes.
        {R"({"p\/q":"band\/musicians\/0\/skills","r":["\/","a\\b\"c","\u0041x"]})",
         R"({"p\/q":"band\/musicians\/0\/skills","r":["\/","a\\b\"c","Ax"]})"},
        {R"(["123456789012345\/1234567890123456\/12345678901234567\/"])",
         R"(["123456789012345\/1234567890123456\/12345678901234567\/"])"},
        {R"(["x\/y"])", R"(["x\/y"])"},
        // Numbers at the digit blocks' edges, at the text's end and not.
        {"[1,12345678,123456789,1234567890123456,12345678901234567890,0.12345678,0.123456789,4294967295]",
         "[1,12345678,123456789,1015724736,3944680146,0.123457,0.123457,4294967295]"},
        {R"({"a":-2147483648,"b":4294967296,"c":99999999.5,"d":1e39})",
         std::string(R"({"a":-2147483648,"b":0,"c":100000000.000000,"d":)") +
             "340282346638528859811704183484516925440.000000}"},
    };
    for (const auto& c : cases) {
        Owned v;
        ASSERT_TRUE(v->Parse(c.text)) << c.text;
        EXPECT_EQ(v->ToJson(), c.expected) << c.text;
        ASSERT_TRUE(v->Parse(c.text)) << c.text;
        EXPECT_EQ(v->ToJson(), c.expected) << "read into: " << c.text;
    }
}

// Integers and fractions of every length from 1 to 20 digits read the same
// alone (to the text's end), as new elements and as new members.
TEST(ValueTest, NumbersOfEveryLengthReadAlikeWherever) {
    const std::string digits = "98765432109876543210";
    for (size_t length = 1; length <= digits.size(); ++length) {
        for (const std::string& text :
             {digits.substr(0, length), "-" + digits.substr(0, length), "0." + digits.substr(0, length),
              "-" + digits.substr(0, length) + ".5"}) {
            Owned alone(text.c_str());
            Owned element(("[" + text + "," + text + "]").c_str());
            Owned member(("{\"a\":" + text + ",\"b\":" + text + "}").c_str());
            const std::string json = alone->ToJson();
            EXPECT_EQ(element->ToJson(), "[" + json + "," + json + "]") << text;
            EXPECT_EQ(member->ToJson(), "{\"a\":" + json + ",\"b\":" + json + "}") << text;
            if (text.find('.') == std::string::npos) {
                const auto wide = text[0] == '-'
                                      ? static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10))
                                      : static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
                EXPECT_EQ(element->GetMemberAt(0)->AsUInt(1), wide) << text;
            } else {
                EXPECT_EQ(std::bit_cast<uint32_t>(member->FindMember("a")->AsFloat(1.0f)),
                          std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)))
                    << text;
            }
        }
    }
}

// Malformed text in new members and elements fails and says where: once for
// the checking pass and once for the pass that reads into the value.
TEST(ValueTest, MalformedNewValuesFailAndSayWhere) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"a":[1,2,}})", "JSON: Failed to parse } at 10\n"},
        {R"({"a":tru})", "JSON: Failed to parse t at 5\n"},
        {R"([{"a":1}{"b":2}])", "JSON: Failed to parse { at 8\n"},
        {R"({"a":-})", "JSON: Failed to parse } at 6\n"},
        {R"({"a" 1})", "JSON: Failed to parse 1 at 5\n"},
        {R"({"a":[nul]})", "JSON: Failed to parse n at 6\n"},
        {R"({"a":"b\/c","d":+1})", "JSON: Failed to parse + at 16\n"},
        {R"({"a":1,"b":{"c":[1,2]]})", "JSON: Failed to parse ] at 21\n"},
    };
    for (const auto& c : cases) {
        Owned v;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(v->Parse(c.text)) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + c.message) << c.text;
    }
    // Text that reads whole prints nothing; the checking pass leaves the
    // value alone, so a failure still keeps what the reading pass took.
    {
        Owned v;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(v->Parse(R"({"a":[1,"b\u0041"],"c":-2.5e1})"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(v->Parse(R"({"a":7,"c":})"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "JSON: Failed to parse } at 11\nJSON: Failed to parse } at 11\n");
        EXPECT_EQ(v->FindMember("a")->AsInt(0), 7);
    }
    // Objects nest as deep as arrays, and no deeper.
    constexpr int kLimit = 256;
    const auto nested = [](int count) {
        std::string text;
        for (int i = 1; i < count; ++i) text += "{\"a\":";
        return text + "{}" + std::string(count - 1, '}');
    };
    Owned v;
    EXPECT_TRUE(v->Parse(nested(kLimit)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(v->Parse(nested(kLimit + 1)));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("JSON: Failed to parse"), std::string::npos);
}

// What strtof makes of a float text, held as the reader holds it: beyond
// single precision, the largest float of its sign.
float StrtofAsHeld(const std::string& text) {
    const float f = std::strtof(text.c_str(), nullptr);
    return std::isinf(f) ? std::copysign(std::numeric_limits<float>::max(), f) : f;
}

// Every float text reads to the bits strtof gives, short decimals included:
// rounding at the edge of the 24-bit mantissa, exact and inexact powers of
// ten, signed zeros, subnormals, and the forms only strtof takes.
TEST(ValueTest, FloatTextsReadToStrtofsBits) {
    const char* const table[] = {
        "0.1",
        "0.142857",
        "-0.0",
        "0.0",
        "0e999",
        "-0e-999",
        "1.5e3",
        "2.5E-3",
        "1e10",
        "1e-10",
        "1e11",
        "1e-11",
        "16777216.0",
        "16777217.0",
        "16777218.0",
        "1677721.7",
        "16777215e10",
        "16777216e-10",
        "16777217e-10",
        "8388609.5",
        "0.000001",
        "0.00000000000000000000000001",
        "3.4028235e38",
        "3.4028236e38",
        "1e39",
        "1.17549435e-38",
        "1.4e-45",
        "7e-46",
        "123456789012345678901234567890.5",
        "9999999999999999999.0",
        "18446744073709551616.0",
        "1.",
        "-.5",
        "1e",
        "1e+",
        "1.e2",
        "0.3",
        "0.7",
        "2.675",
        "1e0000000000000000005",
        "4.9999999e-1",
        "33554431e-1",
        "-16777216.5",
        "16777217.00000001",
        "16777216.99999999",
        "285.714294",
        "9007199254740993e-22",
        "9007199254740992e22",
        "1e22",
        "1e-22",
        "1e23",
        "1e-23",
        "0.000000000000000000000001",
        "3.0000001192092896",
        "1.00000005960464477539",
        "0.3333333432674407958984375",
    };
    for (const char* text : table) {
        Owned v(text);
        ASSERT_EQ(v->GetType(), ValueType::kFloat) << text;
        EXPECT_EQ(std::bit_cast<uint32_t>(v->AsFloat(1.0f)), std::bit_cast<uint32_t>(StrtofAsHeld(text)))
            << text;
    }
    // Random short and long decimals, with and without exponents.
    std::mt19937 rng(20261215);
    for (int i = 0; i < 200000; ++i) {
        std::string text = rng() % 4 == 0 ? "-" : "";
        const int integerDigits = 1 + static_cast<int>(rng() % 12);
        for (int d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + rng() % 10);
        const int fractionDigits = static_cast<int>(rng() % 12);
        if (fractionDigits != 0 || rng() % 3 == 0) text += '.';
        for (int d = 0; d < fractionDigits; ++d) text += static_cast<char>('0' + rng() % 10);
        if (rng() % 3 == 0 || text.find('.') == std::string::npos) {
            text += rng() % 2 == 0 ? "e" : "E";
            text += std::to_string(static_cast<int>(rng() % 61) - 30);
        }
        Owned v(text.c_str());
        ASSERT_EQ(std::bit_cast<uint32_t>(v->AsFloat(1.0f)), std::bit_cast<uint32_t>(StrtofAsHeld(text)))
            << text;
    }
    // Whole numbers halfway between two floats, and their neighbours: the
    // ties go to the even float.
    for (int i = 0; i < 20000; ++i) {
        const int shift = static_cast<int>(rng() % 29);  // up to 2^53
        const uint64_t between = ((uint64_t(1) << 24) + 2 * (rng() % (uint64_t(1) << 23)) + 1) << shift;
        const uint64_t whole = between + (rng() % 3) - 1;
        const std::string text = std::to_string(whole) + (i % 2 == 0 ? ".0" : "e0");
        Owned v(text.c_str());
        ASSERT_EQ(std::bit_cast<uint32_t>(v->AsFloat(1.0f)), std::bit_cast<uint32_t>(StrtofAsHeld(text)))
            << text;
    }
}

// Random trees written and read back give the same text and hash.
void Grow(Value& v, std::mt19937& rng, int depth) {
    const int kind = static_cast<int>(rng() % (depth > 3 ? 5 : 7));
    switch (kind) {
        case 0:
            v.SetAsInt(static_cast<int32_t>(rng()));
            break;
        case 1:
            v.SetAsUInt(rng());
            break;
        case 2:
            v.SetAsBool(rng() % 2 == 0);
            break;
        case 3: {
            std::string s;
            for (uint32_t i = rng() % 12; i > 0; --i) s.push_back(static_cast<char>(rng() % 256));
            v.SetAsString(s.data(), s.size());
            break;
        }
        case 4:
            v.SetAsValue(nullptr);
            break;
        case 5:
            for (uint32_t i = rng() % 5; i > 0; --i)
                Grow(*v.GetMemberByInt(v.GetMemberCount()), rng, depth + 1);
            if (!v.IsArray()) v.Parse("[]");
            break;
        default:
            v.Parse("{}");
            for (uint32_t i = rng() % 5; i > 0; --i)
                Grow(*v.GetMemberByString("k" + std::to_string(rng() % 50)), rng, depth + 1);
            break;
    }
}

TEST(ValueTest, WriteParseRoundTripOverGeneratedValues) {
    std::mt19937 rng(20261213);
    for (int i = 0; i < 300; ++i) {
        Owned v;
        Grow(*v, rng, 0);
        const std::string text = v->ToJson();
        Owned back;
        ASSERT_TRUE(back->Parse(text)) << text;
        EXPECT_EQ(back->ToJson(), text);
        EXPECT_EQ(back->Hash(), v->Hash()) << text;
    }
}

// A parse keeps its values in shared blocks: a member someone still holds
// outlives its document, keys and all, and the document's other values go.
TEST(ValueTest, AMemberHeldPastItsDocumentStaysWhole) {
    Value* doc = Value::Create();
    ASSERT_TRUE(doc->Parse(R"({"a":{"deep":[1,2,{"x":"long enough to leave the inline buffer"}]},"b":2})"));
    Value* a = doc->GetMemberByString("a");
    a->AddRef();
    Value* key = a->GetKey();  // made on request: the parse made none
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::string(key->AsString("")), "a");
    EXPECT_EQ(doc->Release(), 0);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->ToJson(), R"({"deep":[1,2,{"x":"long enough to leave the inline buffer"}]})");
    EXPECT_EQ(std::string(key->AsString("")), "a");
    a->GetMemberByString("more")->SetAsInt(3);  // a parsed value grows as any other
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(key->Release(), 0);
}

// Keys past the in-place room of a member live on their own, and a parsed
// object's table, sized for what was read, moves when the object grows: both
// survive copies, removal and the document going first.
TEST(ValueTest, LongKeysAndGrownTablesOfAParseOutliveTheirDocument) {
    const std::string longKey = "a member name well past twenty-four bytes";
    Value* doc = Value::Create();
    ASSERT_TRUE(doc->Parse("{\"" + longKey + "\":1,\"b\":{\"x\":1,\"" + longKey + "\":{\"y\":[2]}}}"));
    Value* b = doc->GetMemberByString("b");
    b->AddRef();
    for (int i = 0; i < 40; ++i) b->GetMemberByString(longKey + std::to_string(i))->SetAsInt(i);
    Value* copy = doc->Clone();
    EXPECT_EQ(copy->ToJson(), doc->ToJson());
    EXPECT_EQ(copy->Hash(), doc->Hash());
    doc->RemoveMemberByString(longKey);
    EXPECT_EQ(doc->FindMember(longKey), nullptr);
    EXPECT_EQ(copy->FindMember(longKey)->AsInt(0), 1);
    Value* name = b->GetMemberName(1);
    EXPECT_EQ(std::string(name->AsString("")), longKey);
    EXPECT_EQ(doc->Release(), 0);
    EXPECT_EQ(b->GetMemberCount(), 42);
    EXPECT_EQ(b->FindMember(longKey)->ToJson(), "{\"y\":[2]}");
    EXPECT_EQ(b->FindMember(longKey + "39")->AsInt(0), 39);
    b->RemoveMemberAt(0);
    EXPECT_EQ(b->FindMember("x"), nullptr);
    EXPECT_EQ(b->GetMemberAt(0), b->FindMember(longKey));
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(copy->Release(), 0);
}

// The strings of a parse keep their bytes in the parse's blocks (a very long
// one on its own): each outlives the document, grows, copies and moves.
TEST(ValueTest, StringsOfAParseOutliveTheirDocumentAndGrow) {
    const std::string longText = "band/musicians/3/skills and then some more";
    const std::string hugeText(20000, 'h');
    Value* doc = Value::Create();
    ASSERT_TRUE(doc->Parse(R"({"short":"ab","long":")" + longText + R"(","huge":")" + hugeText +
                           R"(","list":[")" + longText + R"("]})"));
    Value* held[] = {doc->GetMemberByString("long"), doc->GetMemberByString("huge"),
                     doc->GetMemberByString("list")->GetMemberByInt(0)};
    for (Value* v : held) v->AddRef();
    Value* copy = doc->Clone();
    EXPECT_EQ(doc->Release(), 0);
    const std::string expected[] = {longText, hugeText, longText};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held[i]->AsString(""), expected[i]);
        held[i]->AppendToString("+more");
        EXPECT_EQ(held[i]->AsString(""), expected[i] + "+more");
        held[i]->SetAsString(held[i]->AsString(""));  // from its own bytes
        EXPECT_EQ(held[i]->AsString(""), expected[i] + "+more");
    }
    Owned moved;
    moved->MoveContentFrom(*held[0]);
    EXPECT_TRUE(held[0]->IsNull());
    EXPECT_EQ(moved->AsString(""), longText + "+more");
    for (Value* v : held) EXPECT_EQ(v->Release(), 0);
    EXPECT_EQ(copy->FindMember("huge")->AsString(""), hugeText);
    EXPECT_EQ(copy->Release(), 0);
}

// A parsed document nothing else reaches is freed with its blocks, unvisited;
// once changed, held or moved after the parse, its values go one by one. Each
// change below leaves storage of its own (heap strings, grown lists, made
// keys, values of another parse) that must go with the document, no more and
// no less, whichever goes first.
TEST(ValueTest, ParsedDocumentsChangedAfterTheParseFreeEverything) {
    std::string big = R"({"a member name well past twenty-four bytes":{"s":"x","n":1},"list":[)";
    for (int i = 0; i < 1500; ++i) big += std::to_string(i) + ",";
    big += R"({"z":"inner"}],"wide":{)";
    for (int i = 0; i < 20; ++i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    big += R"("last":"band/musicians/3/skills and then some"},"huge":")" + std::string(10000, 'h') + "\"}";
    const std::string longKey = "a member name well past twenty-four bytes";
    Value* held = nullptr;  // a value a change keeps past its document
    const struct {
        const char* name;
        std::function<void(Value&)> change;
    } changes[] = {
        {"none", [](Value&) {}},
        {"a deep string set", [](Value& d) { d["wide"]["last"].SetAsString(std::string(300, 's').c_str()); }},
        {"a parsed list grown", [](Value& d) { d["list"].AppendString(std::string(100, 'g').c_str()); }},
        {"a missing member read", [](Value& d) { d["wide"]["absent"]["deeper"].SetAsInt(1); }},
        {"a key made", [&](Value& d) { held = d["wide"].GetMemberAt(3)->GetKey(); }},
        {"a deep member removed", [](Value& d) { d["wide"].RemoveMemberByString("k3"); }},
        {"a top member removed", [](Value& d) { d.RemoveMemberByString("list"); }},
        {"the top grown", [](Value& d) { d["new"].SetAsString(std::string(100, 'n').c_str()); }},
        {"a list made an object", [](Value& d) { d["list"]["named"].SetAsInt(5); }},
        {"a member parsed into", [](Value& d) { EXPECT_TRUE(d["wide"]["k1"].Parse(R"({"p":[1,"two"]})")); }},
        {"the top parsed again",
         [&](Value& d) { EXPECT_TRUE(d.Parse(R"({"wide":{"k0":"again"},"added":[1]})")); }},
        {"the top parsed as a list", [](Value& d) { EXPECT_TRUE(d.Parse("[1,{\"q\":2}]")); }},
        {"its content moved out",
         [&](Value& d) {
             held = Value::Create();
             held->MoveContentFrom(d);
         }},
        {"a member's content moved out",
         [&](Value& d) {
             held = Value::Create();
             held->MoveContentFrom(d["wide"]);
         }},
        {"another parse moved in",
         [](Value& d) {
             Owned other(R"({"o":["other",{"p":1}]})");
             d["list"].MoveContentFrom(*other);
         }},
        {"a member copied over the top", [](Value& d) { d.SetAsValue(&d["wide"]); }},
        {"a member held",
         [&](Value& d) {
             held = &d["wide"];
             held->AddRef();
         }},
        {"a copy", [&](Value& d) { held = d.Clone(); }},
    };
    for (const auto& c : changes) {
        for (const bool documentFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (documentFirst ? ", document first" : ", held first"));
            held = nullptr;
            Value* doc = Value::Create();
            ASSERT_TRUE(doc->Parse(big));
            c.change(*doc);
            const std::string heldJson = held != nullptr ? held->ToJson() : "";
            const std::string docJson = doc->ToJson();
            if (held != nullptr && !documentFirst) held->Release();  // one still in the document stays
            EXPECT_EQ(doc->ToJson(), docJson);
            EXPECT_EQ(doc->Release(), 0);
            if (held != nullptr && documentFirst) {
                EXPECT_EQ(held->ToJson(), heldJson);
                EXPECT_EQ(held->Release(), 0);
            }
        }
    }
}

// Large objects find their members through an index: every lookup, repeat,
// removal and number key must agree with the small objects' scan.
TEST(ValueTest, LargeObjectsFindRepeatAndRemoveMembersByKey) {
    for (const int count : {3, 8, 9, 33, 200}) {
        SCOPED_TRACE(count);
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"k0\":-1, 7:\"seven\"}";  // a repeated name reads into its member
        Owned o(text.c_str());
        EXPECT_EQ(o->GetMemberCount(), count + 1);
        EXPECT_EQ(o->FindMember("k0")->AsInt(0), -1);
        EXPECT_EQ(o->GetMemberByString("7")->AsString(""), std::string("seven"));
        EXPECT_EQ(std::string(o->GetMemberName(count)->AsString("")), "7");
        for (int i = 1; i < count; ++i) ASSERT_EQ(o->FindMember("k" + std::to_string(i))->AsInt(-9), i);
        o->GetMemberByInt(12345)->SetAsBool(true);
        EXPECT_EQ(o->GetMemberByString("12345"), o->GetMemberByInt(12345));
        for (int i = 0; i < count; i += 2) o->RemoveMemberByString("k" + std::to_string(i));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(o->FindMember("k" + std::to_string(i)) != nullptr, i % 2 == 1) << i;
        o->RemoveMemberByInt(12345);
        EXPECT_EQ(o->FindMember("12345"), nullptr);
        Owned back(o->ToJson().c_str());
        EXPECT_EQ(back->ToJson(), o->ToJson());
        EXPECT_EQ(back->Hash(), o->Hash());
    }
}

}  // namespace
}  // namespace Orbwire
