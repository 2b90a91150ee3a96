/*
 * Turns typed values into little-endian bytes in one growing vector. The argument's static type
 * picks the field width, so changing a variable's type changes the stored format.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Little-endian writes into a growing byte buffer; the counterpart of BinaryReader.
class BinaryWriter {
 public:
  void Write(uint8_t v) { Put(v, 1); }
  void Write(int8_t v) { Put(static_cast<uint8_t>(v), 1); }
  void Write(bool v) { Put(v ? 1 : 0, 1); }
  void Write(int16_t v) { Put(static_cast<uint16_t>(v), 2); }
  void Write(uint16_t v) { Put(v, 2); }
  void Write(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void Write(uint32_t v) { Put(v, 4); }
  void Write(int64_t v) { Put(static_cast<uint64_t>(v), 8); }
  void Write(uint64_t v) { Put(v, 8); }
  void Write(float v);
  void Write(double v);
  // A 7-bit-encoded byte length, then the UTF-8 bytes.
  void Write(std::string_view s);
  // Without this overload a string literal would choose Write(bool), since pointer-to-bool is a
  // built-in conversion and string_view is not.
  void Write(const char* s) { Write(std::string_view(s)); }
  void Write7BitEncodedInt(int32_t v);
  void WriteBytes(std::span<const uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }

  const std::vector<uint8_t>& data() const { return data_; }
  // Moves the buffer out, leaving the writer empty.
  std::vector<uint8_t> Take() { return std::move(data_); }

 private:
  void Put(uint64_t v, int n) {
    // Lowest byte first: 0x1234 with n = 2 appends 0x34, then 0x12.
    for (int i = 0; i < n; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> data_;
};

}  // namespace engine
