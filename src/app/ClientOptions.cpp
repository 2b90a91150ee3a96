/*
 * Turns the command line into client options or one error message. ParseClientOptions walks the
 * arguments once, converting and range-checking each value as it meets it, and leaves the rules
 * that involve several options until the walk is over. The small parsers return failure instead of
 * throwing, and the option that called them words the message.
 */
#include "app/ClientOptions.h"

#include <charconv>

#include "engine/sys/UtcText.h"

namespace {

// Succeeds when the whole text is one number that fits T. "12x" fails because parsing stops before
// the end, and an empty text, a leading space or a leading plus sign fails too.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Matches the exact lower-case words; anything else gives an empty result, which the caller
// reports.
std::optional<ClientLogLevel> ParseLogLevel(const std::string& word) {
  if (word == "error") return ClientLogLevel::Error;
  if (word == "warning") return ClientLogLevel::Warning;
  if (word == "info") return ClientLogLevel::Info;
  return std::nullopt;
}

std::optional<std::int64_t> ParseStartTime(const std::string& text) { return engine::ParseUtcText(text); }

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
         "  --screenshot <file> at the end of the run, read the screen back and write it as a PNG\n"
         "  --overlays          draw the developer overlays: frame rate, scene particles, traffic and\n"
         "                      the share of fast frames\n"
         "  --res-packages <url>\n"
         "                      once the web configuration has arrived, bring the numbered resource\n"
         "                      packages of the package list at <url> up to date\n"
         "  --frames <n>        stop after n frames\n"
         "  --seconds <s>       stop after s seconds of (real or fixed-clock) time\n"
         "  --fixed-clock       a deterministic run: fixed frames as fast as the machine allows, every\n"
         "                      clock virtual, outside work completed before each frame\n"
         "  --frame-time <s>    frame time of the fixed clock (default 0.0333)\n"
         "  --start-time <t>    the fixed clock's wall-clock start, UTC: 2025-01-01 (the default),\n"
         "                      2025-01-01T08:30:00Z or \"2025-01-01 08:30:00\"\n"
         "  --io-wait <s>       the real time a fixed-clock frame waits for outside work before the\n"
         "                      run fails (default 5)\n"
         "  --seed <n>          the run's random seed (default: 1 on the fixed clock, else the clock's)\n"
         "  --log-level <l>     what of the log to print: error, warning (default) or info\n"
         "  --verbose           the same as --log-level info\n"
         "  --help              this text\n"
         "\n"
         "Exit status: 0 the run went well, 1 \"Main\" did not run, the start-up did not complete or\n"
         "outside work did not complete within --io-wait, 2 bad options, 3 a missing or unreadable\n"
         "package, writable folder, profile or input script. The summary's \"run ended\" line says why\n"
         "the run ended.\n";
}

// The result holds either options and an empty message, or no options and the message of the first
// error. When an option is repeated, the later value replaces the earlier one.
ParsedOptions ParseClientOptions(const std::vector<std::string>& args) {
  ClientOptions o;
  bool startTimeGiven = false, ioWaitGiven = false;
  auto fail = [](std::string msg) { return ParsedOptions{std::nullopt, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i on, so the loop does not read it
    // as an option. It does not look at the text, which lets "--seed -5" through. The reference a
    // still names the option afterwards, so messages can use it.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a bad option elsewhere on the line is still reported as
      // an error.
      o.help = true;
    } else if (a == "--fixed-clock") {
      o.fixedClock = true;
    } else if (a == "--verbose") {
      // Writes the same field as --log-level, so the later of the two on the line wins.
      o.logLevel = ClientLogLevel::Info;
    } else if (a == "--log-level") {
      std::optional<ClientLogLevel> level;
      if (!value(v) || !(level = ParseLogLevel(v))) return fail("--log-level needs error, warning or info");
      o.logLevel = *level;
    } else if (a == "--overlays") {
      o.overlays = true;
    } else if (a == "--res-packages") {
      if (!value(v) || !(v.starts_with("http://") || v.starts_with("https://")))
        return fail("--res-packages needs the http(s) address of a package list");
      o.resPackagesUrl = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshotPath = v;
    } else if (a == "--package" || a == "--data" || a == "--profile" || a == "--input") {
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      (a == "--package" ? o.packageDir : a == "--data" ? o.dataDir : a == "--profile" ? o.profilePath : o.inputScript) =
          v;
    } else if (a == "--frames") {
      if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number >= 0");
    } else if (a == "--seconds") {
      // Written as !(x >= 0) because comparisons with NaN are false: "nan", which from_chars reads
      // as a floating-point number, is refused here, while x < 0 would let it pass. --io-wait and
      // --frame-time use the same form.
      if (!value(v) || !ParseNumber(v, o.seconds) || !(o.seconds >= 0)) return fail("--seconds needs a number >= 0");
    } else if (a == "--start-time") {
      std::optional<std::int64_t> ms;
      if (!value(v) || !(ms = ParseStartTime(v)))
        return fail("--start-time needs a UTC date from 1970 on: 2025-01-01, 2025-01-01T08:30:00Z or \"2025-01-01 08:30:00\"");
      o.startTimeMs = *ms;
      startTimeGiven = true;
    } else if (a == "--io-wait") {
      // Zero is excluded and 3600 is allowed; the upper bound also refuses "inf".
      if (!value(v) || !ParseNumber(v, o.ioWait) || !(o.ioWait > 0) || o.ioWait > 3600)
        return fail("--io-wait needs a number of seconds in (0, 3600]");
      ioWaitGiven = true;
    } else if (a == "--seed") {
      // Parsing into a 32-bit integer makes from_chars enforce the range: 2147483648 fails as out
      // of range. The option is set after that succeeds.
      std::int32_t seed = 0;
      if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs a whole number from -2147483648 to 2147483647");
      o.seed = seed;
    } else if (a == "--frame-time") {
      if (!value(v) || !ParseNumber(v, o.frameTime) || !(o.frameTime > 0) || o.frameTime > 1)
        return fail("--frame-time needs a number in (0, 1]");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // Help is answered before the checks below, so --help works without --package and --data.
  if (o.help) return {o, {}};
  // This has to wait until the loop is done, since --fixed-clock may follow the options that need
  // it. When both of those were given without it, the message names --start-time.
  if (!o.fixedClock && (startTimeGiven || ioWaitGiven))
    return fail(std::string(startTimeGiven ? "--start-time" : "--io-wait") + " needs --fixed-clock");
  if (o.packageDir.empty()) return fail("--package is required");
  if (o.dataDir.empty()) return fail("--data is required");
  return {o, {}};
}
