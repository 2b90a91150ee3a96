#pragma once

#include <optional>
#include <string>
#include <vector>

// How much of the log the client prints (to stderr).
enum class ClientLogLevel { Error, Warning, Info };

// Command-line options of the client.
struct ClientOptions {
  std::string packageDir;    // the game package (read-only data)
  std::string dataDir;       // the writable folder
  std::string profilePath;   // device profile JSON; empty: the phone profile
  std::string inputScript;   // input script; empty: none
  long frames = 0;           // 0: no frame bound
  double seconds = 0;        // 0: no time bound
  bool fixedClock = false;   // step frames of `frameTime` instead of real time
  double frameTime = 1.0 / 30;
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
