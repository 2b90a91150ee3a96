/*
 * Carries a panel from opening to closing and passes each stage on to its Lua functions. OnOpen
 * starts the dependency loads, DependentLoadOver tells when they are done, and OnLoadDependent
 * fetches the template, whose arrival is reported to the manager; OnLoadFinish then sets depths
 * and runs the opening scripts. PreLoadPath records the resource counts the panel holds, which
 * OnClose gives back. Visibility is the product of two flags, the panel's own wish and the
 * full-screen rule. Script exceptions are caught here, and outside OnClose they normally close the
 * panel.
 */
#include "ui/UIPanelBase.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/text/StringUtil.h"
#include "lua/Function.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIPanel.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiInputPorts.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

constexpr const char* kBattle = "UIBattle";
constexpr const char* kBattlePcRes = "GUIResource/UIPanel/UIBattle/UIBattlePC.prefab";
constexpr const char* kOpenFlash = "Prefab/Effect/UI_tongyong/eff_guangxiao.prefab";

// The size test comes first because the subtraction would wrap around for a string shorter than
// the tail.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

UIPanelBase::~UIPanelBase() = default;

// The static string gives a panel without a row something that outlives the call to refer to.
const std::string& UIPanelBase::PanelName() const {
  static const std::string empty;
  return Tab ? Tab->Name : empty;
}

bool UIPanelBase::RunsLua() const { return LuaPanel && LuaClient::Instance.get() != nullptr; }

// With spareBattle set, the battle panel survives a script error; other panels are closed by name
// after the error is logged.
void UIPanelBase::OnLuaFailure(const std::exception& e, bool spareBattle) {
  LogManager::LogError(e.what());
  if (spareBattle && PanelName() == kBattle) return;
  if (UIManager* m = UIManager::Instance.get()) m->ClosePanel(PanelName());
}

// For the panel "UIBattle" and the suffix "OnShow" this calls "UIBattlePanel.OnShow". Callers
// check RunsLua first, since the client is used here without a test, and catch what the script
// throws.
void UIPanelBase::CallPanelFunction(std::string_view suffix) {
  std::string name = PanelName() + "Panel." + std::string(suffix);
  LuaClient::Instance->CallFunction(name);
}

// The hooks are shared by the panels, so the panel's name goes along as the argument.
void UIPanelBase::CallHook(std::string_view hook) {
  std::string name = "SystemCallBackFunction." + std::string(hook);
  LuaClient::Instance->CallFunction(name, PanelName());
}

// The counters and PreLoadPath are reset before the script runs, because its OnOpen may call
// PreLoadRes, which raises NeedLoad and records a path. Resetting them afterwards would lose those
// loads.
void UIPanelBase::OnOpen() {
  DependentLoaded = 0;
  LastUpdateTime = engine::Time::time();
  NeedLoad = Tab ? static_cast<int32_t>(Tab->DependentList.size()) : 0;
  PreLoadPath.clear();
  if (RunsLua()) {
    try {
      LuaClient* host = LuaClient::Instance.get();
      updateFn_ = host->GetFunction(PanelName() + "Panel.OnUpdate");
      frameFn_ = host->GetFunction(PanelName() + "Panel.OnFrameUpdate");
      host->CallFunction(PanelName() + "Panel.OnOpen", engine::Variant(gameObject()), sCommand);
    } catch (const std::exception& e) {
      OnLuaFailure(e, true);
    }
  }
  if (!Tab) return;
  // A copy: a Lua call may change the row's list under the walk.
  const std::vector<std::string> deps = Tab->DependentList;
  for (const std::string& path : deps) {
    ResourceManager* rm = ResourceManager::Instance.get();
    // A path that cannot be loaded counts as done, or DependentLoadOver would stay false. With
    // three dependencies and one unknown, the count starts at 1 and two callbacks bring it to 3.
    if (!rm || !ResourceConfig::Instance || !ResourceConfig::Instance->GetTab(std::string_view(path))) {
      ++DependentLoaded;
      continue;
    }
    engine::Ref<UIPanelBase> self(this);
    rm->Load(path, LoadCachType::AssetBundle, LoadModelType::UI, true, engine::Variant(path),
             AsyncLoadCallBack([self, path](engine::Variant, engine::Object*) {
               // Whatever arrived, the dependency is done: a failed bundle must not hold the template.
               UIPanelBase* p = self.get();
               if (!p) return;
               // Closed and waiting for destruction: its counts were given up already.
               UIManager* m = UIManager::Instance.get();
               if (!m || m->GetPanel(p->PanelName()) != p) return;
               p->PreLoadPath[path] = true;
               // Paired with DeleteResCount in OnClose, which finds the path through the
               // PreLoadPath entry made above.
               if (UITools* tools = UITools::Current()) tools->AddResCount(path);
               ++p->DependentLoaded;
             }));
  }
}

