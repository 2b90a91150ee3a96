/*
 * Draws a repeatable stream of 32-bit numbers and shapes it into floats, integers, directions,
 * points and rotations. All draws go through NextUInt, which steps the four state words once, so a
 * result depends on the starting state and on how many draws came before it. Changing the number
 * or order of draws in one method therefore shifts everything drawn afterwards. Random::Shared
 * picks the generator behind the static calls.
 */
#include "engine/sys/Random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/sys/Threads.h"

namespace engine {
namespace {

// Advances the caller's counter in place, so four calls in a row give the four different state
// words InitState needs.
std::uint32_t SplitMix32(std::uint32_t& counter) {
  counter += 0x9E3779B9u;
  std::uint32_t z = counter;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Not owned: an installed generator must be replaced here before it is destroyed.
RandomGenerator* g_shared = nullptr;

}  // namespace

std::int32_t RandomGenerator::SeedFromClock() {
  static std::atomic<std::uint32_t> made{0};
  auto ms = static_cast<std::uint64_t>(DeviceClock::NowMs());
  // Folds the clock's high half into its low half, then mixes in a call count. Multiplying by an
  // odd constant is one-to-one modulo 2^32, so calls within one millisecond differ until the count
  // wraps.
  std::uint32_t mixed = static_cast<std::uint32_t>(ms ^ (ms >> 32)) ^ (made.fetch_add(1) * 0x9E3779B9u);
  return static_cast<std::int32_t>(mixed);
}

RandomGenerator::RandomGenerator() { InitState(SeedFromClock()); }

RandomGenerator::RandomGenerator(std::int32_t seed) { InitState(seed); }

void RandomGenerator::InitState(std::int32_t seed) {
  std::uint32_t counter = static_cast<std::uint32_t>(seed);
  state_.s0 = SplitMix32(counter);
  state_.s1 = SplitMix32(counter);
  state_.s2 = SplitMix32(counter);
  state_.s3 = SplitMix32(counter);
  if (state_ == RandomState{}) state_.s0 = 1;
}

void RandomGenerator::setState(const RandomState& s) {
  state_ = s;
  // An all-zero state would yield zeros for ever.
  if (state_ == RandomState{}) state_.s0 = 1;
}

std::uint32_t RandomGenerator::NextUInt() {
  // Must be taken before the words shift down, since the next line overwrites s0.
  std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
  state_.s0 = state_.s1;
  state_.s1 = state_.s2;
  state_.s2 = state_.s3;
  state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
  return state_.s3;
}

float RandomGenerator::value() {
  // A float holds 23 bits exactly, and dividing by the mask instead of 2^23 lets the largest draw
  // give exactly 1.
  constexpr std::uint32_t kMask = 0x7FFFFFu;
  return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

int RandomGenerator::Range(int lo, int hi) {
  // An empty or reversed range returns without a draw, so the stream does not move.
  if (hi <= lo) return lo;
  // Widened first because hi - lo can overflow an int.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // The top half of the 64-bit product lies in 0..span-1. For Range(10, 20) a draw of 0x80000000
  // gives offset 5, hence 15.
  auto offset = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(offset));
}

float RandomGenerator::Range(float a, float b) {
  double t = value();
  auto r = static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * t);
  // Rounding must not step outside the two ends.
  return std::clamp(r, std::min(a, b), std::max(a, b));
}

Vector3 RandomGenerator::onUnitSphere() {
  // Equal steps in z cover equal areas of a sphere, so a uniform z and a uniform angle spread the
  // points evenly.
  double z = 2.0 * value() - 1.0;
  double phi = kTwoPi * value();
  double r = std::sqrt(std::max(0.0, 1.0 - z * z));
  return Vector3(static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)),
                 static_cast<float>(z));
}

Vector3 RandomGenerator::insideUnitSphere() {
  // A fixed number of draws per point keeps streams in step across clients (no rejection loop).
  Vector3 dir = onUnitSphere();
  // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
  // centre: a draw of 0.125 gives radius 0.5.
  double radius = std::cbrt(static_cast<double>(value()));
  Vector3 p(static_cast<float>(dir.x * radius), static_cast<float>(dir.y * radius),
            static_cast<float>(dir.z * radius));
  double len = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  // Rounding to float can push a point just past the surface; this pulls it back.
  if (len > 1.0) {
    p = Vector3(static_cast<float>(p.x / len), static_cast<float>(p.y / len), static_cast<float>(p.z / len));
  }
  return p;
}

Vector2 RandomGenerator::insideUnitCircle() {
  double phi = kTwoPi * value();
  // Area grows with the square of the radius, so a draw of 0.25 gives radius 0.5.
  double radius = std::sqrt(static_cast<double>(value()));
  return Vector2(static_cast<float>(radius * std::cos(phi)), static_cast<float>(radius * std::sin(phi)));
}

Quaternion RandomGenerator::rotation() {
  // Uniform over rotations (Shoemake's subgroup method).
  double u1 = value(), u2 = value(), u3 = value();
  double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  double x = a * std::sin(kTwoPi * u2), y = a * std::cos(kTwoPi * u2);
  double z = b * std::sin(kTwoPi * u3), w = b * std::cos(kTwoPi * u3);
  // Already 1 in exact arithmetic, as a * a + b * b = 1; the division only removes rounding error.
  double len = std::sqrt(x * x + y * y + z * z + w * w);
  return Quaternion(static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len),
                    static_cast<float>(w / len));
}

RandomGenerator& Random::Shared() {
  // Looked up on every call, so an installed generator takes over at once. The fallback is made on
  // first need and keeps its place in its stream while another one is installed.
  if (g_shared) return *g_shared;
  static RandomGenerator fallback;
  return fallback;
}

void Random::SetShared(RandomGenerator* generator) { g_shared = generator; }

}  // namespace engine
