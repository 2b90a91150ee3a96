/*
 * Runs short Lua chunks against bound C++ classes and compares what scripts see with what the
 * native objects hold. Probe, a plain shared class, covers constructors, overloads, errors and
 * value conversions; Mover, a component, covers engine objects and their destruction. A test
 * typically leaves globals behind with DoString and reads them back through Eval or True, so the
 * order of chunks within a test matters. Failures in a script are expected to surface as
 * lua::LuaError with a telling message, and the state has to go on working afterwards.
 */
#include "LuaTestUtil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"

using engine::Variant;
using luatest::LuaTest;
using luatest::Mover;
using luatest::Probe;

using ClassBindingTest = LuaTest;

TEST_F(ClassBindingTest, DeclaredClassIsUsableFromLua) {
  // The counter is static and keeps its value between tests, so it is set first; the script's + 3
  // must then give exactly 3.
  Probe::created = 0;
  // TryParse hands its out values back as extra results: "12ab" gives true, 12 and "ab". The nils
  // fill the out positions and may be left off, as the "zz" call does. Describe is chosen by the
  // number and kind of its arguments.
  state->DoString(R"(
    p = Probe.New("first")
    p.count = p.count + 5
    p.name = p.name .. "!"
    Probe.created = Probe.created + 3
    d1, d2, d3 = p:Describe(7), p:Describe("seven"), p:Describe(3, 4)
    ok, value, rest = p:TryParse("12ab", nil, nil)
    bad = p:TryParse("zz")
    fast = Probe.Mode.Fast
    p.mode = Probe.Mode.Slow
    plain = Probe.New()
  )");
  EXPECT_EQ(Eval("return p.count").ToInt32(), 5);
  EXPECT_EQ(Eval("return p.name").ToString(), "first!");
  EXPECT_EQ(Probe::created, 3);
  EXPECT_EQ(Eval("return d1").ToString(), "int:7");
  EXPECT_EQ(Eval("return d2").ToString(), "string:seven");
  EXPECT_EQ(Eval("return d3").ToString(), "pair:7");
  EXPECT_TRUE(True("ok == true and value == 12 and rest == 'ab'"));
  EXPECT_TRUE(True("bad == false"));
  EXPECT_EQ(Eval("return fast").ToInt32(), 2);
  EXPECT_EQ(Eval("return p.mode").ToInt32(), 1);
  EXPECT_EQ(Eval("return plain.name").ToString(), "probe");
  // The Lua object is the C++ object.
  auto p = Eval("return p");
  // The cast relies on p having come from Probe.New. Reading count here bypasses the binding and
  // shows that the script's write reached the native object.
  const auto* so = p.As<engine::SharedObject>();
  ASSERT_TRUE(so);
  EXPECT_EQ(static_cast<Probe*>(so->ptr.get())->count, 5);
}

TEST_F(ClassBindingTest, BindingErrorsNameTheMember) {
  state->DoString("p = Probe.New()");
  // Reads, writes, calls and conversions each have their own wording. In p.Add(1, 2) the dot makes
  // 1 the self, hence the complaint about self rather than the count. Transform offers scripts no
  // constructor, so New is simply an unknown member there.
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return p.nothing", "unknown member 'nothing' of Probe"},
      {"p.nothing = 1", "cannot write member 'nothing' of Probe"},
      {"p:Describe(true)", "Probe.Describe: no overload takes (boolean)"},
      {"p:Describe(1, 2, 3)", "Probe.Describe: no overload takes (number, number, number)"},
      {"p:Add('x', 1)", "Probe.Add: argument 1: expected number, got string"},
      {"p.Add(1, 2)", "Probe.Add: needs a Probe as self"},
      {"p.count = 0/0", "number out of integer range"},
      {"p.count = 1e300", "number out of integer range"},
      {"return Probe.NoStatic", "unknown member 'NoStatic' of Probe"},
      {"Transform.New()", "unknown member 'New' of Transform"},
  };
  for (const Case& c : cases) {
    try {
      state->DoString(c.code);
      ADD_FAILURE() << "no error for " << c.code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.code << " gave " << e.what();
    }
  }
  // The refused writes of NaN and 1e300 must leave the field as it was, not half converted.
  EXPECT_EQ(Eval("return p.count").ToInt32(), 0);
}

