#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

// The frame-rate watchdog on the main camera: while the player is connected and in a loaded map
// it samples the frame rate every 3 s after a 60 s wait and, when the best 7 of 10 samples average
// 14 or less, offers in a yes/no dialog to lower the resolution or the quality. For a temp role it
// also keeps the means, from which the scripts ask for a recommended level.
class AutoSystemSetting : public engine::Behaviour {
  MM_OBJECT(AutoSystemSetting, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<AutoSystemSetting>> Instance;
  // A dialog waits for an answer / the player declined: shared by every watchdog of the run.
  struct Shared {
    bool IsShow = false;
    bool IsShowEnd = false;
  };
  static inline engine::PerEngine<Shared> Dialogs;

  static constexpr int32_t kSamples = 10;
  static constexpr int32_t kDropped = 3;
  static constexpr int32_t kSlowFps = 14;
  static constexpr float kSampleGap = 3;
  static constexpr float kWait = 60;

  float StartTimePer = 0;
  float timer = 0;
  int32_t FpsCheckCount = 0;
  std::vector<int32_t> AllFps;
  bool IsLowSetting = false;
  std::optional<std::vector<int32_t>> tempAllFps;
  bool IsTempRole = false;

  void OnSystemSetting();
  void GetRecommendSetting();

  // The mean of the best count − 3 samples (the three smallest moved to the end by three bubble
  // passes), in integers; 0 for three samples or fewer.
  static int32_t BestMean(std::vector<int32_t>& samples);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Evaluate();
  void ResetSampling();
  void AskLowerResolution();
  void AskLowerQuality();
  void AskLowest();
  static void RefreshSettingsPanel();
};

// Crowd mode for the whole run: on while more than 39 players are in a map whose detail type is
// not 3, off again no sooner than 10 s after it went on. Roles, head displays and the camera's
// layer distances read it to save work.
class RoleLowQuality : public engine::Behaviour {
  MM_OBJECT(RoleLowQuality, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<RoleLowQuality>> Instance;
  static constexpr int32_t kCrowd = 39;
  static constexpr float kHold = 10;
  static constexpr int32_t kAlwaysFullDetail = 3;

  bool IsLowQuality = false;
  float lastCheckTime = -3.4028235e38f;

  void Awake() override { Instance = this; }
  void Update() override;
  void OnDestroy() override;

 private:
  void Switch(bool low);
};

// Stretches authored particle objects to the screen's aspect ratio against the 1334 × 750 design.
class CParticleResolution : public engine::Behaviour {
  MM_OBJECT(CParticleResolution, engine::Behaviour)
 public:
  static constexpr float m_normWidth = 1334;
  static constexpr float m_normHeight = 750;
  float m_currentHeightResolution = 1;
  std::vector<engine::Ref<engine::GameObject>> m_objectlist;
  std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Vector3>> m_objectVectorList;
  bool m_IsCreated = false;

  void Start() override;
  void OnEnable() override;

 private:
  void Apply();
};

void ReflectAutoSystemSetting();
