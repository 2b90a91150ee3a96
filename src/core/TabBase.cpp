/*
 * Parses rows of TAB-separated configuration text into typed values. ConfigTitleMap turns a column
 * title into a column index, and remembers the previous row's questions so that a repeated
 * question skips the hash lookup. TabBase cuts a line into views, reads the Id, and lets the row
 * class's LoadText call the typed readers, which reach their cell through CellOf. Those views
 * borrow the line and the map's shared buffer, so both must stay alive until DeleteTitle hands the
 * buffer back. Scalar readers and the optional list readers work from a title; ReadList and
 * ReadListList take text directly and reject bad numbers.
 */
#include "core/TabBase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ConfigBase.h"
#include "core/CoreModule.h"
#include "core/CorePorts.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

// ---- ConfigTitleMap ----

void ConfigTitleMap::Reserve(std::size_t titles) {
  order_.reserve(titles);
  predicted_.reserve(titles + 1);
  cellBuffer_.reserve(titles);
  // Picks a power of two of at least twice the titles, so the table stays at most half full: 20
  // titles need 40 slots and get 64. A smaller request never shrinks the table.
  std::size_t slots = 16;
  while (slots < titles * 2) slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
}

bool ConfigTitleMap::Add(std::string_view title, int32_t index) {
  // A repeated title keeps the index it was first given.
  if (Lookup(title) >= 0) return false;
  // Grows before the table would be more than half full: the ninth title needs 18 slots, so 16
  // become 32. The free slots this leaves are what end the probe loops here and in Lookup.
  if ((order_.size() + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
  const uint64_t h = HashOf(KeyOf(title));
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].entry >= 0) i = (i + 1) & mask;
  // The slot holds the title's position in order_, not its column index; the two differ whenever
  // titles are added with other indices.
  slots_[i] = Slot{h, static_cast<int32_t>(order_.size())};
  order_.emplace_back(std::string(title), index);
  // A question that found nothing may find this title now.
  predicted_.clear();
  return true;
}

int32_t ConfigTitleMap::Lookup(std::string_view title) const {
  // With no slots the mask below would wrap to the largest value and the probe would read outside
  // the table.
  if (slots_.empty()) return -1;
  const TitleKey key = KeyOf(title);
  const uint64_t h = HashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask; slots_[i].entry >= 0; i = (i + 1) & mask) {
    // The hash only filters. Long titles of equal length with the same first and last eight bytes
    // share a hash whatever lies between, so the text comparison decides.
    if (slots_[i].hash == h && order_[static_cast<std::size_t>(slots_[i].entry)].first == title) return slots_[i].entry;
  }
  return -1;
}

int32_t ConfigTitleMap::Find(std::string_view title) const {
  const int32_t entry = Lookup(title);
  return entry < 0 ? -1 : order_[static_cast<std::size_t>(entry)].second;
}

bool ConfigTitleMap::SameLongTitle(int32_t entry, std::string_view title) const {
  // Needed for titles over 16 bytes, whose key leaves out the middle bytes. A remembered miss has
  // entry -1 and fails here, so a long title without a column is looked up again in each row.
  return entry >= 0 && order_[static_cast<std::size_t>(entry)].first == title;
}

int32_t ConfigTitleMap::FindAndRemember(std::size_t k, std::string_view title) const {
  const int32_t entry = Lookup(title);
  const int32_t column = entry < 0 ? -1 : order_[static_cast<std::size_t>(entry)].second;
  // A row asks a bounded number of questions; a reader that asks without rows stops being
  // remembered there.
  constexpr std::size_t kMaxRemembered = 4096;
  // A miss is remembered as well, with column -1, so a title of up to 16 bytes that names no
  // column is answered from the list in the next row. This is why Add must clear the list.
  const Predicted p{KeyOf(title), entry, column};
  // Replaces the answer when a row asks something else at position k, and appends only directly
  // after the last one. If Add cleared the list in mid-row, k is past its end and nothing is
  // stored until StartRow resets the count.
  if (k < predicted_.size()) predicted_[k] = p;
  else if (k == predicted_.size() && k < kMaxRemembered) predicted_.push_back(p);
  return column;
}