// A finite number past the float range reaches no float parameter or field (its conversion is
// undefined); infinities and the largest float pass.
TEST_F(ClassBindingTest, NumbersPastTheFloatRangeAreRefusedForFloats) {
  state->DoString("go = GameObject.New('m') m = go:AddComponent(typeof(Mover))");
  // Covers a field write, a colon call, a dot call and a call through pcall. In the last one pcall
  // returns false, so the right side of the "or" runs the call again and raises its message, which
  // then reaches the catch below. -3.5e38 lies just past the largest float, about 3.4028e38.
  for (const char* code : {"m.speed = 1e40", "m.speed = -3.5e38", "return m:Step(1e40)", "return m.Step(m, -1e39)",
                           "return pcall(m.Step, m, 1e300) or error(select(2, pcall(m.Step, m, 1e300)))"}) {
    try {
      state->DoString(code);
      ADD_FAILURE() << "no error for " << code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find("number out of float range"), std::string::npos) << code << " gave " << e.what();
    }
  }
  // Still the starting value: neither refused write got through.
  EXPECT_TRUE(True("m.speed == 1"));
  EXPECT_TRUE(True("m:Step(1/0) == 1/0"));
  // This double is exactly the largest float, so it survives the trip through the field unchanged
  // and compares equal.
  state->DoString("m.speed = 3.4028234663852886e38");
  EXPECT_TRUE(True("m.speed == 3.4028234663852886e38 and m:Step(1) == m.speed"));
}

TEST_F(ClassBindingTest, NumbersToIntegersTruncateTowardZero) {
  // -2.9 tells truncation from rounding down: the first gives -2, the second would give -3.
  state->DoString("p = Probe.New() p.count = 2.9 a = p.count p.count = -2.9 b = p.count");
  EXPECT_EQ(Eval("return a").ToInt32(), 2);
  EXPECT_EQ(Eval("return b").ToInt32(), -2);
}

TEST_F(ClassBindingTest, NativeExceptionBecomesLuaErrorAndTheStateGoesOn) {
  state->DoString("p = Probe.New()");
  // The same native exception is seen from both sides: caught by pcall inside the script here, and
  // left to reach C++ below.
  EXPECT_TRUE(True("select(2, pcall(p.Fail, p, 'disk')):find('probe failed: disk') ~= nil"));
  try {
    state->DoString("p:Fail('again')");
    FAIL();
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("probe failed: again"), std::string::npos);
  }
  EXPECT_EQ(Eval("return p:Add(2, 3)").ToInt32(), 5);
  EXPECT_EQ(state->StackTop(), 0);
}

TEST_F(ClassBindingTest, ByteBuffersWithZeroBytesCrossIntact) {
  state->DoString("p = Probe.New()");
  // The explicit length is needed because the text starts with a zero byte and would otherwise be
  // empty. Counting from one as Lua does, the fourth byte is 0xff, so s:byte(4) gives 255.
  std::string raw("\0a\0\xff\0", 5);
  state->DoString("function Check(s) return #s, s:byte(1), s:byte(4), p:Echo(s) end");
  const Variant arg(engine::Bytes(raw.begin(), raw.end()));
  auto r = state->CallFunction("Check", std::span<const Variant>(&arg, 1));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0].ToInt32(), 5);
  EXPECT_EQ((*r)[1].ToInt32(), 0);
  EXPECT_EQ((*r)[2].ToInt32(), 255);
  EXPECT_EQ((*r)[3].ToString(), raw);
  EXPECT_TRUE(True("p:Echo('\\0\\0x') == '\\0\\0x'"));
}

