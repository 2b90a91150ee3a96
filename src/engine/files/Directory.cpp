/*
 * Lists, creates and deletes folders through std::filesystem. Each operation that touches the disk
 * first maps its path with Paths::Resolve. Both listing calls share List, which filters entries
 * through MatchesPattern, and the two matching functions work on plain strings without any disk
 * access.
 */
#include "engine/files/Directory.h"

#include <algorithm>
#include <filesystem>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// With `files` true only regular files are returned, otherwise only folders. A missing root is
// logged and gives an empty list; an error during the walk ends it with the entries found so far.
std::vector<std::string> List(std::string_view dir, std::string_view pattern, bool recursive, bool files) {
  std::vector<std::string> out;
  std::string root = Paths::Resolve(dir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    LogError("Could not find a part of the path '" + root + "'");
    return out;
  }
  auto take = [&](const fs::directory_entry& entry) {
    // A separate error code, so an entry that cannot be examined is skipped without ending the
    // loops, which stop on `ec`.
    std::error_code e2;
    bool isFile = entry.is_regular_file(e2);
    bool isDir = entry.is_directory(e2);
    // Only the last path component is matched, but the whole path is returned.
    if ((files ? isFile : isDir) && Directory::MatchesPattern(entry.path().filename().string(), pattern))
      out.push_back(entry.path().generic_string());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      take(*it);
  } else {
    for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
      take(*it);
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool Match(std::string_view s, std::string_view p) {
  // Iterative wildcard match with one backtrack point: linear in practice, never exponential.
  std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the latest '*' swallows one more character and matching resumes after it. With
  // "aab" and "*ab", the second 'a' fails against 'b', mark moves to 1, and "ab" then matches.
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
      ++si;
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Pattern left over means the text ended too soon: "ab" does not match "ab?".
  return pi == p.size();
}
}  // namespace

bool Directory::WildcardMatch(std::string_view text, std::string_view pattern) { return Match(text, pattern); }

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern) {
  // Under the plain match "*.*" would demand a dot; here it also accepts a name such as "README".
  if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
  return Match(name, pattern);
}

bool Directory::Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_directory(Paths::Resolve(path), ec);
}

bool Directory::CreateDirectory(std::string_view p) {
  std::string path = Paths::Resolve(p);
  std::error_code ec;
  fs::create_directories(path, ec);
  // An error does not count if the folder is there anyway, for instance because another process
  // created it meanwhile.
  if (ec && !fs::is_directory(path)) {
    LogError("Cannot create the folder '" + path + "': " + ec.message());
    return false;
  }
  return true;
}

bool Directory::Delete(std::string_view p, bool recursive) {
  std::string path = Paths::Resolve(p);
  std::error_code ec;
  // This also turns away a path that names a regular file.
  if (!fs::is_directory(path, ec)) {
    LogError("Could not find a part of the path '" + path + "'");
    return false;
  }
  if (recursive) fs::remove_all(path, ec);
  else fs::remove(path, ec);
  if (ec) {
    LogError("Cannot delete the folder '" + path + "': " + ec.message());
    return false;
  }
  return true;
}

std::vector<std::string> Directory::GetFiles(std::string_view dir, std::string_view pattern, bool recursive) {
  return List(dir, pattern, recursive, true);
}

std::vector<std::string> Directory::GetDirectories(std::string_view dir, std::string_view pattern, bool recursive) {
  return List(dir, pattern, recursive, false);
}

}  // namespace engine
