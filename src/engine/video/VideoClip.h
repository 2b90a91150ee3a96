#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// A header that gives more is damaged: refused, so that a bad file cannot hang a run.
constexpr double kLongestVideoSeconds = 24 * 3600;
// The largest movie box a file read takes into memory.
constexpr uint64_t kLargestMovieBox = 64ull << 20;

// The length of an MP4 file from its movie header box ("moov"/"mvhd"); false with `error` set
// when the boxes are truncated or missing or the length is above 24 hours.
bool ReadMp4Length(std::span<const uint8_t> bytes, double& seconds, std::string& error);
// The same for a file on disk, reading only its top-level box headers and the movie box.
bool ReadMp4FileLength(const std::string& path, double& seconds, std::string& error);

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

}  // namespace engine
