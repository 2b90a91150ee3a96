#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One step of what FaultPeer does on each connection it accepts.
struct FaultStep {
  enum class Kind {
    Delay,        // waits `ms`
    Send,         // sends `bytes`, cut into pieces at `splits`, waiting `ms` between pieces
    Read,         // reads and records `count` bytes (0: until the client stops sending)
    StopReading,  // reads no more and keeps the connection open until the peer stops
    Echo,         // sends back what arrives until the client stops sending
    Cut,          // from now on closes the connection once `count` bytes in all have been sent
    Reset,        // closes with a reset (linger 0)
    HalfClose,    // shuts down the sending side; the client reads end-of-file, reading goes on
    Close,        // closes the connection (also done after the last step)
  };
  Kind kind = Kind::Close;
  int ms = 0;
  std::size_t count = 0;
  std::string bytes;
  std::vector<std::size_t> splits;
};

// What FaultPeer does: the steps for every connection, and how it listens.
struct FaultScript {
  // Nothing listens on the peer's port: a connect is refused.
  bool refuse = false;
  // Receive and send buffer of every accepted socket in bytes; 0 keeps the system's default.
  int socketBuffer = 0;
  std::vector<FaultStep> steps;

  // Accepts and records what arrives until the client stops sending.
  static FaultScript AcceptAndRecord();
};

struct ParsedFaultScript {
  std::optional<FaultScript> script;
  std::string error;  // "line <n>: ..." when script is empty
};

// One step a line; blank lines and lines starting with '#' are skipped:
//   accept (the default) | refuse | buffers <bytes> | delay <ms> | read <n>|all | stop-reading | echo | cut <n>
//   | reset | half-close | close
//   | send hex:<hex digits>|text:<text without spaces> [split <offset>,<offset>...] [pause <ms>]
ParsedFaultScript ParseFaultScript(std::string_view text);
