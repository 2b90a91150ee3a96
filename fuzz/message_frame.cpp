// The server's byte stream as the frame cutter receives it: reads of sizes taken from the input.
#include "FuzzSupport.h"
#include "net/MessageFrame.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  // Eight read sizes from 1 to 4096, used in turn, then the stream.
  std::size_t reads[8];
  for (auto& r : reads) {
    const std::size_t hi = in.Byte();
    const std::size_t lo = in.Byte();
    r = 1 + ((hi << 8) | lo) % FrameCutter::kReadSize;
  }
  std::span<const uint8_t> stream = in.TakeBytes();
  FrameCutter cutter;
  std::size_t at = 0, bodyBytes = 0;
  for (std::size_t i = 0; at < stream.size(); ++i) {
    const std::size_t n = std::min(reads[i % 8], stream.size() - at);
    auto bad = cutter.Append(stream.data() + at, n, [&](std::int32_t, const std::uint8_t* body, std::size_t len) {
      if (len > static_cast<std::size_t>(FrameCutter::kMaxBody)) std::abort();
      // Read both ends, so the sanitizer sees a body that reaches past the buffer.
      if (len > 0) bodyBytes += body[0] + body[len - 1];
    });
    at += n;
    if (cutter.dataEndIndex() > FrameCutter::kAssemblySize) std::abort();
    if (bad) break;
  }
  (void)bodyBytes;
  return 0;
}