bool UIPanelBase::DependentLoadOver() const { return Tab && DependentLoaded == NeedLoad; }

void UIPanelBase::OnLoadDependent() {
  if (IsLoadPanel || !Tab) return;
  // Set before the load starts, so repeated calls request the template once; a failed load is not
  // tried again.
  IsLoadPanel = true;
  std::string path = Tab->PanelRes;
  if (PanelName() == kBattle && UiInputPorts::Keyboard().IsQwGameAssistant()) path = kBattlePcRes;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("panel " + PanelName() + ": no resource manager to load " + path);
    return;
  }
  engine::Ref<UIPanelBase> self(this);
  rm->Load(path, LoadCachType::None, LoadModelType::UI, true, engine::Variant(),
           AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
             if (UIPanelBase* p = self.get()) p->OnTemplateLoaded(asset);
           }));
}

// Puts a copy of the template under the panel's own object and resets its transform. A missing
// template is logged and the manager is not told, so the panel does not reach OnLoadFinish from
// here.
void UIPanelBase::OnTemplateLoaded(engine::Object* asset) {
  auto* templ = dynamic_cast<engine::GameObject*>(asset);
  if (!Tab) return;
  if (!templ) {
    LogManager::LogError("panel " + PanelName() + ": template " + Tab->PanelRes + " did not load");
    return;
  }
  // Closed and waiting for destruction: nothing more to show.
  UIManager* m = UIManager::Instance.get();
  if (!m || m->GetPanel(PanelName()) != this) return;
  auto* go = engine::Instantiate(templ, transform(), false);
  if (!go) return;
  engine::Transform* t = go->transform();
  t->set_rotation(engine::Quaternion(0, 0, 0, 1));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localPosition(engine::Vector3(0, 0, 0));
  m->OnPanelLoadFinish(PanelName());
}

void UIPanelBase::OnLoadFinish() {
  LoadOver = true;
  // The template's widgets have just been added, so the depth stored while loading is applied to
  // them now. This comes before the scripts, which can then bind controls at the right depth.
  SetDepth(PanelDepth);
  if (!RunsLua()) return;
  try {
    CallHook("OnBeforeOpenPanel");
    CallPanelFunction("OnLoadFinish");
    CallHook("OnOpenPanel");
  } catch (const std::exception& e) {
    OnLuaFailure(e, true);
    return;
  }
  PlayOpenAnimation();
}

// Needs a row with an OpenType, effect quality 1 and a toolkit panel on the first child. Fade and
// slide run on that child, the scaling on the panel object. On a 1920 by 1080 screen the slide
// starts at about (-192, 108, 100).
void UIPanelBase::PlayOpenAnimation() {
  if (!Tab || Tab->OpenType == 0 || UiPorts::Setting().GetCurUIEffectQulity() != 1) return;
  engine::Transform* self = transform();
  if (self->childCount() == 0) return;
  engine::GameObject* instance = self->GetChild(0)->gameObject();
  auto* panel = instance->GetComponent<toolkit::UIPanel>();
  if (!panel) return;
  panel->set_alpha(0);
  toolkit::TweenAlpha::Begin(instance, 0.3f, 1);
  self->set_localScale(engine::Vector3(0.9f, 0.9f, 1));
  toolkit::TweenScale::Begin(gameObject(), 0.2f, engine::Vector3(1, 1, 1));
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  UiPorts::Tween().MoveTo(instance, engine::Vector3(-0.1f * width, 0.1f * height, 100), engine::Vector3(0, 0, 0), 0.2f,
                          0, nullptr, ITweenLite::eLocalLine);
  UIManager* manager = UIManager::Instance.get();
  if (!manager) return;
  engine::GameObject& managerObject = *manager->gameObject();
  ILoadAndPlayEffect& effect = UiPorts::PanelEffect();
  if (effect.IsOn(managerObject))
    effect.Play(managerObject, kOpenFlash, 2, engine::Vector3(static_cast<float>(-(width / 2)), static_cast<float>(height / 2), 0));
}

void UIPanelBase::OnRefresh() {
  if (!RunsLua()) return;
  try {
    CallPanelFunction("OnRefresh");
  } catch (const std::exception& e) {
    OnLuaFailure(e, true);
  }
}

