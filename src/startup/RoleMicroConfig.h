#pragma once

#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One profession of the mini client's role showcase ("Config/role_micro.txt"), by profession id
// 1 to 8: its text keys and its pictures.
class RoleMicroTab : public TabBase {
  MM_SHARED_DERIVED(RoleMicroTab, TabBase)

 public:
  std::string Name;          // text key of the profession's name
  std::string Describe;      // text key of its description
  std::string CareerAnchor;  // text key of its career line
  std::string HeadIcon;      // sprite name of the normal head icon
  std::string BodyIcon;      // resource path of the normal body picture
  std::string QHeadIcon;     // sprite name of the Q-style head icon
  std::string QBodyIcon;     // resource path of the Q-style body picture

  void LoadText() override;
};

// The role showcase's professions. The mini-client panel makes a new table each time it opens.
class RoleMicroConfig : public ConfigBase {
  MM_SHARED_DERIVED(RoleMicroConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/role_micro.txt";
  static inline engine::PerEngine<std::shared_ptr<RoleMicroConfig>> Instance;

  std::shared_ptr<RoleMicroTab> GetTab(int32_t id) const { return GetRow<RoleMicroTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<RoleMicroTab>(line, titles);
  }
};
