/*
 * Computes server time in milliseconds, from a fixed start plus the client's elapsed time or else
 * from the system clock, and parses that elapsed time from text.
 */
#include "tools/sample_server/ServerClock.h"

#include <charconv>
#include <chrono>

std::int64_t ServerClock::NowMs(std::optional<std::int64_t> clientMs, std::int64_t lastClientMs) const {
  if (startMs_) return *startMs_ + clientMs.value_or(lastClientMs);
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::int64_t> ServerClock::ParseClientMs(std::string_view text) {
  std::int64_t ms = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  // from_chars accepts a leading number, so "12x" is refused only because ptr stops short of end.
  if (text.empty() || ec != std::errc() || ptr != end || ms < 0) return std::nullopt;
  return ms;
}
