#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class BaseObjectTab;
class ModelObjectTab;

// The description cache: role descriptions and model part descriptions by resource path, each
// text loaded and parsed once and shared by every role that names it until `ChangeScene`. Keys
// are the lower-cased resource paths. Each engine has one (`Instance`); tests install another.
class RoleModelConfig {
 public:
  // (record or null, the caller's ticket passed back unchanged)
  using RoleTabCallback = std::function<void(std::shared_ptr<BaseObjectTab>, int32_t)>;
  using ModelTabCallback = std::function<void(std::shared_ptr<ModelObjectTab>, int32_t)>;

  virtual ~RoleModelConfig() = default;

  static RoleModelConfig& Instance();
  // Not owned: the installer keeps the object alive while it is installed; null puts the
  // engine's own back.
  static void Install(RoleModelConfig* config);

  void Init() { Clear(); }
  void ChangeScene() { Clear(); }

  // A cached record calls back at once, inside the call. Otherwise the text is loaded through the
  // resource manager; a missing text, or one that is no text asset, calls back with null and
  // caches nothing; a malformed description is logged, cached nowhere and answered with null.
  // Requests for one path are not joined: each completion parses and stores its own record.
  virtual void LoadRoleTab(const std::string& path, int32_t count, RoleTabCallback callback);
  // As `LoadRoleTab`; an empty path or one without '.' is answered with null at once.
  virtual void LoadModelTab(const std::string& path, int32_t count, ModelTabCallback callback);
  // The cached record, or null (an empty path, not loaded yet).
  virtual std::shared_ptr<BaseObjectTab> GetRoleTab(const std::string& path);
  // The cached record, or null (an empty path, one without '.', not loaded yet).
  virtual std::shared_ptr<ModelObjectTab> GetModelTab(const std::string& path);
  virtual void Clear();

  std::size_t RoleTabCount() const { return allRoleTabs.size(); }
  std::size_t ModelTabCount() const { return allModelTabs.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<BaseObjectTab>> allRoleTabs;
  std::unordered_map<std::string, std::shared_ptr<ModelObjectTab>> allModelTabs;
};
