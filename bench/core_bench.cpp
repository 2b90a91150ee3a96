// Parse of one configuration table (5,000 rows x 40 columns: cut lines, cut cells, title map,
// typed readers) against the same text split the obvious way with std::getline and
// std::stringstream, in the same run. Both fill the same fields. The "allocs/row" counter
// counts heap allocations per row over the whole parse; the table parser takes string views
// into the text, so none of them is per cell. BM_OwnedRowsOnly makes and drops just what the
// parse leaves behind, so its ratio to the baseline shows how much of the parse is the rows' own
// heap blocks rather than reading the text.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "BenchSupport.h"

namespace {

constexpr int kRows = 5000;
constexpr int kInts = 10, kFloats = 8, kStrings = 8, kBools = 4, kIntLists = 4, kLists = 5;
// The leading 1 is the ID column, so 1 + 10 + 8 + 8 + 4 + 4 + 5 makes 40. Changing one count
// breaks the build until the column mix adds up to 40 again.
static_assert(1 + kInts + kFloats + kStrings + kBools + kIntLists + kLists == 40);

std::vector<std::string> Titles(const char* prefix, int n) {
  std::vector<std::string> t;
  for (int i = 0; i < n; ++i) t.push_back(prefix + std::to_string(i));
  return t;
}
// These title lists feed both the header text and the lookups, so a title cannot differ between
// the two. They are built during static initialization, in declaration order, and so cost nothing
// inside the timed loops.
const std::vector<std::string> kIntCols = Titles("int_", kInts);
const std::vector<std::string> kFloatCols = Titles("float_", kFloats);
const std::vector<std::string> kStringCols = Titles("text_", kStrings);
const std::vector<std::string> kBoolCols = Titles("flag_", kBools);
const std::vector<std::string> kIntListCols = Titles("ilist_", kIntLists);
const std::vector<std::string> kListCols = Titles("list_", kLists);

// Each title or cell after the first brings its own leading tab, so no line ends in a stray
// separator. The cell loops must run in the same group order as the header loop, or values land
// under the wrong titles.
std::string MakeTable() {
  std::string text = "ID";
  for (const auto* cols : {&kIntCols, &kFloatCols, &kStringCols, &kBoolCols, &kIntListCols, &kListCols})
    for (const std::string& c : *cols) text += "\t" + c;
  text += "\r\n";
  for (int r = 1; r <= kRows; ++r) {
    text += std::to_string(r);
    for (int i = 0; i < kInts; ++i) text += "\t" + std::to_string(r * 7 + i);
    // The fraction is not padded: in row 3, i = 0 gives "3.0", i = 2 gives "3.250" and i = 7 gives
    // "3.875".
    for (int i = 0; i < kFloats; ++i) text += "\t" + std::to_string(r) + "." + std::to_string(i * 125);
    for (int i = 0; i < kStrings; ++i) text += "\tPrefab/Effect/row" + std::to_string(r) + "_" + std::to_string(i) + ".prefab";
    for (int i = 0; i < kBools; ++i) text += (i % 2) ? "\t1" : "\tTrue";
    for (int i = 0; i < kIntLists; ++i) text += "\t" + std::to_string(i) + "|" + std::to_string(r) + "|42";
    // Mixes both list separators in one cell: row 7 with i = 2 gives "7|2;9", to be read as the
    // three numbers 7, 2 and 9.
    for (int i = 0; i < kLists; ++i) text += "\t" + std::to_string(r) + "|" + std::to_string(i) + ";9";
    text += "\r\n";
  }
  return text;
}
// The text is built on the first call, which each benchmark makes ahead of its loop, so generation
// is not timed. It then lives until program exit, which keeps views into it valid.
const std::string& Table() {
  static const std::string text = MakeTable();
  return text;
}

struct Fields {
  int32_t ints[kInts]{};
  float floats[kFloats]{};
  std::string strings[kStrings];
  bool bools[kBools]{};
  std::vector<int32_t> intLists[kIntLists];
  std::vector<int32_t> lists[kLists];
};

class BenchTab : public TabBase {
 public:
  Fields f;
  void LoadText() override {
    for (int i = 0; i < kInts; ++i) f.ints[i] = ReadInt(kIntCols[i]);
    for (int i = 0; i < kFloats; ++i) f.floats[i] = ReadFloat(kFloatCols[i]);
    for (int i = 0; i < kStrings; ++i) f.strings[i] = ReadString(kStringCols[i]);
    for (int i = 0; i < kBools; ++i) f.bools[i] = ReadBool(kBoolCols[i]);
    // The reader may return no value; the field then becomes an empty list.
    for (int i = 0; i < kIntLists; ++i) f.intLists[i] = ReadIntList(kIntListCols[i], '|').value_or(std::vector<int32_t>{});
    for (int i = 0; i < kLists; ++i) f.lists[i] = ReadList<int32_t>(ReadView(kListCols[i]));
  }
};

class BenchConfig : public ConfigBase {
 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BenchTab>(line, titles);
  }
};

// The table is a local of the loop body, so building and destroying it are both timed. The
// allocation difference is taken before that destruction.
void BM_ConfigTableParse(benchmark::State& state) {
  const std::string& text = Table();
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    BenchConfig table;
    table.LoadConfig(text);
    benchmark::DoNotOptimize(table.allTabs.size());
    allocs += bench::AllocationCount() - before;
  }
  // An average over all rows of all iterations, so per-parse costs such as the title map are
  // spread over 5,000 rows.
  state.counters["allocs/row"] = static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * kRows);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ConfigTableParse)->Unit(benchmark::kMillisecond);

