/*
 * Runs a scripted peer in the game server's place and turns what it received into text.
 * StartGamePort chooses the script, moves it into a new peer and hands the started peer to the
 * caller, who owns it. The two reporting functions only read from that peer.
 */
#include "tools/sample_server/GamePort.h"

#include <fstream>
#include <sstream>

std::unique_ptr<FaultPeer> StartGamePort(const SampleServerOptions& options, std::string& error) {
  // Stays in force when no script file is named; a named one replaces it only after it has parsed.
  FaultScript script = FaultScript::AcceptAndRecord();
  if (!options.gameScript.empty()) {
    std::ifstream in(options.gameScript, std::ios::binary);
    if (!in) {
      error = "cannot read the game script '" + options.gameScript + "'";
      return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ParsedFaultScript parsed = ParseFaultScript(text.str());
    if (!parsed.script) {
      error = "game script '" + options.gameScript + "', " + parsed.error;
      return nullptr;
    }
    script = std::move(*parsed.script);
  }
  auto peer = std::make_unique<FaultPeer>(std::move(script));
  if (!peer->Start(error, options.gamePort)) return nullptr;
  return peer;
}

std::string GamePortReport(const FaultPeer& peer) {
  return "game port " + std::to_string(peer.port()) + ": " + std::to_string(peer.connections()) + " connections";
}

std::vector<std::string> GamePortRecord(const FaultPeer& peer) {
  constexpr std::size_t kShown = 64;
  static const char kHex[] = "0123456789abcdef";
  std::vector<std::string> lines;
  for (const FaultRecord& r : peer.received()) {
    std::string line = "game connection " + std::to_string(r.connection) + " at " + std::to_string(r.atMs) +
                       " ms: " + std::to_string(r.bytes.size()) + " bytes ";
    for (std::size_t i = 0; i < r.bytes.size() && i < kShown; ++i) {
      // Where char is signed, a byte from 0x80 up would be negative and index before the table;
      // 0x3A gives "3a".
      const auto b = static_cast<unsigned char>(r.bytes[i]);
      line += kHex[b >> 4];
      line += kHex[b & 15];
    }
    // Exactly 64 bytes get no dots; the count earlier in the line is the full size either way.
    if (r.bytes.size() > kShown) line += "...";
    lines.push_back(std::move(line));
  }
  return lines;
}
