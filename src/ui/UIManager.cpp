/*
 * Keeps the registry of UI panels, AllPanel, and moves each entry through its states from opening
 * to destruction. OpenPanel builds the object and adds a Loading entry, Update starts the
 * dependent load once its count is complete, and OnPanelLoadFinish makes the entry Active.
 * ClosePanel only marks an entry; LateUpdate runs the active panels and then takes out and
 * destroys the marked ones. List order and the per-layer counters in PanelLayerMaxDepth together
 * decide drawing depth, so code that moves entries must also assign depths. Panel callbacks can
 * re-enter the manager, which is why loops use indices and entries are copied before an erase.
 */
#include "ui/UIManager.h"
#include "ui/UiInputPorts.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/input/InputState.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelConfig.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"

UIManager::~UIManager() = default;

void UIManager::Awake() {
  Instance = this;
  UIRoot = transform();
  // The manager and the panels parented below it survive a scene change.
  engine::Object::DontDestroyOnLoad(gameObject());
  checklist = {"UIMoney1", "UIMoney2", "UIChatEmotion"};
  notcloselist = {"UIDead", "WorldMsg", "Login", "UIGuide", "UITalk", "UIVoiceMic", "UIMovie", "UIPropertyChange",
                  "CgPlayer", "CSRole", "UIFirstPerson", "UINpcIntro", "EquipRoll", "CSRoleName", "UIPVPMainShow",
                  "UIPVPBattleFinish", "ArenaResult", "ArenaEquitable", "EquipRollEnd", "MiniMap",
                  "UIActivityMatchConfirm", "UILoading", "UIDialog", "VerticalMsg", "UIDialogEx", "UIDialogSure",
                  "GetItemPromptEffect", "UIDialogTab", "UIBattle", "DupStatistics", "DanmuMsg", "UIBubble",
                  "SkillSlider", "UITeamAuction", "UIBoxStartEffect", "GuildAttackFinish"};
  // Components of later services; each joins once its class is installed.
  for (const char* component : {"GameNotification", "ItemFlyEffectManager", "LoadAndPlayEffect", "UIShare"})
    if (const UiPorts::ManagerComponentFactory* add = UiPorts::ManagerComponent(component)) (*add)(*gameObject());
}

void UIManager::OnDestroy() {
  // Only the current instance clears the pointer; if another manager has already taken over in
  // Awake, its registration stays.
  if (Instance.get() == this) Instance = nullptr;
}

// Null when the panel object is gone or has no row yet. The pointer is borrowed from the panel's
// Tab, so don't keep it past the panel's life.
const UIPanelTab* UIManager::RowOf(const PanelEntry& e) {
  UIPanelBase* p = e.panel.get();
  return p ? p->Tab.get() : nullptr;
}