// Reference, not a pair: the title map and the rows with the owned fields the parse leaves
// (the same strings and lists, the row, its index entry), made and dropped with no cell read.
// Its ratio to the baseline is the floor any parse that keeps these fields pays.
void BM_OwnedRowsOnly(benchmark::State& state) {
  const std::string& text = Table();
  const std::string_view titleLine = std::string_view(text).substr(0, text.find("\r\n"));
  // At 30 characters this matches the generated cells of four-digit rows and exceeds the inline
  // buffer of the common std::string implementations, so each copy needs a heap block as a parsed
  // cell would.
  const std::string_view path = "Prefab/Effect/row1234_5.prefab";
  for (auto _ : state) {
    ConfigTitleMap titles;
    int32_t column = 0;
    config_text::ForEachPiece(titleLine, "\t", [&](std::string_view title) { titles.Add(title, column++); });
    std::map<int32_t, std::shared_ptr<TabBase>> rows;
    for (int r = 1; r <= kRows; ++r) {
      auto row = std::make_shared<BenchTab>();
      for (int i = 0; i < kStrings; ++i) row->f.strings[i] = std::string(path);
      for (int i = 0; i < kIntLists; ++i) row->f.intLists[i] = std::vector<int32_t>{i, r, 42};
      for (int i = 0; i < kLists; ++i) row->f.lists[i] = std::vector<int32_t>{r, i, 9};
      // IDs ascend, so the end is always the right hint and each insert avoids a search down the
      // tree.
      rows.emplace_hint(rows.end(), r, std::move(row));
    }
    benchmark::DoNotOptimize(rows.size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OwnedRowsOnly)->Unit(benchmark::kMillisecond);

// ---- baseline: std::getline and std::stringstream ----

struct BaselineRow {
  int32_t id = 0;
  Fields f;
};

// The whole text must be a number: "12x" stops after 2 of 3 characters and gives 0. Empty or
// out-of-range text makes std::stol throw, which also gives 0.
int32_t ToInt(const std::string& s) {
  try {
    std::size_t used = 0;
    long v = std::stol(s, &used);
    return used == s.size() ? static_cast<int32_t>(v) : 0;
  } catch (...) {
    return 0;
  }
}
float ToFloat(const std::string& s) {
  try {
    std::size_t used = 0;
    float v = std::stof(s, &used);
    return used == s.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}
// With skipEmpty false, "1||3" gives 1, 0, 3; with it true, 1, 3. An empty cell gives an empty
// list either way, since the first getline already fails.
std::vector<int32_t> IntList(const std::string& cell, char sep, bool skipEmpty) {
  std::vector<int32_t> out;
  std::stringstream ss(cell);
  std::string item;
  while (std::getline(ss, item, sep)) {
    if (skipEmpty && item.empty()) continue;
    out.push_back(ToInt(item));
  }
  return out;
}

void BM_GetlineStringstreamBaseline(benchmark::State& state) {
  const std::string& text = Table();
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    std::map<int32_t, std::shared_ptr<BaselineRow>> rows;
    std::map<std::string, int> titles;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      // getline removes only the "\n". Left in place, the "\r" would become part of the last title
      // and the lookup of "list_4" would miss.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::vector<std::string> cells;
      std::stringstream ls(line);
      std::string cell;
      while (std::getline(ls, cell, '\t')) cells.push_back(cell);
      if (first) {
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) titles.emplace(cells[static_cast<std::size_t>(i)], i);
        first = false;
        continue;
      }
      // Returns a copy of the cell, or an empty string if the title is unknown or the row is too
      // short. Rows can be short because getline yields no piece after a trailing tab.
      auto get = [&](const std::string& title) -> std::string {
        auto it = titles.find(title);
        return it != titles.end() && it->second < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(it->second)] : std::string();
      };
      auto row = std::make_shared<BaselineRow>();
      row->id = ToInt(get("ID"));
      for (int i = 0; i < kInts; ++i) row->f.ints[i] = ToInt(get(kIntCols[i]));
      for (int i = 0; i < kFloats; ++i) row->f.floats[i] = ToFloat(get(kFloatCols[i]));
      for (int i = 0; i < kStrings; ++i) row->f.strings[i] = get(kStringCols[i]);
      for (int i = 0; i < kBools; ++i) {
        std::string b = get(kBoolCols[i]);
        row->f.bools[i] = b == "1" || b == "True" || b == "true" || b == "TRUE";
      }
      for (int i = 0; i < kIntLists; ++i) row->f.intLists[i] = IntList(get(kIntListCols[i]), '|', false);
      for (int i = 0; i < kLists; ++i) {
        std::string c = get(kListCols[i]);
        // Folds both separators into one so a single split suffices: "7|2;9" becomes "7|2|9".
        for (char& ch : c)
          if (ch == ';') ch = '|';
        row->f.lists[i] = IntList(c, '|', true);
      }
      // std::move is only a cast here, so row still holds its object when row->id is read for the
      // key. A repeated ID would replace the earlier row.
      rows[row->id] = std::move(row);
    }
    benchmark::DoNotOptimize(rows.size());
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs/row"] = static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * kRows);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GetlineStringstreamBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
