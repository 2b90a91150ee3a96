#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

class UIPanelBase;
class UIPanelTab;

// Opens, stacks and closes the panels by their table name: the registry of open panels with
// their life-cycle state, draw depths per layer, the per-frame loading and late update of the
// panels, destruction of closed panels at the end of the frame, and the screen-wide rules
// (full-screen hiding, blur, back key, bulk closes).
class UIManager : public engine::Behaviour {
  MM_OBJECT(UIManager, engine::Behaviour)
 public:
  enum class PanelState : int32_t { Loading = 1, Active = 2, Remove = 3, LoadingRemove = 4 };
  enum class PanelLayer : int32_t { BackGround = 0, Middle = 1, High = 2, Top = 3 };
  static constexpr int32_t PanelLayerDepth = 10000;
  static constexpr int32_t LayerCount = 4;

  struct PanelEntry {
    PanelState state = PanelState::Loading;
    engine::Ref<UIPanelBase> panel;
    // Kept with the entry: the row hangs on the panel, which can be destroyed behind our back.
    std::string name;
  };

  static inline engine::PerEngine<engine::Ref<UIManager>> Instance;

  UIManager() = default;
  ~UIManager() override;

  engine::Ref<engine::Transform> UIRoot;
  std::vector<PanelEntry> AllPanel;
  int32_t PanelLayerMaxDepth[LayerCount] = {0, 0, 0, 0};
  std::vector<std::string> st;
  std::vector<PanelEntry> CloseList;

  bool IsOpenedFullScreen = false;
  bool isQuitBoxMsgShow = false;
  bool isOpenServerList = false;
  bool isCanExitGame = false;
  bool isSDKLogout = true;
  std::vector<std::string> checklist;
  std::vector<std::string> notcloselist;
  std::map<std::string, uint32_t> MainCamBlurDic;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void OpenPanel(const std::string& name) { OpenPanel(name, std::string()); }
  void OpenPanel(const std::string& name, const std::string& vCommand);
  void ClosePanel(const std::string& name);
  void ReOpenPanel(const std::string& name);
  void ShowHide(const std::string& name, bool show);
  void OnPanelLoadFinish(const std::string& name);

  UIPanelBase* GetPanel(std::string_view name) const;
  bool IsPanelOpen(std::string_view sPanelName) const { return PanelIndexByName(sPanelName) >= 0; }
  bool IsPanelLoadFinish(std::string_view name) const;
  bool IsPanelLoadOver(std::string_view sPanelName) const { return IsPanelLoadFinish(sPanelName); }
  bool IsPanelActived(std::string_view sPanelName) const;
  bool IsOnRemove(std::string_view sPanelName) const;
  bool checkbRemovePanel(std::string_view name) const;
  bool checkBLoadingPanel(std::string_view name) const;
  int32_t GetTopPanelCount() const;
  void SetPanelToTop(const std::string& panelName);
  void ForceSetToTop(const std::string& panelName) { SetPanelToTop(panelName); }
  void SetMoreDepth(const std::string& panelName, const std::string& setPanelName);

  // Screen-wide rules.
  void RefreshFullScreenShowHide();
  void OpenServerList() { isOpenServerList = true; }
  void LoginSuccess() { isCanExitGame = true; }
  void LogoutSDK(bool state) { isSDKLogout = state; }
  void AddBlur(const std::string& panelName, uint32_t uniqueId);
  void RemoveBlur(const std::string& panelName);
  void CheckMainCamBlur();
  void HideAll(bool hide);
  void OnRefresh();
  void ClosePanelAtReLogin();
  void ClosePanelWithOutMainPanel();
  bool IsTopPanel(std::string_view name) const;
  bool OpenContainPanel(std::string_view panelName) const;
  std::string GetAllOpenPanelName() const;
  std::string GetAllFullScreenPanel() const;
  void BackKey();
  void QuitGame();

  // Index in AllPanel of the first entry of that name, or -1.
  int32_t PanelIndexByName(std::string_view name) const;
  void RefreshPanelDepthMax();

 private:
  static bool ValidLayer(int32_t layer) { return layer >= 0 && layer < LayerCount; }
  static const UIPanelTab* RowOf(const PanelEntry& e);
  UIPanelBase* CreatePanelComponent(engine::GameObject& go, const UIPanelTab& row);
  // Gives the entry the next depth of its layer; Loading entries only store it.
  void AssignNextDepth(PanelEntry& e);
  void RenumberAll();
  void DestroyPanel(UIPanelBase* panel);
  bool IsProtected(std::string_view name) const;
  bool IsCompanion(std::string_view name) const;
  void EraseFirstFromOpenOrder(std::string_view name);
};
