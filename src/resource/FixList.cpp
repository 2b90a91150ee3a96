/*
 * Turns the text of the patch list into checked version edges. SplitLines separates the two lines,
 * ParseEdges and ParseFastFix cut them into fields with Split, and EdgeProblem decides whether an
 * edge is usable. The views Split returns point into the caller's text, so the fields are copied
 * into strings when an Edge is built. A refused entry is logged and does not stop the entries
 * after it.
 */
#include "resource/FixList.h"

#include <charconv>

#include "core/LogManager.h"

namespace {

// Digits are checked before from_chars, which would accept a leading minus sign. A value above
// 2147483647 fails through the error code; leading zeros are accepted.
bool ParseField(std::string_view field, int32_t& out) {
  if (field.empty()) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size();
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Why an edge cannot be used, or empty when it can.
std::string EdgeProblem(std::string_view from, std::string_view to, std::string_view package) {
  if (!PatchVersion::IsWellFormed(from)) return "version " + Quoted(from) + " is not four dot-separated integers";
  if (!PatchVersion::IsWellFormed(to)) return "version " + Quoted(to) + " is not four dot-separated integers";
  if (!FixList::IsWellFormedPackage(package)) return "package " + Quoted(package) + " is not a letter, a separator and an MD5";
  return {};
}

}  // namespace

std::optional<PatchVersion> PatchVersion::Parse(std::string_view text) {
  PatchVersion v;
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    if (start > text.size()) return std::nullopt;
    std::size_t dot = text.find('.', start);
    std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    if (!ParseField(text.substr(start, end - start), v.fields[static_cast<std::size_t>(i)])) return std::nullopt;
    if (dot == std::string_view::npos) {
      if (i < 3) return std::nullopt;
      break;
    }
    start = dot + 1;
  }
  return v;
}

bool PatchVersion::IsWellFormed(std::string_view text) {
  int dots = 0;
  for (char c : text)
    if (c == '.') ++dots;
  // Parse alone would accept "1.2.0.15.9", since it stops after four fields; counting the dots
  // rules that out.
  return dots == 3 && Parse(text).has_value();
}

std::vector<std::string_view> FixList::Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      // The rest behind the last separator is a field too: "a;" split at ";" gives "a" and an
      // empty field, and empty text gives one empty field.
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

FixList::Lines FixList::SplitLines(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r') clean.push_back(c);
  Lines lines;
  std::size_t nl = clean.find('\n');
  if (nl == std::string::npos) {
    lines.edges = clean;
    return lines;
  }
  lines.edges = clean.substr(0, nl);
  std::size_t next = clean.find('\n', nl + 1);
  // In "A\nB\nC" the breaks are at 1 and 3, so one character from index 2 is taken; what follows
  // the second break is dropped.
  lines.fastFix = clean.substr(nl + 1, next == std::string::npos ? std::string::npos : next - nl - 1);
  return lines;
}

std::vector<FixList::Edge> FixList::ParseEdges(std::string_view line) {
  std::vector<Edge> edges;
  if (line.empty()) return edges;
  for (std::string_view entry : Split(line, ';')) {
    auto fields = Split(entry, '|');
    // A ";" at the end of the line leaves an empty entry, which has one field and is passed over
    // without an error.
    if (fields.size() < 3) continue;
    std::string problem = EdgeProblem(fields[0], fields[1], fields[2]);
    if (!problem.empty()) {
      LogManager::LogError("Patch list: edge " + Quoted(entry) + " refused: " + problem);
      continue;
    }
    edges.push_back(Edge{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
  }
  return edges;
}

std::optional<FixList::Edge> FixList::ParseFastFix(std::string_view line) {
  if (line.empty()) return std::nullopt;
  auto fields = Split(line, '|');
  if (fields.size() < 3) return std::nullopt;
  std::string problem = EdgeProblem(fields[0], fields[1], fields[2]);
  if (!problem.empty()) {
    LogManager::LogError("Patch list: fast-fix edge " + Quoted(line) + " refused: " + problem);
    return std::nullopt;
  }
  return Edge{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
}

bool FixList::IsWellFormedPackage(std::string_view package) {
  // One letter, one separator and 32 digits make 34; checking the length first keeps the accesses
  // below in range.
  if (package.size() != 34) return false;
  char letter = package[0];
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return false;
  for (char c : package.substr(2))
    if (!IsLowerHex(c)) return false;
  return true;
}

std::string FixList::PlatformOf(std::string_view package) {
  return IsWellFormedPackage(package) ? std::string(package.substr(0, 1)) : std::string();
}

std::string FixList::Md5Of(std::string_view package) {
  return IsWellFormedPackage(package) ? std::string(package.substr(2)) : std::string();
}
