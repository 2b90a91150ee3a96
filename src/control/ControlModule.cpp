#include "control/ControlModule.h"

#include "control/ClickData.h"
#include "control/InputProjector.h"
#include "control/Joystick.h"
#include "control/KeyboardMsg.h"
#include "control/QZUIInput.h"
#include "engine/core/Engine.h"
#include "scene/SceneModule.h"
#include "startup/KeyboardPort.h"
#include "ui/UiInputPorts.h"

namespace {

// The UI's, the platform's and the start-up's seams to the input model and the keyboard state.
class ControlServices : public IUiInput, public IKeyboardMsg, public IKeyboardOperation {
 public:
  bool Exists() override { return true; }
  void Sample() override { QZUIInput::Instance()->Update(); }
  bool JoystickPressed() override { return QZUIInput::Instance()->MoveData()->IsPressed; }

  bool IsQwGameAssistant() override { return KeyboardMsg::Instance()->IsQwGameAssistant(); }
  bool IsQwKeyboad() override { return KeyboardMsg::Instance()->IsQwKeyboad(); }
  void QwGameAssistantInput(const std::string& msg) override { KeyboardMsg::Instance()->QwGameAssistantInput(msg); }
  bool CheckPlayerKey(int32_t slot) override { return KeyboardMsg::Instance()->CheckPlayerKey(slot); }

  void CreateQwKeyboardOperation() override { KeyboardMsg::Instance()->CreateQwKeyboardOperation(); }
};

void RegisterTypes() {
  ReflectClickData();
  ReflectQZUIInput();
  ReflectKeyboardMsg();
  ReflectJoystick();
  ReflectInputProjector();
}

void InstallServices(engine::Engine& engine) {
  ControlServices& services = engine.services.Get<ControlServices>();
  UiInputPorts::SetInput(&services);
  UiInputPorts::SetKeyboard(&services);
  KeyboardPort::SetKeyboard(&services);
}

}  // namespace

const engine::Module& ControlModule() {
  static const engine::Module m{"control", {&SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}
