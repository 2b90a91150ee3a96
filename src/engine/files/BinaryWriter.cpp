/*
 * Encodes floats by bit pattern, integers in seven-bit groups and strings with a length prefix,
 * appending to data_.
 */
#include "engine/files/BinaryWriter.h"

#include <bit>

namespace engine {

void BinaryWriter::Write(float v) { Put(std::bit_cast<uint32_t>(v), 4); }

void BinaryWriter::Write(double v) { Put(std::bit_cast<uint64_t>(v), 8); }

void BinaryWriter::Write7BitEncodedInt(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  // Low groups go first: 300 becomes 0xAC, 0x02. Negative values are shifted as unsigned and take
  // five bytes.
  while (v >= 0x80) {
    data_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  data_.push_back(static_cast<uint8_t>(v));
}

void BinaryWriter::Write(std::string_view s) {
  Write7BitEncodedInt(static_cast<int32_t>(s.size()));
  data_.insert(data_.end(), s.begin(), s.end());
}

}  // namespace engine
