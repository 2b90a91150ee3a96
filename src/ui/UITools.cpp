// The facade object itself: creation, scale and root size, panels, lookups by name, the UI
// reference counts and the loads made on a panel's behalf.
#include "ui/UITools.h"

#include <exception>
#include <optional>
#include <vector>

#include "core/LogManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIRoot.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "ui/UiModule.h"

namespace {

// Returns the slot itself, not a copy, so assigning through the reference replaces the facade for
// the current engine's services.
std::shared_ptr<UITools>& Slot() { return engine::Services::Current().Get<std::shared_ptr<UITools>>(); }

// Null means either that there is no panel manager or that it has no panel of that name; the
// callers treat both alike.
UIPanelBase* RegisteredPanel(const std::string& name) {
  UIManager* m = UIManager::Instance.get();
  return m ? m->GetPanel(name) : nullptr;
}

// With several UI roots the first in the list decides both the scale and the root size.
toolkit::UIRoot* FirstRoot() {
  std::vector<toolkit::UIRoot*> roots = toolkit::UIRoot::list();
  return roots.empty() ? nullptr : roots.front();
}

// One callback for every SetAnimator call: the context is the animator.
void OnAnimatorLoaded(engine::Variant contex, engine::Object* asset) {
  // The animator travels through the load as the context value. If it no longer resolves to an
  // animator, or no asset arrives, nothing is assigned.
  auto* animator = dynamic_cast<engine::Animator*>(contex.ToObject());
  if (!animator || !asset) return;
  animator->set_runtimeAnimatorController(dynamic_cast<engine::RuntimeAnimatorController*>(asset));
}

// Depth first: if A has children B and X, and B has its own child X, the X under B is found before
// A's direct child. The object passed in must not be null; FindGameObject checks that.
engine::GameObject* FindPreOrder(engine::GameObject* go, std::string_view name) {
  if (go->name() == name) return go;
  engine::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (engine::GameObject* hit = FindPreOrder(t->GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

}  // namespace

engine::GameObject* UITools::FindGameObject(engine::GameObject* go, std::string_view name) {
  return go ? FindPreOrder(go, name) : nullptr;
}

const std::shared_ptr<UITools>& UITools::Instance() {
  std::shared_ptr<UITools>& slot = Slot();
  if (!slot) {
    // The slot is still empty while the constructor runs, so code reached from the constructor
    // must not call Instance(), or it would start building another facade.
    slot = std::make_shared<UITools>();
  }
  return slot;
}

// The resource counts live in the facade object, so a replacement brings its own UIResCount and
// the old counts are not carried over. Code that still holds the previous shared pointer keeps
// that object alive.
void UITools::set_Instance(std::shared_ptr<UITools> instance) {
  if (!instance) {
    LogManager::LogError("UITools.Instance cannot be set to nil; the facade stays");
    return;
  }
  Slot() = std::move(instance);
}

UITools* UITools::Current() { return Slot().get(); }

void UITools::ResetInstance() { Slot().reset(); }

// The scale is measured once at creation. After a change of screen size or root width,
// CaculateScale has to be called again.
UITools::UITools() { CaculateScale(); }

UITools::~UITools() = default;

// Without an engine, a root or a design width the previous UIScale stays, which is 1 on a new
// facade. The zero check also guards the division below.
void UITools::CaculateScale() {
  if (engine::Engine::Current() == nullptr) return;
  toolkit::UIRoot* root = FirstRoot();
  if (!root || root->manualWidth == 0) return;
  // Both sides become float before dividing: 2001 pixels over a design width of 1334 gives 1.5,
  // where integer division would give 1.
  UIScale = static_cast<float>(engine::Screen::width()) / static_cast<float>(root->manualWidth);
}

// The size is the first root's design size, not pixels. A result of {0, 0} means that no engine or
// no root exists, so check it before dividing by it.
engine::Vector2 UITools::GetRootSize() {
  if (engine::Engine::Current() == nullptr) return {0, 0};
  toolkit::UIRoot* root = FirstRoot();
  if (!root) return {0, 0};
  return {static_cast<float>(root->manualWidth), static_cast<float>(root->manualHeight)};
}

// Like the other panel calls below, this does nothing when there is no panel manager; the request
// is neither queued nor logged.
void UITools::OpenPanel(const std::string& name, const std::string& sCommand) {
  if (UIManager* m = UIManager::Instance.get()) m->OpenPanel(name, sCommand);
}

void UITools::ClosePanel(const std::string& name) {
  if (UIManager* m = UIManager::Instance.get()) m->ClosePanel(name);
}

void UITools::OpenServerList() {
  if (UIManager* m = UIManager::Instance.get()) m->OpenServerList();
}

bool UITools::IsTop(const std::string& name) {
  UIManager* m = UIManager::Instance.get();
  return m && m->IsTopPanel(name);
}

void UITools::BindControll(const std::string& name, engine::GameObject* go, engine::Transform* parent) {
  if (UIPanelBase* p = RegisteredPanel(name)) p->BindControll(go, parent);
}

engine::GameObject* UITools::FinGameObjectInScene(const std::string& name) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) return nullptr;
  for (engine::GameObject* root : scene->GetRootGameObjects()) {
    // An empty name skips each root, so the search ends with null.
    if (!root || name.empty()) continue;
    // The root's own transform is rejected as a hit, which keeps the result strictly below the
    // root. The first root with a match wins.
    if (engine::Transform* hit = root->transform()->Find(name); hit && hit != root->transform())
      return hit->gameObject();
  }
  return nullptr;
}

// A new path starts at 0 and is raised to 1 at once; a known path keeps its count and gains one.
// Lower-casing makes "UI/Icon.png" and "ui/icon.png" share one count, and DeleteResCount must
// build its key the same way.
void UITools::AddResCount(std::string_view path) {
  ++UIResCount.try_emplace(engine::ToLowerInvariant(path), 0).first->second;
}

void UITools::DeleteResCount(std::string_view path) {
  std::string key = engine::ToLowerInvariant(path);
  auto it = UIResCount.find(key);
  // A path that was never counted, or whose count has already run out, is ignored, so an extra
  // call does not release the resource a second time.
  if (it == UIResCount.end()) return;
  // With a count of 2 the first call leaves 1 and returns here; the second reaches 0, removes the
  // entry and releases the resource.
  if (--it->second >= 1) return;
  UIResCount.erase(it);
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->ReleaseRes(key);
}

// A registered panel takes over the load through its own LoadRes; for any other name the resource
// manager loads directly. The context and callback are moved into whichever branch runs, so they
// must not be used afterwards.
void UITools::LoadRes(const std::string& name, const std::string& path, engine::Variant contex,
                      AsyncLoadCallBack callback) {
  // An empty path ends here without running the callback. The same holds for the missing resource
  // manager below, except that it is logged.
  if (path.empty()) return;
  if (UIPanelBase* p = RegisteredPanel(name)) {
    p->LoadRes(path, std::move(contex), std::move(callback));
    return;
  }
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("UITools.LoadRes: no resource manager to load " + path);
    return;
  }
  rm->Load(path, true, std::move(contex), std::move(callback));
}

