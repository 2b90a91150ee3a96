#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// The four words of a xorshift128 generator. Saving and restoring them replays a stream exactly.
struct RandomState {
  std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  friend bool operator==(const RandomState&, const RandomState&) = default;
};

// Xorshift128 (Marsaglia: t = s0 ^ (s0 << 11); shift the words down; s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8)).
//
// Seeding, fixed so that every client draws the same stream from the same seed:
// a splitmix32 counter starts at the seed's two's-complement bits; each of s0, s1, s2, s3 in turn is
//   c += 0x9E3779B9; z = c; z = (z ^ (z >> 16)) * 0x85EBCA6B; z = (z ^ (z >> 13)) * 0xC2B2AE35; z ^ (z >> 16)
// and an all-zero result (which xorshift cannot leave) becomes s0 = 1.
class RandomGenerator {
 public:
  // Seeded from the device clock.
  RandomGenerator();
  explicit RandomGenerator(std::int32_t seed);
  // A seed drawn from the device clock; two drawn in the same millisecond still differ.
  static std::int32_t SeedFromClock();

  void InitState(std::int32_t seed);
  RandomState state() const { return state_; }
  void setState(const RandomState& s);

  std::uint32_t NextUInt();
  // Uniform in [0, 1], both ends reachable (23 bits over 2^23 - 1 steps).
  float value();
  // lo..hi-1; lo when hi <= lo.
  int Range(int lo, int hi);
  // Between a and b, both ends included; a > b is allowed.
  float Range(float a, float b);

  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();
  Quaternion rotation();

 private:
  RandomState state_;
};

// The engine's one shared stream. The engine context installs its own generator; without one a
// process-wide generator seeded from the device clock serves. Main thread only.
class Random {
 public:
  static RandomGenerator& Shared();
  // nullptr goes back to the process-wide generator. The caller keeps ownership.
  static void SetShared(RandomGenerator* generator);

  static void InitState(std::int32_t seed) { Shared().InitState(seed); }
  static RandomState state() { return Shared().state(); }
  static void setState(const RandomState& s) { Shared().setState(s); }
  static std::uint32_t NextUInt() { return Shared().NextUInt(); }
  static float value() { return Shared().value(); }
  static int Range(int lo, int hi) { return Shared().Range(lo, hi); }
  static float Range(float a, float b) { return Shared().Range(a, b); }
  static Vector3 insideUnitSphere() { return Shared().insideUnitSphere(); }
  static Vector2 insideUnitCircle() { return Shared().insideUnitCircle(); }
  static Vector3 onUnitSphere() { return Shared().onUnitSphere(); }
  static Quaternion rotation() { return Shared().rotation(); }
};

}  // namespace engine
