/*
 * Builds small WAV, Ogg Vorbis, MP3 and MP4 files in memory and checks what the header readers
 * make of them. The builders append fields byte by byte, little-endian for WAV and Ogg and
 * big-endian for MP4, and leave the media content as zeros, since only headers and sizes matter
 * here. The refusal cases cut such a file with Head or Cut, set a needed field to zero, or pass
 * bytes that form no file. Changing a builder's layout shifts the byte counts those cuts rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/video/VideoClip.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

void Le(Bytes& b, uint64_t v, int n) {
  // Bytes past the eighth are written as zero, because shifting a 64-bit value by 64 or more is
  // undefined. Vorbis needs this for its 12-byte field.
  for (int i = 0; i < n; ++i) b.push_back(i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
}
void Be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Str(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

Bytes Wav(int channels, int rate, int bits, int frames, bool listChunk) {
  Bytes body;
  Str(body, "WAVE");
  if (listChunk) {
    Str(body, "LIST");
    // The length 3 leaves out the pad byte that makes the chunk even, so a reader that skips only
    // 3 bytes misses the fmt chunk behind it.
    Le(body, 3, 4);
    Str(body, "abc");
    body.push_back(0);  // pad byte
  }
  Str(body, "fmt ");
  Le(body, 16, 4);
  Le(body, 1, 2);
  Le(body, channels, 2);
  Le(body, rate, 4);
  Le(body, rate * channels * bits / 8, 4);
  Le(body, channels * bits / 8, 2);
  Le(body, bits, 2);
  Str(body, "data");
  int size = frames * channels * bits / 8;
  Le(body, size, 4);
  body.resize(body.size() + size);
  Bytes out;
  Str(out, "RIFF");
  // The body starts at WAVE, so its size is the file size without the first 8 bytes, as RIFF
  // requires.
  Le(out, body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes OggPage(uint64_t granule, uint32_t serial, const Bytes& packet) {
  Bytes p;
  Str(p, "OggS");
  p.push_back(0);
  p.push_back(0);
  Le(p, granule, 8);
  Le(p, serial, 4);
  Le(p, 0, 4);
  Le(p, 0, 4);
  std::size_t n = packet.size();
  // A packet is split into runs of 255 and closed by a shorter one: 300 bytes give 255 and 45, and
  // exactly 255 would give 255 and 0.
  std::size_t segs = n / 255 + 1;
  p.push_back(static_cast<uint8_t>(segs));
  for (std::size_t i = 0; i + 1 < segs; ++i) p.push_back(255);
  p.push_back(static_cast<uint8_t>(n % 255));
  p.insert(p.end(), packet.begin(), packet.end());
  return p;
}

Bytes Vorbis(int channels, int rate, uint64_t lastGranule) {
  Bytes id;
  id.push_back(1);
  Str(id, "vorbis");
  Le(id, 0, 4);
  id.push_back(static_cast<uint8_t>(channels));
  Le(id, rate, 4);
  Le(id, 0, 12);
  id.push_back(0xB8);
  id.push_back(1);
  // 27 fixed header bytes, 1 segment byte and the 30-byte packet make this page 58 bytes, which is
  // what the case without audio pages keeps.
  Bytes out = OggPage(0, 7, id);
  Bytes mid = OggPage(rate / 2, 7, Bytes(300, 0));
  Bytes last = OggPage(lastGranule, 7, Bytes(10, 0));
  out.insert(out.end(), mid.begin(), mid.end());
  out.insert(out.end(), last.begin(), last.end());
  return out;
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames of 1152 samples.
Bytes Mp3(int frames, bool id3) {
  Bytes out;
  if (id3) {
    Str(out, "ID3");
    // The last four bytes hold the tag size, 20, which does not count the 10-byte tag header
    // itself.
    out.insert(out.end(), {4, 0, 0, 0, 0, 0, 20});
    out.resize(out.size() + 20);
  }
  for (int i = 0; i < frames; ++i) {
    Bytes f = {0xFF, 0xFB, 0x90, 0x40};
    f.resize(417);
    out.insert(out.end(), f.begin(), f.end());
  }
  Str(out, "TAG");
  out.resize(out.size() + 125);
  return out;
}

Bytes Mp4(uint32_t timescale, uint32_t duration) {
  Bytes ftyp;
  Be(ftyp, 16, 4);
  Str(ftyp, "ftypisom");
  Be(ftyp, 0, 4);
  Bytes mvhd;
  Be(mvhd, 8 + 100, 4);
  Str(mvhd, "mvhd");
  Be(mvhd, 0, 4);  // version 0, flags
  Be(mvhd, 0, 4);
  Be(mvhd, 0, 4);
  Be(mvhd, timescale, 4);
  Be(mvhd, duration, 4);
  mvhd.resize(8 + 100);
  Bytes moov;
  Be(moov, 8 + mvhd.size(), 4);
  Str(moov, "moov");
  moov.insert(moov.end(), mvhd.begin(), mvhd.end());
  Bytes out = ftyp;
  out.insert(out.end(), moov.begin(), moov.end());
  return out;
}

Bytes Head(Bytes b, std::size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(b.size() > n ? b.size() - n : 0);
  return b;
}

}  // namespace

TEST(AudioHeadersTest, LengthsComeFromTheHeaders) {
  struct Case {
    const char* what;
    bool (*read)(std::span<const uint8_t>, AudioHeader&, std::string&);
    Bytes bytes;
    int channels, frequency;
    int64_t samples;
  } cases[] = {
      {"wav mono 16-bit", &ReadWavHeader, Wav(1, 8000, 16, 8000, false), 1, 8000, 8000},
      {"wav stereo after a LIST chunk", &ReadWavHeader, Wav(2, 22050, 8, 11025, true), 2, 22050, 11025},
      {"ogg vorbis", &ReadOggHeader, Vorbis(2, 44100, 88200), 2, 44100, 88200},
      {"mp3 with an ID3 tag", &ReadMp3Header, Mp3(10, true), 2, 44100, 11520},
      {"mp3 without a tag", &ReadMp3Header, Mp3(3, false), 2, 44100, 3456},
  };
  // Samples are counted per channel: 22050 data bytes of 8-bit stereo are 11025 samples, and 10
  // MP3 frames of 1152 are 11520.
  for (const Case& c : cases) {
    AudioHeader h;
    std::string error;
    ASSERT_TRUE(c.read(c.bytes, h, error)) << c.what << ": " << error;
    EXPECT_EQ(h.channels, c.channels) << c.what;
    EXPECT_EQ(h.frequency, c.frequency) << c.what;
    EXPECT_EQ(h.samples, c.samples) << c.what;
  }
  AudioHeader h;
  std::string error;
  ASSERT_TRUE(ReadOggHeader(Vorbis(1, 48000, 96000), h, error));
  EXPECT_FLOAT_EQ(h.length(), 2.f);
}

TEST(AudioHeadersTest, TruncatedOrMalformedHeadersAreRefused) {
  struct Case {
    const char* what;
    bool (*read)(std::span<const uint8_t>, AudioHeader&, std::string&);
    Bytes bytes;
  } cases[] = {
      {"wav data cut short", &ReadWavHeader, Cut(Wav(1, 8000, 16, 100, false), 10)},
      {"wav without data", &ReadWavHeader, Head(Wav(1, 8000, 16, 0, false), 36)},
      {"wav header only", &ReadWavHeader, Cut(Wav(1, 8000, 16, 0, false), 30)},
      {"wav zero channels", &ReadWavHeader, Wav(0, 8000, 16, 10, false)},
      {"not riff", &ReadWavHeader, Bytes{'R', 'I', 'F'}},
      {"ogg last page cut", &ReadOggHeader, Cut(Vorbis(2, 44100, 1000), 3)},
      {"ogg without audio pages", &ReadOggHeader, Head(Vorbis(2, 44100, 1), 58)},
      {"ogg garbage", &ReadOggHeader, Bytes(40, 7)},
      {"mp3 garbage", &ReadMp3Header, Bytes(1000, 0x11)},
      {"mp3 ID3 tag longer than the file", &ReadMp3Header, Cut(Mp3(0, true), 140)},
      {"empty", &ReadMp3Header, Bytes{}},
  };
  // Keeping 36 bytes of the 44-byte WAV drops exactly the data chunk header. The MP3 tag case
  // keeps 18 of 158 bytes, so only 8 of the 20 bytes the tag declares are there.
  for (const Case& c : cases) {
    AudioHeader h;
    std::string error;
    EXPECT_FALSE(c.read(c.bytes, h, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(AudioHeadersTest, LengthComesFromTheMovieHeader) {
  double seconds = 0;
  std::string error;
  ASSERT_TRUE(ReadMp4Length(Mp4(600, 1500), seconds, error)) << error;
  EXPECT_DOUBLE_EQ(seconds, 2.5);
  // In turn: a moov box that ends before its declared size, a zero timescale that the duration
  // would be divided by, a zero box size, and a size of 1, which announces a 64-bit size that the
  // 8 bytes have no room for.
  for (const Bytes& bad : {Cut(Mp4(600, 1500), 50), Mp4(0, 10), Bytes(8, 0), Bytes{0, 0, 0, 1, 'm', 'o', 'o', 'v'}}) {
    EXPECT_FALSE(ReadMp4Length(bad, seconds, error));
    EXPECT_FALSE(error.empty());
  }
}
