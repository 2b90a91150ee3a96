#include "engine/files/Paths.h"

#include <cctype>

#include "engine/core/Engine.h"

namespace engine {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

std::string Paths::Combine(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  // Combine("a/", "//b") gives "a/b": one slash is ensured here and leading ones are dropped from
  // b.
  if (out.back() != '/') out += '/';
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  out += b;
  return out;
}

std::optional<std::string> Paths::FromFileUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  // "file://localhost/x" names the same file as "file:///x".
  if (StartsWith(rest, "localhost/")) rest.remove_prefix(9);
  std::string out;
  out.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Both hex digits must be present; "%4" at the end is malformed.
      if (i + 2 >= rest.size()) return std::nullopt;
      int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%20" gives 2 * 16 + 0 = 32, a space.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '?' || c == '#') {
      break;  // query and fragment are not part of the path
    } else {
      out += c;
    }
  }
  return out;
}

std::string Paths::ToFileUrl(std::string_view path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "file://";
  if (path.empty() || path.front() != '/') out += '/';
  for (unsigned char c : path) {
    // Bytes from 0x80 up stay unescaped, keeping UTF-8 names readable. '%' is escaped as "%25", so
    // FromFileUrl restores the same name.
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':' || c >= 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Paths::Resolve(std::string_view path) {
  if (auto file = FromFileUrl(path)) return *file;
  std::size_t mark = path.find("!assets/");
  // The skip is the marker's length: 8 for "!assets/", 9 for "!/assets/".
  std::size_t skip = 8;
  if (mark == std::string_view::npos) {
    mark = path.find("!/assets/");
    skip = 9;
  }
  if (mark != std::string_view::npos) {
    Engine* e = Engine::Current();
    // The part before the marker must equal dataPath exactly; otherwise, or with no current
    // engine, the path is returned unchanged.
    if (e && path.substr(0, mark) == e->profile.dataPath)
      return Combine(e->profile.streamingAssetsPath, path.substr(mark + skip));
  }
  return std::string(path);
}

}  // namespace engine