void UIPanelBase::OnClose() {
  if (RunsLua()) {
    try {
      CallPanelFunction("OnClose");
      CallHook("OnClosePanel");
    } catch (const std::exception& e) {
      // Logged without OnLuaFailure, which would ask the manager to close a panel that is already
      // closing. The resource counts below are given back all the same.
      LogManager::LogError(e.what());
    }
  }
  if (UITools* tools = UITools::Current())
    for (const auto& [path, held] : PreLoadPath) tools->DeleteResCount(path);
  // A second close (the scripts can run this one too) must not give them up again.
  PreLoadPath.clear();
}

void UIPanelBase::OnUpdate() {
  if (!RunsLua()) return;
  // Handles of a Lua state since rebuilt: that state's functions are gone, and the new one
  // never opened this panel. The panel goes on without per-frame Lua calls.
  if (updateFn_ && !updateFn_->IsValid()) updateFn_.reset();
  if (frameFn_ && !frameFn_->IsValid()) frameFn_.reset();
  try {
    float now = engine::Time::time();
    // The slower callback runs once more than a second has passed and gets the real time elapsed:
    // last run at 10.0 and now 11.2 passes 1.2. The time is stored before the call, so a throwing
    // script is not run again at once.
    if (now > LastUpdateTime + 1) {
      float elapsed = now - LastUpdateTime;
      LastUpdateTime = now;
      if (updateFn_) updateFn_->CallR<void>(elapsed);
    }
    if (frameFn_) frameFn_->CallR<void>();
  } catch (const std::exception& e) {
    OnLuaFailure(e, true);
  }
}

void UIPanelBase::OnShow() {
  if (!RunsLua()) return;
  try {
    CallHook("OnBeforePanelShow");
    CallPanelFunction("OnShow");
  } catch (const std::exception& e) {
    // The battle panel is not spared here: a failing show or hide script closes it too.
    OnLuaFailure(e, false);
  }
}

void UIPanelBase::OnHide() {
  if (!RunsLua()) return;
  try {
    CallHook("OnBeforePanelHide");
    CallPanelFunction("OnHide");
  } catch (const std::exception& e) {
    OnLuaFailure(e, false);
  }
}

void UIPanelBase::ShowHide(bool show) {
  bool changed = IsShow != show;
  IsShow = show;
  // While a full-screen panel covers this one, the wish is just stored; FullScreenShowHide applies
  // it when the cover goes.
  if (!IsFullScreenShow || !changed) return;
  gameObject()->SetActive(show);
  if (show)
    OnShow();
  else
    OnHide();
}

// Compares the visibility before and after, so the object and the scripts hear of real changes
// alone. A panel hidden by ShowHide stays hidden when it is uncovered, and OnShow does not run.
void UIPanelBase::FullScreenShowHide(bool show) {
  bool was = IsFullScreenShow && IsShow;
  IsFullScreenShow = show;
  bool now = show && IsShow;
  if (was == now) return;
  gameObject()->SetActive(now);
  if (now)
    OnShow();
  else
    OnHide();
}

void UIPanelBase::AddDepthBelow(engine::GameObject* go, int32_t delta, bool relative) {
  for (toolkit::UIPanel* p : go->GetComponentsInChildren<toolkit::UIPanel>(true))
    p->set_depth(relative ? delta + (p->depth() - lastPanelDepth) : p->depth() + delta);
}

// Moves the widgets while keeping their offsets from the panel: with an old depth of 100 and a new
// one of 200, a widget at 103 goes to 203. lastPanelDepth must change after the walk, which still
// needs the old base.
void UIPanelBase::SetDepth(int32_t depth) {
  AddDepthBelow(gameObject(), depth, true);
  PanelDepth = lastPanelDepth = depth;
}

void UIPanelBase::BindControll(engine::GameObject* go, engine::Transform* parent) {
  if (!parent || !go) return;
  go->transform()->SetParent(parent, false);
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  // Adds the panel's depth to the control's own, so depth 2 under a panel at 10020 becomes 10022.
  // Binding the same object again would add it once more.
  AddDepthBelow(go, PanelDepth, false);
}

