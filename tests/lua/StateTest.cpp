/*
 * Drives a Lua state from C++: running chunks, calling functions by name, holding function and
 * table handles, disposing and collecting. Scripts leave globals that later calls in the same test
 * read, and module sources come from an in-memory map of chunks. Lua failures reach C++ as
 * exceptions. Several tests end by checking that the Lua stack is back at zero, because a leftover
 * value would shift the base for later calls.
 */
#include "LuaTestUtil.h"

#include "engine/core/GameObject.h"

using engine::Variant;
using engine::VariantKind;
using luatest::LuaTest;

using StateTest = LuaTest;

TEST_F(StateTest, RunsAChunkAndReturnsItsValues) {
  lua::Results r = state->DoString("return 1 + 2, 'x', true");
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].ToInt32(), 3);
  EXPECT_EQ(r[1].ToString(), "x");
  EXPECT_TRUE(r[2].ToBool());
  EXPECT_EQ(state->StackTop(), 0);
}

// Covers both ways to fail, an error raised while running and a chunk that doesn't compile.
// Neither may leave anything on the stack or stop the state from running further code.
TEST_F(StateTest, LuaErrorCarriesMessageAndTraceback) {
  state->DoString("function Inner() error('boom') end function Outer() Inner() end");
  try {
    state->CallFunction("Outer");
    FAIL() << "no error";
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("boom"), std::string::npos);
    EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos);
    EXPECT_NE(e.traceback().find("Inner"), std::string::npos);
  }
  EXPECT_THROW(state->DoString("this is not lua"), lua::LuaError);
  EXPECT_EQ(state->StackTop(), 0);
  EXPECT_EQ(Eval("return 5").ToInt32(), 5);  // still usable
}

TEST_F(StateTest, RequireReadsDottedModulesThroughTheLoaderAndCountsBytes) {
  chunks["a/b"] = "return { value = 42 }";
  // The counter is static and so shared by all states; without this reset, bytes loaded earlier
  // would be counted in.
  lua::State::BufferLength = 0;
  EXPECT_EQ(Eval("return require('a.b').value").ToInt32(), 42);
  EXPECT_EQ(lua::State::BufferLength, static_cast<int32_t>(chunks["a/b"].size()));
  EXPECT_EQ(loads.back(), "a/b");
  // Loaded once: a second require is served from package.loaded.
  EXPECT_TRUE(True("require('a.b') == require('a.b')"));
  EXPECT_EQ(lua::State::BufferLength, static_cast<int32_t>(chunks["a/b"].size()));

  chunks["Main.lua"] = "mainRan = (mainRan or 0) + 1";
  state->DoFile("Main.lua");
  // The counter adds up source sizes across require and DoFile: 21 bytes for the module and 28 for
  // the main chunk make 49.
  EXPECT_EQ(lua::State::BufferLength, static_cast<int32_t>(chunks["a/b"].size() + chunks["Main.lua"].size()));
  EXPECT_EQ(Eval("return mainRan").ToInt32(), 1);
}

TEST_F(StateTest, MissingChunksRaiseNamingTheChunk) {
  try {
    state->DoFile("nowhere");
    FAIL();
  } catch (const lua::LuaError& e) {
    EXPECT_STREQ(e.what(), "cannot find chunk 'nowhere'");
  }
  try {
    state->DoString("require('no.such')");
    FAIL();
  } catch (const lua::LuaError& e) {
    // Searched for rather than matched whole, since an error that passes through require may carry
    // further text. The name shows the dot already turned into a slash.
    EXPECT_NE(std::string(e.what()).find("cannot find chunk 'no/such'"), std::string::npos);
  }
  // The file system is no chunk source.
  EXPECT_FALSE(True("pcall(require, 'CMakeLists')"));
}

// The Lua function returns the list of type names, the argument count and then the arguments
// themselves, so nine arguments give eleven results and argument i, counted from zero, is result i
// + 2. The nil comes last on purpose: a count of nine shows that trailing nils are kept.
TEST_F(StateTest, CallFunctionPassesEveryValueKind) {
  state->DoString(R"(
    A = { B = {} }
    function A.B.f(...)
      local out = {}
      for i = 1, select('#', ...) do
        local v = select(i, ...)
        local t = type(v)
        if t == 'userdata' then t = tostring(v) end
        out[#out + 1] = t
      end
      return table.concat(out, ','), select('#', ...), ...
    end)");
  engine::GameObject* go = engine::GameObject::Create("hero");
  // 4000000000 is above the int32 maximum of 2147483647, so it would turn negative if it passed
  // through a signed 32-bit value. The zero inside the bytes would cut the string short if its
  // length were not carried along.
  const Variant args[] = {Variant(int32_t(-7)), Variant(uint32_t(4000000000u)), Variant(1.5f), Variant(2.25),
                          Variant(true), Variant("text"), Variant(engine::Bytes{'a', 0, 'b'}), Variant(go), Variant()};
  auto r = state->CallFunction("A.B.f", args);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[0].ToString(), "number,number,number,number,boolean,string,string,GameObject: hero,nil");
  EXPECT_EQ((*r)[1].ToInt32(), 9);
  EXPECT_EQ((*r)[2].ToDouble(), -7);
  EXPECT_EQ((*r)[3].ToDouble(), 4000000000.0);
  EXPECT_EQ((*r)[4].ToDouble(), 1.5);
  EXPECT_EQ((*r)[5].ToDouble(), 2.25);
  EXPECT_TRUE((*r)[6].ToBool());
  EXPECT_EQ((*r)[7].ToString(), "text");
  EXPECT_EQ((*r)[8].ToString(), std::string("a\0b", 3));
  EXPECT_EQ((*r)[9].ToObject(), go);
  EXPECT_EQ((*r)[10].kind(), VariantKind::Nil);
}

