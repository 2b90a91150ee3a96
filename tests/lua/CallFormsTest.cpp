// The call forms of a held handle (Call, CallR<T>, CallR<void>) and the number-form wrappers of
// bound methods: same results, same errors and a balanced stack on every path.
#include <cmath>
#include <limits>

#include "LuaTestUtil.h"

#include "engine/core/GameObject.h"

using engine::Variant;
using luatest::LuaTest;

namespace {

// Bound in these tests only: a static number method, a number method with a default, and a
// native method that calls back into Lua through a held handle.
class Relay {
  MM_SHARED(Relay)
 public:
  static double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }
  double Scale(double v, double k) { return v * k; }
  // Calls the held handle with depth - 1 and adds one: a chain of native and Lua frames.
  double Down(double depth) { return held->CallR<double>(depth - 1, 2.0, 3.0, 4.0, 5.0) + 1; }
  // Must be set before Down runs, since Down calls through it unchecked. Tests set it from C++
  // because it is not bound for scripts.
  std::shared_ptr<lua::Function> held;
};

// Reflection data is shared by the whole process while SetUp runs before each test, so the flag
// keeps Relay from being declared twice.
void RegisterRelay() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Reflect<Relay>()
      .Constructor<>()
      .Static("Hypot", &Relay::Hypot)
      .Method("Scale", &Relay::Scale, {Variant(2.0)})
      .Method("Down", &Relay::Down);
}

class CallFormsTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    RegisterRelay();
    // Binding follows the registration, so that this test's own state gets Relay as well.
    state->Bind();
  }
  // The body starts with the parameter list, as it is pasted straight after the name. The check is
  // an EXPECT because ASSERT cannot be used in a function that returns a value; a caller may still
  // get an empty handle.
  std::shared_ptr<lua::Function> Define(const std::string& name, const std::string& body) {
    state->DoString("function " + name + body);
    auto fn = state->GetFunction(name);
    EXPECT_TRUE(fn) << name;
    return fn;
  }
};

TEST_F(CallFormsTest, TypedResultsReadAsTheVariantWouldExceptNumericText) {
  // Expected readings of one Lua value through each result type. Truth is not Lua's own here: 0
  // and a table read as false, NaN as true. Values with no integer reading, such as NaN or text
  // that is no number, give 0.
  struct Case {
    const char* value;
    double asDouble;
    int64_t asInt;
    bool asBool;
  } cases[] = {
      {"2.75", 2.75, 2, true},
      {"-2.75", -2.75, -2, true},
      {"0", 0, 0, false},
      {"nil", 0, 0, false},
      {"true", 1, 1, true},
      {"false", 0, 0, false},
      {"'7.5'", 7.5, 7, false},  // numeric text reads as Lua's tonumber reads it
      {"'x'", 0, 0, false},
      {"{}", 0, 0, false},
      {"0/0", std::numeric_limits<double>::quiet_NaN(), 0, true},
      {"1e300", 1e300, 0, true},  // out of integer range: the fallback
      {"9007199254740993LL", 9007199254740992.0, 9007199254740993LL, true},  // exact as an integer
  };
  int n = 0;
  for (const Case& c : cases) {
    // Handles are cached by name: each case gets a function of its own.
    auto fn = Define("Value" + std::to_string(++n), std::string("() return ") + c.value + ", 99 end");
    ASSERT_TRUE(fn);
    // The function also returns 99. Each typed form must read the first result only and drop the
    // rest, which the stack check at the end of the loop confirms.
    double d = fn->CallR<double>();
    // NaN compares unequal even to itself, so it needs a check of its own.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(d)) << c.value;
    } else {
      EXPECT_DOUBLE_EQ(d, c.asDouble) << c.value;
      EXPECT_FLOAT_EQ(fn->CallR<float>(), static_cast<float>(c.asDouble)) << c.value;
    }
    EXPECT_EQ(fn->CallR<int64_t>(), c.asInt) << c.value;
    // An int keeps the low 32 bits of the 64-bit value: 9007199254740993 is 2^53 + 1, so the last
    // case expects 1 here.
    EXPECT_EQ(fn->CallR<int>(), static_cast<int>(c.asInt)) << c.value;
    EXPECT_EQ(fn->CallR<bool>(), c.asBool) << c.value;
    EXPECT_EQ(state->StackTop(), 0) << c.value;
  }
  // No result at all reads as none.
  auto nothing = Define("Nothing", "() end");
  EXPECT_EQ(nothing->CallR<double>(), 0);
  EXPECT_EQ(nothing->CallR<int>(), 0);
  EXPECT_FALSE(nothing->CallR<bool>());
}

