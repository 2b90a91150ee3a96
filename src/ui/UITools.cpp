// The facade object itself: creation, scale and root size, panels, lookups by name, the UI
// reference counts and the loads made on a panel's behalf.
#include "ui/UITools.h"

#include <exception>

#include "core/LogManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIRoot.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "engine/core/Services.h"
#include "ui/UiSeams.h"

namespace {

std::shared_ptr<UITools>& Slot() { return engine::Services::Current().Get<std::shared_ptr<UITools>>(); }

UIPanelBase* RegisteredPanel(const std::string& name) {
  UIManager* m = UIManager::Instance.get();
  return m ? m->GetPanel(name) : nullptr;
}

toolkit::UIRoot* FirstRoot() {
  std::vector<toolkit::UIRoot*> roots = toolkit::UIRoot::list();
  return roots.empty() ? nullptr : roots.front();
}

// One callback for every SetAnimator call: the context is the animator.
void OnAnimatorLoaded(engine::Variant contex, engine::Object* asset) {
  auto* animator = dynamic_cast<engine::Animator*>(contex.ToObject());
  if (!animator || !asset) return;
  animator->set_runtimeAnimatorController(dynamic_cast<engine::RuntimeAnimatorController*>(asset));
}

}  // namespace

const std::shared_ptr<UITools>& UITools::Instance() {
  std::shared_ptr<UITools>& slot = Slot();
  if (!slot) {
    slot = std::make_shared<UITools>();
    // Only the single facade serves the panel manager; one a script constructs does not.
    UiSeams::SetFacade(slot.get());
  }
  return slot;
}

void UITools::set_Instance(std::shared_ptr<UITools> instance) {
  if (!instance) {
    LogManager::LogError("UITools.Instance cannot be set to nil; the facade stays");
    return;
  }
  Slot() = std::move(instance);
  UiSeams::SetFacade(Slot().get());
}

void UITools::ResetInstance() { Slot().reset(); }

UITools::UITools() { CaculateScale(); }

UITools::~UITools() {
  if (&UiSeams::Facade() == this) UiSeams::SetFacade(nullptr);
}

void UITools::CaculateScale() {
  if (engine::Engine::Current() == nullptr) return;
  toolkit::UIRoot* root = FirstRoot();
  if (!root || root->manualWidth == 0) return;
  UIScale = static_cast<float>(engine::Screen::width()) / static_cast<float>(root->manualWidth);
}

engine::Vector2 UITools::GetRootSize() {
  if (engine::Engine::Current() == nullptr) return {0, 0};
  toolkit::UIRoot* root = FirstRoot();
  if (!root) return {0, 0};
  return {static_cast<float>(root->manualWidth), static_cast<float>(root->manualHeight)};
}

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
    if (!root || name.empty()) continue;
    if (engine::Transform* hit = root->transform()->Find(name); hit && hit != root->transform())
      return hit->gameObject();
  }
  return nullptr;
}

void UITools::AddResCount(std::string_view path) {
  ++UIResCount.try_emplace(engine::ToLowerInvariant(path), 0).first->second;
}

void UITools::DeleteResCount(std::string_view path) {
  std::string key = engine::ToLowerInvariant(path);
  auto it = UIResCount.find(key);
  if (it == UIResCount.end()) return;
  if (--it->second >= 1) return;
  UIResCount.erase(it);
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->ReleaseRes(key);
}

void UITools::LoadRes(const std::string& name, const std::string& path, engine::Variant contex,
                      AsyncLoadCallBack callback) {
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

void UITools::SetAnimator(engine::GameObject* obj, const std::string& animPath) {
  if (!obj) return;
  try {
    auto* animator = obj->GetComponent<engine::Animator>();
    if (!animator) animator = obj->AddComponent<engine::Animator>();
    ResourceManager* rm = ResourceManager::Instance.get();
    if (!rm) throw std::runtime_error("UITools.SetAnimator: no resource manager to load " + animPath);
    rm->Load(animPath, true, engine::Variant(animator), AsyncLoadCallBack(&OnAnimatorLoaded));
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}