// Matches the table row's name, not the name stored in the entry, so an entry whose object was
// destroyed is not found. Entries marked for removal still match until LateUpdate takes them out.
// The index holds only until AllPanel next changes, and callbacks can change it.
int32_t UIManager::PanelIndexByName(std::string_view name) const {
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    const UIPanelTab* row = RowOf(AllPanel[i]);
    if (row && row->Name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

UIPanelBase* UIManager::GetPanel(std::string_view name) const {
  int32_t i = PanelIndexByName(name);
  return i < 0 ? nullptr : AllPanel[i].panel.get();
}

// Reads the panel's own LoadOver flag, not the entry's state, so a loaded panel that is waiting to
// be closed still counts.
bool UIManager::IsPanelLoadFinish(std::string_view name) const {
  UIPanelBase* p = GetPanel(name);
  return p && p->LoadOver;
}

// This is the game object's own active flag, which is separate from PanelState::Active: a loaded
// panel can be Active in the registry and switched off here.
bool UIManager::IsPanelActived(std::string_view sPanelName) const {
  UIPanelBase* p = GetPanel(sPanelName);
  return p && p->gameObject()->activeSelf();
}

// Leaves out a panel closed once while still loading, which is in LoadingRemove; checkbRemovePanel
// covers both states.
bool UIManager::IsOnRemove(std::string_view sPanelName) const {
  int32_t i = PanelIndexByName(sPanelName);
  return i >= 0 && AllPanel[i].state == PanelState::Remove;
}

bool UIManager::checkbRemovePanel(std::string_view name) const {
  int32_t i = PanelIndexByName(name);
  return i >= 0 && (AllPanel[i].state == PanelState::Remove || AllPanel[i].state == PanelState::LoadingRemove);
}

bool UIManager::checkBLoadingPanel(std::string_view name) const {
  int32_t i = PanelIndexByName(name);
  return i >= 0 && AllPanel[i].state == PanelState::Loading;
}

// Counts by layer alone, 0 to 2 inclusive, so loading, hidden and closing panels are included.
int32_t UIManager::GetTopPanelCount() const {
  int32_t n = 0;
  for (const PanelEntry& e : AllPanel) {
    const UIPanelTab* row = RowOf(e);
    if (row && row->Layer >= 0 && row->Layer <= 2) ++n;
  }
  return n;
}

// Lua rows share the plain base component, while other rows need a factory registered under their
// name. A null result tells OpenPanel to discard the new object.
UIPanelBase* UIManager::CreatePanelComponent(engine::GameObject& go, const UIPanelTab& row) {
  if (row.LuaPanel) return go.AddComponent<UIPanelBase>();
  if (const UiPorts::NativePanelFactory* make = UiPorts::NativePanel(row.Name)) return (*make)(go);
  return nullptr;
}

// Each call puts the panel above those numbered earlier in its layer. If the layer's counter
// stands at 100, it becomes 150 and the depth is 150 + layer * PanelLayerDepth.
void UIManager::AssignNextDepth(PanelEntry& e) {
  UIPanelBase* p = e.panel.get();
  if (!p || !p->Tab) return;
  int32_t layer = p->Tab->Layer;
  // A layer without a band keeps depth 0 and moves no counter.
  if (!ValidLayer(layer)) return;
  PanelLayerMaxDepth[layer] += 50;
  int32_t d = PanelLayerMaxDepth[layer] + layer * PanelLayerDepth;
  // A loading panel only has the number stored, for use in ordering; otherwise SetDepth is called
  // with it.
  if (e.state == PanelState::Loading)
    p->PanelDepth = d;
  else
    p->SetDepth(d);
}

// Hands out depths again in list order, closing gaps left by removed panels: three panels of one
// layer get counters 50, 100 and 150. The order of AllPanel must therefore be right before this
// runs.
void UIManager::RenumberAll() {
  std::fill(std::begin(PanelLayerMaxDepth), std::end(PanelLayerMaxDepth), 0);
  for (std::size_t i = 0; i < AllPanel.size(); ++i) AssignNextDepth(AllPanel[i]);
}

// Counters rise by 50 with each assignment and closing a panel does not lower them, so long
// sessions climb. The 200th assignment in a layer reaches 10000, passes the limit and renumbers
// all layers.
void UIManager::RefreshPanelDepthMax() {
  bool over = std::any_of(std::begin(PanelLayerMaxDepth), std::end(PanelLayerMaxDepth),
                          [](int32_t c) { return c > 9999; });
  if (over) RenumberAll();
}

// A name without a table row is ignored. A name already registered only has its state adjusted: no
// second object is made, OnOpen is not called again and vCommand is not stored.
void UIManager::OpenPanel(const std::string& name, const std::string& vCommand) {
  std::shared_ptr<UIPanelTab> row = UIPanelConfig::Find(name);
  if (!row) return;
  int32_t idx = PanelIndexByName(name);
  if (idx >= 0) {
    PanelEntry& e = AllPanel[idx];
    const UIPanelTab* registered = RowOf(e);
    bool fullScreen = registered && registered->FullScreen;
    switch (e.state) {
      case PanelState::Loading:
      case PanelState::Active:
        // The refresh may move entries, so e must not be used after it; the state is set first in
        // the Remove case for the same reason.
        if (fullScreen) RefreshFullScreenShowHide();
        return;
      case PanelState::Remove:
        // A panel closed twice while still loading has no template yet: it goes back to
        // loading, or nothing would ever request its template.
        e.state = e.panel->LoadOver ? PanelState::Active : PanelState::Loading;
        if (fullScreen) RefreshFullScreenShowHide();
        return;
      case PanelState::LoadingRemove:
        // The load was not abandoned, only marked, so returning to Loading lets Update pick the
        // panel up again.
        e.state = PanelState::Loading;
        return;
    }
    return;
  }

  engine::Transform* root = UIRoot.get();
  if (!root) {
    // Outside the UI root a panel would not show and would die with the scene.
    LogManager::LogError("UIManager.OpenPanel: no UI root to open \"" + name + "\" under");
    return;
  }
  // Panels hang under the root's first child when there is one, otherwise directly under the root.
  engine::Transform* parent = root && root->childCount() > 0 ? root->GetChild(0) : root;
  engine::GameObject* go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
  go->transform()->set_localRotation(engine::Quaternion(0, 0, 0, 1));

  UIPanelBase* panel = CreatePanelComponent(*go, *row);
  if (!panel) {
    // Refused whole: nothing may stay in the registry or the open order.
    LogManager::LogError("UIManager.OpenPanel: no native panel class for \"" + name + "\"");
    engine::Object::DestroyImmediate(go);
    return;
  }
  // Tab must be set before AssignNextDepth, which does nothing without a row, and before the entry
  // is added, since lookups by name read the row.
  panel->LuaPanel = row->LuaPanel;
  panel->Tab = row;
  panel->sCommand = vCommand;

  PanelEntry entry{PanelState::Loading, panel, name};
  AssignNextDepth(entry);
  // Keeps AllPanel sorted by depth on opening: the panel goes in front of the first deeper one,
  // after those of equal depth, or at the end. With depths 50, 100 and 400, a new 150 lands
  // between 100 and 400.
  auto at = std::find_if(AllPanel.begin(), AllPanel.end(), [&](const PanelEntry& e) {
    UIPanelBase* p = e.panel.get();
    return p && p->PanelDepth > panel->PanelDepth;
  });
  AllPanel.insert(at, entry);
  st.push_back(name);
  RefreshPanelDepthMax();
  // Called last, so that the callback finds its own panel registered and may open or close others.
  panel->OnOpen();
}

// Removes one occurrence only; if the name is in st more than once, the later ones stay.
void UIManager::EraseFirstFromOpenOrder(std::string_view name) {
  auto it = std::find(st.begin(), st.end(), name);
  if (it != st.end()) st.erase(it);
}

// The object lives on until the next LateUpdate, so OpenPanel can still take the close back. A
// first close while loading gives LoadingRemove and a second one gives Remove, which is why
// OpenPanel checks LoadOver before restoring the state.
void UIManager::ClosePanel(const std::string& name) {
  int32_t idx = PanelIndexByName(name);
  if (idx < 0) return;
  PanelEntry& e = AllPanel[idx];
  e.state = e.state == PanelState::Loading ? PanelState::LoadingRemove : PanelState::Remove;
  const UIPanelTab* row = RowOf(e);
  // The state is changed before this, so the refresh already sees the panel as closing.
  if (row && row->FullScreen) RefreshFullScreenShowHide();
  EraseFirstFromOpenOrder(name);
}

void UIManager::DestroyPanel(UIPanelBase* panel) {
  // The end of the frame takes it: a caller inside one of its callbacks keeps a live object.
  // Inactive until then, so that no lookup by name finds the dead panel instead of a new one.
  if (!panel) return;
  panel->gameObject()->SetActive(false);
  engine::Object::Destroy(panel->gameObject());
}

// Closes and rebuilds at once instead of waiting for LateUpdate. The entry leaves AllPanel first,
// because OpenPanel would otherwise find the old panel and only adjust its state. An exception
// from OnClose is logged so that the rebuild still happens.
void UIManager::ReOpenPanel(const std::string& name) {
  int32_t idx = PanelIndexByName(name);
  if (idx < 0) return;
  PanelEntry e = AllPanel[idx];
  AllPanel.erase(AllPanel.begin() + idx);
  UIPanelBase* panel = e.panel.get();
  // Read before OnClose and DestroyPanel, while the panel and its row can still be reached.
  bool fullScreen = panel && panel->Tab && panel->Tab->FullScreen;
  if (panel) {
    try {
      panel->OnClose();
    } catch (const std::exception& ex) {
      LogManager::LogError(ex.what());
    }
  }
  RemoveBlur(name);
  DestroyPanel(panel);
  if (fullScreen) RefreshFullScreenShowHide();
  OpenPanel(name);
}

void UIManager::ShowHide(const std::string& name, bool show) {
  UIPanelBase* p = GetPanel(name);
  if (!p) return;
  p->ShowHide(show);
  RefreshFullScreenShowHide();
}

void UIManager::OnPanelLoadFinish(const std::string& name) {
  int32_t idx = PanelIndexByName(name);
  if (idx >= 0) {
    AllPanel[idx].state = PanelState::Active;
    // Not null here: the lookup by name only matches entries whose panel and row exist.
    UIPanelBase* p = AllPanel[idx].panel.get();
    if (p->Tab && p->Tab->FullScreen) RefreshFullScreenShowHide();
    // The refresh may have moved entries, and its show and hide callbacks may have closed and
    // replaced this panel (ReOpenPanel): only a panel still registered finishes its load.
    if (GetPanel(name) == p) p->OnLoadFinish();
  }
  CheckMainCamBlur();
}

// Moves the entry behind the last panel of its own layer, then gives it a fresh depth above them.
// For layers 0, 0, 1, 1, moving the first leaves 0, 1, 1; the run of 0 ends at index 0, so the
// entry goes in at 1.
void UIManager::SetPanelToTop(const std::string& panelName) {
  int32_t idx = PanelIndexByName(panelName);
  if (idx < 0) return;
  PanelEntry e = AllPanel[idx];
  AllPanel.erase(AllPanel.begin() + idx);
  const UIPanelTab* row = RowOf(e);
  // Stays at the end when the layer's run reaches the last entry, since the loop only finds a run
  // followed by something else.
  std::size_t at = AllPanel.size();
  for (std::size_t j = 0; j + 1 < AllPanel.size(); ++j) {
    const UIPanelTab* a = RowOf(AllPanel[j]);
    const UIPanelTab* b = RowOf(AllPanel[j + 1]);
    if (a && row && a->Layer == row->Layer && (!b || b->Layer != row->Layer)) {
      at = j + 1;
      break;
    }
  }
  AllPanel.insert(AllPanel.begin() + at, e);
  AssignNextDepth(AllPanel[at]);
  RefreshPanelDepthMax();
  RefreshFullScreenShowHide();
}

// Puts setPanelName directly after panelName in the list and moves it to the same layer, except
// that a BackGround panel gets its follower in Middle. Nothing happens if either is absent or both
// are the same.
void UIManager::SetMoreDepth(const std::string& panelName, const std::string& setPanelName) {
  int32_t first = PanelIndexByName(panelName);
  int32_t second = PanelIndexByName(setPanelName);
  if (first < 0 || second < 0 || first == second) return;
  UIPanelTab* a = AllPanel[first].panel->Tab.get();
  UIPanelTab* b = AllPanel[second].panel->Tab.get();
  // Already directly behind, with a layer that fits: no move is needed.
  if (second == first + 1) {
    if (a->Layer == static_cast<int32_t>(PanelLayer::BackGround) && b->Layer == static_cast<int32_t>(PanelLayer::Middle))
      return;
    if (a->Layer == b->Layer) return;
  }
  // This writes to the row object that Tab points to, not to a copy in the entry, so other holders
  // of that row see the new layer.
  b->Layer = a->Layer == static_cast<int32_t>(PanelLayer::BackGround) ? static_cast<int32_t>(PanelLayer::Middle)
                                                                      : a->Layer;
  PanelEntry moved = AllPanel[second];
  AllPanel.erase(AllPanel.begin() + second);
  // Looked up again because the erase may have shifted it: with panelName at 3 and the other at 1,
  // it is now at 2 and the insert goes to 3.
  int32_t after = PanelIndexByName(panelName);
  AllPanel.insert(AllPanel.begin() + after + 1, moved);
  // The entry was placed by position, not by depth, so depths have to be handed out anew from the
  // list order.
  RenumberAll();
  RefreshFullScreenShowHide();
  RefreshPanelDepthMax();
}

void UIManager::Update() {
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    PanelEntry& e = AllPanel[i];
    UIPanelBase* p = e.panel.get();
    // Waits until as many dependents are loaded as the panel needs. A panel in LoadingRemove is
    // passed over, so a closed one does not go on loading from here.
    if (e.state != PanelState::Loading || !p || !p->Tab || p->DependentLoaded != p->NeedLoad) continue;
    try {
      p->OnLoadDependent();
    } catch (const std::exception& ex) {
      LogManager::LogError(ex.what());
    }
  }
  // Input is sampled before the Escape check, so BackKey runs after this frame's sample.
  if (UiInputPorts::Input().Exists()) UiInputPorts::Input().Sample();
  engine::Engine* eng = engine::Engine::Current();
  if (UITools::Current() && eng && eng->input().GetKeyUp(engine::KeyCode::Escape)) {
    try {
      BackKey();
    } catch (const std::exception& ex) {
      LogManager::LogError(ex.what());
    }
  }
}

// Works in three passes: update the active panels, move closing ones to CloseList, then close
// them. A panel that closes itself in OnUpdate is thus gone from the registry in the same frame.
void UIManager::LateUpdate() {
  for (std::size_t i = 0; i < AllPanel.size(); ++i) {
    if (AllPanel[i].state != PanelState::Active) continue;
    UIPanelBase* p = AllPanel[i].panel.get();
    // Both flags must be set: IsShow for the panel's own visibility and IsFullScreenShow for the
    // full-screen handling.
    if (!p || !p->IsShow || !p->IsFullScreenShow) continue;
    try {
      p->OnUpdate();
    } catch (const std::exception& ex) {
      LogManager::LogError(ex.what());
    }
  }
  // Runs backwards so that an erase shifts only entries already visited. The bounds check covers a
  // list that became shorter during the loop.
  for (std::size_t i = AllPanel.size(); i-- > 0;) {
    if (i >= AllPanel.size()) continue;
    if (!AllPanel[i].panel) {
      // Its object was destroyed outside the manager: nothing can close the entry any more.
      std::string name = AllPanel[i].name;
      AllPanel.erase(AllPanel.begin() + static_cast<std::ptrdiff_t>(i));
      LogManager::LogError("UIManager: panel \"" + name + "\" was destroyed outside the panel manager");
      RemoveBlur(name);
      continue;
    }
    PanelState s = AllPanel[i].state;
    if (s != PanelState::Remove && s != PanelState::LoadingRemove) continue;
    // Entries are gathered before any OnClose runs, so a callback that opens the same name gets a
    // new panel instead of reviving the one being closed.
    CloseList.push_back(AllPanel[i]);
    AllPanel.erase(AllPanel.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < CloseList.size(); ++i) {
    UIPanelBase* p = CloseList[i].panel.get();
    // An earlier panel's OnClose may have destroyed this one.
    if (!p) continue;
    std::string name = p->PanelName();
    try {
      p->OnClose();
    } catch (const std::exception& ex) {
      LogManager::LogError(ex.what());
    }
    RemoveBlur(name);
    DestroyPanel(p);
  }
  // Emptied only after the whole pass, so the next frame does not close these panels again.
  CloseList.clear();
  CheckMainCamBlur();
}

// Publishes the manager to the reflection layer; the strings are the names callers there use, so
// renaming one breaks them. Lookups that take a string_view are wrapped in lambdas with an owned
// std::string, which keeps the text alive during the call. OpenPanel has an empty default command,
// so a name alone is enough.
void ReflectUIManager() {
  using M = UIManager;
  using State = M::PanelState;
  using Layer = M::PanelLayer;
  engine::Reflect<UIManager>()
      .Enum<State>("PanelState", {{"Loading", State::Loading}, {"Active", State::Active}, {"Remove", State::Remove},
                                  {"LoadingRemove", State::LoadingRemove}})
      .Enum<Layer>("PanelLayer", {{"BackGround", Layer::BackGround}, {"Middle", Layer::Middle}, {"High", Layer::High},
                                  {"Top", Layer::Top}})
      .StaticProp("Instance", [] { return UIManager::Instance.get(); })
      .Prop("UIRoot", [](M& m) { return m.UIRoot.get(); }, [](M& m, engine::Transform* t) { m.UIRoot = t; })
      .Field("IsOpenedFullScreen", &M::IsOpenedFullScreen, engine::LuaRead | engine::LuaWrite)
      .Field("isSDKLogout", &M::isSDKLogout, engine::LuaRead | engine::LuaWrite)
      .Method("OpenPanel", [](M& m, std::string name, std::string cmd) { m.OpenPanel(name, cmd); },
              {engine::Variant(std::string())})
      .Method("ClosePanel", &M::ClosePanel)
      .Method("ReOpenPanel", &M::ReOpenPanel)
      .Method("ShowHide", &M::ShowHide)
      .Method("OnPanelLoadFinish", &M::OnPanelLoadFinish)
      .Method("GetPanel", [](M& m, std::string n) { return m.GetPanel(n); })
      .Method("IsPanelOpen", [](M& m, std::string n) { return m.IsPanelOpen(n); })
      .Method("IsPanelLoadFinish", [](M& m, std::string n) { return m.IsPanelLoadFinish(n); })
      .Method("IsPanelLoadOver", [](M& m, std::string n) { return m.IsPanelLoadOver(n); })
      .Method("IsPanelActived", [](M& m, std::string n) { return m.IsPanelActived(n); })
      .Method("IsOnRemove", [](M& m, std::string n) { return m.IsOnRemove(n); })
      .Method("checkbRemovePanel", [](M& m, std::string n) { return m.checkbRemovePanel(n); })
      .Method("checkBLoadingPanel", [](M& m, std::string n) { return m.checkBLoadingPanel(n); })
      .Method("GetTopPanelCount", &M::GetTopPanelCount)
      .Method("SetPanelToTop", &M::SetPanelToTop)
      .Method("ForceSetToTop", &M::ForceSetToTop)
      .Method("SetMoreDepth", &M::SetMoreDepth)
      .Method("OpenServerList", &M::OpenServerList)
      .Method("LoginSuccess", &M::LoginSuccess)
      .Method("LogoutSDK", &M::LogoutSDK)
      .Method("AddBlur", &M::AddBlur)
      .Method("RemoveBlur", &M::RemoveBlur)
      .Method("HideAll", &M::HideAll)
      .Method("OnRefresh", &M::OnRefresh)
      .Method("ClosePanelAtReLogin", &M::ClosePanelAtReLogin)
      .Method("ClosePanelWithOutMainPanel", &M::ClosePanelWithOutMainPanel)
      .Method("IsTopPanel", [](M& m, std::string n) { return m.IsTopPanel(n); })
      .Method("OpenContainPanel", [](M& m, std::string n) { return m.OpenContainPanel(n); })
      .Method("GetAllOpenPanelName", &M::GetAllOpenPanelName)
      .Method("GetAllFullScreenPanel", &M::GetAllFullScreenPanel);
}
