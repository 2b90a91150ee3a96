#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
}

// Ports of the resource subsystem: small interfaces the resource manager owns and others
// implement (the UI framework's panel table and current language, the patched-file lookup, the
// patch run's host, the animation clips' preparation).
// Each engine holds one slot per port; the implementation installs itself with the setter,
// tests install fakes, null puts the default back.

// The patched-file lookup (GrayFix.GetFileFolderPath): the patch folder
// ("versiondata/<version>") holding the newest patched copy of a file usable with a resource
// version, or "" when no patch holds it. The run's patch store answers unless another lookup is
// installed.
class IFixFolders {
 public:
  virtual ~IFixFolders() = default;
  virtual std::string GetFileFolderPath(std::string_view path, std::string_view version) {
    (void)path;
    (void)version;
    return {};
  }
};

// The panel table (UIPanelConfig): a panel's DependentList by panel name, or nothing when the
// table has no such panel. The stand-in has no panels.
class IPanelTable {
 public:
  virtual ~IPanelTable() = default;
  // A new table from the text of "Config/UIPanel.txt" (LoadConfig, then InitNameDic); the table
  // reports its own errors. The stand-in accepts any text.
  virtual void LoadPanelTable(std::string_view text) { (void)text; }
  virtual std::optional<std::vector<std::string>> DependentList(std::string_view panel) {
    (void)panel;
    return std::nullopt;
  }
};

// LanguageManager.CurLanguage. The stand-in answers "Chinese", which uses no language variants.
class ICurrentLanguage {
 public:
  virtual ~ICurrentLanguage() = default;
  virtual std::string CurLanguage() { return "Chinese"; }
};

// What the patch run asks of the layers above the resource layer: the loading screen, the
// dialogs, the game's device facts, the standing panels and the way back to the login screen.
// The start-up installs the real one; without it the run shows nothing and reopens nothing.
class IPatchRunHost {
 public:
  using Action = std::function<void()>;
  virtual ~IPatchRunHost() = default;

  // LoadingPanel.BeginLoading and LoadingPanel.BenginFix.
  virtual void BeginLoading() {}
  virtual void BenginFix() {}
  // UIDialog.ShowNaTil: a dialog of kind `state` (1 Confirm, 2 yes/no) with the texts as given.
  virtual void ShowNaTil(int32_t state, bool ismode, Action yes, Action no, const std::string& text,
                         const std::string& yesText, const std::string& noText) {
    (void)state, (void)ismode, (void)yes, (void)no, (void)text, (void)yesText, (void)noText;
  }
  // UITools.ShowDialogWindow_Natil: the dialog with its three texts localised from their keys.
  virtual void ShowDialogWindow_Natil(const std::string& key, int32_t type, bool ismode, Action yes, Action no,
                                      const std::string& yesKey, const std::string& noKey) {
    (void)key, (void)type, (void)ismode, (void)yes, (void)no, (void)yesKey, (void)noKey;
  }
  // GameMain.SetDeviceInfo, then GameMain.SetChannelInfo.
  virtual void SetDeviceAndChannelInfo() {}
  // LoadingPanel.LoadEffect.
  virtual void LoadEffect() {}
  // UIManager.ReOpenPanel.
  virtual void ReOpenPanel(const std::string& name) { (void)name; }
  // NetWorkManager.OnClickReturnLogin.
  virtual void OnClickReturnLogin() {}
};

// Preparation of loaded animation clips before their first use (the frame-index caches of
// AnimationClipEx), which the role resource scheduler spreads over frames. The animation module
// installs it; without it no asset needs preparing.
class IClipPreparation {
 public:
  virtual ~IClipPreparation() = default;
  // Whether `asset` is an animation clip whose caches are not built yet.
  virtual bool NeedsPreparation(engine::Object* asset) {
    (void)asset;
    return false;
  }
  // One step (one bone's caches); true once the clip is ready.
  virtual bool PrepareStep(engine::Object* asset) {
    (void)asset;
    return true;
  }
  // Every step at once.
  virtual void PrepareAll(engine::Object* asset) { (void)asset; }
};

// The scene manager's end of the loading screen (SceneManager.CloseLoading), called when a
// change-scene preload ends. The scene manager installs it; without one nothing closes.
class ISceneLoading {
 public:
  virtual ~ISceneLoading() = default;
  virtual void CloseLoading() {}
};

// The head-display textures and font, loaded again when a patch run has been applied; the
// head-up display installs it. The default has no head displays to load.
class IHeadDisplayResources {
 public:
  virtual ~IHeadDisplayResources() = default;
  virtual void InitRes() {}
};

// The two budgets of the current per-device setting the role resource scheduler reads.
struct RolePlatformBudget {
  // Memory the resources of count-limited roles may take, in the unit of the index's MemSize.
  float RoleMemSize = 200.0f;
  // Seconds a role resource nobody holds stays loaded before it is given back.
  float ResourceCacheTime = 30.0f;
};

// The quality settings as the role resource scheduler reads them: the per-device budgets
// (SystemSetting.GetCurPlatformSetting: RoleMemSize, ResourceCacheTime) and the cap on loaded
// players (SystemSetting.GetCurPlayerCount). The presentation installs them; the default answers
// the budgets above and the preference "PlayerCount" (20 when absent).
class IRoleLoadSettings {
 public:
  virtual ~IRoleLoadSettings() = default;
  virtual RolePlatformBudget GetCurPlatformSetting() { return {}; }
  virtual int32_t GetCurPlayerCount();

 private:
  int32_t curPlayerCount_ = 20;
};

class ResourcePorts {
 public:
  static IRoleLoadSettings& RoleSettings();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetRoleSettings(IRoleLoadSettings* s);
  static IFixFolders& FixFolders();
  static IPanelTable& PanelTable();
  static ICurrentLanguage& Language();
  static IPatchRunHost& PatchRunHost();
  static IClipPreparation& ClipPreparation();
  static ISceneLoading& SceneLoading();
  static IHeadDisplayResources& HeadDisplay();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetFixFolders(IFixFolders* s);
  static void SetPanelTable(IPanelTable* s);
  static void SetLanguage(ICurrentLanguage* s);
  // Null puts the do-nothing host back.
  static void SetPatchRunHost(IPatchRunHost* s);
  static void SetClipPreparation(IClipPreparation* s);
  static void SetSceneLoading(ISceneLoading* s);
  static void SetHeadDisplay(IHeadDisplayResources* s);
};
