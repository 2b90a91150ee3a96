/*
 * Writes tool output through a temporary file and derives picture paths from map paths.
 */
#include "walkmap/tools/ToolFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace ToolFiles {

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  // The process id keeps two tools writing the same path from sharing a temporary file.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temp;
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes may fail only when they are flushed.
    out.close();
    if (!out) {
      error = "could not write " + temp;
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "could not replace " + path + ": " + ec.message();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

std::string PicturePath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot before the name belongs to a directory, so "maps/a.b/field" gives an empty result.
  if (dot == std::string_view::npos || dot < name) return {};
  return std::string(path.substr(0, dot)) + ".png";
}

}  // namespace ToolFiles
