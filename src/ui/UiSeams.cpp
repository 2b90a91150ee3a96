#include "ui/UiSeams.h"

#include <map>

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

std::map<std::string, UiSeams::NativePanelFactory, std::less<>>& NativePanels() {
  static std::map<std::string, UiSeams::NativePanelFactory, std::less<>> m;
  return m;
}

}  // namespace

IUiInput& UiSeams::Input() { return input.get(); }
IKeyboardMsg& UiSeams::Keyboard() { return keyboard.get(); }
ISceneBlur& UiSeams::Blur() { return blur.get(); }
IUiFacade& UiSeams::Facade() { return facade.get(); }
IUiDialogs& UiSeams::Dialogs() { return dialogs.get(); }

void UiSeams::SetInput(IUiInput* s) { input.current = s; }
void UiSeams::SetKeyboard(IKeyboardMsg* s) { keyboard.current = s; }
void UiSeams::SetBlur(ISceneBlur* s) { blur.current = s; }
void UiSeams::SetFacade(IUiFacade* s) { facade.current = s; }
void UiSeams::SetDialogs(IUiDialogs* s) { dialogs.current = s; }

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

void UiSeams::ResetAll() {
  input.current = nullptr;
  keyboard.current = nullptr;
  blur.current = nullptr;
  facade.current = nullptr;
  dialogs.current = nullptr;
  NativePanels().clear();
}
