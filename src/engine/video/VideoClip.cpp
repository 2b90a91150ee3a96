#include "engine/video/VideoClip.h"

#include "engine/core/Reflect.h"

#include <string_view>

namespace engine {

namespace {
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint64_t Be64(const uint8_t* p) { return (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4); }

// Finds a box of `type` among the boxes in [begin, end); false on a malformed box.
bool FindBox(std::span<const uint8_t> b, std::size_t begin, std::size_t end, std::string_view type,
             std::size_t& body, std::size_t& bodyEnd, std::string& error) {
  std::size_t pos = begin;
  while (pos < end) {
    if (end - pos < 8) {
      error = "truncated box header";
      return false;
    }
    uint64_t size = Be32(b.data() + pos);
    std::size_t header = 8;
    if (size == 1) {
      if (end - pos < 16) {
        error = "truncated box header";
        return false;
      }
      size = Be64(b.data() + pos + 8);
      header = 16;
    } else if (size == 0) {
      size = end - pos;
    }
    if (size < header || size > end - pos) {
      error = "box size beyond the file";
      return false;
    }
    if (std::string_view(reinterpret_cast<const char*>(b.data() + pos + 4), 4) == type) {
      body = pos + header;
      bodyEnd = pos + static_cast<std::size_t>(size);
      return true;
    }
    pos += static_cast<std::size_t>(size);
  }
  error = "no '" + std::string(type) + "' box";
  return false;
}
}  // namespace

bool ReadMp4Length(std::span<const uint8_t> b, double& seconds, std::string& error) {
  std::size_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
  if (!FindBox(b, 0, b.size(), "moov", moov, moovEnd, error)) return false;
  if (!FindBox(b, moov, moovEnd, "mvhd", mvhd, mvhdEnd, error)) return false;
  std::size_t n = mvhdEnd - mvhd;
  if (n < 4) {
    error = "truncated mvhd box";
    return false;
  }
  int version = b[mvhd];
  uint32_t timescale = 0;
  uint64_t duration = 0;
  if (version == 1) {
    if (n < 4 + 28) {
      error = "truncated mvhd box";
      return false;
    }
    timescale = Be32(b.data() + mvhd + 20);
    duration = Be64(b.data() + mvhd + 24);
  } else {
    if (n < 4 + 16) {
      error = "truncated mvhd box";
      return false;
    }
    timescale = Be32(b.data() + mvhd + 12);
    duration = Be32(b.data() + mvhd + 16);
  }
  if (timescale == 0) {
    error = "mvhd time scale is 0";
    return false;
  }
  seconds = static_cast<double>(duration) / timescale;
  return true;
}

void ReflectVideoClip() {
  Reflect<VideoClip>().Prop("length", &VideoClip::length);
}

}  // namespace engine
