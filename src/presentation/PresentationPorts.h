#pragma once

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

class PresentationPorts {
 public:
  static IHeadNameFov& HeadNameFov();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetHeadNameFov(IHeadNameFov* s);
};
