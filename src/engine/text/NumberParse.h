#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Number parsing as the runtime's invariant TryParse does it. On failure `out` is
// set to 0 and false is returned; nothing is logged (callers decide what a bad
// cell means).
//
// Integers: blanks (space, tab to carriage return) before and after, one leading
// '+' or '-', then ASCII digits. Empty text, other characters and values out of
// the type's range fail. "-0" is a valid unsigned zero.
bool TryParseInt32(std::string_view text, std::int32_t& out);
bool TryParseInt64(std::string_view text, std::int64_t& out);
bool TryParseUInt32(std::string_view text, std::uint32_t& out);
bool TryParseUInt64(std::string_view text, std::uint64_t& out);
bool TryParseInt16(std::string_view text, std::int16_t& out);
bool TryParseByte(std::string_view text, std::uint8_t& out);

// Floating point: blanks around, an optional sign, digits with an optional '.'
// fraction (either side may be empty, not both), ',' group separators among the
// integer digits (the runtime allows thousands there), an optional exponent
// "e"/"E" with sign and digits. "Infinity", "+Infinity", "-Infinity", "NaN" and
// "+NaN" (exact case) are accepted. A finite text too large for the type fails,
// one too small gives zero. Floats are read as doubles and narrowed, as the
// runtime does.
bool TryParseDouble(std::string_view text, double& out);
bool TryParseFloat(std::string_view text, float& out);

}  // namespace engine