TEST_F(ClassBindingTest, SixtyFourBitIntegersStayExact) {
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Had it passed
  // through one, it would arrive as 2^53 and the result would be one too small.
  state->DoString("p = Probe.New()");
  // Boxed results, from boxed values, integral numbers and decimal text.
  EXPECT_EQ(Eval("return tostring(p:Next64(9007199254740993LL))").ToString(), "9007199254740994LL");
  EXPECT_EQ(Eval("return tostring(p:Next64('-9223372036854775807'))").ToString(), "-9223372036854775806LL");
  EXPECT_EQ(Eval("return tostring(p:Next64(41))").ToString(), "42LL");
  EXPECT_EQ(Eval("return tostring(p:NextU64(18446744073709551614ULL))").ToString(), "18446744073709551615ULL");
  EXPECT_EQ(Eval("return tostring(p:NextU64('18446744073709551614'))").ToString(), "18446744073709551615ULL");
  // The high half comes first: 1 * 4294967296 + 2 = 4294967298.
  EXPECT_EQ(Eval("return tostring(int64(1, 2))").ToString(), "4294967298LL");
  EXPECT_EQ(Eval("return tostring(uint64(4294967295, 4294967295))").ToString(), "18446744073709551615ULL");
  // A negative number is refused instead of wrapping to a huge unsigned one, and text must be a
  // number to its last character.
  EXPECT_FALSE(True("pcall(p.NextU64, p, -1)"));
  EXPECT_FALSE(True("pcall(p.Next64, p, '12x')"));
  // And into C++ as 64-bit variants.
  state->DoString("function Big() return 123456789012345678LL, 18446744073709551615ULL end");
  auto r = *state->CallFunction("Big");
  // Signed and unsigned stay distinct kinds; the second value is too large for int64_t.
  ASSERT_TRUE(r[0].As<int64_t>() && r[1].As<uint64_t>());
  EXPECT_EQ(*r[0].As<int64_t>(), 123456789012345678LL);
  EXPECT_EQ(*r[1].As<uint64_t>(), 18446744073709551615ULL);
}

TEST_F(ClassBindingTest, ValueTypesCrossAsTablesWithTheirMetatables) {
  // A plain table with x, y and z is accepted as a vector without any metatable, but the result
  // carries one. A table lacking a field is refused further down.
  state->DoString("p = Probe.New() v = p:Twice(Vector3.New(1, 2, 3)) w = p:Twice({x = 1, y = 1, z = 1})");
  EXPECT_TRUE(True("getmetatable(v) == Vector3 and v.x == 2 and v.y == 4 and v.z == 6"));
  EXPECT_TRUE(True("w == Vector3.New(2, 2, 2)"));
  EXPECT_TRUE(True("(v + w):Magnitude() > 0 and tostring(v) == '(2.0, 4.0, 6.0)'"));
  EXPECT_FALSE(True("pcall(p.Twice, p, {x = 1})"));
  auto v = Eval("return Quaternion.Euler(0, 90, 0)");
  const auto* q = v.As<engine::Quaternion>();
  ASSERT_TRUE(q);
  // A turn of 90 degrees stores the sine and cosine of half the angle, and both are 0.7071 at 45
  // degrees.
  EXPECT_NEAR(q->y, 0.7071f, 1e-3);
  EXPECT_NEAR(q->w, 0.7071f, 1e-3);
  auto c = Eval("return Color.red");
  ASSERT_TRUE(c.As<engine::Color>());
  EXPECT_EQ(c.As<engine::Color>()->r, 1);
}

TEST_F(ClassBindingTest, VectorsFromNativeCodeAreFreshTablesLikeTheScriptsOwn) {
  // Both calls yield (2, 4, 6). Writing a.x afterwards would show in b if the two shared a table.
  // Fields lists a table in the order pairs visits it, so two tables can be compared for order as
  // well as content.
  state->DoString(R"(
    p = Probe.New()
    a, b = p:Twice(Vector3.New(1, 2, 3)), p:Twice(Vector3.New(1, 2, 3))
    a.x = 9
    function Fields(t)
      local s = ""
      for k, v in pairs(t) do s = s .. k .. "=" .. tostring(v) .. " " end
      return s
    end
  )");
  // Each crossing is a table of its own, which the script may change.
  EXPECT_TRUE(True("not rawequal(a, b) and b.x == 2 and getmetatable(b) == Vector3"));
  // The same fields, in the same order, as a vector the scripts make themselves.
  EXPECT_EQ(Eval("return Fields(b)").ToString(), Eval("return Fields(Vector3.New(2, 4, 6))").ToString());
  // Only the length is compared, since pairs promises no order: three fields of this size and
  // nothing more.
  EXPECT_EQ(Eval("return Fields(b)").ToString().size(), std::string("x=2 y=4 z=6 ").size());
  // A changed vector goes back as changed; a field that is no number is refused.
  EXPECT_TRUE(True("p:Twice(a).x == 18 and p:Twice({x = 1, y = 2, z = 3, w = 4}).z == 6"));
  EXPECT_FALSE(True("pcall(p.Twice, p, {x = 1, y = 2, z = 'three'})"));
  // Replacing what scripts reach by name changes nothing in how vectors are made.
  state->DoString("local keep = setmetatable setmetatable = nil c = p:Twice(b) setmetatable = keep");
  // b is (2, 4, 6), so z doubles to 12. The conversion ran while the global setmetatable was nil,
  // which shows that it does not look the function up by name.
  EXPECT_TRUE(True("c.z == 12 and getmetatable(c) == Vector3"));
}

