#include "core/TabBase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/ConfigBase.h"
#include "core/CoreModule.h"
#include "core/CorePorts.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

// ---- ConfigTitleMap ----

namespace {
// Titles are a few bytes long: compared inline, two overlapping words at most for up to 16.
bool SameTitle(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a.data(), b.data(), n) == 0;
}
}  // namespace

bool ConfigTitleMap::Add(std::string_view title, int32_t index) {
  if (Lookup(title) >= 0) return false;
  if ((order_.size() + 1) * 2 > slots_.size()) Grow();
  const uint64_t h = HashOf(title);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].entry >= 0) i = (i + 1) & mask;
  slots_[i] = Slot{h, static_cast<int32_t>(order_.size())};
  order_.emplace_back(std::string(title), index);
  next_.push_back(-1);
  return true;
}

int32_t ConfigTitleMap::Lookup(std::string_view title) const {
  if (slots_.empty()) return -1;
  const uint64_t h = HashOf(title);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask; slots_[i].entry >= 0; i = (i + 1) & mask) {
    const auto& entry = order_[static_cast<std::size_t>(slots_[i].entry)];
    if (slots_[i].hash == h && SameTitle(entry.first, title)) return slots_[i].entry;
  }
  return -1;
}

int32_t ConfigTitleMap::Find(std::string_view title) const {
  int32_t* guess = last_ >= 0 ? &next_[static_cast<std::size_t>(last_)] : nullptr;
  if (guess && *guess >= 0 && SameTitle(order_[static_cast<std::size_t>(*guess)].first, title)) {
    last_ = *guess;
    return order_[static_cast<std::size_t>(last_)].second;
  }
  const int32_t entry = Lookup(title);
  if (entry < 0) return -1;
  if (guess) *guess = entry;
  last_ = entry;
  return order_[static_cast<std::size_t>(entry)].second;
}

void ConfigTitleMap::Grow() {
  std::vector<Slot> next(std::max<std::size_t>(16, slots_.size() * 2));
  const std::size_t mask = next.size() - 1;
  for (const Slot& s : slots_) {
    if (s.entry < 0) continue;
    std::size_t i = s.hash & mask;
    while (next[i].entry >= 0) i = (i + 1) & mask;
    next[i] = s;
  }
  slots_ = std::move(next);
}

void ConfigTitleMap::Clear() {
  slots_.clear();
  order_.clear();
  next_.clear();
  last_ = -1;
}

// ---- TabBase: row parse ----

namespace {
// The cell list of the row being parsed goes back here when its row is done, so a table's
// rows share one buffer instead of allocating one each.
thread_local std::vector<std::string_view> t_cellBuffer;

// Cuts a line at TABs, eight bytes a step: cells are short, so a library search per cell costs
// more than the scan.
static_assert(std::endian::native == std::endian::little, "the cell scan reads bytes in little-endian order");
void CutCells(std::string_view line, std::vector<std::string_view>& out) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull, kTabs = kOnes * '\t';
  const char* p = line.data();
  const std::size_t n = line.size();
  std::size_t start = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t x = word ^ kTabs;
    // A high bit for each byte that is a TAB (exact for the lowest; the loop re-checks the rest).
    uint64_t hits = (x - kOnes) & ~x & kHighs;
    while (hits) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(hits)) / 8;
      hits &= hits - 1;
      if (p[at] != '\t') continue;
      out.emplace_back(p + start, at - start);
      start = at + 1;
    }
  }
  for (; i < n; ++i) {
    if (p[i] != '\t') continue;
    out.emplace_back(p + start, i - start);
    start = i + 1;
  }
  out.emplace_back(p + start, n - start);
}
}  // namespace

void TabBase::LoadFromText(std::string_view line, const ConfigTitleMap& titles) {
  if (Data.capacity() == 0) Data.swap(t_cellBuffer);
  Data.clear();
  CutCells(line, Data);
  Titles = &titles;
  Id = ReadInt("ID");
  LoadText();
}