TEST_F(CallFormsTest, VoidCallsRunAndKeepNoResult) {
  auto fn = Define("Count", "(a, b, c) calls = (calls or 0) + 1 last = a .. b .. tostring(c) return 1, 2, 3 end");
  // The function returns three values that nobody asks for; the void form has to discard them, or
  // the stack would grow with each call.
  fn->CallR<void>("x", 5, true);
  fn->CallR<void>("y", 6, nullptr);
  EXPECT_EQ(Eval("return calls").ToInt32(), 2);
  // Only the second call's text is left: 'y' .. 6 .. tostring(nil), as nullptr arrives as nil.
  EXPECT_EQ(Eval("return last").ToString(), "y6nil");
  EXPECT_EQ(state->StackTop(), 0);
}

TEST_F(CallFormsTest, ArgumentsOfEveryKindCrossTheTypedForm) {
  // Counts with select('#') instead of the length of a table, because the nil in the middle is an
  // argument too and must not end the loop early.
  auto fn = Define("Kinds", R"((...)
    local out = {}
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      out[#out + 1] = type(v) == 'userdata' and tostring(v) or type(v) .. ':' .. tostring(v)
    end
    seen = table.concat(out, ',')
    return select('#', ...)
  end)");
  engine::GameObject* go = engine::GameObject::Create("hero");
  const std::string text = "text";
  EXPECT_EQ(fn->CallR<int>(true, 7, 2.5f, "lit", text, nullptr, go, engine::Vector3(1, 2, 3), Variant("v")), 9);
  std::string seen = Eval("return seen").ToString();
  // The expected text stops at "table:" since what follows is the vector's own printed form. The
  // argument after the vector is therefore looked for separately.
  EXPECT_NE(seen.find("boolean:true,number:7,number:2.5,string:lit,string:text,nil:nil,GameObject: hero,table:"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find(",string:v"), std::string::npos) << seen;
}

TEST_F(CallFormsTest, ErrorsArriveWithTracebackAndLeaveTheStackBalanced) {
  // The + 1 keeps the recursion from being a tail call. Tail calls would replace their caller's
  // frame, and the traceback could lose the name Deep that is looked for below.
  auto fn = Define("Deep", "(n) if n == 0 then error('deep failure') end return Deep(n - 1) + 1 end");
  // The first round fails in a typed call, the second in a void one; the same handle serves both,
  // so the second also shows that a failed call leaves it usable.
  for (int round = 0; round < 2; ++round) {
    try {
      if (round == 0) fn->CallR<double>(3);
      else fn->CallR<void>(3);
      FAIL() << "no error";
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find("deep failure"), std::string::npos);
      EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos);
      EXPECT_NE(e.traceback().find("Deep"), std::string::npos);
    }
    EXPECT_EQ(state->StackTop(), 0);
  }
  EXPECT_EQ(Eval("return 5").ToInt32(), 5);  // still usable
}