TEST_F(ClassBindingTest, EngineObjectsKeepOneUserdataAndReadNilOnceDestroyed) {
  engine::GameObject* go = engine::GameObject::Create("hero");
  Mover* mover = go->AddComponent<Mover>();
  // Keep stores both objects in globals. Same then receives the object in a second crossing, where
  // rawequal holds only if the very same userdata is handed out again; its use as a table key
  // further down depends on that too.
  state->DoString("function Keep(g, m) kept, keptMover = g, m return g end function Same(g) return g == kept and rawequal(g, kept) end");
  state->CallFunction("Keep", go, mover);
  EXPECT_TRUE((*state->CallFunction("Same", go))[0].ToBool());
  EXPECT_TRUE(True("IsNil(nil) and not IsNil(kept) and tostring(kept) == 'GameObject: hero'"));
  EXPECT_TRUE(True("keptMover.speed == 1 and keptMover:Step(2) == 2 and keptMover.gameObject == kept"));
  EXPECT_TRUE(True("({[kept] = 1})[kept] == 1"));

  // Taken before the destruction, so that there is still a reference to hand over once the object
  // is gone.
  const engine::Ref<Mover> moverRef(mover);
  engine::Object::DestroyImmediate(go);
  state->DoString("function Echo(x) return x, x == nil end");
  auto r = state->CallFunction("Echo", Variant(moverRef));
  // A reference to a destroyed object crosses as a real nil. Userdata the script already had
  // cannot turn into nil, so for keptMover the script has to ask IsNil.
  EXPECT_EQ((*r)[0].kind(), engine::VariantKind::Nil);
  EXPECT_TRUE((*r)[1].ToBool());
  EXPECT_TRUE(True("IsNil(keptMover) and tostring(keptMover) == 'null'"));
  state->DoString("kept = nil");
  // The check for destruction comes before the member lookup: even the unknown name "nothing"
  // reports the destroyed object, not an unknown member.
  for (const char* code : {"return keptMover.speed", "return keptMover:Step(1)", "keptMover.speed = 3",
                           "return keptMover.nothing"}) {
    try {
      state->DoString(code);
      ADD_FAILURE() << code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find("the Mover has been destroyed"), std::string::npos) << e.what();
    }
  }
}

