// Dotted class and enum names as nested tables, and the date value.
#include "LuaTestUtil.h"

#include "engine/core/DateTimeType.h"
#include "engine/sys/DateTime.h"

using engine::Variant;
using luatest::LuaTest;

namespace {

using NestedNamesTest = luatest::LuaTest;  // this file's tests, named after it

struct NoInstances {};
int32_t outerCount = 3;
int32_t innerValue = 7;

// An outer class with a static field and a static method, and an inner class with a static
// field and an enum; the same members under every name so that the tables can be compared.
void DeclareOuter(const char* name) {
  engine::Reflect<NoInstances>(engine::DeclareStaticClass(name))
      .StaticField("Count", &outerCount)
      .Static("Twice", [](int v) { return 2 * v; });
}
void DeclareInner(const char* name) {
  engine::Reflect<NoInstances>(engine::DeclareStaticClass(name))
      .StaticField("Value", &innerValue)
      .Enum<int>("Kind", {{"A", 1}, {"B", 2}});
}

// What a script sees of an outer class and its inner one, as one line.
const char kShape[] = R"(
  return function(outer)
    local function keys(t)
      local out = {}
      for k, v in pairs(t) do out[#out + 1] = k .. ':' .. type(v) end
      table.sort(out)
      return table.concat(out, ',')
    end
    return keys(outer) .. ' | ' .. keys(outer.Inner) .. ' | ' .. outer.Count .. ' ' .. outer.Twice(4) .. ' ' ..
           outer.Inner.Value .. ' ' .. outer.Inner.Kind.B
  end
)";

}  // namespace

TEST_F(NestedNamesTest, DottedNamesBindAsNestedTablesInAnyOrder) {
  DeclareInner("InnerFirst.Inner");  // the outer name is met first as a namespace
  DeclareOuter("InnerFirst");
  DeclareOuter("OuterFirst");
  DeclareInner("OuterFirst.Inner");
  DeclareInner("Deep.Path.Inner");  // no class on the way at all
  // Top-level enums under a class's name sit in its table beside the inner class.
  engine::ReflectEnum<int>("OuterFirst.Mode", {{"On", 1}, {"Off", 0}});
  engine::ReflectEnum<int>("InnerFirst.Mode", {{"On", 1}, {"Off", 0}});
  state->Bind();
  state->DoString(std::string("shape = (function() ") + kShape + " end)()");

  const std::string expected = "Inner:table,Mode:table,Twice:function | Kind:table | 3 8 7 2";
  EXPECT_EQ(Eval("return shape(InnerFirst)").ToString(), expected);
  EXPECT_EQ(Eval("return shape(OuterFirst)").ToString(), expected);
  EXPECT_TRUE(True("OuterFirst.Mode.On == 1 and OuterFirst.Mode.Off == 0"));
  EXPECT_TRUE(True("Deep.Path.Inner.Value == 7 and Deep.Path.Inner.Kind.A == 1"));
  // The outer table is the outer class, the inner one its class; no flat names remain.
  EXPECT_TRUE(True("typeof(InnerFirst) == typeof('InnerFirst') and typeof(InnerFirst.Inner) == typeof('InnerFirst.Inner')"));
  EXPECT_TRUE(True("rawget(_G, 'InnerFirst.Inner') == nil and rawget(_G, 'OuterFirst.Mode') == nil"));
  // Statics of a nested class are written through the nested table.
  state->DoString("OuterFirst.Inner.Value = 11");
  EXPECT_EQ(innerValue, 11);
  innerValue = 7;
}

TEST_F(NestedNamesTest, AnOuterClassBoundLaterTakesOverTheTableScriptsHold) {
  DeclareInner("LateOuter.Inner");
  state->Bind();
  state->DoString("held = LateOuter");
  EXPECT_TRUE(True("held.Inner.Value == 7"));
  DeclareOuter("LateOuter");
  state->Bind();
  EXPECT_TRUE(True("held == LateOuter and LateOuter.Count == 3 and LateOuter.Twice(1) == 2 and held.Inner.Value == 7"));
}

TEST_F(NestedNamesTest, ADateIsAValueScriptsReadCompareAndHandBack) {
  state->DoString(R"(
    epoch = DateTime.New(1970, 1, 1)
    later = epoch:AddSeconds(86400 * 3 + 3600 * 5 + 61)
    again = DateTime.New(1970, 1, 4, 5, 1, 1)
  )");
  EXPECT_TRUE(True("later.Year == 1970 and later.Month == 1 and later.Day == 4 and later.Hour == 5 and "
                   "later.Minute == 1 and later.Second == 1 and later.DayOfWeek == 0 and later.DayOfYear == 4"));
  EXPECT_TRUE(True("epoch.DayOfWeek == 4"));  // a Thursday
  // Two copies of one moment are equal; dates order by time.
  EXPECT_TRUE(True("later == again and later ~= epoch and epoch < later and later <= again and not (later < again)"));
  EXPECT_TRUE(True("later.Date == DateTime.New(1970, 1, 4)"));
  EXPECT_EQ(Eval("return later:ToString('yyyy-MM-dd HH:mm:ss')").ToString(), "1970-01-04 05:01:01");
  EXPECT_EQ(Eval("return tostring(epoch)").ToString(), "1/1/1970 12:00:00 AM");
  EXPECT_EQ(Eval("return tostring(epoch.Ticks)").ToString(), std::to_string(engine::DateTime::UnixEpochTicks) + "LL");

  // A date crosses to native code as the value it holds.
  Variant v = Eval("return later");
  const auto* so = v.As<engine::SharedObject>();
  ASSERT_TRUE(so && so->cls == &engine::DateTimeClass());
  EXPECT_EQ(*static_cast<const engine::DateTime*>(so->ptr.get()), engine::DateTime(1970, 1, 4, 5, 1, 1));

  const std::pair<const char*, const char*> errors[] = {
      {"DateTime.New(2023, 2, 29)", "no such date"},
      {"return epoch < 5", "attempt to compare"},
      {"epoch.Year = 2000", "cannot write member 'Year'"},
  };
  for (const auto& [code, expected] : errors) {
    try {
      state->DoString(code);
      ADD_FAILURE() << "no error for " << code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << code << " gave " << e.what();
    }
  }
}
