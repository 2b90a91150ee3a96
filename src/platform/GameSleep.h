#pragma once

#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"

// Idle dimming: after two minutes without input the screen goes down to 60/255 of the phone's
// brightness, and the next touch or key gives it back. It also reports the first full-screen
// touch after the scripts arm the report (Lua "SystemCallBackFunction.OnTouchScreen"), once more
// than 0.3 s of input-free time has passed since arming. The main loop drives it through the
// start-up's IGameSleep port; the scripts arm it through the UI's IFullScreenTouch port. One per
// engine. Only an Android phone has a brightness to change: elsewhere the screen "sleeps" and
// wakes the same way without a Java call.
class GameSleep : public IGameSleep, public IFullScreenTouch {
 public:
  static constexpr float kSleepAfter = 120.0f;  // s without input
  static constexpr float kGuideDelay = 0.3f;    // s of input-free time before a touch reports
  static constexpr float kDimFactor = 60.0f;    // the dimmed brightness is fraction x this

  static GameSleep& Instance();

  // A frame without input, with its delta time.
  void OnUpdate(float time) override;
  // A frame with input.
  void Reset() override;
  // Pause, resume and quit: reports an armed touch and wakes; `state` is not used.
  void SetState(bool state) override;
  void setFullTouchState(bool state) override;

  // What the run did: times dimmed (with the brightness asked for last) and woken from a dim.
  struct Tally {
    int dims = 0;
    int wakes = 0;
    float dimmedTo = 0;
    float dimmedFrom = 0;  // the brightness read, 0..255
  };
  const Tally& tally() const { return tally_; }

  float escapeTime = 0;
  float escapeGuideTime = 0;
  bool bSleeping = false;
  float curScreenHeightness = -1;
  bool bFullTrigger = false;

 private:
  void Dim();
  void Wake();
  void ReportTouch();
  Tally tally_;
};
