#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Random (version 4) identifiers, e.g. cache-busters on download URLs. Thread-safe.
class Guid {
 public:
  // 36 lower-case characters: 8-4-4-4-12 hex digits with the version and variant bits set.
  static std::string NewGuid();
  // Makes the sequence repeatable (tests); until called, the generator is seeded from std::random_device.
  static void SetSeed(std::uint64_t seed);
};

}  // namespace engine
