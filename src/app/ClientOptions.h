#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How much of the log the client prints (to stderr).
enum class ClientLogLevel { Error, Warning, Info };

// Command-line options of the client.
struct ClientOptions {
  static constexpr std::int64_t kDefaultStartTimeMs = 1735689600000;  // 2025-01-01 00:00:00 UTC
  static constexpr std::int32_t kDefaultFixedSeed = 1;

  std::string packageDir;    // the game package (read-only data)
  std::string dataDir;       // the writable folder
  std::string profilePath;   // device profile JSON; empty: the phone profile
  std::string inputScript;   // input script; empty: none
  std::string screenshotPath;  // PNG of the screen written at the end of the run; empty: none
  bool overlays = false;      // the developer overlays (frame rate, traffic) in the GUI pass
  std::string resPackagesUrl;  // the resource-package list to update from; empty: no update
  long frames = 0;           // 0: no frame bound
  double seconds = 0;        // 0: no time bound
  bool fixedClock = false;   // step frames of `frameTime` instead of real time
  double frameTime = 1.0 / 30;
  // Fixed clock: the wall clock's start (ms since 1970-01-01 UTC) and the real time a frame
  // may wait for outside work.
  std::int64_t startTimeMs = kDefaultStartTimeMs;
  double ioWait = 5;
  // The run's seed; unset: a fixed-clock run takes kDefaultFixedSeed, a real-time one the clock's.
  std::optional<std::int32_t> seed;
  ClientLogLevel logLevel = ClientLogLevel::Warning;
  bool help = false;
};

struct ParsedOptions {
  std::optional<ClientOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions ParseClientOptions(const std::vector<std::string>& args);
// "error", "warning" or "info"; nothing for another word.
std::optional<ClientLogLevel> ParseLogLevel(const std::string& word);
const char* ClientUsage();
// "2025-01-01", "2025-01-01T08:30:00Z" or "2025-01-01 08:30:00" (UTC) as ms since 1970; nothing
// for other text.
std::optional<std::int64_t> ParseStartTime(const std::string& text);
