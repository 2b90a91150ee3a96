/*
 * Turns script text into the step list that FaultPeer runs. ParseFaultScript splits each line into
 * words, picks the step by its first word and checks the arguments through the small parsers above
 * it. Settings such as refuse and buffers change the script itself, while the other operations
 * append a step in file order. The first bad line ends parsing with its number and a reason, and
 * no partial script is returned.
 */
#include "tools/fault_peer/FaultScript.h"

#include <charconv>
#include <sstream>

namespace {

constexpr std::size_t kMaxSendBytes = std::size_t{64} << 20;
// Small enough to fit an int, so the casts of parsed delays and pauses cannot overflow.
constexpr long long kMaxNumber = 1'000'000'000;

bool ParseNumber(const std::string& word, long long& out) {
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be used up: "12x" stops at the x and fails, as do an empty word and a
  // negative number.
  return ec == std::errc() && ptr == word.data() + word.size() && out >= 0 && out <= kMaxNumber;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text is taken as it stands after the prefix, so "text:" alone means no bytes. Hex digits are
// read in pairs: "hex:4869" gives 4*16+8 = 72 and 6*16+9 = 105, the bytes "Hi".
bool ParseBytes(const std::string& word, std::string& out, std::string& error) {
  if (word.rfind("text:", 0) == 0) {
    out = word.substr(5);
    return true;
  }
  if (word.rfind("hex:", 0) != 0) {
    error = "send needs hex:<digits> or text:<text>, not '" + word + "'";
    return false;
  }
  const std::string digits = word.substr(4);
  // An even count also guarantees that digits[i + 1] exists in the loop below.
  if (digits.size() % 2 != 0 || digits.size() / 2 > kMaxSendBytes) {
    error = "hex bytes need an even number of digits (at most 64 MiB)";
    return false;
  }
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) {
      error = "'" + digits.substr(i, 2) + "' is not a hex byte";
      return false;
    }
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Accepts offsets strictly between 0 and size, each above the one before, which RunScript relies
// on when it subtracts them. For 10 bytes, "3,7" gives two offsets, while "3,3", "0" and "10" are
// refused.
bool ParseSplits(const std::string& word, std::size_t size, std::vector<std::size_t>& out, std::string& error) {
  std::stringstream list(word);
  std::string part;
  std::size_t last = 0;
  while (std::getline(list, part, ',')) {
    long long v = 0;
    if (!ParseNumber(part, v) || static_cast<std::size_t>(v) <= last || static_cast<std::size_t>(v) >= size) {
      error = "split offsets must rise and lie inside the bytes, not '" + word + "'";
      return false;
    }
    last = static_cast<std::size_t>(v);
    out.push_back(last);
  }
  return true;
}

}  // namespace

// A single read step with its count left at 0, which reads until end of stream.
FaultScript FaultScript::AcceptAndRecord() {
  FaultScript s;
  FaultStep read;
  read.kind = FaultStep::Kind::Read;
  s.steps.push_back(read);
  return s;
}

ParsedFaultScript ParseFaultScript(std::string_view text) {
  FaultScript script;
  std::stringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::stringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // Words read with >> hold at least one character, so w[0][0] exists once w is not empty.
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      return ParsedFaultScript{std::nullopt, "line " + std::to_string(number) + ": " + why};
    };
    // The operation itself is one of the words, hence n + 1.
    auto needArgs = [&](std::size_t n) { return w.size() == n + 1; };
    FaultStep step;
    long long v = 0;
    const std::string& op = w[0];
    if (op == "accept" && needArgs(0)) {
      continue;  // the default; a script may say so
    } else if (op == "refuse" && needArgs(0)) {
      script.refuse = true;
      continue;
    } else if (op == "buffers" && needArgs(1)) {
      // The upper bound, 67108864, also keeps the value within the int that setsockopt is given.
      if (!ParseNumber(w[1], v) || v < 1024 || v > (64 << 20)) return fail("buffers needs 1024 to 64 MiB bytes");
      script.socketBuffer = static_cast<int>(v);
      continue;
    } else if (op == "delay" && needArgs(1)) {
      if (!ParseNumber(w[1], v)) return fail("delay needs milliseconds");
      step.kind = FaultStep::Kind::Delay;
      step.ms = static_cast<int>(v);
    } else if (op == "read" && needArgs(1)) {
      step.kind = FaultStep::Kind::Read;
      if (w[1] != "all") {
        // Zero is refused because a count of 0 already stands for "all" in the step.
        if (!ParseNumber(w[1], v) || v == 0) return fail("read needs a byte count or 'all'");
        step.count = static_cast<std::size_t>(v);
      }
    } else if (op == "cut" && needArgs(1)) {
      // Zero is allowed here: it closes the connection as soon as the step runs.
      if (!ParseNumber(w[1], v)) return fail("cut needs a byte count");
      step.kind = FaultStep::Kind::Cut;
      step.count = static_cast<std::size_t>(v);
    } else if (op == "send" && w.size() >= 2) {
      step.kind = FaultStep::Kind::Send;
      std::string error;
      if (!ParseBytes(w[1], step.bytes, error)) return fail(error);
      // Options follow the bytes as name and value pairs in either order, so the index moves by
      // two. The bytes are parsed first because split offsets are checked against their size.
      for (std::size_t i = 2; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) return fail("'" + w[i] + "' needs a value");
        if (w[i] == "split") {
          if (!ParseSplits(w[i + 1], step.bytes.size(), step.splits, error)) return fail(error);
        } else if (w[i] == "pause") {
          if (!ParseNumber(w[i + 1], v)) return fail("pause needs milliseconds");
          step.ms = static_cast<int>(v);
        } else {
          return fail("unknown send option '" + w[i] + "'");
        }
      }
    } else if (op == "stop-reading" && needArgs(0)) {
      step.kind = FaultStep::Kind::StopReading;
    } else if (op == "echo" && needArgs(0)) {
      step.kind = FaultStep::Kind::Echo;
    } else if (op == "reset" && needArgs(0)) {
      step.kind = FaultStep::Kind::Reset;
    } else if (op == "half-close" && needArgs(0)) {
      step.kind = FaultStep::Kind::HalfClose;
    } else if (op == "close" && needArgs(0)) {
      step.kind = FaultStep::Kind::Close;
    } else {
      // A known operation with the wrong number of arguments also lands here, since each branch
      // tests both.
      return fail("unknown step or wrong arguments: '" + line + "'");
    }
    script.steps.push_back(std::move(step));
  }
  return {std::move(script), {}};
}
