#pragma once

// Pending stand-ins of the core runtime: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending presentation (SystemSetting): SystemSetting.MaxWidth (the UI design width in pixels), and the
// UIAnchor.FullPhoneScreenOffset it sets.
class IScreenInset {
 public:
  virtual ~IScreenInset() = default;
  // The stand-in answers the engine's screen width.
  virtual int MaxWidth();
  virtual float FullPhoneScreenOffset() { return offset_; }
  virtual void SetFullPhoneScreenOffset(float offset) { offset_ = offset; }

 private:
  float offset_ = 0;
};

class CorePending {
 public:
  static IScreenInset& ScreenInset();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetScreenInset(IScreenInset* s);
};
