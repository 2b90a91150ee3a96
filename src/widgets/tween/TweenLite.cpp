/*
 * Each motion is a component of its own that stores its end points, type and absolute start time,
 * then works out its position afresh every frame from the clock. The static calls add and fill the
 * component; Update waits out the delay, applies the fraction, and at the end writes the final
 * value, retires the component and calls back. mCleared marks a mover as finished in the time
 * before its destruction takes effect.
 */
#include "widgets/tween/TweenLite.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"

using engine::GameObject;
using engine::Vector3;

namespace {

Vector3 Line(Vector3 from, Vector3 to, float t) { return from * (1 - t) + to * t; }

Vector3 Curve(Vector3 from, Vector3 control, Vector3 to, float t) {
  const float u = 1 - t;
  return from * (u * u) + control * (2 * u * t) + to * (t * t);
}

}  // namespace

TweenLite* TweenLite::AddTo(GameObject* obj, const char* call) {
  if (!obj) {
    engine::LogError(std::string("TweenLite.") + call + ": no object to move");
    return nullptr;
  }
  return obj->AddComponent<TweenLite>();
}

TweenLite* TweenLite::MoveTo(GameObject* obj, Vector3 from, Vector3 to, float duration, float delay, CallBack onEnd,
                             int eType) {
  TweenLite* mover = AddTo(obj, "MoveTo");
  if (mover) mover->_moveto(from, to, duration, delay, std::move(onEnd), eType);
  return mover;
}

TweenLite* TweenLite::BesselMove(GameObject* obj, const std::vector<Vector3>& path, float duration, float delay,
                                 CallBack onEnd, int eType) {
  TweenLite* mover = AddTo(obj, "BesselMove");
  if (mover) mover->_bessel(path, duration, delay, std::move(onEnd), eType);
  return mover;
}

TweenLite* TweenLite::DelayCall(GameObject* obj, float delay, CallBack onEnd) {
  // Must come before AddTo, or the new mover itself could be the one removed.
  Clear(obj);
  TweenLite* mover = AddTo(obj, "DelayCall");
  if (mover) mover->_delayCall(delay, std::move(onEnd));
  return mover;
}

void TweenLite::Clear(GameObject* obj) {
  if (!obj) return;
  if (TweenLite* mover = obj->GetComponent<TweenLite>()) {
    // Destruction waits for the end of the frame, so the flag keeps an Update still due from
    // moving the object or calling back.
    mover->mCleared = true;
    engine::Object::Destroy(mover);
  }
}

void TweenLite::_moveto(Vector3 from, Vector3 to, float duration, float delay, CallBack onEnd, int eType) {
  mFrom = from;
  mTo = to;
  mDuration = duration;
  // The number is not checked. An unknown type moves nothing, but still waits and calls back.
  mType = static_cast<eMoveType>(eType);
  mOnEndCall = std::move(onEnd);
  // With a delay of 1 and a duration of 2 set at time 10, the start is 11, a frame at 12 gives t =
  // 0.5, and the first frame at 13 or later ends it.
  mStartTime = engine::Time::time() + delay;
}

void TweenLite::_delayCall(float delay, CallBack onEnd) {
  mType = eMoveType::eCall;
  mDuration = 0;
  mOnEndCall = std::move(onEnd);
  mStartTime = engine::Time::time() + delay;
}

void TweenLite::_bessel(const std::vector<Vector3>& path, float duration, float delay, CallBack onEnd, int eType) {
  if (path.size() != 3) return;  // left empty: it ends on its first frame
  _moveto(path[0], path[2], duration, delay, std::move(onEnd), eType);
  // Only the two curve types read this point; the straight types ignore it.
  mBessel = path[1];
}

void TweenLite::Apply(float t) {
  engine::Transform* trans = transform();
  switch (mType) {
    case eMoveType::eLine: trans->set_position(Line(mFrom, mTo, t)); break;
    case eMoveType::eBessel: trans->set_position(Curve(mFrom, mBessel, mTo, t)); break;
    // Angles are blended as plain numbers, not by the shortest turn: from 350 to 10 passes through
    // 180.
    case eMoveType::eRotate: trans->set_rotation(engine::Quaternion::Euler(Line(mFrom, mTo, t))); break;
    case eMoveType::eLocalLine: trans->set_localPosition(Line(mFrom, mTo, t)); break;
    case eMoveType::eLocalScale: trans->set_localScale(Line(mFrom, mTo, t)); break;
    case eMoveType::eBesselRotate:
      trans->set_rotation(engine::Quaternion::Euler(Curve(mFrom, mBessel, mTo, t)));
      break;
    default: break;  // eCall and unknown types drive nothing
  }
}

// Frames seldom fall exactly on the end time, so the target is written directly instead of through
// a fraction.
void TweenLite::ApplyEnd() {
  engine::Transform* trans = transform();
  switch (mType) {
    case eMoveType::eLine:
    case eMoveType::eBessel: trans->set_position(mTo); break;
    case eMoveType::eRotate:
    case eMoveType::eBesselRotate: trans->set_rotation(engine::Quaternion::Euler(mTo)); break;
    case eMoveType::eLocalLine: trans->set_localPosition(mTo); break;
    case eMoveType::eLocalScale: trans->set_localScale(mTo); break;
    default: break;
  }
}

void TweenLite::Update() {
  if (mCleared) return;
  const float elapsed = engine::Time::time() - mStartTime;
  // During the delay the object stays where it is; it is not placed at mFrom beforehand.
  if (elapsed < 0) return;
  // Keeps the division from a zero duration. Anything under a millisecond goes straight to the end
  // value.
  if (mDuration >= 0.001f) {
    const float t = elapsed / mDuration;
    if (t < 1) {
      Apply(t);
      return;
    }
  }
  ApplyEnd();
  mCleared = true;  // ends once, even if the callback clears or destroys
  // Only scheduled here, so mOnEndCall can still be called on the next line.
  engine::Object::Destroy(this);
  if (mOnEndCall) mOnEndCall();
}

// What the scripts reach: the four static calls and the move types.
void ReflectTweenLite() {
  using engine::Reflect;
  // The fields are read-only for scripts, which start and stop movers through the static calls.
  Reflect<TweenLite>()
      .Field("mFrom", &TweenLite::mFrom, engine::LuaRead)
      .Field("mTo", &TweenLite::mTo, engine::LuaRead)
      .Field("mBessel", &TweenLite::mBessel, engine::LuaRead)
      .Field("mDuration", &TweenLite::mDuration, engine::LuaRead)
      .Field("mStartTime", &TweenLite::mStartTime, engine::LuaRead)
      .Static("MoveTo", &TweenLite::MoveTo)
      .Static("BesselMove", &TweenLite::BesselMove)
      .Static("DelayCall", &TweenLite::DelayCall)
      .Static("Clear", &TweenLite::Clear)
      .Enum<TweenLite::eMoveType>("eMoveType", {{"eLine", TweenLite::eMoveType::eLine},
                                                {"eBessel", TweenLite::eMoveType::eBessel},
                                                {"eRotate", TweenLite::eMoveType::eRotate},
                                                {"eCall", TweenLite::eMoveType::eCall},
                                                {"eLocalLine", TweenLite::eMoveType::eLocalLine},
                                                {"eLocalScale", TweenLite::eMoveType::eLocalScale},
                                                {"eBesselRotate", TweenLite::eMoveType::eBesselRotate}});
}
