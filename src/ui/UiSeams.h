#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}
class UIPanelBase;

// Services of classes the panel manager uses that are not built yet. Each real class installs
// itself with the setter when it lands; tests install fakes. A setter given null puts the
// stand-in back. The stand-ins behave as if the service did not exist.

// QZUIInput: the touch input model's per-frame sampling.
class IUiInput {
 public:
  virtual ~IUiInput() = default;
  virtual bool Exists() { return false; }
  virtual void Sample() {}
};

// KeyboardMsg.IsQwGameAssistant.
class IKeyboardMsg {
 public:
  virtual ~IKeyboardMsg() = default;
  virtual bool IsQwGameAssistant() { return false; }
};

// CameraManager.bPlayCutScene and SceneManager.BeginBlur / EndBlur.
class ISceneBlur {
 public:
  virtual ~ISceneBlur() = default;
  virtual bool CutScenePlaying() { return false; }
  virtual bool SceneManagerExists() { return false; }
  virtual void BeginBlur(uint32_t uniqueId, int32_t degree) {
    (void)uniqueId;
    (void)degree;
  }
  virtual void EndBlur(uint32_t uniqueId) { (void)uniqueId; }
};

// UITools: its existence (the back key waits for it) and the UI resource counts.
class IUiFacade {
 public:
  virtual ~IUiFacade() = default;
  virtual bool Exists() { return false; }
  virtual void AddResCount(std::string_view path) { (void)path; }
  virtual void DeleteResCount(std::string_view path) { (void)path; }
};

// UIDialog and its three sibling families, as the back key needs them.
class IUiDialogs {
 public:
  virtual ~IUiDialogs() = default;
  // UIDialog.Instance exists.
  virtual bool Exists() { return false; }
  // <family>.Instance.Destriyself(child); family is "UIDialog", "UIDialogEx", ...
  virtual void Destriyself(std::string_view family, engine::GameObject* child) {
    (void)family;
    (void)child;
  }
  // The modal yes/no quit question ("quitgame", "ok", "cancel"), drawn above every layer.
  virtual void AskQuit(std::function<void()> yes, std::function<void()> no) {
    (void)yes;
    (void)no;
  }
};

class UiSeams {
 public:
  static IUiInput& Input();
  static IKeyboardMsg& Keyboard();
  static ISceneBlur& Blur();
  static IUiFacade& Facade();
  static IUiDialogs& Dialogs();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IUiInput* s);
  static void SetKeyboard(IKeyboardMsg* s);
  static void SetBlur(ISceneBlur* s);
  static void SetFacade(IUiFacade* s);
  static void SetDialogs(IUiDialogs* s);

  // The native panel classes add their component to a new panel object; by panel name.
  using NativePanelFactory = std::function<UIPanelBase*(engine::GameObject&)>;
  static void SetNativePanel(std::string_view name, NativePanelFactory factory);
  // Null when no native class is installed for that name.
  static const NativePanelFactory* NativePanel(std::string_view name);

  static void ResetAll();
};
