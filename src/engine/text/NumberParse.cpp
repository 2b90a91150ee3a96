#include "engine/text/NumberParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view StripBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads sign and magnitude; fails on anything but digits or on a magnitude above `limit`.
bool ParseMagnitude(std::string_view text, std::uint64_t limit, bool& negative, std::uint64_t& magnitude) {
  text = StripBlanks(text);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  magnitude = 0;
  if (text.size() <= 19) {
    // Nineteen digits never overflow 64 bits: check the limit once, at the end.
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return magnitude <= limit;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  return true;
}

template <class T>
bool ParseSigned(std::string_view text, T& out) {
  out = 0;
  bool negative;
  std::uint64_t magnitude;
  const auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (!ParseMagnitude(text, maxPositive + 1, negative, magnitude)) return false;
  if (!negative && magnitude > maxPositive) return false;
  // Negate in unsigned arithmetic: the lowest value has no positive counterpart.
  out = negative ? static_cast<T>(static_cast<std::int64_t>(0 - magnitude)) : static_cast<T>(magnitude);
  return true;
}

template <class T>
bool ParseUnsigned(std::string_view text, T& out) {
  out = 0;
  bool negative;
  std::uint64_t magnitude;
  if (!ParseMagnitude(text, std::numeric_limits<T>::max(), negative, magnitude)) return false;
  if (negative && magnitude != 0) return false;
  out = static_cast<T>(magnitude);
  return true;
}

bool ParseSpecial(std::string_view text, double& out) {
  if (text == "Infinity" || text == "+Infinity") {
    out = std::numeric_limits<double>::infinity();
  } else if (text == "-Infinity") {
    out = -std::numeric_limits<double>::infinity();
  } else if (text == "NaN" || text == "+NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
  } else {
    return false;
  }
  return true;
}

// Checks the runtime's grammar and copies the number without group separators into
// `clean`, ready for from_chars. `scale` estimates the decimal exponent of the value
// so that an out-of-range result can be told apart as overflow or underflow.
bool Normalise(std::string_view text, std::string& clean, bool& negative, long long& scale) {
  std::size_t i = 0;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool digits = false, nonZero = false;
  long long intDigits = 0, leadingFractionZeros = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (c != '0') nonZero = true;
      if (nonZero) ++intDigits;
      clean += c;
    } else if (c == ',' && digits) {
      continue;
    } else {
      break;
    }
  }
  if (i < text.size() && text[i] == '.') {
    clean += '.';
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits = true;
      if (text[i] != '0') nonZero = true;
      if (!nonZero) ++leadingFractionZeros;
      clean += text[i];
    }
  }
  if (!digits) return false;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      clean += 'e';
      if (expNegative) clean += '-';
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
        clean += text[j];
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
    // An 'e' without digits is not part of the number, and then the text is not one.
  }
  if (i != text.size()) return false;
  scale = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
  return true;
}

// Plain decimals ("12", "-3.25") of at most 15 digits: the digits and the power of ten are exact
// doubles, so one division rounds as the full parse does. False for every other form.
bool ParsePlainDecimal(std::string_view text, double& out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) i = 1;
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t mantissa = 0;
  std::size_t digits = 0, fraction = 0;
  const std::size_t intStart = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
  if (i == intStart) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    fraction = i - fracStart;
    if (fraction == 0) return false;
  }
  if (i != text.size() || digits > 15) return false;
  const double value = static_cast<double>(mantissa) / kPowers[fraction];
  out = negative ? -value : value;
  return true;
}

}  // namespace

bool TryParseInt32(std::string_view text, std::int32_t& out) { return ParseSigned(text, out); }
bool TryParseInt64(std::string_view text, std::int64_t& out) { return ParseSigned(text, out); }
bool TryParseInt16(std::string_view text, std::int16_t& out) { return ParseSigned(text, out); }
bool TryParseUInt32(std::string_view text, std::uint32_t& out) { return ParseUnsigned(text, out); }
bool TryParseUInt64(std::string_view text, std::uint64_t& out) { return ParseUnsigned(text, out); }
bool TryParseByte(std::string_view text, std::uint8_t& out) { return ParseUnsigned(text, out); }

bool TryParseDouble(std::string_view text, double& out) {
  out = 0;
  text = StripBlanks(text);
  if (ParsePlainDecimal(text, out)) return true;
  if (ParseSpecial(text, out)) return true;
  std::string clean;
  bool negative;
  long long scale;
  if (!Normalise(text, clean, negative, scale)) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (scale > 0) return false;  // overflow
    value = 0;                    // underflow
  } else if (ec != std::errc() || end != clean.data() + clean.size()) {
    return false;
  }
  if (std::isinf(value)) return false;
  out = negative ? -value : value;
  return true;
}

bool TryParseFloat(std::string_view text, float& out) {
  double value;
  out = 0;
  if (!TryParseDouble(text, value)) return false;
  // Values from here on round to infinity as a float: the runtime refuses them.
  constexpr double floatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  if (std::isfinite(value) && std::fabs(value) >= floatLimit) return false;
  out = static_cast<float>(value);
  return true;
}

}  // namespace engine
