/*
 * Turns integers and floating values into text, mostly by way of Decimal, a digit string with a
 * point position and a sign. FromDouble and FromInteger fill it, FormatDecimal picks a layout by
 * the format letter, and the layout functions round the digits before writing them. That order
 * matters, since rounding can move the point or leave zero, which prints without a sign. NaN and
 * the infinities are answered before any digits are made, and integers take a direct path for
 * plain G, D and X. A format that cannot be used is logged and the general text returned.
 */
#include "engine/text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log/Log.h"

namespace engine {
namespace {

// value = 0.digits × 10^point; no trailing zeros in `digits`; empty digits is zero.
struct Decimal {
  std::string digits;
  // May be negative or exceed the digit count: 0.05 is "5" with point -1, 1200 is "12" with point
  // 4.
  int point = 0;
  bool negative = false;
};

// The point counts from the first digit, so removing zeros at the end leaves the value unchanged.
// Zero gets point 0, its single form.
void DropTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

// The exponent form has one digit before the dot, so the point is the exponent plus one: 0.05 at
// precision 15 prints as 5.00000000000000e-02 and becomes "5" with point -1. `value` must be
// finite, as "inf" or "nan" has no exponent to read.
Decimal FromDouble(double value, int precision) {
  Decimal d;
  d.negative = std::signbit(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
  d.digits += buf[0];
  const char* p = buf + 1;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') d.digits += *p++;
  }
  d.point = std::atoi(p + 1) + 1;  // *p is 'e'
  while (!d.digits.empty() && d.digits.front() == '0') {
    d.digits.erase(0, 1);
    --d.point;
  }
  DropTrailingZeros(d);
  return d;
}

Decimal FromInteger(std::uint64_t magnitude, bool negative) {
  Decimal d;
  d.negative = negative;
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  d.digits.assign(buf, r.ptr);
  d.point = static_cast<int>(d.digits.size());
  if (magnitude == 0) d.digits.clear();
  DropTrailingZeros(d);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundTo(Decimal& d, int keep) {
  // The first digit lies beyond the place that decides the rounding, so the value is under half a
  // unit and becomes zero: 0.05 with no decimals has `keep` -1.
  if (keep < 0) {
    d.digits.clear();
    d.point = 0;
    return;
  }
  if (static_cast<int>(d.digits.size()) <= keep) return;
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    // The carry ran off the front, so the number gains a digit: 9.99 kept to 2 digits goes from
    // "99" to "00" to "100" with point 2, that is 10. With `keep` 0 it turns 0.5 into 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  DropTrailingZeros(d);
}

char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// Callers need it after rounding, since a number whose digits are all gone prints without a minus
// even if `negative` is set.
std::string Sign(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string IntegerPart(const Decimal& d, bool groups) {
  std::string out;
  if (d.point <= 0) return "0";
  for (int i = 0; i < d.point; ++i) {
    // A comma goes where a multiple of three digits remains: for 1234 that is at i = 1 with three
    // left, giving "1,234".
    if (groups && i > 0 && (d.point - i) % 3 == 0) out += ',';
    out += DigitAt(d, i);
  }
  return out;
}

// Fixed point without sign: "1234.50" or "1,234.50".
std::string FixedBody(Decimal& d, int decimals, bool groups) {
  // Rounding changes the caller's `d` and may move its point, so digits are read only afterwards.
  // 0.005 with 2 decimals has `keep` 0, carries to "1" with point -1 and prints "0.01".
  RoundTo(d, d.point + decimals);
  std::string out = IntegerPart(d, groups);
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.point + i);
  }
  return out;
}

std::string Exponent(int exponent, char letter, int minDigits) {
  std::string out(1, letter);
  out += exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  return out + digits;
}

std::string Scientific(Decimal d, int decimals, char letter) {
  RoundTo(d, decimals + 1);
  std::string out = Sign(d);
  out += DigitAt(d, 0);
  if (decimals > 0) {
    out += '.';
    for (int i = 1; i <= decimals; ++i) out += DigitAt(d, i);
  }
  // The exponent is read after rounding, so 9.99 with one decimal gives "1.0E+001". Zero has point
  // 0 and would show an exponent of -1 without the test.
  return out + Exponent(d.digits.empty() ? 0 : d.point - 1, letter, 3);
}

std::string General(Decimal d, int precision, char letter) {
  // Rounding precedes the choice of notation because a carry can raise the exponent: 999.6 at
  // precision 3 becomes 1000 with exponent 3 and prints "1E+03".
  RoundTo(d, precision);
  if (d.digits.empty()) return "0";
  const int exponent = d.point - 1;
  std::string out = Sign(d);
  const int n = static_cast<int>(d.digits.size());
  if (exponent > -5 && exponent < precision) {
    if (d.point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-d.point), '0');
      out += d.digits;
    } else {
      out += IntegerPart(d, false);
      if (n > d.point) {
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.point));
      }
    }
    return out;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  return out + Exponent(exponent, letter, 2);
}