TEST_F(CallFormsTest, StaleHandlesAreRefusedByEveryForm) {
  auto fn = Define("Ping", "() return 1 end");
  EXPECT_EQ(fn->CallR<int>(), 1);
  // The handle outlives the state it came from. From here on each form has to notice that and
  // throw before it touches the closed state.
  state->Dispose();
  EXPECT_THROW(fn->CallR<double>(), lua::StaleHandle);
  EXPECT_THROW(fn->CallR<void>(1, 2), lua::StaleHandle);
  EXPECT_THROW(fn->Call(), lua::StaleHandle);
}

TEST_F(CallFormsTest, SelfTablesComeFirst) {
  state->DoString("obj = { base = 10 } function obj.add(self, a, b) return self.base + a + b end");
  lua_State* L = state->L();
  lua_getglobal(L, "obj");
  lua_getfield(L, -1, "add");
  // Takes stack positions: the function on top, its self table just below. The handle keeps both,
  // so the stack can be emptied before the first call.
  auto fn = lua::detail::MakeFunction(L, state->core(), lua_gettop(L), lua_gettop(L) - 1);
  lua_settop(L, 0);
  // base + 1 + 2 = 13 comes out only if obj is passed ahead of the two arguments.
  EXPECT_EQ(fn->CallR<int>(1, 2), 13);
  EXPECT_EQ(fn->Call(1, 2)[0].ToInt32(), 13);
  fn->CallR<void>(1, 2);
  EXPECT_EQ(state->StackTop(), 0);
}

TEST_F(CallFormsTest, ManyResultsOfHeapKindsAreKeptAndReleased) {
  // More results than are kept inline, with strings too long for any small-string buffer: a
  // release skipped by mistake shows as a leak, a double one as a crash.
  auto fn = Define("Many", R"(()
    local long = string.rep('x', 100)
    return 1, long .. 'a', true, {}, long .. 'b', 2.5, nil, long .. 'c', long .. 'd', function() end, 'e'
  end)");
  for (int round = 0; round < 3; ++round) {
    lua::Results r = fn->Call();
    // The nil at index 6 counts as a result, so the ones after it keep their positions.
    ASSERT_EQ(r.size(), 11);
    EXPECT_EQ(r[1].ToString(), std::string(100, 'x') + "a");
    EXPECT_EQ(r[3].kind(), engine::VariantKind::Table);
    EXPECT_EQ(r[8].ToString(), std::string(100, 'x') + "d");
    EXPECT_EQ(r[9].kind(), engine::VariantKind::Function);
    EXPECT_EQ(r[10].ToString(), "e");
    // Copying, moving and assigning over an object that is already filled each hand the strings on
    // differently. The last assignment must also let go of the values r held before.
    lua::Results copy = r;
    lua::Results moved = std::move(copy);
    EXPECT_EQ(moved[4].ToString(), std::string(100, 'x') + "b");
    r = moved;
    EXPECT_EQ(r[7].ToString(), std::string(100, 'x') + "c");
  }
}

TEST_F(CallFormsTest, NativeAndLuaFramesNestThroughHeldHandles) {
  // Bounce(60) calls Down(60), which calls Bounce(59, 2, 3, 4, 5) and adds one. This goes on to
  // depth 0, where the four extra arguments are counted; 60 additions on top make 64.
  state->DoString(R"(
    relay = Relay.New()
    function Bounce(depth, ...) if depth <= 0 then return select('#', ...) end return relay:Down(depth) end)");
  auto bounce = state->GetFunction("Bounce");
  ASSERT_TRUE(bounce);
  lua_State* L = state->L();
  lua_getglobal(L, "relay");
  auto* box = lua::detail::ToSharedBox(L, -1);
  ASSERT_TRUE(box);
  static_cast<Relay*>(box->ptr.get())->held = bounce;
  // The box stays usable after the stack is cleared, because the global relay keeps its userdata
  // alive.
  lua_settop(L, 0);
  // Each level is a native call into Lua from inside a bound method.
  EXPECT_EQ(bounce->CallR<int>(60), 60 + 4);
  EXPECT_EQ(state->StackTop(), 0);
  // The error starts in Fall(0) and has to travel through 20 native Down frames, turning from Lua
  // error to C++ exception and back at each, with its message intact.
  state->DoString("function Fall(depth) if depth <= 0 then error('bottom') end return relay:Down(depth) end");
  auto fall = state->GetFunction("Fall");
  // Down calls whatever is held. With Bounce still in place the recursion would leave Fall after
  // one step and never reach the error.
  static_cast<Relay*>(box->ptr.get())->held = fall;
  try {
    fall->CallR<int>(20);
    ADD_FAILURE() << "no error";
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("bottom"), std::string::npos) << e.what();
  }
  EXPECT_EQ(state->StackTop(), 0);
  EXPECT_EQ(Eval("return 5").ToInt32(), 5);
  // The Relay belongs to a Lua global and itself holds a handle to a Lua function; the handle is
  // released here while the state is still open.
  static_cast<Relay*>(box->ptr.get())->held.reset();
}

