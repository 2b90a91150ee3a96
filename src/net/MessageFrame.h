#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The server's frame, the same in both directions: int16 protocol id, int32 length of the whole
// frame (the 6 header bytes included), then the body; both little-endian, frames back to back.
constexpr std::size_t kFrameHeaderSize = 6;

// Bytes 0-1 the id, bytes 2-5 the length, both little-endian.
std::array<std::uint8_t, kFrameHeaderSize> MakePacketHeader(std::int16_t vProtocolID, std::int32_t vLength);
// A whole frame of `body` under the low 16 bits of `code`.
std::vector<std::uint8_t> MakeMessageFrame(std::int32_t code, std::span<const std::uint8_t> body);

// Cuts complete frames out of the received byte stream. Each socket read (at most kReadSize
// bytes) is appended to one fixed assembly buffer; every frame complete after it is handed on
// in order, and what is left is moved to the buffer's start once per read. A header whose
// length is below 6 or whose body could not be assembled (over kMaxBody) stops the cutter: the
// stream cannot be trusted past it, so nothing more is cut until Reset.
class FrameCutter {
 public:
  static constexpr std::size_t kReadSize = 4096;
  static constexpr std::size_t kAssemblySize = 131072;
  // The largest body the assembly buffer always holds, however the reads fall.
  static constexpr std::int32_t kMaxBody = static_cast<std::int32_t>(kAssemblySize - (kReadSize - 1));

  struct BadHeader {
    std::int32_t id = 0;
    std::int32_t length = 0;  // the declared frame length
  };

  FrameCutter() : receiveDatas_(new std::uint8_t[kAssemblySize]) {}

  // Appends `n` bytes and calls onFrame(id, const uint8_t* body, size_t length) for each frame
  // completed; the body pointer is valid during the call only. Returns the bad header that
  // stopped the cutter (now or before), or none.
  template <class OnFrame>
  std::optional<BadHeader> Append(const std::uint8_t* data, std::size_t n, OnFrame&& onFrame) {
    while (n > 0 && !bad_) {
      const std::size_t piece = n < kReadSize ? n : kReadSize;
      std::memcpy(receiveDatas_.get() + dataEndIndex_, data, piece);
      dataEndIndex_ += piece;
      data += piece;
      n -= piece;
      Cut(onFrame);
    }
    return bad_;
  }

  void Reset() {
    dataEndIndex_ = 0;
    isHead_ = true;
    curCode_ = 0;
    curLength_ = 0;
    bad_.reset();
  }

  std::size_t dataEndIndex() const { return dataEndIndex_; }
  bool isHead() const { return isHead_; }
  std::int32_t curCode() const { return curCode_; }
  std::int32_t curLength() const { return curLength_; }
  // The unconsumed bytes, at the buffer's start.
  std::span<const std::uint8_t> pending() const { return {receiveDatas_.get(), dataEndIndex_}; }

 private:
  template <class OnFrame>
  void Cut(OnFrame& onFrame) {
    std::uint8_t* buf = receiveDatas_.get();
    std::size_t pos = 0;
    for (;;) {
      const std::size_t left = dataEndIndex_ - pos;
      if (isHead_) {
        if (left < kFrameHeaderSize) break;
        std::int16_t id;
        std::int32_t length;
        std::memcpy(&id, buf + pos, 2);
        std::memcpy(&length, buf + pos + 2, 4);
        if (length < static_cast<std::int32_t>(kFrameHeaderSize) ||
            length - static_cast<std::int32_t>(kFrameHeaderSize) > kMaxBody) {
          bad_ = BadHeader{id, length};
          dataEndIndex_ = 0;
          return;
        }
        curCode_ = id;
        curLength_ = length - static_cast<std::int32_t>(kFrameHeaderSize);
        isHead_ = false;
        pos += kFrameHeaderSize;
      } else {
        if (left < static_cast<std::size_t>(curLength_)) break;
        onFrame(curCode_, static_cast<const std::uint8_t*>(buf + pos), static_cast<std::size_t>(curLength_));
        pos += static_cast<std::size_t>(curLength_);
        isHead_ = true;
      }
    }
    if (pos > 0) {
      std::memmove(buf, buf + pos, dataEndIndex_ - pos);
      dataEndIndex_ -= pos;
    }
  }

  std::unique_ptr<std::uint8_t[]> receiveDatas_;
  std::size_t dataEndIndex_ = 0;
  bool isHead_ = true;
  std::int32_t curCode_ = 0;
  std::int32_t curLength_ = 0;
  std::optional<BadHeader> bad_;
};