TEST_F(ClassBindingTest, EngineClassesAreBound) {
  // The component searches run before the root is switched off on the last line, so they are made
  // on an active hierarchy.
  state->DoString(R"(
    root = GameObject.New("root")
    child = GameObject.New("child")
    child.transform:SetParent(root.transform)
    root.transform.position = Vector3.New(1, 2, 3)
    child.transform.localPosition = Vector3.New(0, 1, 0)
    mover = child:AddComponent(typeof(Mover))
    mover.speed = 4
    found = root:GetComponentInChildren(typeof(Mover))
    byName = child:GetComponent("Mover")
    root.tag = "Player"
    root:SetActive(false)
  )");
  // The parent's position plus the child's local one: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
  EXPECT_TRUE(True("child.transform.position == Vector3.New(1, 3, 3)"));
  EXPECT_TRUE(True("root.transform.childCount == 1 and root.transform:GetChild(0) == child.transform"));
  EXPECT_TRUE(True("root.transform:Find('child') == child.transform"));
  EXPECT_TRUE(True("byName == mover and found == mover and mover.speed == 4"));
  EXPECT_TRUE(True("root.activeSelf == false and child.activeInHierarchy == false and root.tag == 'Player'"));
  // The component's own switch is still on; it counts as inactive because the root above it is
  // off.
  EXPECT_TRUE(True("mover.enabled == true and mover.isActiveAndEnabled == false"));
  EXPECT_TRUE(True("type(root:GetInstanceID()) == 'number' and root.name == 'root'"));
  EXPECT_TRUE(True("KeyCode.Escape == 27 and TouchPhase.Stationary == 2 and Space.World == 0"));
  EXPECT_TRUE(True("RuntimePlatform.Android == Application.platform"));
  EXPECT_TRUE(True("Screen.width == 1920 and Screen.orientation == ScreenOrientation.LandscapeLeft"));
  EXPECT_FALSE(True("Input.GetKey(KeyCode.Escape)"));
  // There are no touches, so asking for the first one raises an error instead of returning an
  // empty touch.
  EXPECT_TRUE(True("pcall(Input.GetTouch, 0) == false"));
  state->DoString("Prefs.SetInt('lives', 3) Prefs.SetString('who', 'me') Debug.Log('hello from lua')");
  EXPECT_EQ(engine::Prefs::GetInt("lives"), 3);
  EXPECT_TRUE(True("Prefs.GetString('who') == 'me' and Prefs.GetString('none', 'dflt') == 'dflt'"));
  state->DoString("Time.timeScale = 0.5");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_TRUE(True("Time.timeScale == 0.5"));
  state->DoString("Object.Destroy(child)");
  // Object.Destroy is deferred, unlike DestroyImmediate, so a frame has to pass before the child
  // and its component read as nil.
  player.Step(0.02);
  EXPECT_TRUE(True("IsNil(child) and IsNil(mover) and not IsNil(root)"));
  EXPECT_TRUE(True("GameObject.Find('root') == nil"));  // inactive objects are not found
}

TEST_F(ClassBindingTest, OverloadsPreferTheExactClass) {
  engine::GameObject* a = engine::GameObject::Create("a");
  engine::GameObject* b = engine::GameObject::Create("b");
  b->transform()->set_position(engine::Vector3(0, 0, 5));
  // LookAt takes a Transform or a point. Here b stands at (0, 0, 5) and a at the origin, so
  // choosing the Transform form must leave a facing along z.
  state->DoString("function Look(t, target) t:LookAt(target) return t.forward end");
  auto r = state->CallFunction("Look", a->transform(), b->transform());
  const auto* f = (*r)[0].As<engine::Vector3>();
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->z, 1, 1e-4);
  // The same method with a Vector3, a plain table in Lua, must pick the point form and turn a
  // towards x.
  state->DoString("function LookAtPoint(t) t:LookAt(Vector3.New(5, 0, 0)) return t.forward end");
  r = state->CallFunction("LookAtPoint", a->transform());
  EXPECT_NEAR((*r)[0].As<engine::Vector3>()->x, 1, 1e-4);
}

TEST_F(ClassBindingTest, NumberOnlyMethodsTakeTheFastPathAndFallBackOtherwise) {
  state->DoString("p = Probe.New()");
  // Plain numbers: the direct call; anything else goes the general way with its usual errors.
  EXPECT_DOUBLE_EQ(Eval("return p:Add(1.5, 2)").ToDouble(), 3.5);
  // Each result is the next call's argument, so one wrong value would spoil the total: 1 to 100
  // add up to 5050.
  EXPECT_DOUBLE_EQ(Eval("local s = 0 for i = 1, 100 do s = p:Add(s, i) end return s").ToDouble(), 5050);
  EXPECT_THROW(state->DoString("p:Add(1)"), lua::LuaError);
  EXPECT_THROW(state->DoString("p:Add(1, 2, 3)"), lua::LuaError);
  EXPECT_THROW(state->DoString("p:Add('x', 1)"), lua::LuaError);
}

TEST_F(ClassBindingTest, TypedSingleResultCalls) {
  // Sum returns a second value on purpose; the typed call has to keep the first and ignore it.
  state->DoString("function Sum(a, b) return a + b, 'ignored' end function Yes() return true end");
  auto sum = state->GetFunction("Sum");
  ASSERT_TRUE(sum);
  EXPECT_DOUBLE_EQ(sum->CallR<double>(2.0, 3.5), 5.5);
  EXPECT_EQ(sum->CallR<int>(2, 3), 5);
  EXPECT_TRUE(state->GetFunction("Yes")->CallR<bool>());
  state->DoString("function Fails() error('no') end");
  EXPECT_THROW(state->GetFunction("Fails")->CallR<double>(), lua::LuaError);
}
