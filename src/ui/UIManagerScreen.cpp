// The screen-wide rules of the panel manager: full-screen hiding, blur, the back key, the bulk
// closes and the queries over the whole stack.
#include <algorithm>
#include <array>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIRegistry.h"
#include "ui/UIDialogFamily.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelConfig.h"
#include "ui/UiPorts.h"

namespace {

// These still cover the panels below them, but do not set IsOpenedFullScreen.
constexpr std::array<const char*, 4> kExemptFullScreen = {"UIDead", "UIWatch", "PhotoCatch", "UIPVPBattleFinish"};

bool IsExemptFullScreen(std::string_view name) {
  return std::find(kExemptFullScreen.begin(), kExemptFullScreen.end(), name) != kExemptFullScreen.end();
}

// Without a script host nothing happens, and an exception is logged and swallowed, so callers
// still reach their flag changes after a failed script.
void CallLua(const char* name) {
  if (LuaClient* host = LuaClient::Instance.get()) {
    try {
      host->CallFunction(name);
    } catch (const std::exception& e) {
      LogManager::LogError(e.what());
    }
  }
}

// The camera of the UI event camera raising the current event, else of the first event camera
// (the one that reads the input): the toolkit names a current camera only during its events,
// and the interface hidden from outside an event must come back from outside one too.
engine::Camera* CurrentUiCamera() {
  if (toolkit::UIEventCamera* current = toolkit::UIEventCamera::currentCamera) return current->cachedCamera();
  if (toolkit::UIRegistry* registry = toolkit::UIRegistry::Find())
    for (const auto& ref : registry->eventCameras)
      if (toolkit::UIEventCamera* c = ref.get()) return c->cachedCamera();
  return nullptr;
}

}  // namespace

// Walks from the top of the stack down. The first shown full-screen panel stays visible itself,
// because covered is set after its own call, and the active panels below it are hidden: with A,
// full-screen B and C on top, A goes.
void UIManager::RefreshFullScreenShowHide() {
  IsOpenedFullScreen = false;
  bool covered = false;
  int count = 0;
  for (std::size_t i = AllPanel.size(); i-- > 0;) {
    // A callback in an earlier turn may have shortened AllPanel, so the index is checked again
    // before use.
    if (i >= AllPanel.size()) continue;
    if (AllPanel[i].state != PanelState::Active) continue;
    UIPanelBase* p = AllPanel[i].panel.get();
    if (!p || !p->Tab) continue;
    // Held: the show and hide callbacks may change the registry.
    std::shared_ptr<UIPanelTab> row = p->Tab;
    p->FullScreenShowHide(!covered);
    if (row->FullScreen && p->IsShow) {
      covered = true;
      if (!IsExemptFullScreen(row->Name)) IsOpenedFullScreen = true;
    }
    // The two uppermost auto-closing full-screen panels of the High layer stay, and deeper ones
    // are marked: of five such panels, three go to Remove.
    if (row->FullScreen && row->AutoClose && row->Layer == static_cast<int32_t>(PanelLayer::High)) {
      ++count;
      if (count >= 3) {
        // Looked up again by name, since the callback above may have moved the entry away from i.
        int32_t idx = PanelIndexByName(row->Name);
        if (idx >= 0) AllPanel[idx].state = PanelState::Remove;
      }
    }
  }
}

// Keeps one id per panel name, so a second request from the same panel replaces the first.
void UIManager::AddBlur(const std::string& panelName, uint32_t uniqueId) {
  std::shared_ptr<UIPanelTab> row = UIPanelConfig::Find(panelName);
  if (!row || row->Blur == 0) {
    engine::LogError("check uiPanel config！！！ ");
    return;
  }
  MainCamBlurDic[panelName] = uniqueId;
  CheckMainCamBlur();
}

void UIManager::RemoveBlur(const std::string& panelName) {
  std::shared_ptr<UIPanelTab> row = UIPanelConfig::Find(panelName);
  if (!row || row->Blur == 0) return;
  auto it = MainCamBlurDic.find(panelName);
  if (it == MainCamBlurDic.end()) return;
  if (UiPorts::SceneBlur().SceneManagerExists()) UiPorts::SceneBlur().EndBlur(it->second);
  MainCamBlurDic.erase(it);
}

