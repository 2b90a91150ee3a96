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

// Seams the loading screen keeps around classes already built (the UI facade's label filling
// and effect binding); tests install fakes. They are to be folded into
// direct calls.

// The UI facade's label filling and effect binding as the loading screen uses them.
class ILoadingUi {
 public:
  virtual ~ILoadingUi() = default;
  // UITools.FillLabel(labelObj, keyWord, appendStr). The stand-in shows the localised text,
  // with the comma-separated pieces of appendStr formatted into its placeholders when their
  // numbers match and appended otherwise.
  virtual void FillLabel(engine::GameObject* labelObj, std::string_view keyWord, std::string_view appendStr);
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
