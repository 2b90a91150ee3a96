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

const char* ClientUsage() {
  return "usage: mmoclient --package <dir> --data <dir> [options]\n"
         "\n"
         "Runs the client on a game package until it quits or a bound is reached.\n"
         "\n"
         "  --package <dir>     the game package (read-only data folder)\n"
         "  --data <dir>        the writable folder (created when missing)\n"
         "  --profile <file>    device profile JSON (default: the phone profile)\n"
         "  --input <file>      input script replayed frame by frame\n"
         "  --frames <n>        stop after n frames\n"
         "  --seconds <s>       stop after s seconds of (real or fixed-clock) time\n"
         "  --fixed-clock       step fixed frames as fast as possible instead of real time\n"
         "  --frame-time <s>    frame time of the fixed clock (default 0.0333)\n"
         "  --verbose           print every log line, not only warnings and errors\n"
         "  --help              this text\n";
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
      o.verbose = true;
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
