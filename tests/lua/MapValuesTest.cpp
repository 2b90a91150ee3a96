// String-keyed dictionaries crossing into Lua: a copy as a table keyed by the strings, and back
// from a table's string-keyed entries. Entries under keys of any kind (maps keyed by ids) cross as
// tables keyed by the numbers or strings.
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "LuaTestUtil.h"

using engine::Variant;
using luatest::LuaTest;

namespace {

// Native side of the tests, with an ordered map, a hashed map of lists and a map with a
// transparent comparator, so that the conversion is tried on each of these map types.
class Ledger {
  MM_SHARED(Ledger)
 public:
  std::map<std::string, int32_t> counts;
  std::unordered_map<std::string, std::vector<std::string>> lists;
  std::map<std::string, double, std::less<>> weights;
  // Adds one row to the table the caller passes and hands it back.
  static void AddRow(std::map<std::string, int32_t>& table) { table["added"] = 1; }
  // Entries by id, with two keys no table can hold.
  static Variant ById() {
    // A list of pairs can carry what a table cannot: a nil key, a NaN key and a nil value. Of the
    // six pairs, those under 7, -2 and name are left once it becomes a table.
    return Variant(engine::VariantPairs{{Variant(uint32_t{7}), Variant("seven")},
                                        {Variant(), Variant("lost")},
                                        {Variant(int32_t{-2}), Variant(2.5)},
                                        {Variant(std::nan("")), Variant("lost")},
                                        {Variant("name"), Variant(int32_t{3})},
                                        {Variant(int32_t{9}), Variant()}});
  }
};

// Called from each test's SetUp, but the static flag outlives the tests, so the class is declared
// once per process.
void RegisterLedger() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Reflect<Ledger>()
      .Constructor<>()
      .Field("counts", &Ledger::counts)
      .Field("lists", &Ledger::lists)
      .Field("weights", &Ledger::weights)
      .Static("AddRow", &Ledger::AddRow)
      .Static("ById", &Ledger::ById);
}

class MapValuesTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    RegisterLedger();
    // In the first test to run, the base SetUp has bound the state before Ledger is declared, so
    // the state is bound again to make Ledger.New reachable.
    state->Bind();
    state->DoString("ledger = Ledger.New()");
    // The raw pointer owns nothing. The Lua global ledger keeps the object alive, so the pointer
    // is good only while the state and that global last.
    ledger = static_cast<Ledger*>(Eval("return ledger").As<engine::SharedObject>()->ptr.get());
  }
  Ledger* ledger = nullptr;
};

TEST_F(MapValuesTest, ReadGivesATableKeyedByTheStrings) {
  ledger->counts = {{"ui/bag", 2}, {"ui/main", 5}, {"", 7}};
  ledger->weights = {{"a", 0.5}};
  EXPECT_TRUE(True("ledger.counts['ui/bag'] == 2 and ledger.counts['ui/main'] == 5 and ledger.counts[''] == 7"));
  // The entries are counted with pairs because the # operator does not count string keys.
  EXPECT_TRUE(True("(function() local n = 0 for _ in pairs(ledger.counts) do n = n + 1 end return n end)() == 3"));
  EXPECT_TRUE(True("ledger.weights.a == 0.5"));
  // A copy: changing the table leaves the native map as it was.
  state->DoString("local t = ledger.counts t['ui/bag'] = 99 t.extra = 1");
  EXPECT_EQ(ledger->counts.at("ui/bag"), 2);
  EXPECT_EQ(ledger->counts.count("extra"), 0u);
  ledger->counts.clear();
  // An empty map must arrive as an empty table, not as nil, since next(nil) would raise.
  EXPECT_TRUE(True("next(ledger.counts) == nil"));
}

TEST_F(MapValuesTest, WriteReplacesTheMapWithTheTablesEntries) {
  ledger->counts = {{"old", 1}};
  state->DoString("ledger.counts = { ['ui/bag'] = 3, main = 4.0 }");
  // The old entry is gone because assignment replaces the map and does not merge into it. The
  // number 4.0 is whole and becomes the integer 4.
  EXPECT_EQ(ledger->counts, (std::map<std::string, int32_t>{{"ui/bag", 3}, {"main", 4}}));
  // Read, change, write back: the usual script idiom for a counted resource.
  state->DoString("local t = ledger.counts t.main = t.main + 1 t['ui/bag'] = nil ledger.counts = t");
  EXPECT_EQ(ledger->counts, (std::map<std::string, int32_t>{{"main", 5}}));
  state->DoString("ledger.counts = {}");
  EXPECT_TRUE(ledger->counts.empty());
  state->DoString("ledger.counts = { a = 1 } ledger.counts = nil");
  // Assigning nil empties the map, just as an empty table does.
  EXPECT_TRUE(ledger->counts.empty());
}

