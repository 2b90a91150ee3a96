/*
 * Expands composite format strings in one left-to-right scan. FormatCore copies literal text,
 * folds doubled braces and hands each item to ParseItem, which moves the shared position past the
 * item and yields its index, alignment and item format; the chosen argument then goes through
 * ToText and Align. Both public functions run this same scan and differ only in what they do with
 * its error: FormatWith logs it and still returns text, FormatStrict throws it.
 */
#include "engine/text/Format.h"

#include "engine/log/Log.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/Utf.h"

namespace engine {
namespace {

// The runtime's limit for indexes and alignments.
constexpr int kMaxNumber = 1'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view f, std::size_t& i) {
  while (i < f.size() && f[i] == ' ') ++i;
}

// The limit is tested after each digit, so the value cannot overflow an int: it is at most 999,999
// before the next step. On failure `i` stays on the digit that went too far, which becomes the
// reported position.
bool ReadNumber(std::string_view f, std::size_t& i, int& value) {
  if (i >= f.size() || !IsDigit(f[i])) return false;
  value = 0;
  while (i < f.size() && IsDigit(f[i])) {
    value = value * 10 + (f[i] - '0');
    if (value >= kMaxNumber) return false;
    ++i;
  }
  return true;
}

// Text already as wide as the alignment comes back whole, never cut. Negating cannot overflow
// because ReadNumber keeps the magnitude below kMaxNumber. "ab" with -5 gives "ab" and three
// spaces.
std::string Align(std::string text, int alignment) {
  const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
  const std::size_t length = Utf16Length(text);
  if (length >= width) return text;
  const std::string pad(width - length, ' ');
  return alignment < 0 ? text + pad : pad + text;
}

// An empty reason means no failure; FormatCore tests just that, so a failing path must set one.
struct Failure {
  std::string reason;
};

// Parses the item starting after its '{'; on success `i` is past its closing '}'.
bool ParseItem(std::string_view f, std::size_t& i, int& index, int& alignment, std::string& itemFormat,
               Failure& failure) {
  if (!ReadNumber(f, i, index)) {
    failure.reason = "expected an argument index";
    return false;
  }
  SkipSpaces(f, i);
  alignment = 0;
  if (i < f.size() && f[i] == ',') {
    ++i;
    SkipSpaces(f, i);
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
      negative = true;
      ++i;
    }
    if (!ReadNumber(f, i, alignment)) {
      failure.reason = "expected an alignment";
      return false;
    }
    if (negative) alignment = -alignment;
    SkipSpaces(f, i);
  }
  // The caller reuses one string for all items, so a previous item's format must not linger.
  itemFormat.clear();
  if (i < f.size() && f[i] == ':') {
    ++i;
    for (;;) {
      if (i >= f.size()) {
        failure.reason = "unclosed format item";
        return false;
      }
      const char c = f[i];
      // Braces are paired from the left, so a doubled one is a literal even where the item could
      // close: "{0:N}}}" has the item format "N}".
      if (c == '}' || c == '{') {
        if (i + 1 < f.size() && f[i + 1] == c) {
          itemFormat += c;
          i += 2;
          continue;
        }
        if (c == '{') {
          failure.reason = "'{' inside a format item";
          return false;
        }
        break;
      }
      itemFormat += c;
      ++i;
    }
  }
  if (i >= f.size() || f[i] != '}') {
    failure.reason = "expected '}'";
    return false;
  }
  ++i;
  return true;
}

}  // namespace

std::string FormatArg::ToText(std::string_view format) const {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else {
          // A float is its own alternative, so it reaches the float overload and its 7 digits
          // instead of being widened to double.
          return FormatNumber(v, format);
        }
      },
      value_);
}

namespace {

// The formatted text; `error` is set where the runtime throws, and `malformed` when the format
// string itself is unusable.
std::string FormatCore(std::string_view format, std::span<const FormatArg> args, std::string& error,
                       bool& malformed) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::string itemFormat;
  std::size_t i = 0;
  Failure failure;
  bool missing = false;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      failure.reason = "unmatched '}'";
      break;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const std::size_t itemStart = i;
    ++i;
    int index = 0, alignment = 0;
    if (!ParseItem(format, i, index, alignment, itemFormat, failure)) break;
    // ReadNumber takes no sign, so the index is not negative and the cast keeps its value.
    if (static_cast<std::size_t>(index) >= args.size()) {
      missing = true;
      out.append(format.substr(itemStart, i - itemStart));
      continue;
    }
    out += Align(args[static_cast<std::size_t>(index)].ToText(itemFormat), alignment);
  }
  // A malformed string takes precedence over a missing argument, so at most one of the two is
  // reported. `i` is still where parsing stopped, counted in bytes.
  malformed = !failure.reason.empty();
  if (malformed) {
    error = "Format: ";
    error += failure.reason;
    error += " at position ";
    error += std::to_string(i);
    error += " of \"";
    error += format;
    error += '"';
  } else if (missing) {
    error = "Format: an index is beyond the ";
    error += std::to_string(args.size());
    error += " argument(s) of \"";
    error += format;
    error += '"';
  }
  return out;
}

}  // namespace

std::string FormatWith(std::string_view format, std::span<const FormatArg> args) {
  std::string error;
  bool malformed = false;
  std::string out = FormatCore(format, args, error, malformed);
  if (!error.empty()) LogError(error);
  if (malformed) return std::string(format);
  return out;
}

std::string FormatStrict(std::string_view format, std::span<const FormatArg> args) {
  std::string error;
  bool malformed = false;
  std::string out = FormatCore(format, args, error, malformed);
  if (!error.empty()) throw FormatError(error);
  return out;
}

}  // namespace engine
