/*
 * Drives the lookup functions scripts use for classes and checks both what they find and where
 * writes land. SetUp builds a chain of Lua tables linked by __super, and each test runs short
 * snippets on top of it, comparing results as text through Eval or reading printed errors through
 * RunLogged. Globals made by one snippet stay for later ones in the same test, so the order of the
 * calls matters.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/LuaFixture.h"

namespace Orbwire {
namespace {

class LuaLookupTest : public OrbwireTesting::LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // c is empty, so a read falls through to its metatable C and climbs C, B, A. OnlyA is met
        // two steps above C, while Both stops at B and never reaches A's version.
        ASSERT_TRUE(vm_->RunString(R"(
            A = {__index = OOIndex, __newindex = OONewIndex}
            function A.OnlyA() return 'A' end
            function A.Both() return 'A' end
            B = {__index = OOIndex, __newindex = OONewIndex, __super = A}
            function B.Both() return 'B' end
            C = {__index = OOIndex, __newindex = OONewIndex, __super = B}
            c = setmetatable({}, C)
        )"));
    }
};

TEST_F(LuaLookupTest, AClassChainFindsTheNearestDefinition) {
    EXPECT_EQ(Eval("return c.OnlyA()"), "A");
    EXPECT_EQ(Eval("return c.Both()"), "B");
    EXPECT_EQ(Eval("return c.missing"), "nil");
    // The key __super answers the table's own, never climbing.
    EXPECT_EQ(Eval("return DeepTableSearch(C, '__super') == B"), "true");
    EXPECT_EQ(Eval("return DeepTableSearch({}, '__super')"), "nil");
    EXPECT_EQ(Eval("return DeepTableSearch(C, 'OnlyA') == A.OnlyA"), "true");
    EXPECT_EQ(Eval("return OOIndex({x = 1}, 'x') .. ' ' .. OOIndex({__data = {y = 2}}, 'y') .. ' ' .. "
                   "tostring(OOIndex({}, 'z'))"),
              "1 2 nil");
    // A value that is no table yields zero results, which select('#') tells apart from a single
    // nil.
    EXPECT_EQ(Eval("return select('#', OOIndex(5, 'x'))"), "0");
}

TEST_F(LuaLookupTest, WritesGoToTheDataTableWhenThereIsOne) {
    EXPECT_EQ(Eval("c.x = 1 return rawget(c, 'x')"), "1");
    // With a __data table present the 2 lands there, so the raw read of d stays nil. d is a global
    // because the next Eval reads it back through OOIndex.
    EXPECT_EQ(Eval("d = setmetatable({__data = {}}, C) d.x = 2 return tostring(rawget(d, 'x')) .. ' ' .. "
                   "d.__data.x"),
              "nil 2");
    EXPECT_EQ(Eval("return d.x"), "2");
}

TEST_F(LuaLookupTest, KeysMustBeStringsOrNumbers) {
    const std::regex line(
        R"(^Runtime Error: Argument #2 named name got wrong type\. @ \S+LuaLookup\.cpp[0-9]+\n)");
    for (const char* call : {"OOIndex(c, true)", "DeepTableSearch(C, {})", "DeepTableSearchData(C, nil)",
                             "DeepMetaSearch(c, false)"}) {
        const std::string log = RunLogged(call);
        EXPECT_TRUE(std::regex_search(log, line)) << call << ": " << log;
    }
    // OONewIndex takes the boolean key without an error, unlike the four searches above.
    EXPECT_EQ(RunLogged("OONewIndex(c, true, 1)"), "");
    EXPECT_EQ(Eval("return DeepTableSearch({[3] = 'n'}, 3)"), "n");
}

// The searches climb as far as a chain goes; a chain that loops ends in the
// script error of Lua's own call depth, and the host goes on.
TEST_F(LuaLookupTest, LongChainsAreClimbedWholeAndLoopsEndInAnError) {
    // Both long chains put the value 100 links from the start. X and Y are each other's __super,
    // looped is its own __data, and m1 and m2 are each other's metatable and __super.
    ASSERT_TRUE(vm_->RunString(R"(
        Top = {__index = OOIndex, deep = 'found'}
        local class = Top
        for i = 1, 100 do class = {__index = OOIndex, __super = class} end
        deep = setmetatable({}, class)
        data = {v = 'kept'}
        for i = 1, 100 do data = {__data = data} end
        X = {__index = OOIndex} Y = {__index = OOIndex, __super = X} X.__super = Y
        x = setmetatable({}, X)
        looped = {} looped.__data = looped
        m1 = {} m2 = {__super = m1} m1.__super = m2
        setmetatable(m1, m2) setmetatable(m2, m1)
    )"));
    EXPECT_EQ(Eval("return deep.deep"), "found");
    EXPECT_EQ(Eval("return DeepTableSearchData(data, 'v')"), "kept");
    for (const char* call : {"return x.nothing", "return DeepTableSearchData(looped, 'nothing')",
                             "return DeepMetaSearch(m1, 'nothing')"}) {
        EXPECT_NE(RunLogged(call).find("stack overflow"), std::string::npos) << call;
        // Repeated after each overflow to show that the same VM still resolves a deep lookup.
        EXPECT_EQ(Eval("return deep.deep"), "found") << call;
    }
}

TEST_F(LuaLookupTest, MetaSearchAsksTheFirstCIndexUpTheChain) {
    // Mid has no __cindex of its own; the answer comes from Base, the metatable of Mid's __super.
    ASSERT_TRUE(vm_->RunString(R"(
        Base = {__cindex = function(o, k) return 'answered ' .. k end}
        Mid = {__super = setmetatable({}, Base)}
        o = setmetatable({}, Mid)
    )"));
    EXPECT_EQ(Eval("return DeepMetaSearch(o, 'k')"), "answered k");
    EXPECT_EQ(Eval("return select('#', DeepMetaSearch({}, 'k'))"), "0");
}

}  // namespace
}  // namespace Orbwire
