// Lists crossing into Lua: a copy as a 1-based table, and back from a table's array part. Plain
// numbers go over in batches; every other entry, and every number the batch cannot take as it
// stands, goes through the entry's own checked conversion.
#include <cmath>
#include <string>
#include <vector>

#include "LuaTestUtil.h"

using luatest::LuaTest;

namespace {

class Shelf {
  MM_SHARED(Shelf)
 public:
  std::vector<int32_t> ints;
  std::vector<int16_t> shorts;
  std::vector<uint32_t> counts;
  std::vector<float> floats;
  std::vector<std::string> names;
  std::vector<std::vector<int32_t>> rows;
};

void RegisterShelf() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Reflect<Shelf>()
      .Constructor<>()
      .Field("ints", &Shelf::ints)
      .Field("shorts", &Shelf::shorts)
      .Field("counts", &Shelf::counts)
      .Field("floats", &Shelf::floats)
      .Field("names", &Shelf::names)
      .Field("rows", &Shelf::rows);
}

class ListValuesTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    RegisterShelf();
    state->Bind();
    state->DoString("shelf = Shelf.New()");
    shelf = static_cast<Shelf*>(Eval("return shelf").As<engine::SharedObject>()->ptr.get());
  }
  Shelf* shelf = nullptr;
};

TEST_F(ListValuesTest, ReadGivesAOneBasedCopy) {
  // Longer than one batch of numbers, and not a whole number of batches.
  for (int i = 0; i < 150; ++i) shelf->ints.push_back(i * 7 - 300);
  shelf->floats = {0.5f, -1.25f};
  shelf->names = {"a", "", "ui/bag"};
  shelf->rows = {{1, 2}, {}, {3}};
  EXPECT_TRUE(True("#shelf.ints == 150 and shelf.ints[1] == -300 and shelf.ints[65] == 148 and shelf.ints[150] == 743"));
  EXPECT_TRUE(True("#shelf.floats == 2 and shelf.floats[1] == 0.5 and shelf.floats[2] == -1.25"));
  EXPECT_TRUE(True("#shelf.names == 3 and shelf.names[2] == '' and shelf.names[3] == 'ui/bag'"));
  EXPECT_TRUE(True("#shelf.rows == 3 and shelf.rows[1][2] == 2 and #shelf.rows[2] == 0 and shelf.rows[3][1] == 3"));
  // A copy: changing the table leaves the native list as it was.
  state->DoString("local t = shelf.ints t[1] = 99 t[151] = 1");
  EXPECT_EQ(shelf->ints.front(), -300);
  EXPECT_EQ(shelf->ints.size(), 150u);
  shelf->ints.clear();
  EXPECT_TRUE(True("next(shelf.ints) == nil"));
}

TEST_F(ListValuesTest, WriteReplacesTheListWithTheArrayPart) {
  state->DoString("local t = {} for i = 1, 130 do t[i] = i * 3 end shelf.ints = t");
  ASSERT_EQ(shelf->ints.size(), 130u);
  EXPECT_EQ(shelf->ints[0], 3);
  EXPECT_EQ(shelf->ints[129], 390);
  // Numbers are truncated toward zero, as for an integer argument; the string keys are not
  // part of the list.
  state->DoString("shelf.ints = { 2.7, -2.7, 0, name = 5 }");
  EXPECT_EQ(shelf->ints, (std::vector<int32_t>{2, -2, 0}));
  state->DoString("shelf.counts = { 4294967295, 0.5 } shelf.shorts = { -32768, 32767 }");
  EXPECT_EQ(shelf->counts, (std::vector<uint32_t>{4294967295u, 0}));
  EXPECT_EQ(shelf->shorts, (std::vector<int16_t>{-32768, 32767}));
  state->DoString("shelf.floats = { 0.25, 3 }");
  EXPECT_EQ(shelf->floats, (std::vector<float>{0.25f, 3.0f}));
  // Numbers and other entries mixed, in order: a number among strings is its text.
  state->DoString("shelf.names = { 'a', 12, 'b' }");
  EXPECT_EQ(shelf->names, (std::vector<std::string>{"a", "12", "b"}));
  state->DoString("shelf.rows = { { 1, 2 }, {}, { 3 } }");
  EXPECT_EQ(shelf->rows, (std::vector<std::vector<int32_t>>{{1, 2}, {}, {3}}));
  state->DoString("shelf.ints = nil");
  EXPECT_TRUE(shelf->ints.empty());
}

TEST_F(ListValuesTest, BadEntriesAreRefusedAndTheListIsKept) {
  shelf->ints = {1};
  shelf->shorts = {2};
  shelf->counts = {3};
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      // A bad number after a batch's worth of good ones, and in the middle of one.
      {"local t = {} for i = 1, 70 do t[i] = i end t[71] = 2^40 shelf.ints = t", "out of range"},
      {"shelf.shorts = { 1, 40000, 2 }", "out of range"},
      {"shelf.counts = { 1, -1 }", "out of range"},
      {"shelf.ints = { 1, 0/0 }", "out of integer range"},
      {"shelf.ints = { 1, 1/0 }", "out of integer range"},
      {"shelf.ints = { 1, {} }", "expected integer, got table"},
      {"shelf.ints = { 1, true }", "expected integer"},
      {"shelf.rows = { { 1 }, 5 }", "expected array"},
      {"shelf.ints = 5", "expected array"},
  };
  for (const Case& c : cases) {
    try {
      state->DoString(c.code);
      ADD_FAILURE() << "no error for " << c.code;
    } catch (const lua::LuaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.code << " gave " << e.what();
      EXPECT_NE(std::string(e.what()).find("Shelf."), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(shelf->ints, (std::vector<int32_t>{1}));
  EXPECT_EQ(shelf->shorts, (std::vector<int16_t>{2}));
  EXPECT_EQ(shelf->counts, (std::vector<uint32_t>{3}));
}

}  // namespace