TEST_F(CallFormsTest, NumberMethodsTakeTheArgumentsExactlyAsGiven) {
  state->DoString("r = Relay.New() go = GameObject.New('m') m = go:AddComponent(typeof(Mover))");
  EXPECT_DOUBLE_EQ(Eval("return Relay.Hypot(3, 4)").ToDouble(), 5);
  EXPECT_DOUBLE_EQ(Eval("return r:Scale(3, 3)").ToDouble(), 9);
  EXPECT_DOUBLE_EQ(Eval("return r:Scale(3)").ToDouble(), 6);  // the default, through the general path
  // The same method called with a dot and an explicit self: 1.5 * 2 = 3.
  EXPECT_DOUBLE_EQ(Eval("return Relay.Scale(r, 1.5, 2)").ToDouble(), 3);
  EXPECT_DOUBLE_EQ(Eval("return m:Step(4)").ToDouble(), 4);
  // Looking a method up gives the same function value each time, through an instance or through
  // the class.
  EXPECT_TRUE(True("r.Scale == r.Scale and r.Scale == Relay.Scale"));
  EXPECT_EQ(Eval("return select('#', r:Scale(1, 1))").ToInt32(), 1);

  // A wrong count lists the kinds that were passed, and an explicit nil counts as one of them.
  // With the right count the first unsuitable argument is named. Text such as '4' is refused,
  // although Lua's own arithmetic would convert it.
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      {"Relay.Hypot(3)", "Relay.Hypot: no overload takes (number)"},
      {"Relay.Hypot(3, 4, 5)", "Relay.Hypot: no overload takes (number, number, number)"},
      {"Relay.Hypot(3, nil)", "Relay.Hypot: argument 2: expected number, got nil"},
      {"Relay.Hypot(3, '4')", "Relay.Hypot: argument 2: expected number, got string"},
      {"r:Scale(1, 2, nil)", "Relay.Scale: no overload takes (number, number, nil)"},
      {"r:Scale()", "Relay.Scale: no overload takes (no arguments)"},
      {"Relay.Scale()", "Relay.Scale: needs a Relay as self"},
      {"Relay.Scale({}, 1, 2)", "Relay.Scale: needs a Relay as self"},
      {"Relay.Scale(m, 1, 2)", "Relay.Scale: self is a Mover, not a Relay"},
  };
  for (const Case& c : cases) {
    try {
      state->DoString(c.code);
      ADD_FAILURE() << c.code << " raised nothing";
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.code << ": " << e.what();
    }
  }
  // The component goes with its object, but m still holds the userdata. The number form must check
  // for that before it calls the method.
  state->DoString("Object.DestroyImmediate(go)");
  try {
    state->DoString("m:Step(1)");
    ADD_FAILURE() << "a destroyed object's number method ran";
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("the Mover has been destroyed"), std::string::npos) << e.what();
  }
  EXPECT_EQ(state->StackTop(), 0);
}

}  // namespace