// Works the blur out anew from the stack on each call. The walk goes upwards, so the topmost
// visible asking panel decides the degree, while an id of 0 does not replace one found lower down:
// id 7 with degree 2 below id 0 with degree 3 gives BeginBlur(7, 3).
void UIManager::CheckMainCamBlur() {
  ISceneBlur& blur = UiPorts::SceneBlur();
  if (UiPorts::FollowCamera().CutScenePlaying()) return;
  int32_t degree = 0;
  uint32_t id = 0;
  // Runs at the end of every frame: without an asking panel there is nothing to look for.
  if (!MainCamBlurDic.empty()) {
    for (const PanelEntry& e : AllPanel) {
      if (e.state != PanelState::Active) continue;
      UIPanelBase* p = e.panel.get();
      if (!p || !p->Tab || !p->IsShow || !p->gameObject()->activeSelf()) continue;
      auto it = MainCamBlurDic.find(p->Tab->Name);
      if (it == MainCamBlurDic.end()) continue;
      degree = p->Tab->Blur;
      if (it->second != 0) id = it->second;
    }
  }
  if (!blur.SceneManagerExists()) return;
  if (degree < 1)
    blur.EndBlur(0);
  else
    blur.BeginBlur(id, degree);
}

void UIManager::HideAll(bool hide) {
  // Switches the camera rather than the panels, so their IsShow flags and active states are left
  // as they were.
  if (engine::Camera* camera = CurrentUiCamera()) camera->set_enabled(!hide);
  CheckMainCamBlur();
}

void UIManager::OnRefresh() {
  // Closing comes first, so that the second pass refreshes what is left. The size is read anew
  // each turn because these calls may change the registry.
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    UIPanelBase* p = AllPanel[i].panel.get();
    if (AllPanel[i].state == PanelState::Active && p && p->Tab && !p->Tab->ReconnectRefresh) ClosePanel(p->Tab->Name);
  }
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    UIPanelBase* p = AllPanel[i].panel.get();
    if (AllPanel[i].state == PanelState::Active && p && p->Tab && p->Tab->ReconnectRefresh) p->OnRefresh();
  }
  CheckMainCamBlur();
}

// Unlike OnRefresh this does not look at the state, so panels still loading are closed too.
void UIManager::ClosePanelAtReLogin() {
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    UIPanelBase* p = AllPanel[i].panel.get();
    if (p && p->Tab && !p->Tab->ReconnectRefresh) ClosePanel(p->Tab->Name);
  }
}

void UIManager::ClosePanelWithOutMainPanel() {
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    const UIPanelTab* row = RowOf(AllPanel[i]);
    if (row && row->AutoClose &&
        (row->Layer == static_cast<int32_t>(PanelLayer::Middle) || row->Layer == static_cast<int32_t>(PanelLayer::High)))
      ClosePanel(row->Name);
  }
}

// A registered panel of the Top layer counts as top at once. For others the walk goes down,
// ignoring inactive objects and the Top layer, and fails if it first meets a full-screen panel
// that is not being removed. A small window does not block: with A below window B both are top,
// with a full-screen C above them neither is.
bool UIManager::IsTopPanel(std::string_view name) const {
  int32_t idx = PanelIndexByName(name);
  if (idx < 0) return false;
  if (RowOf(AllPanel[idx])->Layer == static_cast<int32_t>(PanelLayer::Top)) return true;
  for (std::size_t i = AllPanel.size(); i-- > 0;) {
    const PanelEntry& e = AllPanel[i];
    UIPanelBase* p = e.panel.get();
    if (!p || !p->Tab || !p->gameObject()->activeSelf()) continue;
    if (p->Tab->Layer == static_cast<int32_t>(PanelLayer::Top)) continue;
    if (static_cast<int32_t>(i) == idx) return true;
    if (p->Tab->FullScreen && e.state != PanelState::Remove && e.state != PanelState::LoadingRemove) return false;
  }
  return true;
}

bool UIManager::OpenContainPanel(std::string_view panelName) const {
  int32_t idx = PanelIndexByName(panelName);
  if (idx < 0) return false;
  int32_t layer = RowOf(AllPanel[idx])->Layer;
  return layer >= 0 && layer <= 2;
}

// The separator stands before each name, so panels A and B give "|A|B".
std::string UIManager::GetAllOpenPanelName() const {
  std::string out;
  for (const PanelEntry& e : AllPanel)
    if (e.state == PanelState::Active && RowOf(e)) out += "|" + RowOf(e)->Name;
  return out;
}

std::string UIManager::GetAllFullScreenPanel() const {
  std::string out;
  for (const PanelEntry& e : AllPanel)
    if (e.state == PanelState::Active && RowOf(e) && RowOf(e)->FullScreen) out += "|" + RowOf(e)->Name;
  return out;
}

