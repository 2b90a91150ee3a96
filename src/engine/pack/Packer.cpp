/*
 * Carries out the rules of a pack list, producing bundles and loose files in an output folder.
 * Pack lists the source files once, gathers the dependencies from the Depends rules, then takes
 * the other rules in list order, resolving their patterns to files and either writing bundles
 * through BundleWriter or copying the files. The first failure ends the run with an error, and
 * what was written before it stays on disk.
 */
#include "engine/pack/Packer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets/BundleWriter.h"
#include "engine/text/StringUtil.h"

namespace fs = std::filesystem;

namespace engine::pack {

namespace {

// Gives paths relative to root with '/' separators, the form the patterns use. Directory iteration
// has no fixed order, so without the sort the members of a bundle could change places between
// runs. The iterator and fs::relative throw on failure, and Pack lets that through to its caller.
std::vector<std::string> AllFiles(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    out.push_back(fs::relative(e.path(), root).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool IsScene(const std::string& path) { return path.size() > 6 && path.substr(path.size() - 6) == ".scene"; }

// A dot counts as the start of an extension only after the last slash: "UI/Icon.png" gives
// "ui/icon.bytes", while "v1.2/readme" gives "v1.2/readme.bytes".
std::string SingleBundleName(const std::string& path) {
  std::string lower = ToLowerInvariant(path);
  std::size_t slash = lower.rfind('/');
  std::size_t dot = lower.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return lower + ".bytes";
  return lower.substr(0, dot) + ".bytes";
}

}  // namespace

PackResult Pack(const std::string& source, const PackList& list, const std::string& output) {
  PackResult result;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    result.error = "no source folder '" + source + "'";
    return result;
  }
  const std::vector<std::string> files = AllFiles(source);
  auto matches = [&](const PackRule& rule, std::vector<std::string>& out) {
    for (const std::string& pattern : rule.items) {
      bool any = false;
      for (const std::string& f : files)
        if (MatchesPattern(f, pattern)) {
          // A file met by several patterns of the rule is kept once, at its first place, but still
          // counts as a match for each of them.
          if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
          any = true;
        }
      if (!any) {
        result.error = "line " + std::to_string(rule.line) + ": '" + pattern + "' matches no file";
        return false;
      }
    }
    return true;
  };
  // Gathered before any bundle is written, so a depends line may stand before or after its bundle,
  // and several lines for one name add up.
  std::map<std::string, std::vector<std::string>> dependencies;
  for (const PackRule& r : list.rules)
    if (r.kind == PackRule::Kind::Depends)
      dependencies[r.bundle].insert(dependencies[r.bundle].end(), r.items.begin(), r.items.end());

  auto writeBundle = [&](const std::string& name, const std::vector<std::string>& members) {
    BundleWriter w(name);
    for (const std::string& m : members) {
      std::vector<uint8_t> bytes;
      if (!ReadFile(fs::path(source) / m, bytes)) {
        result.error = "cannot read '" + m + "'";
        return false;
      }
      if (IsScene(m)) w.AddScene(m, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      else w.AddAsset(m, bytes);
    }
    if (auto it = dependencies.find(name); it != dependencies.end())
      for (const std::string& d : it->second) w.AddDependency(d);
    std::string error;
    if (!w.WriteFile((fs::path(output) / name).string(), error)) {
      result.error = "bundle '" + name + "': " + error;
      return false;
    }
    ++result.bundles;
    return true;
  };

  fs::create_directories(output, ec);
  for (const PackRule& rule : list.rules) {
    std::vector<std::string> found;
    // The items here are bundle names, not file patterns, so matches could reject them as matching
    // no file.
    if (rule.kind == PackRule::Kind::Depends) continue;
    if (!matches(rule, found)) return result;
    switch (rule.kind) {
      case PackRule::Kind::Single:
        for (const std::string& f : found)
          if (!writeBundle(SingleBundleName(f), {f})) return result;
        break;
      case PackRule::Kind::Bundle:
        if (!writeBundle(rule.bundle, found)) return result;
        break;
      case PackRule::Kind::File:
        for (const std::string& f : found) {
          fs::path to = fs::path(output) / f;
          fs::create_directories(to.parent_path(), ec);
          // copy_file sets ec anew, so a parent folder that could not be made shows up as a failed
          // copy.
          fs::copy_file(fs::path(source) / f, to, fs::copy_options::overwrite_existing, ec);
          if (ec) {
            result.error = "cannot copy '" + f + "': " + ec.message();
            return result;
          }
          ++result.files;
        }
        break;
      case PackRule::Kind::Depends:
        break;
    }
  }
  return result;
}

}  // namespace engine::pack
