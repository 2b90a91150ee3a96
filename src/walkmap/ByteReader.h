#pragma once

#include <cstdint>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

// Little-endian reader over bytes that never reads past the end: a short read marks the
// reader failed and yields 0.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Failed() const { return failed_; }
  std::size_t Left() const { return bytes_.size() - pos_; }
  // Whether `count` items of `size` bytes remain; marks the reader failed otherwise.
  bool Has(std::size_t count, std::size_t size) {
    if (!failed_ && (size == 0 || count <= Left() / size)) return true;
    failed_ = true;
    return false;
  }

  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  float F32() { return Read<float>(); }

 private:
  template <class T>
  T Read() {
    T v{};
    if (!Has(1, sizeof(T))) return v;
    uint8_t raw[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) raw[i] = bytes_[pos_ + i];  // file order is little-endian
    if constexpr (std::endian::native == std::endian::big) {
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    }
    std::memcpy(&v, raw, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }

  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};
