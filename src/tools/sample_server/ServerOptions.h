#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Command-line options of sample-server.
struct SampleServerOptions {
  static constexpr int kDefaultPort = 48400;  // the port the sample package's GameConfig.txt names
  static constexpr const char* kLoopback = "127.0.0.1";

  int port = kDefaultPort;  // 0: the system picks a free port
  std::string host = kLoopback;
  std::string root;  // the served folder (patch list and patch packages); empty: none
  std::string packages;  // the resource packages and their list, served under /compress/; empty: none
  std::string images;    // pictures served under /images/; empty: none
  std::string stall;     // a path whose requests get no answer until the server stops; empty: none
  int gamePort = -1;       // the game server's TCP port; 0: a free port; -1: none
  std::string gameScript;  // FaultPeer script of the game port; empty: the sample game
  std::string gameFault;   // a fault of the sample game (SampleGame::Faults); empty: none
  int crowd = 0;           // the sample game's burst of extra monsters once the map is entered
  std::string miniClient;  // the mini client's packages, listed in the web configuration; empty: none
  long long cutAfter = -1;  // the first package answer ends after this many bytes; -1: none is cut
  // The client's fixed-clock start (Unix ms): the server's clock then reads it plus the client's
  // elapsed time its requests carry, never the machine's; unset: the machine's clock.
  std::optional<std::int64_t> startTimeMs;
  bool help = false;
};

struct ParsedServerOptions {
  std::optional<SampleServerOptions> options;
  std::string error;  // set when options is empty
};

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args);
const char* ServerUsage();
