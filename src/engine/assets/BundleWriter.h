#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/Json.h"

namespace engine {

// Writes bundle files: the assets at "assets/" + their lower-case resource path, scenes, and
// the manifest "bundle.json". Used by the packing tool and by tests.
class BundleWriter {
 public:
  explicit BundleWriter(std::string name);

  // `path` is a resource path ("Config/A.txt"); stored as "assets/config/a.txt", in call order.
  BundleWriter& AddAsset(std::string_view path, std::span<const uint8_t> bytes);
  BundleWriter& AddAsset(std::string_view path, std::string_view text);
  BundleWriter& AddScene(std::string_view path, std::string_view json);
  BundleWriter& AddDependency(std::string bundleName);
  // An entry outside the manifest, stored as named (for tests of damaged bundles).
  BundleWriter& AddRawEntry(std::string name, std::span<const uint8_t> bytes);
  BundleWriter& AddRawEntry(std::string name, std::string_view text);
  // Leaves "bundle.json" out (for tests of damaged bundles).
  BundleWriter& WithoutManifest();

  Json Manifest() const;
  // The zip archive; empty with `error` set on failure.
  std::vector<uint8_t> Build(std::string& error) const;
  bool WriteFile(const std::string& path, std::string& error) const;

  static std::string AssetName(std::string_view resourcePath);

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::string name_;
  std::vector<Entry> entries_;
  std::vector<std::string> assets_, scenes_, dependencies_;
  bool manifest_ = true;
};

}  // namespace engine
