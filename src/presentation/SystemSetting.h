#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Services.h"

class PlatformSettingTab;

// The player's graphics, display and volume choices: kept in the preference store under fixed
// keys (switches as integers, on when above 0), applied to the engine (render resolution, frame
// rate, shadows, camera culling and view distance, trees, full-screen effects, other players'
// models) and cached for the readers that ask per role or per effect. Class-wide only; the state
// lives per engine.
class SystemSetting {
 public:
  struct State {
    int32_t MaxWidth = 0, MaxHeight = 0;
    bool playerQulity = false, effectQulity = false, UIeffectQulity = false;
    int32_t playerCount = 0, effectCount = 0, sceneView = 0;
    bool IsHighMem = true;
    bool IsLowQulity = false;
    std::shared_ptr<PlatformSettingTab> CurPlatformSettingTab;
    int32_t frameWhenAfterInit = -1;
    bool showSelfName = true, showSelfGuildName = true, showSelfTitle = true, showSelfGuardModel = true,
         showSelfGuardName = true, showGuardBubble = true, showOtherGuildName = true, showOtherTitle = true,
         showOtherGuardModel = true, showOtherGuardName = true, cameraAutoFollow = true, showWatchModel = true,
         openPlayerVoice = true, openTeamInvite = true;
  };
  static inline engine::PerEngine<State> Shared;
  static State& S() { return Shared.value(); }

  // --- start-up and scene set-up ---
  static void InitGame();
  static void InitGameFunction();
  static void InitVisableConfig();
  static void CheckIsHighMem();
  static void InitPlatformSetting();
  static void InitEditor();
  static PlatformSettingTab* GetCurPlatformSetting() { return S().CurPlatformSettingTab.get(); }
  static void InitScene();
  static void SetCameraView();

  // --- changing settings ---
  static void SetSystemSetting(int32_t resolution, int32_t playercount, int32_t effectcount, int32_t sceneview, bool player,
                               bool effect, bool fps, bool shadow, bool grass, bool godray, bool dof, bool hdr,
                               bool effectbloom, bool UIeffect);
  static void SetLowSystemSetting();
  static void SetScreenResolution(int32_t qulity);
  static void SetGamePlayValue(bool selfname, bool selfguildname, bool selfheadname, bool selfguardmodel,
                               bool selfguardname, bool selfguardbubble, bool autocamerafollow, bool duplicationdanmu,
                               bool otherguildname, bool otherheadname, bool otherguardmodel, bool otherguardname,
                               bool watchModel, bool playerVoice, bool teamInvite);
  static void SetDuplicateDanmu(bool state);
  static void SaveVolume();
  // Stores a preset without applying it (the settings change and the first-run recommendation).
  static void SetSettingValue(int32_t resolution, int32_t playercount, int32_t effectcount, bool player, bool effect,
                              bool fps, bool shadow, bool grass, bool godray, bool dof, bool hdr, bool effectbloom,
                              bool UIeffect);
  // The preset of a first-run level: 1 low, 2 medium, anything else high.
  static void SetPresetOfLevel(int32_t level);

  // --- getters ---
  static int32_t GetCurResolution();
  static bool GetCurFPS();
  static bool GetCurShadow();
  static bool GetCurGodray();
  static bool GetCurDof();
  static bool GetCurHdr();
  static bool GetCurEffectBloom();
  static bool GetCurGrass();
  static bool GetCurPlayerQulity() { return S().playerQulity; }
  static bool GetCurEffectQulity() { return S().effectQulity; }
  static bool GetCurUIEffectQulity() { return S().UIeffectQulity; }
  static int32_t GetCurPlayerCount();
  static int32_t GetCurEffectCount() { return S().effectCount; }
  static int32_t GetCurEffectCountSetting();
  static int32_t GetCurSceneView() { return S().sceneView; }
  static bool GetCurBattleAlert();
  static bool GetDuplicationDanmu();
  static bool GetCurSelfName();
  static bool GetCurSelfGuildName();
  static bool GetSelfHeadName();
  static bool GetSelfGuardModel();
  static bool GetSelfGuardName();
  static bool GetSelfGuardBubble();
  static bool GetAutoCameraFollow();
  static bool GetOtherGuildName();
  static bool GetOtherHeadName();
  static bool GetOtherGuardModel();
  static bool GetOtherGuardName();
  static bool GetWatchModel();
  static bool GetPlayerVoice();
  static bool GetTeamInvite();
  static bool IsLowSetting();

  // Broadcasting and recording are not offered.
  static void StartBroadcasting(const std::string& cBack) { (void)cBack; }
  static void StopBroadcasting() {}
  static bool StartRecording() { return false; }
  static void StopRecording() {}

  // The first-run recommendation over the package's device list.
  static bool RecommendSetting();
  static void AutoSetting(const std::string& text);
  static void CheckScreenSize();

  // The level a device list names for `deviceModel`: the first line whose first column equals it;
  // 0 when none does, when the list is empty or when that line's level is 0. A matching line
  // without an integer level is skipped with a warning.
  static int32_t FindDeviceLevel(std::string_view text, std::string_view deviceModel);

  // A stored switch: on when its integer is above 0, `absent` when the key is missing.
  static bool StoredSwitch(const char* key, bool absent);

  static constexpr const char* kDeviceList = "AutoSetting.txt";

 private:
  static void SetResolution();
  static void SetFPS();
  static void SetShadow();
  static void SetGrass();
  static void SetGrassInitScene();
  static void SetImageEffect();
  static void SetCameraLayer();
  static void RefreshCaches();
  // The live skill-effect cap of a stored "EffectCount" index.
  static int32_t EffectCap(int32_t index);
};

void ReflectSystemSetting();