void TabBase::LoadFromScript(std::string line, std::shared_ptr<engine::IScriptTable> titles) {
  scriptLine_ = std::move(line);
  scriptTitles_ = std::move(titles);
  Titles = nullptr;
  Data.clear();
  config_text::ForEachPiece(scriptLine_, "\t", [this](std::string_view cell) { Data.push_back(cell); });
  try {
    Id = ReadInt("ID");
    LoadText();
  } catch (...) {
    DeleteTitle();
    throw;
  }
  // The cells point into scriptLine_, which goes with them.
  DeleteTitle();
}

void TabBase::DeleteTitle() {
  Titles = nullptr;
  scriptTitles_.reset();
  Data.clear();
  if (Data.capacity() > t_cellBuffer.capacity()) Data.swap(t_cellBuffer);
  std::vector<std::string_view>().swap(Data);
  scriptLine_.clear();
  scriptLine_.shrink_to_fit();
}

std::optional<std::string_view> TabBase::Cell(std::string_view title) const {
  int32_t index = -1;
  if (Titles) {
    index = Titles->Find(title);
  } else if (scriptTitles_) {
    engine::Variant v = scriptTitles_->GetField(std::string(title).c_str());
    if (v.IsNumber()) index = v.ToInt32(-1);
  }
  if (index < 0 || static_cast<std::size_t>(index) >= Data.size()) return std::nullopt;
  return Data[static_cast<std::size_t>(index)];
}

// ---- typed readers ----

