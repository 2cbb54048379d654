/*
 * Runs a JSON set of named client scripts through the registry and checks how many succeed, what
 * gets logged and which tables result. Each script writes to its own table under the name meta,
 * and the host later fetches that table by the script's name to call methods or read fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/Value.h"
#include "support/LuaFixture.h"

namespace Orbwire {
namespace {

class LuaScriptsTest : public OrbwireTesting::LuaFixture {
protected:
    RefPtr<Value> Parse(const std::string& json) {
        RefPtr<Value> v = RefPtr<Value>::Adopt(Value::Create());
        EXPECT_TRUE(v->Parse(json)) << json;
        return v;
    }
};

TEST_F(LuaScriptsTest, EachScriptFillsItsOwnTableThroughMeta) {
    LuaScriptRegistry scripts(vm_.Get());
    RefPtr<Value> file = Parse(R"json({
        "double": {"scriptClientCode": "function meta.OnAddedToInventory(item, user, n) return n * 2 end"},
        "broken": {"scriptClientCode": "error('no')"},
        "binary": {"scriptClientCode": "\u001bLuaR"},
        "notext": {"scriptClientCode": 5},
        "plain": 7,
        "count": {"scriptClientCode": "meta.runs = (meta.runs or 0) + 1"}
    })json");
    testing::internal::CaptureStdout();
    // Only double and count finish, giving 2. broken raises an error, binary is refused at compile
    // time, and notext and plain have no script text.
    EXPECT_EQ(scripts.RunClientScripts(*file), 2);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Runtime Error: "), std::string::npos);
    EXPECT_NE(log.find("Compile error: "), std::string::npos);
    EXPECT_EQ(Eval("return tostring(meta)"), "nil");
    // Tables are made for the scripts that had text, and kept.
    EXPECT_EQ(scripts.FindScriptTable("notext"), nullptr);
    EXPECT_EQ(scripts.FindScriptTable("plain"), nullptr);
    LuaReference* doubled = scripts.FindScriptTable("double");
    ASSERT_NE(doubled, nullptr);
    EXPECT_TRUE(doubled->PushMethod("OnAddedToInventory"));
    vm_->Pop(1);
    testing::internal::CaptureStdout();
    // The second run must reuse the tables: count's runs goes from 1 to 2, and double's pointer
    // stays the same.
    scripts.RunClientScripts(*file);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(scripts.FindScriptTable("double"), doubled);
    int32_t runs = 0;
    EXPECT_TRUE(scripts.FindScriptTable("count")->Get("runs", runs));
    EXPECT_EQ(runs, 2);
    // GetScriptTable creates a missing table, whereas FindScriptTable only looks and returns null.
    LuaReference* made = scripts.GetScriptTable("new");
    EXPECT_EQ(scripts.FindScriptTable("new"), made);
    EXPECT_EQ(scripts.RunClientScripts(*Parse("[1, 2]")), 0);
}

}  // namespace
}  // namespace Orbwire
