/*
 * Produces random identifiers as text from a 64-bit Mersenne Twister. A request goes to the source
 * installed through SetShared, or else to one built on first use. Drawing and reseeding share a
 * mutex, so a given seed yields one fixed sequence of identifiers.
 */
#include "engine/sys/Guid.h"

#include <array>
#include <atomic>

namespace engine {
namespace {

// The release store pairs with the acquire load, so a thread that sees the pointer also sees the
// source fully built.
std::atomic<GuidSource*> g_shared{nullptr};

GuidSource& Current() {
  if (GuidSource* s = g_shared.load(std::memory_order_acquire)) return *s;
  static GuidSource fallback;
  return fallback;
}

// Spreads a small seed (the run's 32-bit one) over the generator's whole first state word.
std::uint64_t Mix(std::uint64_t z) {
  // Each step is reversible, so different seeds never collapse into the same state word.
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

GuidSource::GuidSource() {
  std::random_device device;
  std::seed_seq seq{device(), device(), device(), device()};
  generator_.seed(seq);
}

GuidSource::GuidSource(std::uint64_t seed) : generator_(Mix(seed)) {}

void GuidSource::Seed(std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  generator_.seed(Mix(seed));
}

std::string GuidSource::Next() {
  std::array<std::uint8_t, 16> bytes{};
  {
    // One lock covers both draws, so concurrent callers cannot split a pair of words.
    std::lock_guard lock(mutex_);
    for (int half = 0; half < 2; ++half) {
      std::uint64_t word = generator_();
      for (int i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
  // For example, 0xAB becomes 0x4B, so the third group starts with 4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::string Guid::NewGuid() { return Current().Next(); }

void Guid::SetSeed(std::uint64_t seed) { Current().Seed(seed); }

void Guid::SetShared(GuidSource* source) { g_shared.store(source, std::memory_order_release); }

}  // namespace engine
