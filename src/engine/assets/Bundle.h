#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Object.h"
#include "engine/core/Variant.h"

struct zip;

namespace engine {

class Bundle;

// Limits on what a bundle may make the engine allocate.
struct BundleLimits {
  static constexpr std::size_t kMaxManifestBytes = 4u << 20;
  static constexpr std::size_t kMaxAssetBytes = 512u << 20;
  static constexpr std::size_t kMaxAssets = 1u << 20;
  // Deflate cannot expand data by more than about 1032:1.
  static constexpr uint64_t kMaxDeflateRatio = 1032;
};

class AssetBundleRequest : public AsyncOperation {
  MM_SHARED_DERIVED(AssetBundleRequest, AsyncOperation)
 public:
  Ref<Object> asset;
  std::vector<Ref<Object>> allAssets;
};

class AssetBundleCreateRequest : public AsyncOperation {
  MM_SHARED_DERIVED(AssetBundleCreateRequest, AsyncOperation)
 public:
  Ref<Bundle> assetBundle;
};

// A bundle file: a zip archive of assets at their lower-case names ("assets/ui/a.txt") and the
// manifest "bundle.json" ({"format": 1, "name", "assets": [...], "scenes": [...],
// "dependencies": [...]}). Assets are read on demand while the bundle is open.
class Bundle : public Object {
  MM_OBJECT(Bundle, Object)
 public:
  ~Bundle() override;

  // Null (with an error) for a missing, truncated or malformed file, or one that is already
  // open or opening ("bundle already loaded").
  static Bundle* LoadFromFile(std::string_view path);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string_view path);
  static Bundle* LoadFromMemory(std::vector<uint8_t> bytes);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes);
  static std::vector<Bundle*> GetAllLoadedBundles();
  // Bundles open in the running engine.
  static std::size_t OpenCount();
  // An open bundle by its manifest name ("ui/common.bytes"), case-insensitive.
  static Bundle* FindLoaded(std::string_view name);

  // By full name (case-insensitive), by full name without extension, or by file name with or
  // without extension when that is unique. `type` null takes any kind. The same object comes
  // back until it is destroyed.
  Object* LoadAsset(std::string_view name, const ClassInfo* type = nullptr);
  template <class T>
  T* LoadAsset(std::string_view name) {
    return static_cast<T*>(LoadAsset(name, &T::StaticClass()));
  }
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const ClassInfo* type = nullptr);
  std::vector<Object*> LoadAllAssets(const ClassInfo* type = nullptr);
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const ClassInfo* type = nullptr);
  const std::vector<std::string>& GetAllAssetNames() const { return assetNames_; }
  const std::vector<std::string>& GetAllScenePaths() const { return scenePaths_; }
  const std::vector<std::string>& dependencies() const { return dependencies_; }
  bool Contains(std::string_view name) const;
  // Closes the bundle; `unloadAllLoadedObjects` destroys the assets loaded from it, otherwise
  // they stay alive. The bundle object itself is destroyed.
  void Unload(bool unloadAllLoadedObjects);

  const std::string& bundleName() const { return manifestName_; }
  const std::string& filePath() const { return filePath_; }

  // Reads a stored entry (assets or scenes) by its exact lower-case name; false with `error`.
  bool ReadEntry(std::string_view entry, std::vector<uint8_t>& out, std::string& error);

  Bundle() = default;

 private:
  static Bundle* Open(zip* archive, std::string filePath, std::shared_ptr<const void> memory,
                      std::string_view displayName);
  bool ReadManifest(std::string& error);
  // ReadEntry by the lower-case entry name; `shown` names it in errors.
  bool ReadLowerEntry(const std::string& lower, std::string_view shown, std::vector<uint8_t>& out, std::string& error);
  // The manifest name of a match, or empty; `ambiguous` when several assets match.
  std::string Resolve(std::string_view name, bool& ambiguous) const;
  Object* LoadResolved(const std::string& fullName, const ClassInfo* type);
  void Close();

  zip* archive_ = nullptr;
  std::shared_ptr<const void> memory_;  // the bytes the archive reads: the mapped file or the memory given
  std::string filePath_;                          // canonical; empty for memory bundles
  std::string manifestName_;
  std::vector<std::string> assetNames_, scenePaths_, dependencies_;
  std::unordered_map<std::string, uint64_t> entries_;                      // lower-case entry -> zip index
  std::unordered_map<std::string, std::size_t> byName_;                    // full name
  // Another accepted form of a name: the asset it names, unless several share it.
  struct ShortName {
    std::size_t index = 0;
    bool ambiguous = false;
  };
  // Built at the first name that is not a full one: most loads name the asset in full.
  mutable std::unordered_map<std::string, ShortName> byShortName_;
  mutable bool shortNamesBuilt_ = false;
  void BuildShortNames() const;
  std::unordered_map<std::string, Ref<Object>> loaded_;
};

}  // namespace engine
