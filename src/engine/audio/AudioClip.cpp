/*
 * Works out a sound's channels, rate and per-channel sample count from the bytes of a WAV, Ogg or
 * MP3 file, without decoding audio. Each reader walks its format's own units (chunks, pages or
 * frames) and checks that a unit fits the buffer before stepping over it. On failure the caller's
 * AudioHeader may already be partly filled. The MP3 reader adds to the sample count it is handed,
 * so it needs a fresh header.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

#include <string_view>

namespace engine {

namespace {

// The top byte is widened to unsigned before its shift, since 128 or more shifted by 24 does not
// fit a signed int. Bytes 44 AC 00 00 give 44100.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }
// Reads t.size() bytes with no bounds check, so the caller must have made sure they exist.
bool Tag(const uint8_t* p, std::string_view t) { return std::string_view(reinterpret_cast<const char*>(p), t.size()) == t; }

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

}  // namespace

bool ReadWavHeader(std::span<const uint8_t> b, AudioHeader& out, std::string& error) {
  if (b.size() < 12 || !Tag(b.data(), "RIFF") || !Tag(b.data() + 8, "WAVE"))
    return Fail(error, "not a RIFF/WAVE file");
  std::size_t pos = 12;
  bool haveFmt = false;
  int blockAlign = 0;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    uint64_t size = Le32(chunk + 4);
    std::size_t body = pos + 8;
    if (Tag(chunk, "fmt ")) {
      // The fields read here lie in the first 16 bytes; a longer fmt chunk is accepted and its
      // rest skipped at the end of the loop.
      if (size < 16 || body + 16 > b.size()) return Fail(error, "truncated fmt chunk");
      out.channels = Le16(b.data() + body + 2);
      out.frequency = static_cast<int>(Le32(b.data() + body + 4));
      blockAlign = Le16(b.data() + body + 12);
      // blockAlign divides the data size below, so zero has to stop here. A rate too large for int
      // turns negative in the cast and is refused too.
      if (out.channels == 0 || out.frequency <= 0 || blockAlign == 0)
        return Fail(error, "fmt chunk with no channels, rate or block size");
      haveFmt = true;
    } else if (Tag(chunk, "data")) {
      if (!haveFmt) return Fail(error, "data chunk before the fmt chunk");
      if (size > b.size() - body) return Fail(error, "truncated data chunk");
      // One block holds a sample for every channel: 176400 bytes in blocks of 4 give 44100
      // samples.
      out.samples = static_cast<int64_t>(size / static_cast<uint64_t>(blockAlign));
      return true;
    }
    if (size > b.size() - body) return Fail(error, "truncated chunk");
    // Chunks are padded to an even length that the size field leaves out: a 5-byte body moves pos
    // on by 8 + 6.
    pos = body + static_cast<std::size_t>(size) + (size & 1);
  }
  return Fail(error, haveFmt ? "no data chunk" : "no fmt chunk");
}

bool ReadOggHeader(std::span<const uint8_t> b, AudioHeader& out, std::string& error) {
  std::size_t pos = 0;
  bool first = true;
  uint32_t serial = 0;
  int64_t lastGranule = -1;
  int64_t preSkip = 0;
  while (pos < b.size()) {
    // Pages must follow each other without a gap; stray bytes fail the whole file, as there is no
    // search for the next page.
    if (b.size() - pos < 27 || !Tag(b.data() + pos, "OggS")) return Fail(error, "broken or truncated Ogg page");
    const uint8_t* page = b.data() + pos;
    if (page[4] != 0) return Fail(error, "unknown Ogg version");
    std::size_t segments = page[26];
    if (b.size() - pos < 27 + segments) return Fail(error, "truncated Ogg page");
    // The segment table holds one length byte per segment, and their sum is the body size: 255,
    // 255 and 10 make 520.
    std::size_t bodySize = 0;
    for (std::size_t i = 0; i < segments; ++i) bodySize += page[27 + i];
    std::size_t body = pos + 27 + segments;
    if (b.size() - body < bodySize) return Fail(error, "truncated Ogg page");
    const uint8_t* data = b.data() + body;
    uint32_t pageSerial = Le32(page + 14);
    if (first) {
      serial = pageSerial;
      if (bodySize >= 30 && data[0] == 1 && Tag(data + 1, "vorbis")) {
        out.channels = data[11];
        out.frequency = static_cast<int>(Le32(data + 12));
      } else if (bodySize >= 19 && Tag(data, "OpusHead")) {
        out.channels = data[9];
        preSkip = Le16(data + 10);
        out.frequency = 48000;  // Opus granules count at 48 kHz whatever the input rate
      } else {
        return Fail(error, "no Vorbis or Opus identification header");
      }
      if (out.channels == 0 || out.frequency <= 0) return Fail(error, "identification header without channels or rate");
      first = false;
    } else if (pageSerial == serial) {
      // A granule of -1 marks a page on which no packet ends, so the last real position is kept.
      auto granule = static_cast<int64_t>(Le64(page + 6));
      if (granule >= 0) lastGranule = granule;
    }
    pos = body + bodySize;
  }
  if (first) return Fail(error, "empty Ogg file");
  if (lastGranule < 0) return Fail(error, "no audio pages");
  // Opus positions include the pre-skip: 48312 with a pre-skip of 312 leaves 48000, one second.
  // For Vorbis preSkip stays 0.
  out.samples = lastGranule > preSkip ? lastGranule - preSkip : 0;
  return true;
}

namespace {

struct Mp3Frame {
  int length = 0, samples = 0, frequency = 0, channels = 0;
};

// Needs 4 readable bytes at h. FF FB 90 00 reads as version 1, layer III, bitrate index 9 (128
// kbps) and 44100 Hz without padding, so the length is 144 * 128000 / 44100 = 417 bytes.
bool ParseMp3Frame(const uint8_t* h, Mp3Frame& f) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  int bitrateIndex = h[2] >> 4;
  int rateIndex = (h[2] >> 2) & 3;
  int padding = (h[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  static const int kRates[3] = {44100, 48000, 32000};
  static const int kBitratesV1[3][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};     // III
  static const int kBitratesV2[2][15] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};      // II and III
  bool v1 = version == 3;
  int layerNo = 4 - layer;  // 1, 2 or 3
  int rate = kRates[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
  int kbps = v1 ? kBitratesV1[layerNo - 1][bitrateIndex] : kBitratesV2[layerNo == 1 ? 0 : 1][bitrateIndex];
  int bps = kbps * 1000;
  if (layerNo == 1) {
    f.samples = 384;
    f.length = (12 * bps / rate + padding) * 4;
  } else {
    f.samples = (layerNo == 3 && !v1) ? 576 : 1152;
    f.length = f.samples / 8 * bps / rate + padding;
  }
  f.frequency = rate;
  f.channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
  return f.length >= 4;
}

}  // namespace

bool ReadMp3Header(std::span<const uint8_t> b, AudioHeader& out, std::string& error) {
  std::size_t pos = 0;
  if (b.size() >= 10 && Tag(b.data(), "ID3")) {
    const uint8_t* s = b.data() + 6;
    if ((s[0] | s[1] | s[2] | s[3]) & 0x80) return Fail(error, "malformed ID3 tag size");
    // The tag size carries seven bits per byte: 00 00 02 01 means 2 * 128 + 1 = 257, to which the
    // 10-byte header is added.
    std::size_t tag = (static_cast<std::size_t>(s[0]) << 21) | (s[1] << 14) | (s[2] << 7) | s[3];
    tag += 10 + ((b[5] & 0x10) ? 10 : 0);  // footer
    if (tag > b.size()) return Fail(error, "truncated ID3 tag");
    pos = tag;
  }
  int64_t frames = 0;
  while (pos + 4 <= b.size()) {
    Mp3Frame f;
    if (!ParseMp3Frame(b.data() + pos, f)) break;  // trailing tag or garbage ends the stream
    if (static_cast<std::size_t>(f.length) > b.size() - pos) break;  // cut-off last frame
    // The first frame fixes rate and channels. A later frame with another rate ends the count,
    // because one length cannot be worked out from samples at two rates.
    if (frames == 0) {
      out.frequency = f.frequency;
      out.channels = f.channels;
    } else if (f.frequency != out.frequency) {
      break;
    }
    out.samples += f.samples;
    ++frames;
    pos += static_cast<std::size_t>(f.length);
  }
  if (frames == 0) return Fail(error, "no MPEG audio frame");
  return true;
}

void ReflectAudioClip() {
  Reflect<AudioClip>()
      .Prop("length", &AudioClip::length)
      .Prop("samples", &AudioClip::samples)
      .Prop("frequency", &AudioClip::frequency)
      .Prop("channels", &AudioClip::channels);
}

}  // namespace engine
