/*
 * Checks how a Lua function and an optional self behave as one delegate. Scripts add and remove
 * listeners through a Probe, while native code builds the same pairs from the Lua stack and
 * compares them. The remaining tests call delegates directly for a result and fire one whose state
 * has been disposed.
 */
#include "LuaTestUtil.h"

using engine::Variant;
using luatest::LuaTest;
using luatest::Probe;

using DelegateTest = LuaTest;

TEST_F(DelegateTest, SameFunctionAndSelfGiveEqualDelegates) {
  state->DoString(R"(
    p = Probe.New()
    hits = {}
    function onFire(n) hits[#hits + 1] = n end
    owner = { tag = "owner" }
    function owner.onFire(self, n) hits[#hits + 1] = self.tag .. n end
    p:Listen(onFire)
    p:Listen(onFire)
    p:Listen(delegate(owner.onFire, owner))
    p:Fire(1)
    p:Unlisten(onFire)
    p:Unlisten(delegate(owner.onFire, owner))
    p:Fire(2)
  )");
  // A listener added twice runs twice, and each Unlisten takes out one matching entry. Fire(1)
  // thus logs 1, 1 and owner1, and Fire(2) reaches only the onFire that is left.
  EXPECT_EQ(Eval("return table.concat(hits, ',')").ToString(), "1,1,owner1,2");
  EXPECT_EQ(Eval("return p:ListenerCount()").ToInt32(), 1);
  // A different self is another delegate.
  state->DoString("p:Unlisten(delegate(onFire, {})) n = p:ListenerCount()");
  EXPECT_EQ(Eval("return n").ToInt32(), 1);
}

TEST_F(DelegateTest, DelegatesCompareByFunctionAndSelfNatively) {
  state->DoString("function f() end function g() end self1 = {} self2 = {}");
  auto get = [&](const char* fn, const char* self) {
    lua_State* L = state->L();
    lua_getglobal(L, fn);
    lua_getglobal(L, self);
    // Function and self are the top two stack slots, so they must be read before the pop below.
    auto f = lua::detail::MakeFunction(L, state->core(), lua_gettop(L) - 1, lua_gettop(L));
    lua_pop(L, 2);
    return engine::Delegate<void()>::Script(f);
  };
  EXPECT_TRUE(get("f", "self1") == get("f", "self1"));
  EXPECT_FALSE(get("f", "self1") == get("f", "self2"));
  EXPECT_FALSE(get("f", "self1") == get("g", "self1"));
  EXPECT_EQ(get("f", "self1").script()->Hash(), get("f", "self1").script()->Hash());
  engine::Event<> ev;
  ev += get("f", "self1");
  ev += get("g", "self1");
  ev -= get("f", "self1");
  EXPECT_EQ(ev.Count(), 1u);
  EXPECT_TRUE(ev.Contains(get("g", "self1")));
}

TEST_F(DelegateTest, DelegatesOfADisposedStateThrowStaleHandle) {
  state->DoString("p = Probe.New() function onFire(n) end p:Listen(onFire)");
  auto pv = Eval("return p");
  // This shared pointer keeps the Probe and its listener alive past Dispose.
  auto probe = std::static_pointer_cast<Probe>(pv.As<engine::SharedObject>()->ptr);
  pv = Variant();
  state->Dispose();
  EXPECT_THROW(probe->Fire(1), lua::StaleHandle);
  probe->fired.Clear();
}

TEST_F(DelegateTest, DelegateCallsReturnResults) {
  state->DoString("function add(a, b) return a + b end");
  auto fn = state->GetFunction("add");
  auto d = engine::Delegate<int(int, int)>::Script(fn);
  EXPECT_EQ(d(2, 40), 42);
}
