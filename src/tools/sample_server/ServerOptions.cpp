/*
 * Turns the command line into one set of server options or one error message, and supplies the
 * usage text. Parsing is a single pass from left to right that checks each value on its own and
 * stops at the first problem. Checks that depend on several options, or on the file system, wait
 * until the pass is over, because the options may come in any order. Nothing is printed here: the
 * caller receives the result and decides what to show.
 */
#include "tools/sample_server/ServerOptions.h"

#include <algorithm>

#include "engine/sys/UtcText.h"
#include "tools/sample_server/SampleGame.h"

#include <charconv>
#include <filesystem>

// The defaults and limits in this text are plain literals. The port must be kept equal to
// kDefaultPort, and the limit of 5000 monsters to the range check in ParseServerOptions, by hand.
const char* ServerUsage() {
  return "usage: sample-server [options]\n"
         "\n"
         "Serves the sample game's web configuration, its patch list and its patch packages over\n"
         "HTTP on the loopback interface. The first line on stdout is the port it listens on.\n"
         "With a game port it is also the game server's side, and at its stop reports what each\n"
         "game connection sent.\n"
         "\n"
         "  --port <n>      port to listen on, 0 picks a free one (default 48400)\n"
         "  --host <addr>   address to bind; only 127.0.0.1 is accepted (default 127.0.0.1)\n"
         "  --root <dir>    served folder: fixlist.txt (the patch list; without it: no patches)\n"
         "                  and the patch packages, fetched as /patches/<name>\n"
         "  --packages <dir> the numbered resource packages and their list bundle, fetched as\n"
         "                  /compress/<name> (list.bytes, package<id>.bytes)\n"
         "  --images <dir>  pictures fetched as /images/<name>; each request is counted in the log\n"
         "  --stall <path>  requests for this path get no answer until the server stops\n"
         "  --game-port <n> also be the game server on TCP port n, 0 picks a free one; its port is\n"
         "                  the second line on stdout (default: no game port)\n"
         "  --game-script <file>\n"
         "                  what the game port does on each connection, one step a line\n"
         "                  (default: the sample game: login, heartbeats, the server clock)\n"
         "  --game-fault <f> the sample game misbehaves once, on its first connection after login:\n"
         "                  close-after-login, garbage-frame, long-frame, silence or\n"
         "                  refuse-reconnects\n"
         "  --crowd <n>     the sample game sends a burst of n more monsters (at most 5000) at\n"
         "                  the third heartbeat after the client entered its map\n"
         "  --mini-client <dir>\n"
         "                  list the folder's files as the mini client's packages in the web\n"
         "                  configuration and serve them as /mini/<name>\n"
         "  --cut-after <bytes>\n"
         "                  cut the connection of the first package answer after that many\n"
         "                  bytes of its body (later answers are whole, ranges included)\n"
         "  --start-time <t> run the server's clock on a fixed-clock client's: its time is t (UTC:\n"
         "                  2025-01-01, 2025-01-01T08:30:00Z or \"2025-01-01 08:30:00\") plus the\n"
         "                  client's elapsed time its requests carry, never the machine's; the\n"
         "                  sample game then ends each answer with an end frame (id 32767),\n"
         "                  and the requests are logged at the stop, in name order\n"
         "  --help          this text\n";
}

