/*
 * Puts resource paths into the form the index compares and decides which relative paths may be
 * joined to a folder. IndexKey hashes the stem cut by WithoutExtension in one pass and turns to
 * ConfigBase::GetStringHash for non-ASCII text. Both routes must agree with the hashes the rows
 * are stored under.
 */
#include "resource/ResourcePath.h"

#include "core/ConfigBase.h"
#include "engine/text/StringUtil.h"

namespace resource_path {

std::string Lower(std::string_view path) { return engine::ToLowerInvariant(path); }

std::string_view WithoutExtension(std::string_view path) {
  std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(0, dot);
}

std::string WithBytesExtension(std::string_view path) {
  std::string out(WithoutExtension(path));
  out += ".bytes";
  return out;
}

int32_t IndexKey(std::string_view path) {
  std::string_view stem = WithoutExtension(path);
  uint32_t h = 0;
  for (char c : stem) {
    auto u = static_cast<unsigned char>(c);
    // The partial hash is dropped and the whole stem is folded and hashed again.
    if (u >= 0x80) return ConfigBase::GetStringHash(engine::ToLowerInvariant(stem));
    if (u >= 'A' && u <= 'Z') u = static_cast<unsigned char>(u - 'A' + 'a');
    // Unsigned arithmetic wraps on long stems; "AB" gives 97 * 31 + 98 = 3105, the same as "ab".
    h = h * 31u + u;
  }
  return static_cast<int32_t>(h);
}

bool StaysInside(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos) return false;
  if (relative.size() >= 2 && relative[1] == ':') return false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    std::string_view segment = relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Only a whole segment counts: "a/../b" is refused, "a..b" passes.
    if (segment == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool IsAudioPath(std::string_view path) {
  return engine::EndsWith(path, ".ogg") || engine::EndsWith(path, ".mp3") || engine::EndsWith(path, ".wav");
}

}  // namespace resource_path
