#pragma once

#include <optional>
#include <string>
#include <vector>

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
  bool verbose = false;
  bool help = false;
};

struct ParsedOptions {
  std::optional<ClientOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions ParseClientOptions(const std::vector<std::string>& args);
const char* ClientUsage();
