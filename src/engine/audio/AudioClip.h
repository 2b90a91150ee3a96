#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// What a sound file's header tells: nothing is decoded.
struct AudioHeader {
  int channels = 0;
  int frequency = 0;     // samples per second
  int64_t samples = 0;   // per channel
  float length() const { return frequency > 0 ? static_cast<float>(static_cast<double>(samples) / frequency) : 0; }
};

// RIFF/WAVE ("fmt " and "data" chunks), Ogg (Vorbis or Opus identification header and the last
// page's granule position) and MP3 (frame headers, after an ID3v2 tag). False with `error` set
// for a truncated or malformed header.
bool ReadWavHeader(std::span<const uint8_t> bytes, AudioHeader& out, std::string& error);
bool ReadOggHeader(std::span<const uint8_t> bytes, AudioHeader& out, std::string& error);
bool ReadMp3Header(std::span<const uint8_t> bytes, AudioHeader& out, std::string& error);

// A sound asset: its length, sample count, rate and channel count from the file's header.
class AudioClip : public Object {
  MM_OBJECT(AudioClip, Object)
 public:
  AudioClip() = default;
  explicit AudioClip(const AudioHeader& h) : header_(h) {}

  float length() const { return header_.length(); }
  int samples() const { return static_cast<int>(header_.samples); }
  int frequency() const { return header_.frequency; }
  int channels() const { return header_.channels; }
  const AudioHeader& header() const { return header_; }

 private:
  AudioHeader header_;
};

}  // namespace engine
