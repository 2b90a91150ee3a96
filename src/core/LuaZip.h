#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/ClassInfo.h"

// The tables of the byte scramble. The package's own values are not part of the program; a
// build that needs to read scrambled data installs them with LuaZip::Configure.
struct LuaZipSettings {
  std::array<int32_t, 32> key{};
  std::array<int32_t, 256> stride{};  // steps of 0 or less count as 1
  int32_t addend = 0;

  // A neutral placeholder: zero key, unit strides.
  static LuaZipSettings Placeholder();
};

// A reversible byte scramble (an obfuscation, not encryption): applying it twice restores the
// bytes. No part of the system uses it; it stays reachable for the scripts.
class LuaZip {
 public:
  static void Configure(const LuaZipSettings& settings);
  static const LuaZipSettings& Settings();

  static std::vector<uint8_t>& Zip(std::vector<uint8_t>& src);
  static void ZipSrc(std::vector<uint8_t>& src) { Zip(src); }
};
