#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Little-endian reads over a byte span. Reading past the end sets the failed status and
// returns 0 (or empty); callers check ok() after a group of reads.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t ReadByte() { return ReadLE<uint8_t>(); }
  int8_t ReadSByte() { return static_cast<int8_t>(ReadLE<uint8_t>()); }
  bool ReadBoolean() { return ReadLE<uint8_t>() != 0; }
  int16_t ReadInt16() { return static_cast<int16_t>(ReadLE<uint16_t>()); }
  uint16_t ReadUInt16() { return ReadLE<uint16_t>(); }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLE<uint32_t>()); }
  uint32_t ReadUInt32() { return ReadLE<uint32_t>(); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLE<uint64_t>()); }
  uint64_t ReadUInt64() { return ReadLE<uint64_t>(); }
  float ReadSingle();
  double ReadDouble();
  // A 7-bit-encoded length (at most five bytes) and that many UTF-8 bytes.
  std::string ReadString();
  int32_t Read7BitEncodedInt();
  std::vector<uint8_t> ReadBytes(std::size_t count);

  // Whether `count` items of `size` bytes remain; marks the reader failed otherwise (a table whose
  // count runs past the end fails before any item is read).
  bool Has(std::size_t count, std::size_t size) {
    if (ok_ && (size == 0 || count <= remaining() / size)) return true;
    ok_ = false;
    return false;
  }

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

 private:
  template <class T>
  T ReadLE() {
    if (!ok_ || remaining() < sizeof(T)) {
      ok_ = false;
      pos_ = data_.size();
      return 0;
    }
    uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    return static_cast<T>(v);
  }

  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace engine
