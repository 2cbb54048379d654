/*
 * Checks references that C++ code holds to Lua values: typed reads and writes, their effect on the
 * Lua stack, metatables, and what remains once the VM is closed. Ref evaluates an expression and
 * returns a registry reference that the test must Release. globals_ is taken in SetUp and given
 * back in TearDown before the base fixture's teardown, so a test that replaces the VM must also
 * renew globals_.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "support/LuaFixture.h"

namespace Orbwire {
namespace {

class LuaReferenceTest : public OrbwireTesting::LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        vm_->GetGlobals(globals_);
    }
    void TearDown() override {
        globals_->Release();
        LuaFixture::TearDown();
    }
    // A registry reference to the result of an expression.
    LuaReference* Ref(const std::string& expression) {
        EXPECT_TRUE(vm_->LoadString(("return " + expression).c_str()));
        EXPECT_TRUE(vm_->Call(0, 1));
        LuaReference* r = nullptr;
        // GetReference leaves the value on the stack, so the Pop that follows is needed to restore
        // the top.
        vm_->GetReference(-1, r);
        vm_->Pop(1);
        return r;
    }
    LuaReference* globals_ = nullptr;
};

TEST_F(LuaReferenceTest, ANilReferenceHoldsNoSlot) {
    LuaReference* r = Ref("nil");
    EXPECT_EQ(r->GetSlot(), LuaReference::kNilSlot);
    EXPECT_TRUE(r->IsNil());
    EXPECT_TRUE(r->IsPersistent());
    int32_t n = 0;
    // A failed read reports false, so callers must check the result before using n.
    EXPECT_FALSE(r->Get(n));
    r->Release();
    // Destroying the globals reference leaves the global table in place.
    LuaReference* g = nullptr;
    vm_->GetGlobals(g);
    g->Release();
    EXPECT_EQ(Eval("return type(_G)"), "table");
    EXPECT_EQ(Eval("return type(string.format)"), "function");
}

TEST_F(LuaReferenceTest, ARegistryReferenceKeepsItsValueAlive) {
    LuaReference* r = Ref("{name = 'kept'}");
    // No global or stack slot holds the table here, so only the registry reference keeps it from
    // being collected.
    vm_->CollectGarbage();
    const char* name = nullptr;
    EXPECT_TRUE(r->Get("name", name));
    EXPECT_STREQ(name, "kept");
    r->Release();
}

TEST_F(LuaReferenceTest, TopWritesLeaveOrTakeTheValue) {
    LuaReference* t = Ref("{}");
    vm_->PushInt(7);
    // SetFieldFromTop leaves the 7 in place, so the top stays 1. PopToField then removes the 8,
    // and PopToIndex stores the remaining 7 at index 1 and empties the stack.
    EXPECT_TRUE(t->SetFieldFromTop("x"));
    EXPECT_EQ(vm_->GetTop(), 1);
    int32_t x = 0;
    EXPECT_TRUE(t->Get("x", x));
    EXPECT_EQ(x, 7);
    vm_->PushInt(8);
    EXPECT_TRUE(t->PopToField("y"));
    EXPECT_TRUE(t->PopToIndex(1));  // the 7 still on the stack
    EXPECT_EQ(vm_->GetTop(), 0);
    EXPECT_TRUE(t->Get(1, x));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(t->GetLength(), 1u);
    vm_->PushString("s");
    vm_->PushBool(true);
    // The source may be an absolute or a relative stack index: 1 is the string and -1 the boolean.
    // Neither call pops, hence the Pop(2).
    EXPECT_TRUE(t->SetField("z", 1));
    EXPECT_TRUE(t->SetIndex(2, -1));
    vm_->Pop(2);
    const char* z = nullptr;
    bool b = false;
    EXPECT_TRUE(t->Get("z", z));
    EXPECT_STREQ(z, "s");
    EXPECT_TRUE(t->Get(2, b));
    EXPECT_TRUE(b);
    t->Release();
}

TEST_F(LuaReferenceTest, AStackReferenceFollowsItsSlot) {
    vm_->PushString("abc");
    LuaReference* s = nullptr;
    // Taken as -1, yet it must still read \"abc\" after two more pushes, so the reference is tied
    // to the slot and not to the distance from the top.
    vm_->GetStackReference(-1, s);
    vm_->PushInt(1);
    vm_->PushInt(2);
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_TRUE(s->Get(text, length));
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(s->IsPersistent());
    LuaReference* r = nullptr;
    vm_->GetReference(-3, r);
    EXPECT_TRUE(r->Get(text, length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(vm_->GetTop(), 3);
    r->Release();
    s->Release();
    vm_->SetTop(0);
}

TEST_F(LuaReferenceTest, EveryTypedWriteReadsBack) {
    LuaReference* t = Ref("{}");
    LuaReference* other = Ref("'other'");
    EXPECT_TRUE(t->SetFieldFloat("f", 1.5f));
    EXPECT_TRUE(t->SetFieldDouble("d", 2.25));
    EXPECT_TRUE(t->SetFieldInt("i", -3));
    EXPECT_TRUE(t->SetFieldString("s", "text"));
    // The explicit length carries the embedded zero byte, which is why #t.l is 3 below.
    EXPECT_TRUE(t->SetFieldLString("l", "a\0b", 3));
    EXPECT_TRUE(t->SetFieldBool("b", true));
    EXPECT_TRUE(t->SetFieldReference("r", other));
    EXPECT_TRUE(t->SetFieldFunction("fn", [](lua_State*) { return 0; }));
    EXPECT_TRUE(t->SetIndexInt(1, 10));
    EXPECT_TRUE(t->SetIndexString(2, "two"));
    // Clears the \"two\" just written, leaving only index 1, so #t is 1.
    EXPECT_TRUE(t->SetIndexNil(2));
    globals_->SetFieldReference("t", t);
    EXPECT_EQ(
        Eval("return t.f .. ' ' .. t.d .. ' ' .. t.i .. ' ' .. t.s .. ' ' .. #t.l .. ' ' .. tostring(t.b)"
             " .. ' ' .. t.r .. ' ' .. type(t.fn) .. ' ' .. #t"),
        "1.5 2.25 -3 text 3 true other function 1");
    float f = 0;
    double d = 0;
    EXPECT_TRUE(t->Get("f", f));
    EXPECT_TRUE(t->Get("d", d));
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    LuaReference* missing = nullptr;
    // A missing field still succeeds and hands out a nil reference, which has to be released like
    // another.
    EXPECT_TRUE(t->GetReference("missing", missing));
    EXPECT_TRUE(missing->IsNil());
    missing->Release();
    other->Release();
    t->Release();
}

TEST_F(LuaReferenceTest, RawAccessToANonTableReadsNilAndWritesNothing) {
    for (const char* expression : {"42", "'text'", "nil", "true"}) {
        LuaReference* r = Ref(expression);
        vm_->PushInt(1);
        EXPECT_FALSE(r->SetFieldFromTop("x")) << expression;
        // The failed PopToField still takes the pushed 1 off the stack; the final top of 0 depends
        // on it.
        EXPECT_FALSE(r->PopToField("x")) << expression;
        EXPECT_FALSE(r->SetIndexInt(1, 2)) << expression;
        EXPECT_FALSE(r->SetFieldString("x", "y")) << expression;
        r->PushField("x");
        EXPECT_TRUE(vm_->IsNil(-1)) << expression;
        vm_->Pop(1);
        int32_t n = 0;
        EXPECT_FALSE(r->Get(1, n)) << expression;
        // Zero even for 'text', whose length in Lua would be 4: only tables have a length here.
        EXPECT_EQ(r->GetLength(), 0u) << expression;
        EXPECT_EQ(vm_->GetTop(), 0) << expression;
        r->Release();
    }
}

TEST_F(LuaReferenceTest, WritesAreRawAndPushMethodUsesMetamethods) {
    // __newindex raises an error, so a write to obj that honoured metamethods could not succeed.
    // Hello is absent from obj itself and is reached only through OOIndex.
    ASSERT_TRUE(vm_->RunString(
        "Class = {} Class.__index = OOIndex Class.__newindex = function() error('reached') end "
        "function Class.Hello() return 'hi' end obj = setmetatable({}, Class)"));
    LuaReference* klass = nullptr;
    globals_->GetReference("Class", klass);
    EXPECT_TRUE(klass->SetFieldInt("x", 1));
    LuaReference* obj = nullptr;
    globals_->GetReference("obj", obj);
    EXPECT_TRUE(obj->SetFieldInt("y", 2));  // no __newindex
    EXPECT_TRUE(obj->PushMethod("Hello"));
    EXPECT_EQ(vm_->GetTop(), 1);
    vm_->Pop(1);
    EXPECT_FALSE(obj->PushMethod("x"));  // found, but no function
    EXPECT_FALSE(obj->PushMethod("missing"));
    EXPECT_EQ(vm_->GetTop(), 0);
    LuaReference* meta = nullptr;
    EXPECT_TRUE(obj->GetMetatable(meta));
    // The failed call must leave meta untouched, because it is used below to restore obj's
    // metatable.
    EXPECT_TRUE(klass->GetMetatable(meta) == false);
    EXPECT_TRUE(obj->SetMetatable(nullptr));
    EXPECT_FALSE(obj->PushMethod("Hello"));
    EXPECT_TRUE(obj->SetMetatable(meta));
    EXPECT_TRUE(obj->PushMethod("Hello"));
    vm_->Pop(1);
    meta->Release();
    obj->Release();
    klass->Release();
}

TEST_F(LuaReferenceTest, ReferencesOutlivingTheHostAreInert) {
    LuaReference* r = Ref("{a = 1}");
    LuaReference* s = vm_->NewScriptTable();
    // Close ends the Lua state while the LuaVM object lives on, so r reads as no value. Only after
    // vm_.Reset() does GetVM turn null, and Release must still work then.
    vm_->Close();
    EXPECT_EQ(r->GetType(), kLuaNoValue);
    int32_t a = 0;
    EXPECT_FALSE(r->Get("a", a));
    EXPECT_FALSE(r->SetFieldInt("a", 2));
    EXPECT_EQ(vm_->NewScriptTable(), nullptr);
    vm_.Reset();
    EXPECT_EQ(r->GetVM(), nullptr);
    r->Release();
    s->Release();
    globals_->Release();
    globals_ = nullptr;
    // A fresh VM and globals_ are put back because TearDown expects both.
    vm_ = RefPtr<LuaVM>::Adopt(LuaVM::Create());
    vm_->GetGlobals(globals_);
}

}  // namespace
}  // namespace Orbwire
