#pragma once

#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"

// One pointer's press state in screen pixels (origin at the lower-left corner), with the flags of
// the current frame. The double-click detector is one for the whole input (one per run), shared
// by every record.
class ClickData {
  MM_SHARED(ClickData)
 public:
  // The double-click window, in seconds of game time.
  static constexpr float DBCLICKTM = 0.45f;
  // A press released sooner than this is a click.
  static constexpr float kClickTime = 0.3f;
  // Where new records and the joystick rest before the first touch.
  static constexpr engine::Vector2 kRestPoint{230, 260};

  bool IsValid = false;
  bool IsMove = false;
  float ClickTime = 0;
  bool IsPressed = false;
  bool IsClick = false;
  bool IsRaise = false;
  bool IsClickEvent = false;
  bool IsCovered = false;
  engine::Vector2 Position = kRestPoint;
  engine::Vector2 ClickPosition = kRestPoint;
  engine::Vector2 InputPosition{0, 0};

  // The class-wide detector of the current run.
  struct DoubleClick {
    float DBClickTime = 0;
    bool IsDoubleClick = false;
    bool waitDBClick = false;
  };
  static DoubleClick& Detector() { return detector.value(); }

  // Clears the frame's flags (not validity, times or positions).
  void UpdateInit();
  // Records a press at the current game time.
  void OnClick();
  // Records a release at the current game time.
  void OnRaise();

  // The UI hit test: a UI widget with a collider lies under the screen point.
  static bool OverWidget(engine::Vector2 p);

 private:
  static inline engine::PerEngine<DoubleClick> detector;
};

void ReflectClickData();
