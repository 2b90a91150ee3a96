/*
 * Checks how a table text is cut into lines and cells, how rows are keyed by ID, and how the row
 * readers turn a cell into numbers, flags and lists. Most tests load a small literal text into a
 * ProbeConfig, which hands its probe to a new ProbeTab for each row; the probe runs from LoadText,
 * while the cells can still be read, so the reads under test happen inside LoadConfig. A probe
 * must therefore be set before LoadConfig, and it either asserts in place or stores what it saw in
 * a captured variable. ReadList and ReadListList are static and are also called directly on a
 * text, without a table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ConfigTestSupport.h"
#include "engine/log/Log.h"
#include "core/CorePorts.h"

using coretest::ProbeConfig;
using coretest::ProbeTab;

namespace {

// Gives the IDs in the order GetAllTab iterates them; comparisons with lists such as {3, 4} depend
// on that order.
std::vector<int32_t> Ids(const ConfigBase& t) {
  std::vector<int32_t> ids;
  for (const auto& [id, row] : t.GetAllTab()) ids.push_back(id);
  return ids;
}

TEST(ConfigTableParseTest, LinesAreCutAtCrLfOnly) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> ids;
  };
  // Only the pair CR LF ends a line, and the first line that is not empty holds the titles. In the
  // blank-lines case two empty lines are skipped, "ID\tName" becomes the titles, and rows 3 and 4
  // follow, the last one without a line end. An ID that does not read as an integer becomes 0, so
  // the three rows with IDs "", "abc" and "1.0" end up under the single key 0.
  const Case cases[] = {
      {"LF-only text is one titles line", "ID\tName\n1\ta\n2\tb\n", {}},
      {"lone CR stays inside its line", "ID\tName\r1\ta\r\n", {}},
      {"titles only", "ID\tName\r\n", {}},
      {"nothing", "", {}},
      {"only line ends", "\r\n\r\n\r\n", {}},
      {"blank lines before titles and between rows", "\r\n\r\nID\tName\r\n\r\n3\tc\r\n\r\n4\td", {3, 4}},
      {"row with an empty or non-integer ID is row 0", "ID\tName\r\n\tx\r\nabc\ty\r\n1.0\tz\r\n", {0}},
      {"a line of TABs is row 0", "ID\tName\r\n\t\t\t\r\n", {0}},
      {"a title with a trailing space names no ID column", "ID \tName\r\n5\ta\r\n6\tb\r\n", {0}},
  };
  for (const Case& c : cases) {
    ProbeConfig t;
    t.LoadConfig(c.text);
    EXPECT_EQ(Ids(t), c.ids) << c.what;
  }
}

TEST(ConfigTableParseTest, TheLaterRowWithOneIdIsKept) {
  ProbeConfig t;
  // Five rows leave three entries: the second row 1 replaces the first, and the empty ID and "x"
  // both become 0, where again the later row stays.
  t.LoadConfig("ID\tName\r\n1\tfirst\r\n2\tother\r\n1\tsecond\r\n\tnoid1\r\nx\tnoid2\r\n");
  EXPECT_EQ(t.GetTab(1)->name, "second");
  EXPECT_EQ(t.GetTab(0)->name, "noid2");
  EXPECT_EQ(t.GetAllTab().size(), 3u);
}

// Long rows with bytes next to TAB in value (0x08, 0x0A, 0x89), UTF-8 text and empty cells are cut
// at TABs only; rows that read their columns in a changing order still get each column's cell.
TEST(ConfigTableParseTest, LongRowsAreCutAtTabsOnlyWhateverOrderColumnsAreRead) {
  // Cell 0 is the ID. The empty cells 2 and 5 put two TABs side by side, which must give an empty
  // cell and not shift the columns after it.
  const std::vector<std::string> cells = {"7", "a\x08b\nc", "", "\xE4\xB8\xAD\xE6\x96\x87\x89", std::string(37, 'x'), "", "end"};
  std::string titles = "ID", row = cells[0];
  for (std::size_t i = 1; i < cells.size(); ++i) {
    titles += "\tC" + std::to_string(i);
    row += "\t" + cells[i];
  }
  ProbeConfig t;
  std::vector<std::string> seen;
  int rowCount = 0;
  t.probe = [&](ProbeTab& r) {
    // Rows 0 and 2 read forwards, row 1 backwards. All three rows carry ID 7, so the map keeps
    // only one of them and the probe has to count its own runs.
    const bool backwards = rowCount++ % 2 == 1;
    for (std::size_t k = 1; k < cells.size(); ++k) {
      const std::size_t i = backwards ? cells.size() - k : k;
      seen.push_back(r.ReadString("C" + std::to_string(i)));
    }
  };
  t.LoadConfig(titles + "\r\n" + row + "\r\n" + row + "\r\n" + row + "\r\n");
  ASSERT_EQ(seen.size(), 3 * (cells.size() - 1));
  for (int r = 0; r < 3; ++r)
    for (std::size_t k = 1; k < cells.size(); ++k) {
      // Each row added six entries to seen, in its own reading order. For row 1 and k = 1 the
      // index is 1 * 6 + 0 = 6, and the expected cell is number 6, "end", because that row started
      // from the back.
      const std::size_t i = r % 2 == 1 ? cells.size() - k : k;
      EXPECT_EQ(seen[static_cast<std::size_t>(r) * (cells.size() - 1) + k - 1], cells[i]) << "row " << r << " column " << i;
    }
}

// Rows remember the column each of their questions found; whatever order a row asks in (the
// same as the row before, another order, a title twice, a title the table lacks, titles that
// share their first and last bytes), and in a second text with other columns, each question
// gets its own column's cell.
TEST(ConfigTableParseTest, ColumnsAreFoundWhateverOrderRowsAskIn) {
  const std::vector<std::string> titles = {"a", "ab", "ba", "abc", "acb", "column__A__shared", "column__B__shared"};
  const auto cellOf = [](const std::string& title, int row) { return title + "#" + std::to_string(row); };
  // Entry n lists the titles asked for by the row with ID n + 1. The second row repeats the first,
  // the third reverses it, the next two repeat, skip or miss titles, and the last returns to the
  // full order after a shorter row.
  const std::vector<std::vector<std::string>> asks = {
      {"a", "ab", "ba", "abc", "acb", "column__A__shared", "column__B__shared"},
      {"a", "ab", "ba", "abc", "acb", "column__A__shared", "column__B__shared"},
      {"column__B__shared", "column__A__shared", "acb", "abc", "ba", "ab", "a"},
      {"a", "a", "missing", "ab", "ab", "column__B__shared", "acb"},
      {"ba", "missing", "abc"},
      {"a", "ab", "ba", "abc", "acb", "column__A__shared", "column__B__shared"},
  };
  // The second text drops "ab" and lists the others in another order.
  const std::vector<std::vector<std::string>> layouts = {
      titles, {"column__B__shared", "acb", "a", "ba", "column__A__shared", "abc"}};
  ProbeConfig t;
  for (const auto& layout : layouts) {
    std::string text = "ID";
    for (const std::string& title : layout) text += "\t" + title;
    text += "\r\n";
    for (std::size_t r = 0; r < asks.size(); ++r) {
      text += std::to_string(r + 1);
      // A cell names its own title and row, such as "acb#3", so a cell taken from a wrong column
      // or row shows up in the comparison.
      for (const std::string& title : layout) text += "\t" + cellOf(title, static_cast<int>(r + 1));
      text += "\r\n";
    }
    std::vector<std::string> seen, expected;
    t.probe = [&](ProbeTab& row) {
      // The row's Id picks its list, so Id must already be set when LoadText runs.
      for (const std::string& title : asks[static_cast<std::size_t>(row.Id - 1)]) {
        // The title is passed as a temporary copy, so a lookup that remembers titles cannot depend
        // on the caller's string staying at one address.
        seen.push_back(row.ReadString(std::string(title)));
        // A title outside this layout must read as an empty string: "missing" in both texts, "ab"
        // in the second.
        const bool present = std::find(layout.begin(), layout.end(), title) != layout.end();
        expected.push_back(present ? cellOf(title, row.Id) : "");
      }
    };
    // Both texts go through the same ProbeConfig. Column positions remembered from the first text
    // would give wrong cells here if they were carried over to the second.
    t.LoadConfig(text);
    EXPECT_EQ(seen, expected) << layout.size() << " columns";
    EXPECT_EQ(t.GetAllTab().size(), asks.size());
  }
}

TEST(ConfigTableParseTest, TitlesMatchExactlyAndTheFirstOfTwoCounts) {
  ProbeConfig t;
  std::vector<std::string> seen;
  t.probe = [&](ProbeTab& r) {
    seen.push_back(r.ReadString("Name") + "/" + r.ReadString("name") + "/" + r.ReadString("Last"));
  };
  // "Name" heads columns 1 and 3, and column 1 counts, which gives "a" and not "c". Row 2 ends
  // after its first name, so its other two reads give empty strings.
  t.LoadConfig("ID\tName\tname\tName\t\tLast\r\n1\ta\tb\tc\td\te\r\n2\tshort\r\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"a/b/e", "short//"}));
}

TEST(ConfigTableParseTest, TheTitleMapIsDroppedAfterTheParse) {
  ProbeConfig t;
  std::string during;
  // The titles can be seen only while a row is being read. The column without a title is left out,
  // so the text shows A directly followed by B.
  t.probe = [&](ProbeTab&) { during = t.TitlesToString(); };
  t.LoadConfig("ID\tA\t\tB\r\n1\tx\r\n");
  EXPECT_EQ(during, "ID\tA\tB\t");
  EXPECT_EQ(t.TitlesToString(), "");
  ASSERT_NE(t.GetTab(1), nullptr);
  // Cells and titles are gone once LoadConfig returns, so whatever a row needs later must be
  // copied into its own fields in LoadText.
  EXPECT_TRUE(t.GetTab(1)->Data.empty());
  EXPECT_EQ(t.GetTab(1)->Titles, nullptr);
}

TEST(ConfigTableParseTest, WideTablesFindEveryColumn) {
  std::string titles = "ID", cells = "3";
  for (int i = 0; i < 100; ++i) {
    titles += "\tc" + std::to_string(i);
    cells += "\t" + std::to_string(i * 10);
  }
  ProbeConfig t;
  std::vector<int32_t> read;
  t.probe = [&](ProbeTab& r) {
    for (int i = 0; i < 100; ++i) read.push_back(r.ReadInt("c" + std::to_string(i)));
    read.push_back(r.ReadInt("c100"));
  };
  // A second "c5" with the cell -1 closes the table; read[5] must still be 50, from the first
  // column of that title. "c100" is not among the titles and reads as 0.
  t.LoadConfig(titles + "\tc5\r\n" + cells + "\t-1\r\n");
  ASSERT_EQ(read.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(read[static_cast<std::size_t>(i)], i * 10);
  EXPECT_EQ(read[100], 0);
  EXPECT_NE(t.GetTab(3), nullptr);
}

// Runs one probe over a table with a single data row holding `cell` in column "c".
template <class F>
void WithCell(const std::string& cell, F&& probe) {
  // The cell goes into the text as it is, so it must hold no TAB and no CR LF, which would split
  // it.
  ProbeConfig t;
  // The probe runs before WithCell returns, so callers may capture their locals by reference.
  t.probe = [&](ProbeTab& r) { probe(r); };
  t.LoadConfig("ID\tc\r\n1\t" + cell + "\r\n");
}

TEST(ConfigTableParseTest, NumberReadersGiveZeroForBadOrMissingCells) {
  struct Case {
    std::string cell;
    int32_t i;
    int64_t l;
    float f;
  };
  // The integer readers want the whole cell, apart from outer spaces, to be an integer in range:
  // "1.5" gives 0, not 1, and "2147483648", one above the int32_t maximum, gives 0 as int but its
  // value as long. The float reader also takes exponents and grouping commas, so "1,000" is 1000,
  // yet trailing letters make "1.5abc" 0 and not 1.5.
  const Case cases[] = {
      {"42", 42, 42, 42},
      {" -7 ", -7, -7, -7},
      {"+3", 3, 3, 3},
      {"", 0, 0, 0},
      {"1.5", 0, 0, 1.5f},
      {"-1.125", 0, 0, -1.125f},
      {"123456789", 123456789, 123456789, 123456789.0f},
      {"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648LL, -2147483648.0f},
      {"0012", 12, 12, 12},
      {"1.", 0, 0, 1},
      {".5", 0, 0, 0.5f},
      {"-", 0, 0, 0},
      {"1,000", 0, 0, 1000},
      {"-2e3", 0, 0, -2000},
      {"1.5abc", 0, 0, 0},
      {"12x", 0, 0, 0},
      {"2147483648", 0, 2147483648LL, 2147483648.0f},
      {"99999999999999999999", 0, 0, 1e20f},
  };
  for (const Case& c : cases) {
    WithCell(c.cell, [&](ProbeTab& r) {
      EXPECT_EQ(r.ReadInt("c"), c.i) << c.cell;
      EXPECT_EQ(r.ReadLong("c"), c.l) << c.cell;
      EXPECT_FLOAT_EQ(r.ReadFloat("c"), c.f) << c.cell;
      EXPECT_EQ(r.ReadInt("missing"), 0);
      EXPECT_EQ(r.ReadFloat("missing"), 0);
    });
  }
}

TEST(ConfigTableParseTest, ReadBoolIsTrueForOneOrTheWordTrue) {
  struct Case {
    std::string cell;
    bool expected;
  };
  // The word is trimmed and compared without regard to case, while the digit must be the entire
  // cell: " TRUE " is true but " 1" is false.
  const Case cases[] = {{"1", true},     {"True", true},  {"true", true},  {" TRUE ", true}, {"  true\v", true},
                        {"0", false},    {"yes", false},  {"", false},     {"false", false}, {" 1", false},
                        {"truex", false}, {"tru", false}};
  for (const Case& c : cases) {
    WithCell(c.cell, [&](ProbeTab& r) { EXPECT_EQ(r.ReadBool("c"), c.expected) << '"' << c.cell << '"'; });
  }
  WithCell("1", [](ProbeTab& r) { EXPECT_FALSE(r.ReadBool("missing")); });
}

TEST(ConfigTableParseTest, ArrayListReadersKeepEmptyItems) {
  using SL = std::optional<std::vector<std::string>>;
  struct Case {
    std::string cell;
    SL strings;
    std::optional<std::vector<int32_t>> ints;
  };
  // An empty cell gives no list at all, which differs from an empty list. Otherwise each separator
  // adds an item, so "a|b|" has three, the last one empty. The integer reader keeps the positions
  // and puts 0 for items it cannot read: "1||x" becomes {1, 0, 0}.
  const Case cases[] = {
      {"", std::nullopt, std::nullopt},
      {"|", SL({"", ""}), std::vector<int32_t>{0, 0}},
      {"a|b|", SL({"a", "b", ""}), std::vector<int32_t>{0, 0, 0}},
      {"a||b", SL({"a", "", "b"}), std::vector<int32_t>{0, 0, 0}},
      {"1||x", SL({"1", "", "x"}), std::vector<int32_t>{1, 0, 0}},
      {"5", SL({"5"}), std::vector<int32_t>{5}},
      {"-1|+2|1234567890", SL({"-1", "+2", "1234567890"}), std::vector<int32_t>{-1, 2, 1234567890}},
  };
  for (const Case& c : cases) {
    WithCell(c.cell, [&](ProbeTab& r) {
      EXPECT_EQ(r.ReadStringList("c", '|'), c.strings) << c.cell;
      EXPECT_EQ(r.ReadIntList("c", '|'), c.ints) << c.cell;
    });
  }
  // Lists longer than the readers' stack buffer.
  std::string longList;
  std::vector<int32_t> longInts;
  for (int i = 0; i < 40; ++i) {
    longList += (i ? "|" : "") + std::to_string(i * 3);
    longInts.push_back(i * 3);
  }
  WithCell(longList, [&](ProbeTab& r) { EXPECT_EQ(r.ReadIntList("c", '|'), longInts); });
  EXPECT_EQ(ProbeTab::ReadList<int32_t>(longList), longInts);
  WithCell("1.5|x|-2", [](ProbeTab& r) {
    EXPECT_EQ(r.ReadFloatList("c", '|'), (std::vector<float>{1.5f, 0, -2}));
    // A column the table lacks gives no list, just like an empty cell.
    EXPECT_EQ(r.ReadStringList("missing", '|'), std::nullopt);
    EXPECT_EQ(r.ReadIntList("missing", '|'), std::nullopt);
  });
}

TEST(ConfigTableParseTest, GenericListReadersSkipOrZeroEmptyItems) {
  using V = std::vector<int32_t>;
  using VV = std::vector<V>;
  struct Case {
    std::string text;
    V list;
    VV groups;
  };
  // ReadList cuts at both '|' and ';' by default and drops empty items, so "1|2;3||" is {1, 2, 3}.
  // ReadListList cuts groups at '|' and items at ';'; it drops empty groups but turns an empty
  // item inside a group into 0. Hence "1;;2|3" gives {1, 0, 2} and {3}, and ";;" is an empty list
  // for the first reader but one group of three zeros for the second.
  const Case cases[] = {
      {"", {}, {}},
      {"1|2;3||", {1, 2, 3}, {{1}, {2, 3}}},
      {"1;;2|3", {1, 2, 3}, {{1, 0, 2}, {3}}},
      {"|1", {1}, {{1}}},
      {";;", {}, {{0, 0, 0}}},
      {"-1;+2|1234567890", {-1, 2, 1234567890}, {{-1, 2}, {1234567890}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProbeTab::ReadList<int32_t>(c.text), c.list) << c.text;
    EXPECT_EQ(ProbeTab::ReadListList<int32_t>(c.text), c.groups) << c.text;
  }
  EXPECT_EQ(ProbeTab::ReadList<int32_t>("1;2;;3", ';'), (V{1, 2, 3}));
  EXPECT_EQ(ProbeTab::ReadList<std::string>("a||b;c"), (std::vector<std::string>{"a", "b", "c"}));
  // A separator passed in replaces both default ones, so ';' is plain text here.
  EXPECT_EQ(ProbeTab::ReadList<std::string>("a|b;c", '|'), (std::vector<std::string>{"a", "b;c"}));
  // For groups the argument replaces only the item separator; '|' still divides the groups.
  EXPECT_EQ(ProbeTab::ReadListList<float>("1.5,,2|3", ','), (std::vector<std::vector<float>>{{1.5f, 0, 2}, {3}}));
}

TEST(ConfigTableParseTest, GenericListReadersAreStrict) {
  // Unlike ReadIntList, which puts 0 for such an item, these readers throw when an item that is
  // not empty does not convert.
  EXPECT_THROW(ProbeTab::ReadList<int32_t>("1|x"), ConfigTableError);
  EXPECT_THROW(ProbeTab::ReadList<int32_t>("1|2.5"), ConfigTableError);
  EXPECT_THROW(ProbeTab::ReadList<float>("1|2.5q"), ConfigTableError);
  EXPECT_THROW(ProbeTab::ReadListList<int32_t>("1;x|2"), ConfigTableError);
  EXPECT_THROW(ProbeTab::ReadList<int32_t>("1;2|3", ';'), ConfigTableError);  // "2|3" is one item
}

TEST(ConfigTableParseTest, StrictCellReadersEndTheParseAtTheFaultyRow) {
  struct Case {
    const char* what;
    std::string cell;
  };
  const Case cases[] = {
      {"byte out of range", "256"}, {"negative byte", "-1"}, {"empty byte", ""}, {"not a number", "x"}};
  for (const Case& c : cases) {
    ProbeConfig t;
    t.probe = [](ProbeTab& r) { r.ReadByte("b"); };
    const std::string text = "ID\tb\r\n1\t7\r\n2\t255\r\n3\t" + c.cell + "\r\n4\t1\r\n";
    try {
      t.LoadConfig(text);
      ADD_FAILURE() << c.what << ": no table error";
    } catch (const ConfigTableError& e) {
      // The message must name the line and the quoted column, so that the cell can be found in the
      // table.
      EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"b\""), std::string::npos) << e.what();
    }
    // Rows read before the fault stay in the map; the faulty row and the one after it do not get
    // in.
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2})) << c.what;
    for (const auto& [id, row] : t.GetAllTab()) EXPECT_TRUE(row->Data.empty()) << "cells outlive the text";
  }
  // An absent column is no error.
  ProbeConfig t;
  // Starts at a value other than 0, so the check shows that the probe ran and stored the result.
  uint8_t b = 9;
  t.probe = [&](ProbeTab& r) { b = r.ReadByte("missing"); };
  t.LoadConfig("ID\tb\r\n1\t7\r\n");
  EXPECT_EQ(b, 0);
}

TEST(ConfigTableParseTest, ReadShortKeepsItsRange) {
  WithCell("-32768", [](ProbeTab& r) { EXPECT_EQ(r.ReadShort("c"), -32768); });
  WithCell(" 12 ", [](ProbeTab& r) { EXPECT_EQ(r.ReadShort("c"), 12); });
  ProbeConfig t;
  t.probe = [](ProbeTab& r) { r.ReadShort("c"); };
  // 32768 is one above the highest short and must end the load instead of wrapping to -32768.
  EXPECT_THROW(t.LoadConfig("ID\tc\r\n1\t32768\r\n"), ConfigTableError);
}

TEST(ConfigTableParseTest, MultiLanguageListsCutTheLocalisedText) {
  struct Texts : ILocalizedText {
    std::string GetString(std::string_view key) override {
      return key == "tips_key" ? "first|second" : std::string(key);
    }
  } texts;
  // The port keeps a pointer to a local object, so it must be cleared before this test ends.
  CorePorts::SetLocalizedText(&texts);
  // The whole cell is the key, and its localised text is cut afterwards: "tips_key" becomes
  // "first|second" and then two items. "no|key" is looked up uncut, comes back unchanged and is
  // cut only then.
  WithCell("tips_key", [](ProbeTab& r) {
    EXPECT_EQ(r.ReadStringList_multiLanguage("c", '|'), (std::vector<std::string>{"first", "second"}));
  });
  WithCell("no|key", [](ProbeTab& r) {
    EXPECT_EQ(r.ReadStringList_multiLanguage("c", '|'), (std::vector<std::string>{"no", "key"}));
  });
  // Without a localiser the cell's own text is cut.
  CorePorts::SetLocalizedText(nullptr);
  WithCell("tips_key", [](ProbeTab& r) {
    EXPECT_EQ(r.ReadStringList_multiLanguage("c", '|'), (std::vector<std::string>{"tips_key"}));
  });
}

TEST(ConfigTableParseTest, RowMapOperations) {
  ProbeConfig t;
  // The search for the highest ID starts at 0, so an empty table and one with only negative IDs
  // both give 0.
  EXPECT_EQ(t.GetMaxTabId(), 0);
  t.LoadConfig("ID\tName\r\n-5\ta\r\n-2\tb\r\n");
  EXPECT_EQ(t.GetMaxTabId(), 0) << "every ID negative";
  auto extra = std::make_shared<ProbeTab>();
  extra->Id = -5;
  extra->name = "replacement";
  t.AddTab(extra);
  EXPECT_EQ(t.GetTab(-5)->name, "a") << "AddTab keeps the stored row";
  // The refused row was not stored, so the same object can take a free ID and be added under it.
  extra->Id = 12;
  t.AddTab(extra);
  EXPECT_EQ(t.GetMaxTabId(), 12);
  t.RemoveTab(12);
  // Removing an ID that is not stored must do nothing.
  t.RemoveTab(99);
  EXPECT_EQ(t.GetTab(12), nullptr);
  EXPECT_EQ(t.GetAllTab().size(), 2u);
}

TEST(ConfigTableParseTest, ScriptRowsReadTheirTitlesFromAScriptTable) {
  // Maps each title to its zero-based column, here in swapped order: with "hello\t77", "ID" leads
  // to cell 1 and "Name" to cell 0. Length stays 0 because the titles are found through GetField.
  struct Titles : engine::IScriptTable {
    int Length() const override { return 0; }
    engine::Variant Get(int) const override { return {}; }
    engine::Variant GetField(const char* name) const override {
      std::string_view n(name);
      if (n == "ID") return engine::Variant(int32_t{1});
      if (n == "Name") return engine::Variant(int32_t{0});
      return {};
    }
  };
  ProbeTab row;
  // No probe is set, so LoadText takes its default path and reads "Name".
  row.LoadFromScript("hello\t77", std::make_shared<Titles>());
  EXPECT_EQ(row.Id, 77);
  EXPECT_EQ(row.name, "hello");
  EXPECT_TRUE(row.Data.empty());
}

}  // namespace