void ConfigTitleMap::Rehash(std::size_t size) {
  std::vector<Slot> next(size);
  const std::size_t mask = next.size() - 1;
  // The stored hashes are reused and no titles are compared, since the entries are already
  // distinct. The new size must exceed the number of entries, or the probe would find no free
  // slot.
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
  predicted_.clear();
  asked_ = 0;
  // Swapping with an empty vector gives the memory back, which clear() alone would not do.
  std::vector<std::string_view>().swap(cellBuffer_);
}

// ---- TabBase: row parse ----

namespace {
// Cuts a line at TABs, sixteen bytes a step (eight without SSE2): cells are short, so a library
// search per cell costs more than the scan.
static_assert(std::endian::native == std::endian::little, "the cell scan reads bytes in little-endian order");
// Appends one cell more than there are TABs, keeping empty ones: "a\t\tb" gives "a", "" and "b",
// and an empty line gives one empty cell. The cells are views into the line.
void CutCells(std::string_view line, std::vector<std::string_view>& out) {
  const char* p = line.data();
  const std::size_t n = line.size();
  std::size_t start = 0, i = 0;
  const auto cutAt = [&](std::size_t at) {
    out.emplace_back(p + start, at - start);
    start = at + 1;
  };
#if defined(__SSE2__)
  const __m128i tabs = _mm_set1_epi8('\t');
  // Takes full blocks only, so a load never reads past the line; the byte loop at the end handles
  // the remainder. The load is the unaligned kind because a line may start at any address.
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // The mask has one bit per byte, and hits &= hits - 1 drops the lowest. TABs at bytes 2 and 5
    // give binary 100100 and are cut in that order, which cutAt needs because each cell starts
    // after the previous cut.
    for (auto hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tabs))); hits; hits &= hits - 1)
      cutAt(i + static_cast<std::size_t>(__builtin_ctz(hits)));
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull, kTabs = kOnes * '\t';
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t x = word ^ kTabs;
    // A high bit for each byte that is a TAB (exact for the lowest; the loop re-checks the rest).
    for (uint64_t hits = (x - kOnes) & ~x & kHighs; hits; hits &= hits - 1) {
      // The marker is the top bit of its byte, so dividing by 8 gives the byte's place: bit 31
      // belongs to byte 3.
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(hits)) / 8;
      // A byte 0x08 right after a TAB is marked too: the XOR leaves 1 there, and the borrow from
      // the TAB's zero byte sets its high bit. Without this check the line would be cut at that
      // byte.
      if (p[at] == '\t') cutAt(at);
    }
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\t') cutAt(i);
  out.emplace_back(p + start, n - start);
}
}  // namespace

// Returns with Data and Titles still set, and leaves them set if a reader throws; unlike
// LoadFromScript it does not call DeleteTitle itself. The title map must outlive that use, as only
// its address is kept.
void TabBase::LoadFromText(std::string_view line, const ConfigTitleMap& titles) {
  // The cell list goes back to the title map when the row is done (DeleteTitle).
  if (Data.capacity() == 0) Data.swap(titles.CellBuffer());
  Data.clear();
  CutCells(line, Data);
  Titles = &titles;
  // Must come before the first read, so that "ID" is question 0 of each row and LoadText's
  // questions line up with those of the row before.
  titles.StartRow();
  Id = ReadInt("ID");
  LoadText();
}

void TabBase::LoadFromScript(std::string line, std::shared_ptr<engine::IScriptTable> titles) {
  // The row takes over the line first, because the cells cut below are views into this member.
  scriptLine_ = std::move(line);
  scriptTitles_ = std::move(titles);
  // A null Titles makes CellOf ask ScriptColumn for the column instead of the title map.
  Titles = nullptr;
  Data.clear();
  config_text::ForEachPiece(scriptLine_, "\t", [this](std::string_view cell) { Data.push_back(cell); });
  try {
    Id = ReadInt("ID");
    LoadText();
  } catch (...) {
    // Drops the views, the line and the title table before the error goes on, so a failed row
    // holds no leftovers of its parse.
    DeleteTitle();
    throw;
  }
  // The cells point into scriptLine_, which goes with them.
  DeleteTitle();
}

