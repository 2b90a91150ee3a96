#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace toolkit {
class UIWidget;
}

// Seams the loading screen keeps around classes already built (the UI facade's effect
// binding); tests install fakes. They are to be folded into direct calls.

// The UI facade's effect binding as the loading screen uses it.
class ILoadingUi {
 public:
  virtual ~ILoadingUi() = default;
  // UITools.addUIEffect(go, parent, widget). The stand-in attaches go under parent (zero
  // position, unit scale, no rotation); binding its draw order to the widget waits for the
  // effect binder.
  virtual void addUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget);
};

class MainLoopSeams {
 public:
  static ILoadingUi& LoadingUi();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetLoadingUi(ILoadingUi* s);
};
