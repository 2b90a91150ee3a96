#include "ui/UiSeams.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"

namespace {

template <class I>
struct Slot {
  I standIn;
  I* current = nullptr;
  I& get() { return current ? *current : standIn; }
};

Slot<IUiInput> input;
Slot<IKeyboardMsg> keyboard;
Slot<ISceneBlur> blur;
Slot<IUiFacade> facade;
Slot<IUiDialogs> dialogs;
Slot<IUiEffectSetting> setting;
Slot<ITweenLite> tween;
Slot<ILoadAndPlayEffect> panelEffect;

std::map<std::string, UiSeams::NativePanelFactory, std::less<>>& NativePanels() {
  static std::map<std::string, UiSeams::NativePanelFactory, std::less<>> m;
  return m;
}

std::map<std::string, UiSeams::ManagerComponentFactory, std::less<>>& ManagerComponents() {
  static std::map<std::string, UiSeams::ManagerComponentFactory, std::less<>> m;
  return m;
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

IUiInput& UiSeams::Input() { return input.get(); }
IKeyboardMsg& UiSeams::Keyboard() { return keyboard.get(); }
ISceneBlur& UiSeams::Blur() { return blur.get(); }
IUiFacade& UiSeams::Facade() { return facade.get(); }
IUiDialogs& UiSeams::Dialogs() { return dialogs.get(); }
IUiEffectSetting& UiSeams::Setting() { return setting.get(); }
ITweenLite& UiSeams::Tween() { return tween.get(); }
ILoadAndPlayEffect& UiSeams::PanelEffect() { return panelEffect.get(); }

void UiSeams::SetInput(IUiInput* s) { input.current = s; }
void UiSeams::SetKeyboard(IKeyboardMsg* s) { keyboard.current = s; }
void UiSeams::SetBlur(ISceneBlur* s) { blur.current = s; }
void UiSeams::SetFacade(IUiFacade* s) { facade.current = s; }
void UiSeams::SetDialogs(IUiDialogs* s) { dialogs.current = s; }
void UiSeams::SetSetting(IUiEffectSetting* s) { setting.current = s; }
void UiSeams::SetTween(ITweenLite* s) { tween.current = s; }
void UiSeams::SetPanelEffect(ILoadAndPlayEffect* s) { panelEffect.current = s; }

void UiSeams::SetNativePanel(std::string_view name, NativePanelFactory factory) {
  if (factory)
    NativePanels()[std::string(name)] = std::move(factory);
  else if (auto it = NativePanels().find(name); it != NativePanels().end())
    NativePanels().erase(it);
}

const UiSeams::NativePanelFactory* UiSeams::NativePanel(std::string_view name) {
  auto it = NativePanels().find(name);
  return it == NativePanels().end() ? nullptr : &it->second;
}

void UiSeams::SetManagerComponent(std::string_view name, ManagerComponentFactory factory) {
  if (factory)
    ManagerComponents()[std::string(name)] = std::move(factory);
  else if (auto it = ManagerComponents().find(name); it != ManagerComponents().end())
    ManagerComponents().erase(it);
}

const UiSeams::ManagerComponentFactory* UiSeams::ManagerComponent(std::string_view name) {
  auto it = ManagerComponents().find(name);
  return it == ManagerComponents().end() ? nullptr : &it->second;
}

void UiSeams::ResetAll() {
  input.current = nullptr;
  keyboard.current = nullptr;
  blur.current = nullptr;
  facade.current = nullptr;
  dialogs.current = nullptr;
  setting.current = nullptr;
  tween.current = nullptr;
  panelEffect.current = nullptr;
  NativePanels().clear();
  ManagerComponents().clear();
}
