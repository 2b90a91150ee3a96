#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Number text as the runtime writes it, invariant culture ('.' decimals, ','
// groups, "NaN", "Infinity", "-Infinity"). Doubles are first taken to 15
// significant digits and floats to 7, and every rounding after that is half away
// from zero, as the runtime does; a result that rounds to zero carries no sign.

// ToString() of a float: 7 significant digits, trailing zeros dropped; scientific
// when the decimal exponent is -5 or lower or 7 or higher ("1E-05", "1.234568E+08").
std::string FormatGeneral(float value);
// ToString() of a double: the same with 15 digits ("1E+15").
std::string FormatGeneral(double value);
// "R": 15 digits (floats 7) when they read back as the same value, else 17 (floats 9).
std::string FormatRoundTrip(double value);
std::string FormatRoundTrip(float value);

// Standard numeric formats: a letter and an optional precision of up to two digits.
//   G/g general, R/r round trip (floating only), F/f fixed, N/n with groups,
//   E/e scientific ("1.234568E+008"), P/p percent ("12.50 %"), C/c currency ("¤1.00"),
//   D/d zero-padded integer, X/x hexadecimal (integers only; negative values in the
//   two's complement of their type).
// An empty format is the general one. Custom patterns ("0.00") and letters a type does
// not take are reported with an error and give the general text.
std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(float value, std::string_view format);

namespace detail {
std::string FormatSigned(std::int64_t value, int bits, std::string_view format);
std::string FormatUnsigned(std::uint64_t value, std::string_view format);
}  // namespace detail

template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string FormatNumber(T value, std::string_view format) {
  if constexpr (std::is_signed_v<T>) {
    return detail::FormatSigned(static_cast<std::int64_t>(value), static_cast<int>(sizeof(T) * 8), format);
  } else {
    return detail::FormatUnsigned(static_cast<std::uint64_t>(value), format);
  }
}

// Decimal text of an integer.
std::string IntToString(std::int64_t value);
std::string UIntToString(std::uint64_t value);

}  // namespace engine
