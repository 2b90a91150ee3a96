#pragma once

#include <functional>
#include <string_view>

namespace engine {
class GameObject;
}

// Seams the panel manager keeps around classes of its own library (the UITools facade and the
// dialog families): the facade installs itself when it is made, the dialogs when a dialog panel
// wakes; tests install fakes. They are to be folded into direct calls.

// UITools: its existence (the back key waits for it), the UI resource counts and the descendant
// lookup by name.
class IUiFacade {
 public:
  virtual ~IUiFacade() = default;
  virtual bool Exists() { return false; }
  virtual void AddResCount(std::string_view path) { (void)path; }
  virtual void DeleteResCount(std::string_view path) { (void)path; }
  // UITools.FindGameObject: the first object of that name in a pre-order walk that starts with
  // `go` itself (inactive ones included); null when `go` is null or nothing matches.
  virtual engine::GameObject* FindGameObject(engine::GameObject* go, std::string_view name);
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
  static IUiFacade& Facade();
  static IUiDialogs& Dialogs();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetFacade(IUiFacade* s);
  static void SetDialogs(IUiDialogs* s);
};