void TabBase::DeleteTitle() {
  Data.clear();
  // Returns the buffer only if it is larger than the one the map holds, so the map keeps the
  // roomiest one for the next row. Data was cleared first, so no stale views travel with it.
  if (Titles && Data.capacity() > Titles->CellBuffer().capacity()) Data.swap(Titles->CellBuffer());
  // Frees what is left, so that a finished row carries no cell storage.
  std::vector<std::string_view>().swap(Data);
  Titles = nullptr;
  scriptTitles_.reset();
  scriptLine_.clear();
  scriptLine_.shrink_to_fit();
}

int32_t TabBase::ScriptColumn(std::string_view title) const {
  if (!scriptTitles_) return -1;
  // Each question goes to the script table afresh; there is no remembering as in FindInRow. A
  // field that is not a number counts as no column, and the readers then see an absent cell.
  engine::Variant v = scriptTitles_->GetField(std::string(title).c_str());
  return v.IsNumber() ? v.ToInt32(-1) : -1;
}

// ---- typed readers ----

namespace {

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAsciiBlanks(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Cells nearly always hold plain numbers. These read the plain forms in line and leave every
// other text to the engine's full parse, which reads the plain forms to the same values.

// An optional sign and one to nine digits.
[[gnu::always_inline]] inline bool ReadPlainInt(std::string_view s, int32_t& out) {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n == 0) return false;
  const bool negative = p[0] == '-';
  std::size_t i = negative || p[0] == '+' ? 1 : 0;
  // Nine digits reach at most 999999999, which fits in 32 bits, so the loop needs no overflow
  // check. A lone sign is refused here, and longer numbers go to the full parse.
  if (i == n || n - i > 9) return false;
  uint32_t v = 0;
  for (; i < n; ++i) {
    // A character below '0' wraps to a huge unsigned value, so the single comparison with 9
    // refuses characters on both sides of the digits.
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - uint32_t{'0'};
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  out = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
  return true;
}

// An optional sign, digits and an optional '.' followed by digits, fifteen digits at most: the
// digits and the power of ten are exact doubles, so one division rounds as the full parse does,
// and the double is narrowed as it narrows it.
[[gnu::always_inline]] inline bool ReadPlainFloat(std::string_view s, float& out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n == 0) return false;
  const bool negative = p[0] == '-';
  std::size_t i = negative || p[0] == '+' ? 1 : 0;
  const std::size_t intStart = i;
  uint64_t mantissa = 0;
  for (; i < n; ++i) {
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - uint32_t{'0'};
    if (digit > 9) break;
    // A very long run of digits can wrap this value, which is harmless because the limit of 15
    // digits below refuses such a text before the value is used.
    mantissa = mantissa * 10 + digit;
  }
  std::size_t digits = i - intStart, fraction = 0;
  // Texts such as ".5", and "5." further down, are not plain here and are left to the full parse.
  if (digits == 0) return false;
  if (i < n && p[i] == '.') {
    const std::size_t fractionStart = ++i;
    for (; i < n; ++i) {
      const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - uint32_t{'0'};
      if (digit > 9) break;
      mantissa = mantissa * 10 + digit;
    }
    fraction = i - fractionStart;
    if (fraction == 0) return false;
    digits += fraction;
  }
  if (i != n || digits > 15) return false;
  // For "-12.50" the mantissa is 1250 and the fraction has 2 digits, so 1250 / 100 gives 12.5 and
  // the sign is put on last.
  const double value = static_cast<double>(mantissa) / kPowers[fraction];
  out = static_cast<float>(negative ? -value : value);
  return true;
}

// The integers of a list cell whose every piece, cut at `a` or `b`, is a plain integer as
// ReadPlainInt reads it: one pass reads the digits and finds the separators. Returns the count,
// or -1 when a piece is anything else (empty, not a number, too long) or there are more than
// kMaxPlainItems pieces; the caller then reads the cell the general way.
constexpr std::size_t kMaxPlainItems = 32;
int ReadPlainInts(std::string_view text, char a, char b, int32_t (&out)[kMaxPlainItems]) {
  const auto isDigitOrSign = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; };
  // A separator that is itself a digit or a sign would be read as part of a number, so such a cell
  // is left to the general way.
  if (isDigitOrSign(a) || isDigitOrSign(b)) return -1;
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t count = 0, i = 0;
  for (;;) {
    const bool negative = i < n && p[i] == '-';
    if (negative || (i < n && p[i] == '+')) ++i;
    const std::size_t digitsStart = i;
    uint32_t v = 0;
    for (; i < n; ++i) {
      const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - uint32_t{'0'};
      if (digit > 9) break;
      v = v * 10 + digit;
    }
    const std::size_t digits = i - digitsStart;
    // Also refuses the empty piece after a trailing separator, as in "1;2;". The digit limit
    // covers any wrap of v, and the array bound is checked before the store. Items written before
    // a refusal mean nothing to the caller.
    if (digits == 0 || digits > 9 || count == kMaxPlainItems) return -1;
    out[count++] = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    // The only successful way out, reached when a number ends exactly at the end of the text:
    // "3|-4;5" cut at '|' and ';' gives 3, -4, 5 and returns 3.
    if (i == n) return static_cast<int>(count);
    if (p[i] != a && p[i] != b) return -1;
    ++i;
  }
}

