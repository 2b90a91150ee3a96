#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"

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

// UITools: its existence (the back key waits for it), the UI resource counts, the descendant
// lookup by name and the label filler the native panels use.
class IUiFacade {
 public:
  virtual ~IUiFacade() = default;
  virtual bool Exists() { return false; }
  virtual void AddResCount(std::string_view path) { (void)path; }
  virtual void DeleteResCount(std::string_view path) { (void)path; }
  // UITools.FindGameObject: the first object of that name in a pre-order walk that starts with
  // `go` itself (inactive ones included); null when `go` is null or nothing matches.
  virtual engine::GameObject* FindGameObject(engine::GameObject* go, std::string_view name);
  // UITools.FillLabel(labelObj, keyWord): the object's label shows the localised text of the key.
  virtual void FillLabel(engine::GameObject* labelObj, std::string_view keyWord);
};

// SystemSetting.GetCurUIEffectQulity: the panels' open animation runs only at quality 1.
class IUiEffectSetting {
 public:
  virtual ~IUiEffectSetting() = default;
  // The stand-in has no UI effects.
  virtual int32_t GetCurUIEffectQulity() { return 0; }
};

// TweenLite.MoveTo(obj, from, to, duration, delay, onEnd, eType). The stand-in starts no tween,
// so the object stays where it is.
class ITweenLite {
 public:
  // Move type: the local position moves linearly from `from` to `to`.
  static constexpr int32_t eLocalLine = 5;
  virtual ~ITweenLite() = default;
  virtual void MoveTo(engine::GameObject* obj, const engine::Vector3& from, const engine::Vector3& to, float duration,
                      float delay, std::function<void()> onEnd, int32_t eType) {
    (void)obj;
    (void)from;
    (void)to;
    (void)duration;
    (void)delay;
    (void)onEnd;
    (void)eType;
  }
};

// The LoadAndPlayEffect component on the panel manager's object.
class ILoadAndPlayEffect {
 public:
  virtual ~ILoadAndPlayEffect() = default;
  // The object carries a LoadAndPlayEffect.
  virtual bool IsOn(engine::GameObject& managerObject) {
    (void)managerObject;
    return false;
  }
  // LoadAndPlayEffect.Play(prefabPath, timeValue, pos) of that object's component.
  virtual void Play(engine::GameObject& managerObject, std::string_view prefabPath, float timeValue,
                    const engine::Vector3& pos) {
    (void)managerObject;
    (void)prefabPath;
    (void)timeValue;
    (void)pos;
  }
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
  static IUiEffectSetting& Setting();
  static ITweenLite& Tween();
  static ILoadAndPlayEffect& PanelEffect();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IUiInput* s);
  static void SetKeyboard(IKeyboardMsg* s);
  static void SetBlur(ISceneBlur* s);
  static void SetFacade(IUiFacade* s);
  static void SetDialogs(IUiDialogs* s);
  static void SetSetting(IUiEffectSetting* s);
  static void SetTween(ITweenLite* s);
  static void SetPanelEffect(ILoadAndPlayEffect* s);

  // The native panel classes add their component to a new panel object; by panel name.
  using NativePanelFactory = std::function<UIPanelBase*(engine::GameObject&)>;
  static void SetNativePanel(std::string_view name, NativePanelFactory factory);
  // Null when no native class is installed for that name.
  static const NativePanelFactory* NativePanel(std::string_view name);

  // The components of later services that the panel manager adds to its own object when it is
  // created, by class name ("GameNotification", "ItemFlyEffectManager", "LoadAndPlayEffect",
  // "UIShare"). Each real class installs its factory; a name without one is left out.
  using ManagerComponentFactory = std::function<void(engine::GameObject&)>;
  static void SetManagerComponent(std::string_view name, ManagerComponentFactory factory);
  // Null when no class is installed for that name.
  static const ManagerComponentFactory* ManagerComponent(std::string_view name);

  static void ResetAll();
};
