#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace engine {

// A stream of random (version 4) identifiers. Thread-safe.
class GuidSource {
 public:
  // Seeded from std::random_device.
  GuidSource();
  explicit GuidSource(std::uint64_t seed);

  std::string Next();
  void Seed(std::uint64_t seed);

 private:
  std::mutex mutex_;
  std::mt19937_64 generator_;
};

// Random (version 4) identifiers, e.g. cache-busters on download URLs, drawn from the running
// engine's source (seeded with the run's seed) or, without one, from a process-wide source.
class Guid {
 public:
  // 36 lower-case characters: 8-4-4-4-12 hex digits with the version and variant bits set.
  static std::string NewGuid();
  // Reseeds the source in use (tests).
  static void SetSeed(std::uint64_t seed);
  // nullptr goes back to the process-wide source. The caller keeps ownership.
  static void SetShared(GuidSource* source);
};

}  // namespace engine