// The lenient cell readers: a text that is no number reads as 0.
[[gnu::always_inline]] inline int32_t IntOrZero(std::string_view s) {
  int32_t v = 0;
  if (!ReadPlainInt(s, v)) engine::TryParseInt32(s, v);
  return v;
}

[[gnu::always_inline]] inline float FloatOrZero(std::string_view s) {
  float v = 0;
  if (!ReadPlainFloat(s, v)) engine::TryParseFloat(s, v);
  return v;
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

// An absent column reads as 0, but a cell that is present and does not parse throws. ReadShort
// does the same, while ReadInt, ReadLong and ReadFloat let a bad cell pass as 0.
uint8_t TabBase::ReadByte(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  if (!cell) return 0;
  uint8_t v = 0;
  if (!engine::TryParseByte(*cell, v))
    throw ConfigTableError("column " + Quote(title) + ": " + Quote(*cell) + " is not a byte (0 to 255)");
  return v;
}

int16_t TabBase::ReadShort(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  if (!cell) return 0;
  int16_t v = 0;
  if (!engine::TryParseInt16(*cell, v))
    throw ConfigTableError("column " + Quote(title) + ": " + Quote(*cell) + " is not a 16-bit integer");
  return v;
}

int32_t TabBase::ReadInt(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  return cell ? IntOrZero(*cell) : 0;
}

int64_t TabBase::ReadLong(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  int64_t v = 0;
  if (cell && !cell->empty()) engine::TryParseInt64(*cell, v);
  return v;
}

float TabBase::ReadFloat(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  return cell ? FloatOrZero(*cell) : 0.0f;
}

bool TabBase::ReadBool(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  if (!cell) return false;
  // The digit form is matched before any trimming, so "1" is true but " 1 " is false; only the
  // word "true" may have blanks around it.
  if (*cell == "1") return true;
  std::string_view s = TrimAsciiBlanks(*cell);
  if (EqualsTrueIgnoringCase(s)) return true;
  // White space beyond ASCII is rare; only then pay for the full trim.
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return EqualsTrueIgnoringCase(engine::Trim(s));
  }
  return false;
}

std::string_view TabBase::ReadView(std::string_view title) const {
  const std::string_view* cell = CellOf(title);
  return cell ? *cell : std::string_view{};
}

// An empty cell gives no list, so callers cannot tell it from an absent column. Empty pieces
// inside a cell are kept: "a;;b" has three items.
std::optional<std::vector<std::string>> TabBase::CutList(std::string_view cell, char separator) {
  if (cell.empty()) return std::nullopt;
  std::vector<std::string> out;
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(cell, std::string_view(seps, 1), [&](std::string_view p) { out.emplace_back(p); });
  return out;
}

std::optional<std::vector<std::string>> TabBase::ReadStringList(std::string_view title, char separator) const {
  const std::string_view* cell = CellOf(title);
  if (!cell) return std::nullopt;
  return CutList(*cell, separator);
}

std::optional<std::vector<std::string>> TabBase::ReadStringList_multiLanguage(std::string_view title,
                                                                              char separator) const {
  const std::string_view* cell = CellOf(title);
  if (!cell) return std::nullopt;
  // The whole cell is looked up first and the result is cut afterwards, so the separators that
  // count are those in the localized text. CutList copies the pieces, so the local string may go
  // away.
  std::string text = CorePorts::LocalizedText().GetString(*cell);
  return CutList(text, separator);
}

