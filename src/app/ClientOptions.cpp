#include "app/ClientOptions.h"

#include <charconv>

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<ClientLogLevel> ParseLogLevel(const std::string& word) {
  if (word == "error") return ClientLogLevel::Error;
  if (word == "warning") return ClientLogLevel::Warning;
  if (word == "info") return ClientLogLevel::Info;
  return std::nullopt;
}

const char* ClientUsage() {
  return "usage: mmoclient --package <dir> --data <dir> [options]\n"
         "\n"
         "Runs the client on a game package until it quits or a bound is reached, then prints\n"
         "a summary. Exits 0 only when the Lua entry \"Main\" ran and the start-up completed.\n"
         "\n"
         "  --package <dir>     the game package (read-only data folder)\n"
         "  --data <dir>        the writable folder (created when missing)\n"
         "  --profile <file>    device profile JSON (default: the phone profile)\n"
         "  --input <file>      input script replayed frame by frame\n"
         "  --frames <n>        stop after n frames\n"
         "  --seconds <s>       stop after s seconds of (real or fixed-clock) time\n"
         "  --fixed-clock       step fixed frames as fast as possible instead of real time\n"
         "  --frame-time <s>    frame time of the fixed clock (default 0.0333)\n"
         "  --log-level <l>     what of the log to print: error, warning (default) or info\n"
         "  --verbose           the same as --log-level info\n"
         "  --help              this text\n"
         "\n"
         "Exit status: 0 the run went well, 1 \"Main\" did not run or the start-up did not complete,\n"
         "2 bad options, 3 a missing or unreadable package, writable folder, profile or input script.\n";
}

ParsedOptions ParseClientOptions(const std::vector<std::string>& args) {
  ClientOptions o;
  auto fail = [](std::string msg) { return ParsedOptions{std::nullopt, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fixed-clock") {
      o.fixedClock = true;
    } else if (a == "--verbose") {
      o.logLevel = ClientLogLevel::Info;
    } else if (a == "--log-level") {
      std::optional<ClientLogLevel> level;
      if (!value(v) || !(level = ParseLogLevel(v))) return fail("--log-level needs error, warning or info");
      o.logLevel = *level;
    } else if (a == "--package" || a == "--data" || a == "--profile" || a == "--input") {
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      (a == "--package" ? o.packageDir : a == "--data" ? o.dataDir : a == "--profile" ? o.profilePath : o.inputScript) =
          v;
    } else if (a == "--frames") {
      if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number >= 0");
    } else if (a == "--seconds") {
      if (!value(v) || !ParseNumber(v, o.seconds) || !(o.seconds >= 0)) return fail("--seconds needs a number >= 0");
    } else if (a == "--frame-time") {
      if (!value(v) || !ParseNumber(v, o.frameTime) || !(o.frameTime > 0) || o.frameTime > 1)
        return fail("--frame-time needs a number in (0, 1]");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (o.help) return {o, {}};
  if (o.packageDir.empty()) return fail("--package is required");
  if (o.dataDir.empty()) return fail("--data is required");
  return {o, {}};
}