bool UIManager::IsProtected(std::string_view name) const {
  return std::find(notcloselist.begin(), notcloselist.end(), name) != notcloselist.end();
}

// A companion is closed together with the panel below it by a single press of the back key.
bool UIManager::IsCompanion(std::string_view name) const {
  return std::find(checklist.begin(), checklist.end(), name) != checklist.end();
}

// Gives one press to the first taker in a fixed order: an active loading panel swallows it, then
// come open dialogs, then the login screens, and last the stack of opened panels.
void UIManager::BackKey() {
  engine::GameObject* dialog = engine::GameObject::Find("UIDialog");
  engine::GameObject* dialogEx = engine::GameObject::Find("UIDialogEx");
  engine::GameObject* dialogSure = engine::GameObject::Find("UIDialogSure");
  engine::GameObject* dialogTab = engine::GameObject::Find("UIDialogTab");
  engine::GameObject* login = engine::GameObject::Find("Login");
  engine::GameObject* csRole = engine::GameObject::Find("CSRole");
  engine::GameObject* boxStart = engine::GameObject::Find("UIBoxStartEffect");

  if (UIPanelBase* loading = GetPanel("UILoading"); loading && loading->gameObject()->activeSelf()) return;

  // All four roots must exist, and a root counts as having an open dialog from its second child
  // on.
  if (dialog && dialogEx && dialogSure && dialogTab &&
      (dialog->transform()->childCount() > 1 || dialogEx->transform()->childCount() > 1 ||
       dialogSure->transform()->childCount() > 1 || dialogTab->transform()->childCount() >= 2)) {
    auto removeClones = [&](engine::GameObject* family, const std::string& familyName, bool gated) {
      // Collected first: a removal changes the child list.
      std::vector<engine::Ref<engine::GameObject>> clones;
      engine::Transform* t = family->transform();
      for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        if (child->name() != familyName + "(Clone)") clones.emplace_back(child);
      }
      for (auto& c : clones) {
        // Until LoginSuccess has set isCanExitGame, the dialogs of this family stay, yet the key
        // press is still used up by the return below.
        if (gated && !isCanExitGame) continue;
        if (engine::GameObject* child = c.get()) UIDialogFamily::DestroyDialogOf(familyName, child);
        if (gated) isSDKLogout = false;
      }
    };
    removeClones(dialog, "UIDialog", true);
    removeClones(dialogEx, "UIDialogEx", false);
    removeClones(dialogSure, "UIDialogSure", false);
    removeClones(dialogTab, "UIDialogTab", false);
    isQuitBoxMsgShow = false;
    CallLua("ChangeOut");
    return;
  }

  if ((login && isOpenServerList) || csRole || boxStart) {
    CallLua("onClickReturn");
    isOpenServerList = false;
    return;
  }

  // i counts from the end, so 1 is the last name. After an erase i stays as it is, because the
  // name before has moved into that place: with A, B, C and C gone, i = 1 then yields B.
  for (std::size_t i = 1; i <= st.size();) {
    std::string name = st[st.size() - i];
    if (PanelIndexByName(name) < 0) {
      // Gone without a close (the full-screen auto-close, an object destroyed from outside):
      // the name would hold the back key for good.
      st.erase(st.end() - static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!IsProtected(name)) {
      if (IsCompanion(name)) ClosePanel(name);
      // After a companion this is the panel that lay directly below it.
      if (i <= st.size()) ClosePanel(std::string(st[st.size() - i]));
      return;
    }
    // The walk has come to the bottom entry without finding a panel to close. The flag keeps
    // another press from asking again while the question is open.
    if (i == st.size() && !isQuitBoxMsgShow && UIDialogFamily::CanAskQuit()) {
      isQuitBoxMsgShow = true;
      isSDKLogout = false;
      // The answer may come after the manager is gone; the callbacks then find null and leave its
      // flags alone.
      engine::Ref<UIManager> self(this);
      UIDialogFamily::AskQuit(
          [self] {
            CallLua("KD707QuitGame");
            if (UIManager* m = self.get()) m->QuitGame();
          },
          [self] {
            if (UIManager* m = self.get()) {
              // Refusing puts both flags back, so a later press can ask again.
              m->isQuitBoxMsgShow = false;
              m->isSDKLogout = true;
            }
          });
    }
    ++i;
  }
}

void UIManager::QuitGame() {
  isQuitBoxMsgShow = false;
  engine::Application::Quit();
}
