/*
 * Prints a float by rounding its decimal digits as text. The value becomes a string of digits plus
 * a position for the decimal point, is padded or rounded to the wanted length, and is then split
 * at that point.
 */
#include "engine/math/FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string FormatFixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  decimals = std::clamp(decimals, 0, 9);

  // Seven significant digits, as the engine's float formatting does first.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits;
  // The text looks like "1.234560e+02": one digit, a dot, six digits, then the exponent from
  // offset 9.
  digits += buf[0];
  digits.append(buf + 2, 6);
  int point = std::atoi(buf + 9) + 1;  // digits before the decimal point

  // 0.00123 has point -2, so two zeros go in front and point becomes 0.
  if (point < 0) {
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<int>(digits.size()) < point) digits.resize(static_cast<size_t>(point), '0');

  const size_t keep = static_cast<size_t>(point + decimals);
  if (digits.size() > keep) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      // Carries through nines: 9.996 to two places turns 999 into 000, then gains a leading 1 and
      // prints "10.00".
      int i = static_cast<int>(keep) - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
          digits[static_cast<size_t>(i)] = '0';
        } else {
          ++digits[static_cast<size_t>(i)];
          break;
        }
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  } else {
    digits.resize(keep, '0');
  }

  std::string out;
  const bool nonZero = digits.find_first_not_of('0') != std::string::npos;
  if (std::signbit(value) && nonZero) out += '-';
  out += point > 0 ? digits.substr(0, static_cast<size_t>(point)) : std::string("0");
  if (decimals > 0) {
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

}  // namespace engine