TEST_F(MapValuesTest, NestedListValuesCrossBothWays) {
  state->DoString("ledger.lists = { ['a.bytes'] = { '1.0.0.1', '1.0.0.2' }, ['b.bytes'] = {} }");
  ASSERT_EQ(ledger->lists.size(), 2u);
  EXPECT_EQ(ledger->lists.at("a.bytes"), (std::vector<std::string>{"1.0.0.1", "1.0.0.2"}));
  EXPECT_TRUE(ledger->lists.at("b.bytes").empty());
  ledger->lists["c.bytes"] = {"2.0.0.0"};
  EXPECT_TRUE(True("#ledger.lists['a.bytes'] == 2 and ledger.lists['a.bytes'][2] == '1.0.0.2'"));
  EXPECT_TRUE(True("ledger.lists['c.bytes'][1] == '2.0.0.0' and #ledger.lists['b.bytes'] == 0"));
}

TEST_F(MapValuesTest, BadTablesAreRefusedAndTheMapIsKept) {
  ledger->counts = {{"kept", 1}};
  // Each case pairs a chunk with a part of the message it must raise. The table { 10, 20 } has the
  // number keys 1 and 2, so the message names key 1. For a bad value the message names the entry's
  // key, even when the fault lies deeper, as with the table inside the list under a.
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      {"ledger.counts = { 10, 20 }", "map keys must be strings, got double key 1"},
      {"ledger.counts = { a = 1, [2.5] = 3 }", "map keys must be strings, got double key 2.5"},
      {"ledger.counts = { [true] = 1 }", "map keys must be strings, got bool key"},
      {"ledger.counts = { a = 'x' }", "entry 'a'"},
      {"ledger.counts = 5", "expected map"},
      {"ledger.lists = { a = { {} } }", "entry 'a'"},
  };
  for (const Case& c : cases) {
    try {
      state->DoString(c.code);
      ADD_FAILURE() << "no error for " << c.code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.code << " gave " << e.what();
    }
  }
  // The map is compared only after all cases have run, so no failed assignment to counts may have
  // cleared it or left part of a table in it.
  EXPECT_EQ(ledger->counts, (std::map<std::string, int32_t>{{"kept", 1}}));
}

TEST_F(MapValuesTest, ReferenceParameterComesBackFilled) {
  // A map taken by non-const reference comes back as the call's result. Here { mine = 4 } goes in,
  // AddRow sets added to 1, and the returned table holds both.
  EXPECT_TRUE(True("(function() local t = Ledger.AddRow({ mine = 4 }) return t.mine == 4 and t.added == 1 end)()"));
  // With the argument left out, the call works on an empty map and does not fail.
  EXPECT_TRUE(True("Ledger.AddRow().added == 1"));
}

// Uses no Lua state, only the two native conversions. Two variants built separately from the same
// map must compare equal, so equality goes by content.
TEST(MapValuesTestVariant, RoundTripsThroughVariants) {
  std::map<std::string, std::vector<int32_t>> source{{"x", {1, 2}}, {"y", {}}};
  Variant v = engine::ToVariantResult(source);
  ASSERT_EQ(v.kind(), engine::VariantKind::Map);
  EXPECT_EQ(engine::FromVariantArg<decltype(source)>(v), source);
  EXPECT_EQ(v, engine::ToVariantResult(source));
  EXPECT_STREQ(engine::VariantKindName(v.kind()), "map");
}

TEST_F(MapValuesTest, EntriesByIdGiveATableKeyedByTheIds) {
  // Signed and unsigned ids both end up as plain Lua numbers, so t[7] and t[-2] find their
  // entries.
  EXPECT_TRUE(True("(function() local t = Ledger.ById() return t[7] == 'seven' and t[-2] == 2.5 and t.name == 3 end)()"));
  // A nil or NaN key and a nil value leave their entries out.
  EXPECT_TRUE(True("(function() local n = 0 for _ in pairs(Ledger.ById()) do n = n + 1 end return n end)() == 3"));
}

}  // namespace
