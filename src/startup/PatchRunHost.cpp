/*
 * Forwards the patch run's requests to the loading screen, the dialogs, the UI and network
 * managers and the device facts in GameMain. Calls that go through a panel's or manager's
 * `Instance` pointer do nothing while it is null, so the run may ask before that object exists or
 * after it is gone. The host keeps no state of its own and is reached through GamePatchRunHost.
 */
#include "startup/PatchRunHost.h"

#include "net/NetWorkManager.h"

#include "core/LuaClient.h"
#include "resource/ResourcePorts.h"
#include "startup/GameMain.h"
#include "startup/LoadingPanel.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

namespace {

class GameHost : public IPatchRunHost {
 public:
  void BeginLoading() override {
    if (LoadingPanel* p = LoadingPanel::Instance.get()) p->BeginLoading();
  }
  void BenginFix() override {
    if (LoadingPanel* p = LoadingPanel::Instance.get()) p->BenginFix();
  }
  void ShowNaTil(int32_t state, bool ismode, Action yes, Action no, const std::string& text, const std::string& yesText,
                 const std::string& noText) override {
    // Without a dialog instance both callbacks are dropped uncalled, and the caller gets no
    // answer.
    if (UIDialog* d = UIDialog::Instance.get()) d->ShowNaTil(state, ismode, std::move(yes), std::move(no), text, yesText, noText);
  }
  void ShowDialogWindow_Natil(const std::string& key, int32_t type, bool ismode, Action yes, Action no,
                              const std::string& yesKey, const std::string& noKey) override {
    UITools::ShowDialogWindow_Natil(key, type, ismode, std::move(yes), std::move(no), yesKey, noKey);
  }
  void SetDeviceAndChannelInfo() override {
    GameMain::SetDeviceInfo();
    GameMain::SetChannelInfo();
  }
  void LoadEffect() override {
    if (LoadingPanel* p = LoadingPanel::Instance.get()) p->LoadEffect();
  }
  void ReOpenPanel(const std::string& name) override {
    if (UIManager* m = UIManager::Instance.get()) m->ReOpenPanel(name);
  }
  void OnClickReturnLogin() override { NetWorkManager::Instance()->OnClickReturnLogin(); }
};

}  // namespace

// Built on the first call; later calls return the same object.
IPatchRunHost& GamePatchRunHost() {
  static GameHost host;
  return host;
}
