// Mono 16-bit WAV files of silence, for tests that need clips of a known length.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

inline void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutLe16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// `samples` samples at `rate`: the header and silent data.
inline std::vector<uint8_t> SilentWav(uint32_t samples, uint32_t rate) {
  std::vector<uint8_t> b;
  const uint32_t data = samples * 2;
  PutTag(b, "RIFF");
  PutLe32(b, 36 + data);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutLe32(b, 16);
  PutLe16(b, 1);
  PutLe16(b, 1);
  PutLe32(b, rate);
  PutLe32(b, rate * 2);
  PutLe16(b, 2);
  PutLe16(b, 16);
  PutTag(b, "data");
  PutLe32(b, data);
  b.resize(b.size() + data);
  return b;
}

}  // namespace testsupport