namespace {

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAsciiBlanks(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsTrueIgnoringCase(std::string_view s) {
  static constexpr std::string_view kTrue = "true";
  if (s.size() != kTrue.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

}  // namespace

uint8_t TabBase::ReadByte(std::string_view title) const {
  auto cell = Cell(title);
  if (!cell) return 0;
  uint8_t v = 0;
  if (!engine::TryParseByte(*cell, v))
    throw ConfigTableError("column " + Quote(title) + ": " + Quote(*cell) + " is not a byte (0 to 255)");
  return v;
}

int16_t TabBase::ReadShort(std::string_view title) const {
  auto cell = Cell(title);
  if (!cell) return 0;
  int16_t v = 0;
  if (!engine::TryParseInt16(*cell, v))
    throw ConfigTableError("column " + Quote(title) + ": " + Quote(*cell) + " is not a 16-bit integer");
  return v;
}

int32_t TabBase::ReadInt(std::string_view title) const {
  auto cell = Cell(title);
  int32_t v = 0;
  if (cell && !cell->empty()) engine::TryParseInt32(*cell, v);  // failure leaves 0
  return v;
}

int64_t TabBase::ReadLong(std::string_view title) const {
  auto cell = Cell(title);
  int64_t v = 0;
  if (cell && !cell->empty()) engine::TryParseInt64(*cell, v);
  return v;
}

float TabBase::ReadFloat(std::string_view title) const {
  auto cell = Cell(title);
  float v = 0;
  if (cell && !cell->empty()) engine::TryParseFloat(*cell, v);
  return v;
}

bool TabBase::ReadBool(std::string_view title) const {
  auto cell = Cell(title);
  if (!cell) return false;
  if (*cell == "1") return true;
  std::string_view s = TrimAsciiBlanks(*cell);
  if (EqualsTrueIgnoringCase(s)) return true;
  // White space beyond ASCII is rare; only then pay for the full trim.
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return EqualsTrueIgnoringCase(engine::Trim(s));
  }
  return false;
}

std::string TabBase::ReadString(std::string_view title) const { return std::string(ReadView(title)); }

std::string_view TabBase::ReadView(std::string_view title) const { return Cell(title).value_or(std::string_view{}); }

std::optional<std::vector<std::string>> TabBase::CutList(std::string_view cell, char separator) {
  if (cell.empty()) return std::nullopt;
  std::vector<std::string> out;
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(cell, std::string_view(seps, 1), [&](std::string_view p) { out.emplace_back(p); });
  return out;
}

std::optional<std::vector<std::string>> TabBase::ReadStringList(std::string_view title, char separator) const {
  auto cell = Cell(title);
  if (!cell) return std::nullopt;
  return CutList(*cell, separator);
}

std::optional<std::vector<std::string>> TabBase::ReadStringList_multiLanguage(std::string_view title,
                                                                              char separator) const {
  auto cell = Cell(title);
  if (!cell) return std::nullopt;
  std::string text = CorePorts::LocalizedText().GetString(*cell);
  return CutList(text, separator);
}

std::optional<std::vector<int32_t>> TabBase::ReadIntList(std::string_view title, char separator) const {
  auto cell = Cell(title);
  if (!cell || cell->empty()) return std::nullopt;
  std::vector<int32_t> out;
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(*cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(*cell, std::string_view(seps, 1), [&](std::string_view p) {
    int32_t v = 0;
    engine::TryParseInt32(p, v);
    out.push_back(v);
  });
  return out;
}

std::optional<std::vector<float>> TabBase::ReadFloatList(std::string_view title, char separator) const {
  auto cell = Cell(title);
  if (!cell || cell->empty()) return std::nullopt;
  std::vector<float> out;
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(*cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(*cell, std::string_view(seps, 1), [&](std::string_view p) {
    float v = 0;
    engine::TryParseFloat(p, v);
    out.push_back(v);
  });
  return out;
}

// ---- generic list readers ----

template <class T>
T TabBase::StrictItem(std::string_view item) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(item);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    int32_t v = 0;
    if (!engine::TryParseInt32(item, v)) throw ConfigTableError("list item " + Quote(item) + " is not an integer");
    return v;
  } else {
    static_assert(std::is_same_v<T, float>, "list items are int32_t, float or std::string");
    float v = 0;
    if (!engine::TryParseFloat(item, v)) throw ConfigTableError("list item " + Quote(item) + " is not a number");
    return v;
  }
}

template <class T>
void TabBase::AppendItems(std::string_view group, std::string_view separators, bool emptyIsZero,
                          std::vector<T>& out) {
  out.reserve(out.size() + config_text::CountPieces(group, separators));
  config_text::ForEachPiece(group, separators, [&](std::string_view item) {
    if (item.empty()) {
      if (!emptyIsZero) return;
      item = "0";
    }
    out.push_back(StrictItem<T>(item));
  });
}

template <class T>
std::vector<T> TabBase::ReadList(std::string_view str) {
  std::vector<T> out;
  if (!str.empty()) AppendItems(str, "|;", false, out);
  return out;
}

template <class T>
std::vector<T> TabBase::ReadList(std::string_view str, char sp) {
  std::vector<T> out;
  const char seps[1] = {sp};
  if (!str.empty()) AppendItems(str, std::string_view(seps, 1), false, out);
  return out;
}

template <class T>
std::vector<std::vector<T>> TabBase::ReadListList(std::string_view str) {
  return ReadListList<T>(str, ';');
}

template <class T>
std::vector<std::vector<T>> TabBase::ReadListList(std::string_view str, char sp) {
  std::vector<std::vector<T>> out;
  if (str.empty()) return out;
  const char seps[1] = {sp};
  config_text::ForEachPiece(str, "|", [&](std::string_view group) {
    if (group.empty()) return;
    std::vector<T> items;
    AppendItems(group, std::string_view(seps, 1), true, items);
    out.push_back(std::move(items));
  });
  return out;
}

#define MM_TABBASE_LIST_READERS(T)                                                  \
  template std::vector<T> TabBase::ReadList<T>(std::string_view);                   \
  template std::vector<T> TabBase::ReadList<T>(std::string_view, char);             \
  template std::vector<std::vector<T>> TabBase::ReadListList<T>(std::string_view);  \
  template std::vector<std::vector<T>> TabBase::ReadListList<T>(std::string_view, char);
MM_TABBASE_LIST_READERS(int32_t)
MM_TABBASE_LIST_READERS(float)
MM_TABBASE_LIST_READERS(std::string)
#undef MM_TABBASE_LIST_READERS

void ReflectTabBase() {
  using engine::LuaRead;
  using engine::LuaWrite;
  (void)ConfigBase::StaticClass();
  engine::Reflect<TabBase>()
      .Constructor<>()
      .Field("Id", &TabBase::Id, LuaRead | LuaWrite)
      .Prop("parentConfig", &TabBase::parentConfig, &TabBase::set_parentConfig)
      .Method("LoadFromText", &TabBase::LoadFromScript)
      .Method("LoadText", &TabBase::LoadText)
      .Method("DeleteTitle", &TabBase::DeleteTitle);
}
