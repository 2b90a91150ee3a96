#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "control/ClickData.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"

// The touch input model: turns the engine's touches (phones) or the mouse (desktop editors and
// player) into at most two tracked pointer records once a frame, stepped by the panel manager's
// frame step, and publishes the move record (a press that began in the joystick zone, the lower
// left of the screen), the scene record (a press elsewhere off the UI), the first tracked record
// and the zoom delta of a two-finger pinch or the mouse wheel.
class QZUIInput {
  MM_SHARED(QZUIInput)
 public:
  using Record = std::shared_ptr<ClickData>;
  // Fingers that land within this many seconds of each other start a pinch.
  static constexpr float kPinchWindow = 0.1f;
  // A single finger that jumps farther than this between frames is a new press (squared pixels).
  static constexpr float kJumpSqr = 200.0f * 200.0f;

  QZUIInput();

  // The model of the run, made on first use.
  static const std::shared_ptr<QZUIInput>& Instance();

  // The frame's step: the mouse path on desktop platforms, else the touch path.
  void Update();
  // Ends a mouse hold without a release.
  void Clear() { lastIsPress = false; }

  // The idle record while a pinch, the scripts' lock or a full-screen panel holds input back.
  const Record& MoveData() const { return Suppressed() ? emptyData : moveData; }
  const Record& SceneData() const { return Suppressed() ? emptyData : sceneData; }
  // The index in `touch` nearest to `pos` (the first of equals), -1 when there is none.
  int GetNearestTouch(engine::Vector2 pos) const;

  // Whether the joystick zone (the lower-left 0.26 x 0.45 of the screen) holds a screen point.
  static bool InJoystickZone(engine::Vector2 p);

  void UpdateDataMobile();
  void UpdateDataEditor();

  Record emptyData, moveData, sceneData;
  Record InputData;
  float DeltaScale = 0;
  bool UILock = false;
  engine::Vector2 clickPosition{0, 0};
  bool lastIsPress = false;
  std::vector<Record> datas;
  std::vector<engine::Vector2> touch;
  int32_t lastTouchCount = 0;
  float lastTouchScale = 0;
  float firstTouchScaleTime = 0;
  bool isTouchScale = false;
  bool lastIsTouchScale = false;

 private:
  bool Suppressed() const;
  void NewRecord();
  // More than two fingers: the frame's one-shot flags end, held records stay as they are.
  void SkipCrowdedFrame();
  static void FreeAreaClicked();

  static inline engine::PerEngine<std::shared_ptr<QZUIInput>> instance;
};

void ReflectQZUIInput();