// Takes one count per path for this panel, however often it is loaded. Keys are lower-cased, so
// spellings that differ in case share an entry and "A.PREFAB" still gets the bundle cache. Without
// a resource manager the callback does not run.
void UIPanelBase::LoadRes(const std::string& path, engine::Variant contex, AsyncLoadCallBack callback) {
  std::string key = engine::ToLowerInvariant(path);
  if (!PreLoadPath.count(key)) {
    PreLoadPath[key] = true;
    if (UITools* tools = UITools::Current()) tools->AddResCount(key);
  }
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("panel " + PanelName() + ": no resource manager to load " + path);
    return;
  }
  rm->Load(key, EndsWith(key, "prefab") ? LoadCachType::AssetBundle : LoadCachType::Obj, LoadModelType::UI, true,
           std::move(contex), std::move(callback));
}

void UIPanelBase::PreLoadRes(const std::string& path) {
  if (path.empty()) return;
  std::string key = engine::ToLowerInvariant(path);
  ResourceManager* rm = ResourceManager::Instance.get();
  // Without a resource manager the load could never report back and would hold the template.
  if (!rm || rm->IsResInCache(key) || PreLoadPath.count(key)) return;
  // Raised before the load begins, so DependentLoadOver stays false until the callback has added
  // its share.
  ++NeedLoad;
  engine::Ref<UIPanelBase> self(this);
  LoadRes(key, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object*) {
            if (UIPanelBase* p = self.get()) ++p->DependentLoaded;
          }));
}

void UIPanelBase::DeleteRes(const std::string& path) {
  if (path.empty()) return;
  std::string key = engine::ToLowerInvariant(path);
  auto it = PreLoadPath.find(key);
  if (it == PreLoadPath.end()) return;
  // With the entry gone, OnClose does not give the same count back a second time.
  PreLoadPath.erase(it);
  if (UITools* tools = UITools::Current()) tools->DeleteResCount(key);
}

// Looks in the cache and starts no load, so the path has to be loaded beforehand.
engine::Object* UIPanelBase::GetPreLoadRes(const std::string& path) const {
  if (path.empty()) return nullptr;
  ResourceManager* rm = ResourceManager::Instance.get();
  return rm ? rm->LoadFromCache(engine::ToLowerInvariant(path)) : nullptr;
}

// Opens the panel to the scripts. Writing IsShow or PanelDepth as a field changes the value alone;
// ShowHide and SetDepth also apply it to the objects.
void ReflectUIPanelBase() {
  engine::Reflect<UIPanelBase>()
      .Prop("Tab", [](UIPanelBase& p) { return p.Tab; },
            [](UIPanelBase& p, std::shared_ptr<UIPanelTab> t) { p.Tab = std::move(t); })
      .Field("PanelDepth", &UIPanelBase::PanelDepth, engine::LuaRead | engine::LuaWrite)
      .Field("sCommand", &UIPanelBase::sCommand, engine::LuaRead | engine::LuaWrite)
      .Field("DependentOver", &UIPanelBase::DependentOver, engine::LuaRead | engine::LuaWrite)
      .Field("IsShow", &UIPanelBase::IsShow, engine::LuaRead | engine::LuaWrite)
      .Field("IsFullScreenShow", &UIPanelBase::IsFullScreenShow, engine::LuaRead | engine::LuaWrite)
      .Field("LuaPanel", &UIPanelBase::LuaPanel, engine::LuaRead | engine::LuaWrite)
      .Field("LoadOver", &UIPanelBase::LoadOver, engine::LuaRead | engine::LuaWrite)
      .Method("OnOpen", [](UIPanelBase& p) { p.OnOpen(); })
      .Method("OnLoadFinish", [](UIPanelBase& p) { p.OnLoadFinish(); })
      .Method("OnRefresh", [](UIPanelBase& p) { p.OnRefresh(); })
      .Method("OnClose", [](UIPanelBase& p) { p.OnClose(); })
      .Method("OnUpdate", [](UIPanelBase& p) { p.OnUpdate(); })
      .Method("ShowHide", &UIPanelBase::ShowHide)
      .Method("FullScreenShowHide", &UIPanelBase::FullScreenShowHide)
      .Method("SetDepth", &UIPanelBase::SetDepth)
      .Method("DependentLoadOver", &UIPanelBase::DependentLoadOver)
      .Method("OnLoadDependent", &UIPanelBase::OnLoadDependent)
      .Method("LoadRes", &UIPanelBase::LoadRes)
      .Method("PreLoadRes", &UIPanelBase::PreLoadRes)
      .Method("DeleteRes", &UIPanelBase::DeleteRes)
      .Method("GetPreLoadRes", &UIPanelBase::GetPreLoadRes)
      .Method("BindControll", &UIPanelBase::BindControll);
}
