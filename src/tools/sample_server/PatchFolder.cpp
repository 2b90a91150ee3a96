/*
 * Reads the patch list and the packages of one flat folder from disk on every call, so a file
 * added between calls is seen by the next one. Listing and fetching share the same name check, and
 * both leave out the patch list, which is reached through FixList alone.
 */
#include "tools/sample_server/PatchFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives nothing for a missing path, a folder or a file that won't open, but an empty string for an
// empty file.
std::optional<std::string> ReadRegularFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

bool PatchFolder::IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  // Slashes already failed the character check; this also refuses names such as "a..b", while
  // "a.b.bytes" passes.
  return name.find("..") == std::string_view::npos;
}

std::string PatchFolder::FixList() const {
  if (root_.empty()) return kNoPatches;
  std::optional<std::string> text = ReadRegularFile(fs::path(root_) / kFixListFile);
  // An empty file would make every client retry for ever: it means no patches as well.
  if (!text || text->empty()) return kNoPatches;
  return *text;
}

std::optional<std::string> PatchFolder::Package(std::string_view name) const {
  if (root_.empty() || !IsPlainFileName(name) || name == kFixListFile) return std::nullopt;
  return ReadRegularFile(fs::path(root_) / std::string(name));
}

std::vector<PatchFolder::Listed> PatchFolder::Files() const {
  std::vector<Listed> out;
  if (root_.empty()) return out;
  std::error_code ec;
  // With the error code a missing folder gives an empty list instead of throwing, and a failure
  // midway ends the listing with the entries found so far.
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code fileEc;
    if (!IsPlainFileName(name) || name == kFixListFile || !it->is_regular_file(fileEc)) continue;
    out.push_back({name, it->file_size(fileEc)});
  }
  // Directory iteration has no specified order.
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return out;
}