// Expects the arguments without the program name. Each branch that takes a value moves the index
// past it, so the loop sees only option names. When an option is repeated the last value wins, but
// the earlier ones must still be valid. The result holds either options or an error, and callers
// tell them apart by testing options.
ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  SampleServerOptions o;
  auto fail = [](std::string msg) { return ParsedServerOptions{std::nullopt, std::move(msg)}; };
  // Accepts a number only if it fills the whole text: "80x" leaves ptr before the end, "" gives an
  // error code, and "65536" parses but falls outside the range. A negative number is refused too,
  // so gamePort's -1 for "none" can only come from leaving the option out. The output is written
  // only on success.
  auto parsePort = [](const std::string& v, int& out) {
    int port = -1;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
    if (ec != std::errc() || ptr != v.data() + v.size() || port < 0 || port > 65535) return false;
    out = port;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Says only that another argument follows, not that it looks like a value: "--port --help"
    // takes "--help" as the port and is refused. It must be tested before args[i + 1] is read.
    const bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      // The loop goes on after this, so "--help --bogus" still ends as an unknown option.
      o.help = true;
    } else if (a == "--port") {
      if (!hasValue) return fail("--port needs a value");
      const std::string& v = args[++i];
      if (!parsePort(v, o.port)) return fail("--port needs a whole number from 0 to 65535, not '" + v + "'");
    } else if (a == "--game-port") {
      if (!hasValue) return fail("--game-port needs a value");
      const std::string& v = args[++i];
      if (!parsePort(v, o.gamePort))
        return fail("--game-port needs a whole number from 0 to 65535, not '" + v + "'");
    } else if (a == "--game-script") {
      // An empty path is refused because an empty field stands for "not given" in the later
      // checks. The order of the test matters, as args[i + 1] exists only when hasValue is true.
      if (!hasValue || args[i + 1].empty()) return fail("--game-script needs a file");
      o.gameScript = args[++i];
    } else if (a == "--game-fault") {
      if (!hasValue) return fail("--game-fault needs a value");
      o.gameFault = args[++i];
      // The accepted names come from the sample game itself, so a fault added there is accepted
      // here at once, while the usage text has to be extended separately.
      const auto& faults = SampleGame::Faults();
      if (std::find(faults.begin(), faults.end(), o.gameFault) == faults.end())
        return fail("--game-fault: no fault '" + o.gameFault + "'");
    } else if (a == "--crowd") {
      if (!hasValue) return fail("--crowd needs a count");
      const std::string& v = args[++i];
      int n = -1;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || ptr != v.data() + v.size() || n < 0 || n > 5000)
        return fail("--crowd needs a whole number from 0 to 5000, not '" + v + "'");
      o.crowd = n;
    } else if (a == "--mini-client") {
      if (!hasValue || args[i + 1].empty()) return fail("--mini-client needs a folder");
      o.miniClient = args[++i];
    } else if (a == "--cut-after") {
      if (!hasValue) return fail("--cut-after needs a byte count");
      const std::string& v = args[++i];
      // Zero is a valid count and differs from the default: 0 cuts before the first body byte, -1
      // means no cut.
      long long bytes = -1;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), bytes);
      if (ec != std::errc() || ptr != v.data() + v.size() || bytes < 0)
        return fail("--cut-after needs a whole number of bytes, not '" + v + "'");
      o.cutAfter = bytes;
    } else if (a == "--start-time") {
      if (!hasValue) return fail("--start-time needs a UTC date");
      const std::string& v = args[++i];
      // Parsed here so that a malformed date stops the start. An unset startTimeMs leaves the
      // server on the machine's clock.
      const std::optional<std::int64_t> ms = engine::ParseUtcText(v);
      if (!ms)
        return fail("--start-time needs a UTC date from 1970 on (2025-01-01, 2025-01-01T08:30:00Z or \"2025-01-01 "
                    "08:30:00\"), not '" + v + "'");
      o.startTimeMs = *ms;
    } else if (a == "--host") {
      if (!hasValue) return fail("--host needs a value");
      o.host = args[++i];
      // Compares the text, not the resolved address, so "localhost" is refused as well.
      if (o.host != SampleServerOptions::kLoopback)
        return fail("--host '" + o.host + "' refused: the sample server binds 127.0.0.1 only");
    } else if (a == "--packages") {
      if (!hasValue || args[i + 1].empty()) return fail("--packages needs a folder");
      o.packages = args[++i];
    } else if (a == "--images") {
      if (!hasValue || args[i + 1].empty()) return fail("--images needs a folder");
      o.images = args[++i];
    } else if (a == "--stall") {
      // The emptiness test has to come before front(), which is undefined on an empty string.
      if (!hasValue || args[i + 1].empty() || args[i + 1].front() != '/') return fail("--stall needs a path such as /compress/package2.bytes");
      o.stall = args[++i];
    } else if (a == "--root") {
      if (!hasValue || args[i + 1].empty()) return fail("--root needs a folder");
      o.root = args[++i];
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // Help skips the combination and folder checks below: "--help --crowd 5" shows the usage
  // although no game port is given.
  if (o.help) return {o, {}};
  // A negative port means that --game-port was not given; 0 counts as given, since it asks for a
  // free port.
  if (!o.gameScript.empty() && o.gamePort < 0) return fail("--game-script needs --game-port");
  // Crowd and fault act on the sample game, which main starts only when there is a game port and
  // no script. A crowd of 0 equals the default and passes without a game port.
  if (o.crowd > 0 && (o.gamePort < 0 || !o.gameScript.empty())) return fail("--crowd needs --game-port and no --game-script");
  if (!o.gameFault.empty() && (o.gamePort < 0 || !o.gameScript.empty()))
    return fail("--game-fault needs --game-port and no --game-script");
  if (!o.root.empty()) {
    // With the error_code overload a missing or unreadable path gives false instead of an
    // exception, so it ends in the same message as a path that is a plain file.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.root, ec)) return fail("--root '" + o.root + "' is not a folder");
  }
  if (!o.images.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.images, ec)) return fail("--images '" + o.images + "' is not a folder");
  }
  if (!o.packages.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.packages, ec)) return fail("--packages '" + o.packages + "' is not a folder");
  }
  if (!o.miniClient.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.miniClient, ec))
      return fail("--mini-client '" + o.miniClient + "' is not a folder");
  }
  return {o, {}};
}
