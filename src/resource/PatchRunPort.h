#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

class PatchRunPort {
 public:
  static IPatchRunHost& Host();
  // Not owned: the installer keeps the object alive while it is installed; null puts the
  // do-nothing host back.
  static void SetHost(IPatchRunHost* host);
};