// The names cover a missing global, a path through nil, an absent field, a value that is no
// function, a step into a number, a missing member of a bound class and an empty name. Each must
// give an empty result without logging an error.
TEST_F(StateTest, MissingFunctionsGiveNoneSilently) {
  engine::ResetLogCounts();
  state->DoString("Holder = { notFn = 3 }");
  for (const char* name : {"Nope", "Nope.f", "Holder.g", "Holder.notFn", "Holder.notFn.x", "GameObject.NoSuch", ""}) {
    EXPECT_FALSE(state->CallFunction(name).has_value()) << name;
    EXPECT_EQ(state->GetFunction(name), nullptr) << name;
  }
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
  EXPECT_EQ(state->StackTop(), 0);
}

TEST_F(StateTest, TableResultsComeBackAsTableRefs) {
  state->DoString("function Find() return { 'first', 'second', n = 2, sub = { 1 } } end");
  auto r = state->CallFunction("Find");
  ASSERT_TRUE(r && r->size() == 1);
  auto* t = (*r)[0].As<std::shared_ptr<engine::IScriptTable>>();
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)->Length(), 2);
  EXPECT_EQ((*t)->Get(1).ToString(), "first");
  EXPECT_EQ((*t)->GetField("n").ToInt32(), 2);
  EXPECT_EQ((*t)->Get(3).kind(), VariantKind::Nil);
  auto* ref = dynamic_cast<lua::TableRef*>(t->get());
  ASSERT_TRUE(ref);
  int entries = 0;
  ref->ForEach([&](const Variant&, const Variant&) { ++entries; });
  // Two array items plus n and sub; Length counts only the array part, hence 2 above.
  EXPECT_EQ(entries, 4);
  // Passing it back hands Lua the same table.
  state->DoString("function Same(t) return t == lastTable end lastTable = nil");
  state->DoString("function Keep(t) lastTable = t end");
  state->CallFunction("Keep", (*r)[0]);
  // Plain tables compare by identity in Lua, so a copy with equal contents would give false here.
  EXPECT_TRUE(state->CallFunction("Same", (*r)[0])->operator[](0).ToBool());
}

// The function and table handles outlive the Lua state they point into. After Dispose they must
// throw StaleHandle when used, and so must the disposed state object, which is still allocated.
TEST_F(StateTest, HandlesGoStaleAfterDispose) {
  state->DoString("function Twice(x) return x * 2 end function Find() return {1} end");
  auto fn = state->GetFunction("Twice");
  ASSERT_TRUE(fn);
  EXPECT_EQ(state->GetFunction("Twice"), fn);  // cached by name
  EXPECT_EQ(fn->Call(21)[0].ToInt32(), 42);
  auto table = (*state->CallFunction("Find"))[0];
  EXPECT_EQ(lua::State::Main(), state.get());
  state->Dispose();
  EXPECT_EQ(lua::State::Main(), nullptr);
  EXPECT_FALSE(fn->IsValid());
  EXPECT_THROW(fn->Call(1), lua::StaleHandle);
  EXPECT_THROW((*table.As<std::shared_ptr<engine::IScriptTable>>())->Length(), lua::StaleHandle);
  EXPECT_THROW(state->DoString("return 1"), lua::StaleHandle);
}

TEST_F(StateTest, ANewStateRunsMainAgain) {
  chunks["Main.lua"] = "function Main() mainCalls = (mainCalls or 0) + 1 end";
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
  // the test.
  auto start = [&](lua::State& s) {
    s.DoFile("Main.lua");
    auto main = s.GetFunction("Main");
    ASSERT_TRUE(main);
    main->Call();
  };
  start(*state);
  auto oldMain = state->GetFunction("Main");
  state->Dispose();
  auto second = lua::State::Create();
  second->SetLoader([&](const std::string& n) -> std::optional<std::string> {
    auto it = chunks.find(n);
    if (it == chunks.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_EQ(lua::State::Main(), second.get());
  EXPECT_NE(second->generation(), state->generation());
  start(*second);
  // A count of 1 shows that the new state began with fresh globals; 2 would mean the old ones had
  // carried over.
  EXPECT_EQ(second->DoString("return mainCalls")[0].ToInt32(), 1);
  EXPECT_THROW(oldMain->Call(), lua::StaleHandle);
}

TEST_F(StateTest, MemoryAndCollection) {
  double before = state->MemoryKB();
  EXPECT_GT(before, 0);
  state->DoString("garbage = {} for i = 1, 20000 do garbage[i] = { i } end");
  EXPECT_GT(state->MemoryKB(), before);
  state->DoString("garbage = nil");
  state->Collect();
  // The margin of 64 KB allows for memory that stays in use after collection, yet is far below
  // what 20000 tables take.
  EXPECT_LT(state->MemoryKB(), before + 64);
}
