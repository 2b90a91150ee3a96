#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// The length of an MP4 file from its movie header box ("moov"/"mvhd"); false with `error` set
// when the boxes are truncated or missing.
bool ReadMp4Length(std::span<const uint8_t> bytes, double& seconds, std::string& error);

// A video asset; nothing is decoded.
class VideoClip : public Object {
  MM_OBJECT(VideoClip, Object)
 public:
  VideoClip() = default;
  explicit VideoClip(double length) : length_(length) {}
  double length() const { return length_; }

 private:
  double length_ = 0;
};

// VideoClip's member declarations.
void ReflectVideoClip();

}  // namespace engine
