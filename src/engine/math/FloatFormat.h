#pragma once

#include <string>

namespace engine {

// Fixed-point text of a float as the engine prints it: the value is first
// taken to 7 significant digits, then rounded half away from zero to
// `decimals` places. Invariant culture; a result that rounds to zero carries
// no minus sign. NaN and infinities print as "NaN", "Infinity", "-Infinity".
std::string FormatFixed(float value, int decimals);

}  // namespace engine
