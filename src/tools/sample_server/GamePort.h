#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/fault_peer/FaultPeer.h"
#include "tools/sample_server/ServerOptions.h"

// The game-server side of sample-server: a FaultPeer on the game port, running the script file
// of the options (or accepting and recording what arrives). Null with `error` when the script
// cannot be read or parsed or the port cannot be bound.
std::unique_ptr<FaultPeer> StartGamePort(const SampleServerOptions& options, std::string& error);

// What each connection sent, one line per read: "game connection <c> at <ms> ms: <n> bytes <hex>"
// (the first 64 bytes in hex).
std::vector<std::string> GamePortRecord(const FaultPeer& peer);

// The line of the server's report: "game port <p>: <n> connections".
std::string GamePortReport(const FaultPeer& peer);
