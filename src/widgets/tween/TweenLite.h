#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// A one-shot mover: drives its object's world or local position, world rotation or local scale
// along a line or a three-point curve for a while after a delay (or only waits), lands exactly on
// the end value, calls back and removes itself. Its times are game time, so a time scale of 0
// holds it and a mover on an inactive object jumps to where the elapsed time puts it once active
// again. One component per running motion; several may share an object.
class TweenLite : public engine::Behaviour {
  MM_OBJECT(TweenLite, engine::Behaviour)
 public:
  enum class eMoveType {
    eLine = 1,
    eBessel = 2,
    eRotate = 3,
    eCall = 4,
    eLocalLine = 5,
    eLocalScale = 6,
    eBesselRotate = 7,
  };
  using CallBack = engine::Delegate<void()>;

  TweenLite() = default;

  // A new mover on `obj` from `from` to `to`; movers already there keep running. Null, with an
  // error, without an object.
  static TweenLite* MoveTo(engine::GameObject* obj, engine::Vector3 from, engine::Vector3 to, float duration,
                           float delay, CallBack onEnd, int eType);
  // A new mover along path[0] → path[2] with path[1] as control point; a path of any other
  // length gives a mover that ends on its first frame without moving or calling back.
  static TweenLite* BesselMove(engine::GameObject* obj, const std::vector<engine::Vector3>& path, float duration,
                               float delay, CallBack onEnd, int eType);
  // Clears `obj`'s first mover, then calls back after `delay`.
  static TweenLite* DelayCall(engine::GameObject* obj, float delay, CallBack onEnd);
  // Removes the first mover on `obj` without its callback (at the end of the frame; it does
  // nothing more meanwhile).
  static void Clear(engine::GameObject* obj);

  void _moveto(engine::Vector3 from, engine::Vector3 to, float duration, float delay, CallBack onEnd, int eType);
  void _delayCall(float delay, CallBack onEnd);
  void _bessel(const std::vector<engine::Vector3>& path, float duration, float delay, CallBack onEnd, int eType);

  void Update() override;

  engine::Vector3 mFrom{0, 0, 0};
  engine::Vector3 mTo{0, 0, 0};
  engine::Vector3 mBessel{0, 0, 0};
  float mDuration = 0;
  float mStartTime = 0;
  eMoveType mType{0};
  CallBack mOnEndCall;

 private:
  static TweenLite* AddTo(engine::GameObject* obj, const char* call);
  void Apply(float t);
  void ApplyEnd();

  bool mCleared = false;
};

void ReflectTweenLite();
