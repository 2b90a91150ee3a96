/*
 * Decodes the floating-point, variable-length and block values of a binary stream on top of the
 * reader's fixed-size reads, reporting bad input through ok_ instead of throwing.
 */
#include "engine/files/BinaryReader.h"

#include <bit>

namespace engine {

float BinaryReader::ReadSingle() { return std::bit_cast<float>(ReadLE<uint32_t>()); }

double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadLE<uint64_t>()); }

// Each byte carries seven bits, lowest group first, and its top bit says that another follows: AC
// 02 gives 0x2C + (2 << 7) = 300.
int32_t BinaryReader::Read7BitEncodedInt() {
  uint32_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    uint8_t b = ReadByte();
    if (!ok_) return 0;
    // The fifth byte has room for four bits, so a continuation bit there fails too.
    if (shift == 28 && (b & 0xF0) != 0) break;  // more than 32 bits
    value |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return static_cast<int32_t>(value);
  }
  ok_ = false;
  return 0;
}

std::string BinaryReader::ReadString() {
  int32_t length = Read7BitEncodedInt();
  if (!ok_) return {};
  // Five bytes can encode a negative length, so the sign is tested before the unsigned cast.
  if (length < 0 || static_cast<std::size_t>(length) > remaining()) {
    ok_ = false;
    pos_ = data_.size();
    return {};
  }
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<std::size_t>(length));
  pos_ += static_cast<std::size_t>(length);
  return s;
}

std::vector<uint8_t> BinaryReader::ReadBytes(std::size_t count) {
  if (!ok_ || count > remaining()) {
    ok_ = false;
    pos_ = data_.size();
    return {};
  }
  std::vector<uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           data_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
  pos_ += count;
  return out;
}

}  // namespace engine
