#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "startup/GameVersionLabel.h"
#include "ui/UIPanelBase.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine
namespace toolkit {
class UILabel;
class UIProgressBar;
class UITexture;
}  // namespace toolkit

enum class LoadingType : int32_t {
  None = 0,
  Begin = 1,
  Copy = 2,
  Fix = 3,
  LoadingLevel = 4,
  LoadingRes = 5,
  EndLoading = 6,
  GameInit = 7,
};
enum class BgTextType : int32_t { Base = 0, RondomLoading = 1 };

// The native loading screen panel "UILoading". It stays open for the whole run and is shown and
// hidden through the panel manager; its bar follows a source that depends on its mode: the
// start-up progress, the scene load, the patcher's byte counts or the finishing ease.
class LoadingPanel : public UIPanelBase {
  MM_OBJECT(LoadingPanel, UIPanelBase)
 public:
  static constexpr const char* kPanelName = "UILoading";
  static constexpr const char* kBaseTexture = "GUIResource/UITexture/Loading/loading_base.png";
  static constexpr const char* kEffectTemplate = "Prefab/Effect/UI_tongyong_2/loading_eff.prefab";
  // Bar growth per second while a load has no figures of its own.
  static constexpr float kCreepPerSecond = 0.02f;
  // Most the start-up bar moves towards the start-up progress in one update.
  static constexpr float kGameInitStep = 0.05f;

  static inline engine::PerEngine<engine::Ref<LoadingPanel>> Instance;

  LoadingPanel() = default;

  std::vector<std::string> LoadingTexture;
  LoadingType curState = LoadingType::None;
  engine::Ref<toolkit::UILabel> downloadStateLabel, downloadSpeedLabel, versionLabel, tipsLable, gameStateLabel,
      percentLabel;
  engine::Ref<toolkit::UIProgressBar> downloadSlider, loadLevelSlider;
  engine::Ref<toolkit::UITexture> bgTexture;
  engine::Ref<engine::GameObject> BlackGround;
  bool showGameState = true;
  float LastUpdateLoadingTime = 0;
  float EndLoadingTime = 0;
  float ProgressWhenEndLoading = 0;
  float EndLoadingDelay = 0.7f;
  float lastUpdateFixTime = std::numeric_limits<float>::lowest();
  bool NormalLoading = true;
  engine::Ref<engine::GameObject> SliderEffect;
  float timeBeginLoadingRes = 0;
  float timeBeginLoading = 0;

  void OnOpen() override;
  void OnLoadFinish() override;
  void OnClose() override;
  void OnUpdate() override;
  void OnShow() override;
  void OnHide() override;

  void LoadEffect();
  void BeginLoading();
  void BeginGameInit();
  void EndLoading();
  void BeginCopy();
  void BenginFix();
  void SetCurGameVersion(GameVersionType type);
  void ShowGameStateLabel(bool show);
  bool LoadingStateIsNone() const { return curState == LoadingType::None; }
  // Replaces the background list; an empty list brings the base texture back.
  void SetLoadingTexList(const std::vector<std::string>& strList);

  // Both bars show v; the percentage is v x 100 rounded up.
  void SetSliderValue(float v);
  // The level bar's value, 0 without a level bar.
  float SliderValue() const;

 private:
  void SetLable(LoadingType type);
  void LoadTex(BgTextType type);
  void SetTips();
  // Enters a loading mode that shows the tips and follows a progress source.
  void BeginMode(LoadingType type);
  void ShowPanel(bool show);
  void RefreshFixFigures(float now);
  static void SetActive(engine::GameObject* go, bool on);
  static void SetActive(const engine::Ref<toolkit::UILabel>& label, bool on);

  engine::Ref<engine::Texture> shownTexture_;
};