// Unlike LoadRes this has no fallback: without a registered panel of that name nothing is
// preloaded.
void UITools::PreLoadRes(const std::string& name, const std::string& path) {
  if (UIPanelBase* p = RegisteredPanel(name)) p->PreLoadRes(path);
}

void UITools::DeleteRes(const std::string& name, const std::string& path) {
  if (UIPanelBase* p = RegisteredPanel(name)) p->DeleteRes(path);
}

engine::Object* UITools::GetPreLoadRes(const std::string& name, const std::string& path) {
  UIPanelBase* p = RegisteredPanel(name);
  return p ? p->GetPreLoadRes(path) : nullptr;
}

// Only the cache is consulted, so the resource must already be loaded; otherwise the result is
// null and no load is started. On success the caller gets a fresh copy and the cached object stays
// as it was.
engine::GameObject* UITools::InstantiateRes(const std::string& resPath) {
  ResourceManager* rm = ResourceManager::Instance.get();
  engine::Object* cached = rm ? rm->LoadFromCache(resPath) : nullptr;
  if (!cached) return nullptr;
  engine::Object* copy = engine::InstantiateObject(cached, engine::InstantiateOptions{});
  if (auto* go = dynamic_cast<engine::GameObject*>(copy)) return go;
  // Not a scene object: the copy is of no use to the caller and would only leak.
  if (copy) engine::Object::DestroyImmediate(copy);
  return nullptr;
}

