#include "ui/UiSeams.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Transform.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"

namespace {

struct Slots {
  engine::ServiceSlot<IUiInput> input;
  engine::ServiceSlot<IKeyboardMsg> keyboard;
  engine::ServiceSlot<ISceneBlur> blur;
  engine::ServiceSlot<IUiFacade> facade;
  engine::ServiceSlot<IUiDialogs> dialogs;
  engine::ServiceSlot<IUiEffectSetting> setting;
  engine::ServiceSlot<ITweenLite> tween;
  engine::ServiceSlot<ILoadAndPlayEffect> panelEffect;
};

Slots& Seams() {
  static Slots s;
  return s;
}

// Factories by name; an empty factory removes the name.
template <class Factory>
class FactoryTable {
 public:
  void Set(std::string_view name, Factory factory) {
    if (factory)
      byName_[std::string(name)] = std::move(factory);
    else if (auto it = byName_.find(name); it != byName_.end())
      byName_.erase(it);
  }
  const Factory* Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
  }
  void Clear() { byName_.clear(); }

 private:
  std::map<std::string, Factory, std::less<>> byName_;
};

FactoryTable<UiSeams::NativePanelFactory>& NativePanels() {
  static FactoryTable<UiSeams::NativePanelFactory> t;
  return t;
}

FactoryTable<UiSeams::ManagerComponentFactory>& ManagerComponents() {
  static FactoryTable<UiSeams::ManagerComponentFactory> t;
  return t;
}

engine::GameObject* FindPreOrder(engine::GameObject* go, std::string_view name) {
  if (go->name() == name) return go;
  engine::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (engine::GameObject* hit = FindPreOrder(t->GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

}  // namespace

engine::GameObject* IUiFacade::FindGameObject(engine::GameObject* go, std::string_view name) {
  return go ? FindPreOrder(go, name) : nullptr;
}

void IUiFacade::FillLabel(engine::GameObject* labelObj, std::string_view keyWord) {
  if (!labelObj) return;
  if (auto* label = labelObj->GetComponent<toolkit::UILabel>()) label->set_text(UITools::GetString(keyWord));
}

IUiInput& UiSeams::Input() { return Seams().input.get(); }
IKeyboardMsg& UiSeams::Keyboard() { return Seams().keyboard.get(); }
ISceneBlur& UiSeams::Blur() { return Seams().blur.get(); }
IUiFacade& UiSeams::Facade() { return Seams().facade.get(); }
IUiDialogs& UiSeams::Dialogs() { return Seams().dialogs.get(); }
IUiEffectSetting& UiSeams::Setting() { return Seams().setting.get(); }
ITweenLite& UiSeams::Tween() { return Seams().tween.get(); }
ILoadAndPlayEffect& UiSeams::PanelEffect() { return Seams().panelEffect.get(); }

void UiSeams::SetInput(IUiInput* s) { Seams().input.set(s); }
void UiSeams::SetKeyboard(IKeyboardMsg* s) { Seams().keyboard.set(s); }
void UiSeams::SetBlur(ISceneBlur* s) { Seams().blur.set(s); }
void UiSeams::SetFacade(IUiFacade* s) { Seams().facade.set(s); }
void UiSeams::SetDialogs(IUiDialogs* s) { Seams().dialogs.set(s); }
void UiSeams::SetSetting(IUiEffectSetting* s) { Seams().setting.set(s); }
void UiSeams::SetTween(ITweenLite* s) { Seams().tween.set(s); }
void UiSeams::SetPanelEffect(ILoadAndPlayEffect* s) { Seams().panelEffect.set(s); }

void UiSeams::SetNativePanel(std::string_view name, NativePanelFactory factory) {
  NativePanels().Set(name, std::move(factory));
}

const UiSeams::NativePanelFactory* UiSeams::NativePanel(std::string_view name) { return NativePanels().Find(name); }

void UiSeams::SetManagerComponent(std::string_view name, ManagerComponentFactory factory) {
  ManagerComponents().Set(name, std::move(factory));
}

const UiSeams::ManagerComponentFactory* UiSeams::ManagerComponent(std::string_view name) {
  return ManagerComponents().Find(name);
}

void UiSeams::ResetAll() {
  Seams() = Slots{};
  NativePanels().Clear();
  ManagerComponents().Clear();
}
