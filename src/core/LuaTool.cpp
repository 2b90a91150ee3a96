/*
 * Turns tab-separated configuration rows into Lua assignments and runs them in the main state,
 * next to a few bit helpers. HotFixLuaConfig gets its source from BuildHotFixSource, which splits
 * titles, types and cells on tabs and has GetCode write each cell as a literal. Numbers and
 * booleans are checked before they are written and other text is quoted, so a cell stays one value
 * in the chunk. A bad row drops out whole while the rest still run.
 */
#include "core/LuaTool.h"

#include <cstdio>

#include "core/CoreModule.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/text/Compare.h"

namespace {

// Running i up to s.size() closes the last piece, so n separators give n + 1 pieces: "a||b" split
// on '|' gives "a", "" and "b", and empty text gives one empty piece. The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as Lua reads it: optional minus, digits with an optional fraction, an
// optional exponent. Nothing else may reach the generated source.
bool IsNumberText(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  // The count covers both sides of the point, so "5." and ".5" pass while "-" and "." fail.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  // Leftover characters refuse the text, so "1 " and "0x10" are no numbers here.
  return i == t.size();
}

// Reads a signed decimal that fits an int; out is left untouched on failure.
bool IsIntegerText(std::string_view t, int& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    v = v * 10 + (t[i] - '0');
    // Checking inside the loop keeps v from overflowing however long the text is. 2147483648
    // passes here because it is the magnitude of the smallest int; without a minus sign the check
    // after the loop refuses it.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

bool IsIdentifier(std::string_view t) {
  static const char* const kKeywords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false",
                                          "for",   "function", "if", "in", "local",  "nil",    "not",
                                          "or",    "repeat", "return", "then", "true", "until", "while", "goto"};
  if (t.empty() || IsDigit(t[0])) return false;
  for (char c : t)
    if (!(IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  // A keyword such as "end" has the letters of a name but is a syntax error as a bare table key.
  for (const char* k : kKeywords)
    if (t == k) return false;
  return true;
}

// A Lua string literal that reads back as exactly these bytes.
std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Reading the bytes as unsigned keeps those above 0x7f out of the control range, so UTF-8 text
  // passes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[6];
          // Lua reads up to three decimal digits after the backslash, so all three are written:
          // byte 1 followed by the character '2' becomes "\0012", where the short form "\12" would
          // read back as the single byte 12.
          std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// A title like level stays a bare key, while "max hp" becomes ["max hp"].
std::string TableKey(std::string_view title) {
  if (IsIdentifier(title)) return std::string(title);
  return "[" + Quote(title) + "]";
}

}  // namespace

// The instance is made on the first call and kept in the current Services, so later calls there
// share it.
std::shared_ptr<LuaTool> LuaTool::Instance() {
  auto& instance = engine::Services::Current().Get<std::shared_ptr<LuaTool>>();
  if (!instance) instance = std::make_shared<LuaTool>();
  return instance;
}

// The second argument is a bit index, and the result is the masked value rather than 0 or 1:
// BitAnd(12, 3) gives 8. Bit 31 gives a negative int when it is set, so compare the result with 0
// by inequality.
int LuaTool::BitAnd(int value, int bit) const {
  return static_cast<int>(static_cast<uint32_t>(value) & (1u << (static_cast<uint32_t>(bit) & 31u)));
}

// Takes a bit index, unlike Or, which takes a whole mask: BitOr(1, 3) gives 9.
int LuaTool::BitOr(int value, int bit) const {
  return static_cast<int>(static_cast<uint32_t>(value) | (1u << (static_cast<uint32_t>(bit) & 31u)));
}

// A list type loses one pair of brackets per call, and the layer picks the separator: '|'
// outermost, then ';', then '&', and '|' again from there on. As "[[number]]" the text "1;2|3"
// becomes {{1,2},{3}}. One bad element refuses the whole cell.
std::optional<std::string> LuaTool::GetCode(std::string_view text, std::string_view type, int layer) {
  if (!type.empty() && type[0] == '[') {
    // The size test also keeps type.size() - 2 below from wrapping round.
    if (type.size() < 2 || layer >= kMaxListNesting) return std::nullopt;
    std::string_view element = type.substr(1, type.size() - 2);
    const char sep = layer == 1 ? ';' : layer == 2 ? '&' : '|';
    auto parts = Split(text, sep);
    // Empty text is a list without elements. An empty piece among others still goes to GetCode, so
    // "1||2" is refused as "[number]".
    if (parts.size() == 1 && parts[0].empty()) return std::string("{}");
    std::string out = "{";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto code = GetCode(parts[i], element, layer + 1);
      if (!code) return std::nullopt;
      if (i) out += ',';
      out += *code;
    }
    out += '}';
    return out;
  }
  if (engine::EqualsIgnoreAsciiCase(type, "number")) {
    // Only a whole empty cell counts as 0; inside a list an empty number fails.
    if (text.empty() && layer == 0) return std::string("0");
    if (!IsNumberText(text)) return std::nullopt;
    return std::string(text);
  }
  if (engine::EqualsIgnoreAsciiCase(type, "bool")) {
    if (engine::EqualsIgnoreAsciiCase(text, "true")) return std::string("true");
    if (engine::EqualsIgnoreAsciiCase(text, "false")) return std::string("false");
    return std::nullopt;
  }
  // A type that is neither a list, number nor bool lands here and is treated as a string.
  return Quote(text);
}

// With config "Item", titles "id" and "name", types "number" and "string" and a row of 7 and ax,
// the line is ItemConfig_fix[7] = {id = 7,name = "ax"}. Rows are judged one by one, so the result
// may hold fewer lines than value has rows.
std::string LuaTool::BuildHotFixSource(const std::string& config, const std::string& title, const std::string& type,
                                       const std::vector<std::string>& value) {
  if (title.empty() || type.empty() || value.empty()) return {};
  // The table name becomes part of a global name: only an identifier may go there.
  if (!config.empty() && !IsIdentifier(config)) {
    LogManager::LogError("LuaTool.HotFixLuaConfig: the table name '" + config + "' is not an identifier");
    return {};
  }
  const auto titles = Split(title, '\t');
  const auto types = Split(type, '\t');
  // A type nesting lists too deep would take one call frame a bracket: its rows are refused.
  std::vector<bool> tooDeep(types.size());
  // The search gives npos for an empty type or one made only of brackets; min turns that into the
  // length, so the comparison counts leading brackets in each case.
  for (std::size_t c = 0; c < types.size(); ++c)
    tooDeep[c] = std::min(types[c].find_first_not_of('['), types[c].size()) > static_cast<std::size_t>(kMaxListNesting);
  std::string out;
  for (std::size_t r = 0; r < value.size(); ++r) {
    const std::string& row = value[r];
    if (row.empty()) continue;
    const auto cells = Split(row, '\t');
    // Equal counts keep titles[c], types[c] and tooDeep[c] in range for each cell below. A row
    // that differs is dropped without a log line.
    if (types.size() != titles.size() || cells.size() != titles.size()) continue;
    int id = 0;
    // The first cell serves as the row's id whatever its title says, and the loop below writes it
    // again as an ordinary field.
    if (!IsIntegerText(cells[0], id)) {
      LogManager::LogError("LuaTool.HotFixLuaConfig: " + config + " row " + std::to_string(r + 1) +
                           " has no integer id; the row is skipped");
      continue;
    }
    // The row is built apart from out, so one that fails at a later cell leaves no half-written
    // assignment in the chunk.
    std::string line = config + "Config_fix[" + std::to_string(id) + "] = {";
    bool good = true;
    for (std::size_t c = 0; c < cells.size() && good; ++c) {
      if (tooDeep[c]) {
        LogManager::LogError("LuaTool.HotFixLuaConfig: " + config + " row " + std::to_string(r + 1) + " column " +
                             std::string(titles[c]) + " has a type nesting lists deeper than " +
                             std::to_string(kMaxListNesting) + "; the row is skipped");
        good = false;
        break;
      }
      auto code = GetCode(cells[c], types[c], 0);
      if (!code) {
        LogManager::LogError("LuaTool.HotFixLuaConfig: " + config + " row " + std::to_string(r + 1) + " column " +
                             std::string(titles[c]) + " is not a " + std::string(types[c]) + "; the row is skipped");
        good = false;
        break;
      }
      if (c) line += ',';
      line += TableKey(titles[c]) + " = " + *code;
    }
    if (!good) continue;
    line += "}\r\n";
    out += line;
  }
  return out;
}

// Lua raises an error when an assignment indexes a nil global, so the <config>Config_fix table has
// to exist before this runs.
void LuaTool::HotFixLuaConfig(const std::string& config, const std::string& title, const std::string& type,
                              const std::vector<std::string>& value) const {
  const std::string source = BuildHotFixSource(config, title, type, value);
  if (source.empty()) return;
  LuaClient::GetMainState().DoString(source);
}

void ReflectLuaTool() {
  engine::Reflect<LuaTool>()
      .StaticProp("Instance", [] { return LuaTool::Instance(); })
      .Method("BitAnd", &LuaTool::BitAnd)
      .Method("BitOr", &LuaTool::BitOr)
      .Method("And", &LuaTool::And)
      .Method("Or", &LuaTool::Or)
      .Method("LowHighOr", &LuaTool::LowHighOr)
      .Method("HotFixLuaConfig", &LuaTool::HotFixLuaConfig);
}
