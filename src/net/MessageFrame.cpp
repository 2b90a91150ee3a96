/*
 * Builds outgoing frames: MakeMessageFrame works out the total length, gets the header from
 * MakePacketHeader and copies the body behind it.
 */
#include "net/MessageFrame.h"

#include <bit>

// The copies below write fields in host byte order.
static_assert(std::endian::native == std::endian::little, "frames are little-endian, as is the host");

std::array<std::uint8_t, kFrameHeaderSize> MakePacketHeader(std::int16_t vProtocolID, std::int32_t vLength) {
  std::array<std::uint8_t, kFrameHeaderSize> header{};
  std::memcpy(header.data(), &vProtocolID, 2);
  std::memcpy(header.data() + 2, &vLength, 4);
  return header;
}

std::vector<std::uint8_t> MakeMessageFrame(std::int32_t code, std::span<const std::uint8_t> body) {
  const auto length = static_cast<std::int32_t>(body.size() + kFrameHeaderSize);
  std::vector<std::uint8_t> frame(body.size() + kFrameHeaderSize);
  // Code 65537 is sent as id 1; a 3-byte body declares length 9.
  const auto header = MakePacketHeader(static_cast<std::int16_t>(code & 0xFFFF), length);
  std::memcpy(frame.data(), header.data(), header.size());
  if (!body.empty()) std::memcpy(frame.data() + kFrameHeaderSize, body.data(), body.size());
  return frame;
}
