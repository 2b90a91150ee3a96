/*
 * Works out how long an MP4 lasts without decoding it, by walking the file's nested boxes to the
 * movie header and dividing its duration by its time scale. The in-memory reader does the parsing;
 * the file reader only hops over top-level boxes until it meets the movie box, loads that one and
 * hands it to the in-memory reader.
 */
#include "engine/video/VideoClip.h"

#include <fstream>
#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/video/VideoTypes.h"

namespace engine {

namespace {
// The first byte is widened before the shift because a byte of 0x80 or more moved up 24 bits would
// not fit a signed int.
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
    // A 32-bit size of 1 means the real size is the 64-bit number after the type, which makes the
    // header 16 bytes; 0 means the box runs to the end of its container.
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
    // The lower bound makes every step move forward, so the loop ends. The upper bound compares
    // with the bytes left rather than adding to pos, which could overflow.
    if (size < header || size > end - pos) {
      error = "box size beyond the file";
      return false;
    }
    if (std::string_view(reinterpret_cast<const char*>(b.data() + pos + 4), 4) == type) {
      // For a box at 100 of size 32 with a short header, the body is [108, 132).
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
  // The first body byte is the version and the next three are flags; the version decides how wide
  // the time fields are.
  int version = b[mvhd];
  uint32_t timescale = 0;
  uint64_t duration = 0;
  if (version == 1) {
    // Version 1 has two 8-byte times after those 4 bytes, so the time scale is at 20 and the
    // 8-byte duration at 24, ending at 32.
    if (n < 4 + 28) {
      error = "truncated mvhd box";
      return false;
    }
    timescale = Be32(b.data() + mvhd + 20);
    duration = Be64(b.data() + mvhd + 24);
  } else {
    // Version 0 has 4-byte times, so the time scale is at 12 and the duration at 16, ending at 20.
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
  // A duration of 90000 at a time scale of 600 gives 150 seconds.
  double length = static_cast<double>(duration) / timescale;
  if (length > kLongestVideoSeconds) {
    error = "mvhd length of " + std::to_string(length) + " s is above 24 hours";
    return false;
  }
  seconds = length;
  return true;
}

bool ReadMp4FileLength(const std::string& path, double& seconds, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open '" + path + "'";
    return false;
  }
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  uint64_t pos = 0;
  while (pos + 8 <= fileSize) {
    uint8_t head[16];
    in.seekg(static_cast<std::streamoff>(pos));
    // The last box of a file may be shorter than 16 bytes, so the long header is read only when
    // that many bytes remain.
    std::size_t headSize = pos + 16 <= fileSize ? 16 : 8;
    if (!in.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(headSize))) break;
    uint64_t size = Be32(head);
    if (size == 1) {
      if (headSize < 16) break;
      size = Be64(head + 8);
    } else if (size == 0) {
      size = fileSize - pos;
    }
    if (size < 8 || size > fileSize - pos) {
      error = "box size beyond the file";
      return false;
    }
    if (std::string_view(reinterpret_cast<const char*>(head + 4), 4) == "moov") {
      // Checked before the allocation below, whose size comes straight from the file.
      if (size > kLargestMovieBox) {
        error = "the movie box is larger than " + std::to_string(kLargestMovieBox) + " bytes";
        return false;
      }
      std::vector<uint8_t> box(static_cast<std::size_t>(size));
      // Goes back to the start of the box so that its header is included: ReadMp4Length searches
      // for "moov" from offset 0.
      in.seekg(static_cast<std::streamoff>(pos));
      if (!in.read(reinterpret_cast<char*>(box.data()), static_cast<std::streamsize>(size))) break;
      return ReadMp4Length(box, seconds, error);
    }
    // Skips the box's contents unread, so large media data placed before the movie box costs only
    // one header read.
    pos += size;
  }
  error = "no 'moov' box";
  return false;
}

void ReflectVideoClip() {
  Reflect<VideoClip>().Prop("length", &VideoClip::length);
}

}  // namespace engine
