/*
 * Implements the scalar helpers that need more than one expression: wrapping, angles, stepping,
 * rounding, damping and powers of two. The angle functions work in degrees and rest on DeltaAngle,
 * which rests on Repeat. SmoothDamp keeps its state in the caller's velocity variable, so the same
 * variable must be passed on each step.
 */
#include "engine/math/Mathf.h"

#include <climits>

namespace engine {

namespace {

// Float to int without undefined behaviour on out-of-range values.
int SaturateToInt(float f) {
  if (std::isnan(f)) return 0;
  // As a float this constant is 2147483648, one more than INT_MAX, so equality must saturate too.
  if (f >= 2147483647.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

}  // namespace

float Mathf::Min(std::initializer_list<float> values) {
  if (values.size() == 0) return 0;
  float m = *values.begin();
  for (float v : values) m = v < m ? v : m;
  return m;
}

float Mathf::Max(std::initializer_list<float> values) {
  if (values.size() == 0) return 0;
  float m = *values.begin();
  for (float v : values) m = v > m ? v : m;
  return m;
}

float Mathf::Repeat(float t, float length) {
  // Floor makes negatives wrap upwards: -30 with length 360 gives 330. The clamp catches rounding
  // at the ends.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2);
  // With length 3, t = 4 stays 4 after wrapping at 6 and folds back to 3 - 1 = 2.
  return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
  // From 350 to 10 the raw -340 wraps to 20; from 10 to 350 the 340 becomes -20.
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Within reach the caller's own target is returned, not its equivalent near current.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::Round(float f) {
  const float r = std::round(f);  // halves away from zero
  // An exact half is rounded at half size and doubled: 2.5 becomes 1.25, then 1, then 2.
  if (Abs(f - std::trunc(f)) == 0.5f) return 2.0f * std::round(f * 0.5f);
  return r;
}

int Mathf::RoundToInt(float f) { return SaturateToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

bool Mathf::Approximately(float a, float b) {
  // The tolerance grows with the larger value; the Epsilon term keeps it above zero, so 0 equals 0
  // under the strict comparison.
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  // With no time passing the overshoot guard below would divide by zero.
  if (!(deltaTime > 0)) return current;
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of e^-x.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed; target then moves to match the shortened distance,
  // which is why originalTo was saved.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = (output - originalTo) / deltaTime;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  // Picks the turn of target nearest to current, so the result may leave 0..360.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value > (1 << 30)) return 1 << 30;
  // Subtracting 1 lets an exact power map to itself. The shifts fill all bits below the highest: 5
  // becomes 4, then 7, then 8.
  unsigned v = static_cast<unsigned>(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  const int next = NextPowerOfTwo(value);
  const int prev = next >> 1;
  // A tie goes up: 6 lies between 4 and 8 and gives 8.
  return (next - value) <= (value - prev) && next >= value ? next : prev;
}

}  // namespace engine