// Reuses the object's animator or adds one, then requests the controller. The animator is added
// before the resource manager is checked, so it remains on the object even if the load cannot
// start.
void UITools::SetAnimator(engine::GameObject* obj, const std::string& animPath) {
  if (!obj) return;
  try {
    auto* animator = obj->GetComponent<engine::Animator>();
    if (!animator) animator = obj->AddComponent<engine::Animator>();
    ResourceManager* rm = ResourceManager::Instance.get();
    // Thrown rather than logged here so that the handler below reports it like any other failure;
    // no standard exception leaves the method.
    if (!rm) throw std::runtime_error("UITools.SetAnimator: no resource manager to load " + animPath);
    // The controller is assigned in OnAnimatorLoaded, so callers should not count on it being set
    // when this returns.
    rm->Load(animPath, true, engine::Variant(animator), AsyncLoadCallBack(&OnAnimatorLoaded));
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

namespace {

// An argument list from the scripts: none for nil, else the array's values in order.
std::optional<std::vector<engine::Variant>> ArgList(const engine::Variant& v) {
  // Nil and an empty list stay distinct: nil becomes nullopt and then a null pointer through Ptr,
  // while an empty table becomes an empty vector and a valid pointer.
  if (v.kind() == engine::VariantKind::Nil) return std::nullopt;
  if (const auto* arr = v.As<std::shared_ptr<engine::VariantArray>>()) return **arr;
  std::vector<engine::Variant> out;
  if (const auto* t = v.As<std::shared_ptr<engine::IScriptTable>>()) {
    // Script tables count from 1, so the loop includes n: a table of length 2 gives Get(1) and
    // Get(2), in that order.
    for (int k = 1, n = (*t)->Length(); k <= n; ++k) out.push_back((*t)->Get(k));
    return out;
  }
  // A lone value counts as a list of one, so a script may pass 7 instead of a table holding 7.
  out.push_back(v);
  return out;
}

// The pointer leads into the optional it was given, so that optional must outlive each use of the
// pointer.
const std::vector<engine::Variant>* Ptr(const std::optional<std::vector<engine::Variant>>& list) {
  return list ? &*list : nullptr;
}

using NativeFn = engine::Delegate<void()>;

// An empty delegate has to become an empty function. Wrapped in the lambda it would look set to a
// test for a callback, and calling it would invoke the empty delegate.
std::function<void()> Native(NativeFn d) {
  if (!d) return {};
  return [d] { d(); };
}

}  // namespace

// The facade's own members and its dialog wrappers; the other members are declared next to their parts.
void ReflectUITools() {
  using engine::LuaRead;
  using engine::LuaWrite;
  using LuaFn = std::shared_ptr<engine::IScriptFunction>;
  using T = UITools;
  // Many facade members are static, yet scripts call them on the instance. Their lambdas take an
  // unnamed T& for that object and ignore it. Strings arrive by value, so each lambda owns its
  // copies during the call.
  engine::Reflect<UITools>()
      .Constructor<>()
      .StaticProp("Instance", [] { return UITools::Instance(); },
                  [](std::shared_ptr<UITools> t) { UITools::set_Instance(std::move(t)); })
      .StaticField("_screenSize", &UITools::_screenSize)
      .Field("UIScale", &T::UIScale, LuaRead | LuaWrite)
      .Field("UIResCount", &T::UIResCount, LuaRead | LuaWrite)
      .Field("DeltaUtcTimeCS", &T::DeltaUtcTimeCS, LuaRead | LuaWrite)
      .Field("UtcStart", &T::UtcStart, LuaRead | LuaWrite)
      .Field("ServerUtcTime", &T::ServerUtcTime, LuaRead | LuaWrite)
      .Field("TimeArea", &T::TimeArea, LuaRead | LuaWrite)
      .Field("SERVER_TIME_ZONE", &T::SERVER_TIME_ZONE, LuaRead | LuaWrite)
      .Method("CaculateScale", &T::CaculateScale)
      .Method("GetRootSize", [](T&) { return T::GetRootSize(); })
      .Method("GetUIScreenSize", [](T&) { return T::GetUIScreenSize(); })
      .Method("OpenPanel", [](T&, std::string name, std::string cmd) { T::OpenPanel(name, cmd); },
              {engine::Variant(std::string())})
      .Method("ClosePanel", [](T&, std::string name) { T::ClosePanel(name); })
      .Method("OpenServerList", [](T&) { T::OpenServerList(); })
      .Method("IsTop", [](T&, std::string name) { return T::IsTop(name); })
      .Method("BindControll", [](T&, std::string name, engine::GameObject* go, engine::Transform* parent) {
        T::BindControll(name, go, parent);
      })
      .Method("FindGameObject", [](T&, engine::GameObject* go, std::string name) { return T::FindGameObject(go, name); })
      .Method("FinGameObjectInScene", [](T&, std::string name) { return T::FinGameObjectInScene(name); })
      .Method("AddResCount", [](T& t, std::string path) { t.AddResCount(path); })
      .Method("DeleteResCount", [](T& t, std::string path) { t.DeleteResCount(path); })
      .Method("LoadRes", [](T&, std::string name, std::string path, engine::Variant contex,
                            AsyncLoadCallBack callback) { T::LoadRes(name, path, std::move(contex), std::move(callback)); })
      .Method("PreLoadRes", [](T&, std::string name, std::string path) { T::PreLoadRes(name, path); })
      .Method("DeleteRes", [](T&, std::string name, std::string path) { T::DeleteRes(name, path); })
      .Method("GetPreLoadRes", [](T&, std::string name, std::string path) { return T::GetPreLoadRes(name, path); })
      .Method("InstantiateRes", [](T&, std::string path) { return T::InstantiateRes(path); })
      .Method("SetAnimator", [](T&, engine::GameObject* obj, std::string path) { T::SetAnimator(obj, path); })
      // Dialog wrappers.
      .Method("ShowDialogWindow_Natil",
              [](T&, std::string key, int32_t type, bool ismode, NativeFn yes, NativeFn no, std::string yesKey,
                 std::string noKey) {
                T::ShowDialogWindow_Natil(key, type, ismode, Native(std::move(yes)), Native(std::move(no)), yesKey,
                                          noKey);
              })
      .Method("ShowDialogWindow_Lua", [](T&, std::string key) { return T::ShowDialogWindow_Lua(key); })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, std::string param) { return T::ShowDialogWindow_Lua(key, param); })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, std::string yesKey,
                 std::string noKey) {
                // The form without a timeout callback passes null in its place; the next binding
                // takes the timeout between the no callback and the captions.
                return T::ShowDialogWindow_Lua(key, type, ismode, std::move(yes), std::move(no), nullptr, yesKey,
                                               noKey);
              })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, LuaFn timeout,
                 std::string yesKey, std::string noKey) {
                return T::ShowDialogWindow_Lua(key, type, ismode, std::move(yes), std::move(no), std::move(timeout),
                                               yesKey, noKey);
              })
      .Method("ShowDialogWindow",
              [](T&, std::string key, engine::Variant args, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string sParams) {
                // Kept in a named local because Ptr only points into it; the list must live until
                // the dialog call returns.
                auto list = ArgList(args);
                return T::ShowDialogWindow(key, Ptr(list), type, ismode, std::move(yes), std::move(no), yesKey, noKey,
                                           sParams);
              })
      .Method("ShowTitleDialog",
              [](T&, std::string showStr, std::string topName, std::string btnName, LuaFn yes) {
                T::ShowTitleDialog(showStr, topName, btnName, std::move(yes));
              })
      .Method("ShowToggleDialog",
              [](T&, std::string showStr, std::string toggleStr, std::string disShowStr, LuaFn yes, bool def) {
                T::ShowToggleDialog(showStr, toggleStr, disShowStr, std::move(yes), def);
              })
      .Method("ShowToggleDialogEx",
              [](T&, std::string showStr, std::string toggleStr, std::string disShowStr, LuaFn yes, LuaFn no,
                 bool def) { T::ShowToggleDialogEx(showStr, toggleStr, disShowStr, std::move(yes), std::move(no), def); })
      .Method("ShowDialogEx_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, std::string yesKey,
                 std::string noKey, std::string spriteName, std::string spriteLabel, std::string num) {
                T::ShowDialogEx_Lua(key, type, ismode, std::move(yes), std::move(no), yesKey, noKey, spriteName,
                                    spriteLabel, num);
              })
      .Method("ShowDialogSure_Lua",
              [](T&, std::string key, engine::Variant args1, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string label, engine::Variant args2,
                 std::string labelTip, engine::Variant args3, std::string sParam, bool def) {
                // Each list is converted on its own, so a script can pass nil for one and values
                // for another, and only the nil one arrives as a null pointer.
                auto a1 = ArgList(args1), a2 = ArgList(args2), a3 = ArgList(args3);
                T::ShowDialogSure_Lua(key, Ptr(a1), type, ismode, std::move(yes), std::move(no), yesKey, noKey, label,
                                      Ptr(a2), labelTip, Ptr(a3), sParam, def);
              })
      .Method("ShowDialogTab_Lua",
              [](T&, std::string key, engine::Variant args1, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string label, engine::Variant args2,
                 std::string sParam) {
                auto a1 = ArgList(args1), a2 = ArgList(args2);
                T::ShowDialogTab_Lua(key, Ptr(a1), type, ismode, std::move(yes), std::move(no), yesKey, noKey, label,
                                     Ptr(a2), sParam);
              })
      .Method("CloseDialog", [](T&, int32_t id) { T::CloseDialog(id); })
      .Method("GetDialogByID", [](T&, int32_t id) { return T::GetDialogByID(id); })
      .Method("setDialogShowTime", [](T&, float time, bool show) { T::setDialogShowTime(time, show); })
      .Method("RefreshTime", [](T&, int32_t id, int32_t time) { return T::RefreshTime(id, time); })
      .Method("setEndOnClick", [](T&, bool yes, bool on) { T::setEndOnClick(yes, on); })
      .Method("setDialogSureShowTime", [](T&, float time, bool show) { T::setDialogSureShowTime(time, show); })
      .Method("setDialogSureEndOnClick", [](T&, bool yes, bool on) { T::setDialogSureEndOnClick(yes, on); })
      .Method("setDialogTabShowTime", [](T&, float time, bool show) { T::setDialogTabShowTime(time, show); });
}
