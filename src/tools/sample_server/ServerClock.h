#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The sample server's clock. On the machine's clock by default; with a start time (the client's
// fixed clock, `--start-time`) it never reads the machine's: it reads the start time plus the
// client's elapsed time in milliseconds as the request it answers carries it, so a fixed-clock
// run sees the same server times every run.
class ServerClock {
 public:
  ServerClock() = default;
  explicit ServerClock(std::optional<std::int64_t> startMs) : startMs_(startMs) {}

  bool fixed() const { return startMs_.has_value(); }
  // Unix milliseconds for a request carrying `clientMs`; on the fixed clock a request without it
  // reads `lastClientMs`, the last one known of the same peer.
  std::int64_t NowMs(std::optional<std::int64_t> clientMs, std::int64_t lastClientMs = 0) const;

  // The client's elapsed milliseconds in a request's text: decimal digits only, else nothing.
  static std::optional<std::int64_t> ParseClientMs(std::string_view text);

 private:
  std::optional<std::int64_t> startMs_;
};