std::optional<std::vector<int32_t>> TabBase::ReadIntList(std::string_view title, char separator) const {
  const std::string_view* cell = CellOf(title);
  if (!cell || cell->empty()) return std::nullopt;
  std::vector<int32_t> out;
  int32_t plain[kMaxPlainItems];
  // One separator is passed as both. On -1 the whole cell is read again piece by piece, where a
  // bad or empty piece keeps its place as 0: "1;x;3" gives 1, 0, 3.
  if (const int count = ReadPlainInts(*cell, separator, separator, plain); count >= 0) {
    out.assign(plain, plain + count);
    return out;
  }
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(*cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(*cell, std::string_view(seps, 1), [&](std::string_view p) { out.push_back(IntOrZero(p)); });
  return out;
}

std::optional<std::vector<float>> TabBase::ReadFloatList(std::string_view title, char separator) const {
  const std::string_view* cell = CellOf(title);
  if (!cell || cell->empty()) return std::nullopt;
  std::vector<float> out;
  const char seps[1] = {separator};
  out.reserve(config_text::CountPieces(*cell, std::string_view(seps, 1)));
  config_text::ForEachPiece(*cell, std::string_view(seps, 1), [&](std::string_view p) { out.push_back(FloatOrZero(p)); });
  return out;
}

// ---- generic list readers ----

template <class T>
T TabBase::StrictItem(std::string_view item) {
  // The branch is chosen at compile time by item type. A number that does not parse throws here,
  // where the optional list readers would store 0.
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(item);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    int32_t v = 0;
    if (!ReadPlainInt(item, v) && !engine::TryParseInt32(item, v)) throw ConfigTableError("list item " + Quote(item) + " is not an integer");
    return v;
  } else {
    static_assert(std::is_same_v<T, float>, "list items are int32_t, float or std::string");
    float v = 0;
    if (!ReadPlainFloat(item, v) && !engine::TryParseFloat(item, v)) throw ConfigTableError("list item " + Quote(item) + " is not a number");
    return v;
  }
}

template <class T>
void TabBase::AppendItems(std::string_view group, std::string_view separators, bool emptyIsZero,
                          std::vector<T>& out) {
  if constexpr (std::is_same_v<T, int32_t>) {
    int32_t plain[kMaxPlainItems];
    if (separators.size() == 1 || separators.size() == 2) {
      // With one separator, front and back are the same character. A refused group has touched
      // only the local array, so the general way below starts with `out` unchanged.
      if (const int count = ReadPlainInts(group, separators.front(), separators.back(), plain); count >= 0) {
        if (out.empty()) out.assign(plain, plain + count);
        else out.insert(out.end(), plain, plain + count);
        return;
      }
    }
  }
  // An upper bound, since empty items are counted here but may be skipped below.
  out.reserve(out.size() + config_text::CountPieces(group, separators));
  config_text::ForEachPiece(group, separators, [&](std::string_view item) {
    if (item.empty()) {
      // For "1;;3" skipping gives 1, 3, while reading empties as zero gives 1, 0, 3 and keeps
      // later items at their positions. String items get the text "0".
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
  // "1;2||3" cut with ';' gives the groups {1, 2} and {3}: the empty group leaves no empty list
  // behind, so later groups move up. A group of just ";" is not empty and gives two zeros.
  config_text::ForEachPiece(str, "|", [&](std::string_view group) {
    if (group.empty()) return;
    std::vector<T> items;
    AppendItems(group, std::string_view(seps, 1), true, items);
    out.push_back(std::move(items));
  });
  return out;
}

// The template bodies are visible only in this source file, so each item type must be instantiated
// here to match the header's extern declarations. A further type needs an entry in both places and
// a branch in StrictItem.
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
  // Scripts see LoadFromScript under the name LoadFromText, because the host form takes a
  // ConfigTitleMap where a script passes its own table of titles.
  engine::Reflect<TabBase>()
      .Constructor<>()
      .Field("Id", &TabBase::Id, LuaRead | LuaWrite)
      .Prop("parentConfig", &TabBase::parentConfig, &TabBase::set_parentConfig)
      .Method("LoadFromText", &TabBase::LoadFromScript)
      .Method("LoadText", &TabBase::LoadText)
      .Method("DeleteTitle", &TabBase::DeleteTitle);
}
