#pragma once

#include <functional>
#include <string_view>

namespace engine {
class GameObject;
}
class UIPanelBase;

// Ports of the UI framework: what it owns and the modules above it fill (native panel classes,
// the components later services add to the panel manager's object, the start-up chain the
// language panel drives). Each engine holds its own, except the native panel table, which the
// classes declare once per process with their reflection.

// What the language panel needs of the start-up chain (GameEnter), which lies above the UI
// framework. The start-up installs itself; the default acts as if the start-up has finished.
class IStartupChain {
 public:
  virtual ~IStartupChain() = default;
  // GameEnter.Instance exists and is enabled: the start-up chain is running.
  virtual bool StartupRunning() { return false; }
  // GameEnter.Instance.begin_loading(): the language manager, the loading screen and the
  // dialog panel.
  virtual void begin_loading() {}
};

class UiPorts {
 public:
  static IStartupChain& StartupChain();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetStartupChain(IStartupChain* s);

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
};
