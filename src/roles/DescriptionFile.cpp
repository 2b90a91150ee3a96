/*
 * Writes the text to a sibling file named with an added ".tmp", then renames that over the target;
 * if either step fails, the sibling is removed.
 */
#include "roles/DescriptionFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/LogManager.h"

bool ReplaceDescriptionFile(const std::string& path, const std::string& text, const std::string& what) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path temp = target;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes buffered text out, so that the check below also catches write errors such as a full
    // disk.
    out.flush();
    if (!out) {
      LogManager::LogError(what + ": could not write " + temp.string());
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    LogManager::LogError(what + ": could not replace " + path + ": " + ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}
