#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Component;
class GameObject;
}  // namespace engine
class staticRoleObject;

// Ports of the presentation: what the follow camera asks of the layers above it. Each engine
// holds one slot per port; the module that implements it installs it, tests install fakes, null
// puts the default back.

// The head displays' field-of-view scale (HeadName.FovScale), which the follow camera resets to 1
// after each scene load. The head-up display installs it; the default keeps the value.
class IHeadNameFov {
 public:
  virtual ~IHeadNameFov() = default;
  virtual void SetFovScale(float scale) { FovScale = scale; }
  float FovScale = 1;
};

// The head display of a cutscene model (the head-up display's cutscene-actor display): added to
// the model's "HeadName" child, made over the model, and its name line and speech bubble. The
// head-up display installs it; the default adds none, so models carry no display.
class ICutsceneDisplays {
 public:
  virtual ~ICutsceneDisplays() = default;
  // The display added to `headName`, or null.
  virtual engine::Component* Add(engine::GameObject& headName) {
    (void)headName;
    return nullptr;
  }
  virtual void Create(engine::Component& display, staticRoleObject& model) { (void)display, (void)model; }
  virtual void ShowHeadName(engine::Component& display, const std::string& name, int32_t style) {
    (void)display, (void)name, (void)style;
  }
  // `height` 0: the model's body height.
  virtual void ShowBubble(engine::Component& display, const std::string& text, float duration, float height) {
    (void)display, (void)text, (void)duration, (void)height;
  }
  virtual void HideBubble(engine::Component& display) { (void)display; }
};

class PresentationPorts {
 public:
  static IHeadNameFov& HeadNameFov();
  static ICutsceneDisplays& CutsceneDisplays();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetHeadNameFov(IHeadNameFov* s);
  static void SetCutsceneDisplays(ICutsceneDisplays* s);
};
