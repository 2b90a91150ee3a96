#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

class ConfigBase;

// One queued table load.
struct ConfigData {
  std::string strName;  // the table text's resource path
  std::shared_ptr<ConfigBase> config;
};

using OnLoadAllConfigDelegate = engine::Delegate<void()>;

// One step of the table list: the table class, and its text ("" for tables only constructed).
struct ConfigLoadStep {
  const char* className;
  const char* file;
};

// Builds every configuration table: progressively at start-up (one queued text per late step,
// while the loading screen shows the progress) or all at once (the developer entries and the
// reload after patching). Every build makes fresh table objects.
class ConfigLoader : public engine::Behaviour {
  MM_OBJECT(ConfigLoader, engine::Behaviour)

 public:
  static bool bUpdateProgress;
  static inline engine::PerEngine<engine::Ref<ConfigLoader>> Instance;
  // Raised at the end of every full load.
  static engine::Event<> OnLoadAllConfig;

  std::vector<ConfigData> m_Load;
  int32_t m_nLoadNum = 0;
  int32_t m_nLoadIndex = 0;
  bool IsAllFix = false;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void Init();
  void ReInit();
  void OnAllFix();
  void InitFullPhoneScreen();

  // The start-up stage's progress as the game start reads it: 0.2 + 0.8 * loaded / queued while
  // the queue runs, 1 once it is done or when there is no loader.
  static float StartupProgress();

  // The tables in build order; the at-once text steps follow them.
  static const std::vector<ConfigLoadStep>& TableSteps();
  static const std::vector<ConfigLoadStep>& TextSteps();

 private:
  void LoadConfig();
  void AddLoad(std::string strConfig, std::shared_ptr<ConfigBase> config);
  void Load(const std::string& strConfig, ConfigBase& config);
  void RunTextStep(const ConfigLoadStep& step);
  void OnEnd();
};
