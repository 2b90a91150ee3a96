#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "resource/ResourcePathIndex.h"

class ResourceConfig;

// One row of the resource index: which bundle holds an asset, and a few flags.
class ResourceTab {
  MM_SHARED(ResourceTab)

 public:
  int32_t Id = 0;
  // The Path cell as written; kept only for ids 11,000,000 to 11,999,999 (the folder listings
  // read them), empty otherwise.
  std::string Path;
  int32_t PathHash = 0;
  // Position of the shared bundle name in the index's list; -1 for a single-asset bundle.
  int32_t AssetBundleIndex = -1;
  bool InPackage = true;
  bool IsAudio = false;
  int32_t PackageId = 0;
  float MemSize = 0;

  // The shared bundle name in the current index's list, "" for a single-asset bundle.
  std::string AssetBundlePath() const;
  bool HasSharedBundle() const { return AssetBundleIndex >= 0; }

  // Reads one line; `titles` are the header cells. Throws ConfigTableError for a bad cell.
  void LoadFromText(std::string_view line, const std::vector<std::string>& titles);

  static const std::vector<std::string> AudioLastName;
  static bool IsAudioRes(std::string_view path);

 private:
  friend class ResourceConfig;
  // Column positions of one header, -1 for a column the header lacks.
  struct Columns {
    int id = -1, inPackage = -1, path = -1, bundle = -1, packageId = -1, memSize = -1;
    static Columns Of(const std::vector<std::string_view>& titles);
  };
  void Read(const std::vector<std::string_view>& cells, const Columns& columns, ResourceConfig& owner);
};

// The resource index "Config/Resource.txt": rows by id and by path key. The index made last is
// Instance.
class ResourceConfig {
  MM_SHARED(ResourceConfig)

 public:
  static inline engine::PerEngine<std::shared_ptr<ResourceConfig>> Instance;
  // Makes an empty index and makes it Instance.
  static std::shared_ptr<ResourceConfig> New();

  std::map<int32_t, std::shared_ptr<ResourceTab>> allTabs;
  // Rows by path stem (lower case, extension cut).
  ResourcePathIndex allTabsPath;
  // Ids of the rows that keep their Path text, in the order the file first lists them: the
  // folder listings answer in file order.
  std::vector<int32_t> pathRowOrder;
  // Shared bundle names, each stored once, in order of first appearance.
  std::vector<std::string> AssetBundlePath;
  // Only while a text is read.
  std::unordered_map<std::string, int32_t> AssetBundlePathDic;

  // Reads the whole table text (lines cut at CR LF). A bad cell throws ConfigTableError naming
  // the line; the rows before it stay.
  void LoadConfig(std::string_view text);

  std::shared_ptr<ResourceTab> GetTab(int32_t id) const;
  // The row of a resource path, extension and case ignored; null when none.
  std::shared_ptr<ResourceTab> GetTab(std::string_view path) const;
  // Lookup without a shared pointer copy, for hot paths.
  const ResourceTab* FindTab(std::string_view path) const;
  const std::map<int32_t, std::shared_ptr<ResourceTab>>& GetAllTabs() const { return allTabs; }

  std::shared_ptr<ResourceTab> LoadTab(std::string_view line, const std::vector<std::string>& titles);
  // -1 for an empty name; else its position, appended when new. `inpackage` is not used.
  int32_t GetABPathIndex(std::string_view s, bool inpackage);
};