struct Spec {
  char letter = 'G';
  int precision = -1;  // -1 when not given
  bool valid = true;
};

// At most a letter and two digits pass, so a given precision stays within 0 to 99. On failure
// `letter` may already be set, so callers must test `valid` first.
Spec ParseSpec(std::string_view format) {
  Spec s;
  if (format.empty()) return s;
  const char c = format[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || format.size() > 3) {
    s.valid = false;
    return s;
  }
  s.letter = c;
  if (format.size() > 1) {
    s.precision = 0;
    for (const char ch : format.substr(1)) {
      if (ch < '0' || ch > '9') {
        s.valid = false;
        return s;
      }
      s.precision = s.precision * 10 + (ch - '0');
    }
  }
  return s;
}

int Upper(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char ExponentLetter(char formatLetter) { return formatLetter >= 'a' ? 'e' : 'E'; }

// Formats shared by integers and floating values; false when the letter is not one of them.
bool FormatDecimal(Decimal d, const Spec& spec, int generalPrecision, std::string& out) {
  const int decimals = spec.precision >= 0 ? spec.precision : 2;
  switch (Upper(spec.letter)) {
    case 'G': {
      // Precision 0 counts as not given here, whereas for F, N, P and C it means no decimals.
      const int p = spec.precision > 0 ? spec.precision : generalPrecision;
      out = General(std::move(d), p, ExponentLetter(spec.letter));
      return true;
    }
    case 'F': {
      // The body must be built first, because FixedBody rounds `d` and Sign looks at the result:
      // -0.001 with F2 is "0.00".
      std::string body = FixedBody(d, decimals, false);
      out = Sign(d) + body;
      return true;
    }
    case 'N': {
      std::string body = FixedBody(d, decimals, true);
      out = Sign(d) + body;
      return true;
    }
    case 'P': {
      // Moving the point two places multiplies by 100 without rounding. Zero must keep point 0, or
      // its integer part would print as "00".
      if (!d.digits.empty()) d.point += 2;
      std::string body = FixedBody(d, decimals, true);
      out = Sign(d) + body + " %";
      return true;
    }
    case 'C': {
      std::string body = FixedBody(d, decimals, true);
      out = Sign(d).empty() ? "\u00A4" + body : "(\u00A4" + body + ")";
      return true;
    }
    case 'E':
      out = Scientific(std::move(d), spec.precision >= 0 ? spec.precision : 6, ExponentLetter(spec.letter));
      return true;
    default:
      return false;
  }
}

void ReportBadFormat(std::string_view format, std::string_view type) {
  std::string m = "FormatNumber: format \"";
  m += format;
  m += "\" is not supported for ";
  m += type;
  LogError(m);
}

bool SpecialText(double value, std::string& out) {
  if (std::isnan(value)) {
    out = "NaN";
  } else if (std::isinf(value)) {
    out = value > 0 ? "Infinity" : "-Infinity";
  } else {
    return false;
  }
  return true;
}

template <class T>
bool ReadsBack(const std::string& text, T value) {
  T back{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
  return r.ec == std::errc() && back == value;
}

std::string DigitsText(const Decimal& d) {
  // Plain scientific text of the digits, only for reading back.
  if (d.digits.empty()) return "0";
  return "0." + d.digits + "e" + std::to_string(d.point);
}

template <class T>
std::string RoundTrip(T value, int shortDigits, int longDigits) {
  std::string special;
  if (SpecialText(value, special)) return special;
  Decimal d = FromDouble(value, shortDigits);
  if (ReadsBack(DigitsText(d), value)) return General(std::move(d), shortDigits, 'E');
  return General(FromDouble(value, longDigits), longDigits, 'E');
}

std::string FormatFloating(double value, std::string_view format, int digits, int roundTripShort,
                           int roundTripLong, bool isFloat) {
  std::string out;
  // Must come before FromDouble. A NaN or infinity thus ignores the format, even an unsupported
  // one, and logs nothing.
  if (SpecialText(value, out)) return out;
  const Spec spec = ParseSpec(format);
  if (spec.valid && Upper(spec.letter) == 'R') {
    return isFloat ? RoundTrip(static_cast<float>(value), roundTripShort, roundTripLong)
                   : RoundTrip(value, roundTripShort, roundTripLong);
  }
  // A general precision beyond the default still gets real digits, up to 17.
  int precision = digits;
  if (spec.valid && Upper(spec.letter) == 'G' && spec.precision > digits) precision = std::min(spec.precision, 17);
  Decimal d = FromDouble(value, precision);
  if (spec.valid && FormatDecimal(d, spec, digits, out)) return out;
  ReportBadFormat(format, isFloat ? "a float" : "a double");
  return General(FromDouble(value, digits), digits, 'E');
}

// `magnitude` and `negative` serve the decimal forms, while `bitsValue` is read only by X, which
// prints the bit pattern and so needs no sign.
std::string FormatInteger(std::uint64_t magnitude, bool negative, std::uint64_t bitsValue, std::string_view format) {
  const Spec spec = ParseSpec(format);
  if (spec.valid) {
    const int precision = spec.precision < 0 ? 0 : spec.precision;
    switch (Upper(spec.letter)) {
      case 'G':
        if (spec.precision <= 0) return negative ? "-" + UIntToString(magnitude) : UIntToString(magnitude);
        break;
      case 'D': {
        std::string digits = UIntToString(magnitude);
        // The precision counts digits, not the sign: -5 with D3 gives "-005".
        if (static_cast<int>(digits.size()) < precision) digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        return negative ? "-" + digits : digits;
      }
      case 'X': {
        static const char* const kUpper = "0123456789ABCDEF";
        static const char* const kLower = "0123456789abcdef";
        const char* table = spec.letter == 'X' ? kUpper : kLower;
        std::string digits;
        std::uint64_t v = bitsValue;
        do {
          digits.insert(digits.begin(), table[v & 0xF]);
          v >>= 4;
        } while (v != 0);
        if (static_cast<int>(digits.size()) < precision) digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        return digits;
      }
      default:
        break;
    }
    std::string out;
    // G without a precision has returned above, so the general precision of 0 passed here is never
    // used.
    if (Upper(spec.letter) != 'R' && FormatDecimal(FromInteger(magnitude, negative), spec, 0, out)) return out;
  }
  ReportBadFormat(format, "an integer");
  return negative ? "-" + UIntToString(magnitude) : UIntToString(magnitude);
}

}  // namespace

std::string FormatGeneral(float value) { return FormatNumber(value, ""); }
std::string FormatGeneral(double value) { return FormatNumber(value, ""); }
std::string FormatRoundTrip(double value) { return RoundTrip(value, 15, 17); }
std::string FormatRoundTrip(float value) { return RoundTrip(value, 7, 9); }

std::string FormatNumber(double value, std::string_view format) {
  return FormatFloating(value, format, 15, 15, 17, false);
}

std::string FormatNumber(float value, std::string_view format) {
  return FormatFloating(static_cast<double>(value), format, 7, 7, 9, true);
}

namespace detail {

std::string FormatSigned(std::int64_t value, int bits, std::string_view format) {
  const bool negative = value < 0;
  // Subtracting in unsigned arithmetic also works for the lowest int64, whose magnitude 2^63 has
  // no signed form.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t pattern = static_cast<std::uint64_t>(value);
  // Drops the sign extension above the type's width, so an 8-bit -1 gives FF. Shifting by 64 would
  // be undefined, hence the test.
  if (bits < 64) pattern &= (std::uint64_t{1} << bits) - 1;
  return FormatInteger(magnitude, negative, pattern, format);
}

std::string FormatUnsigned(std::uint64_t value, std::string_view format) {
  return FormatInteger(value, false, value, format);
}

}  // namespace detail

std::string IntToString(std::int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string UIntToString(std::uint64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace engine
