/*
 * Reads a UTC date in two stages: characters are checked place by place, then DateTime::TryCreate
 * decides whether the numbers form a date.
 */
#include "engine/sys/UtcText.h"

#include <charconv>

#include "engine/sys/DateTime.h"

namespace engine {

std::optional<std::int64_t> ParseUtcText(std::string_view text) {
  // Digits at fixed places: "YYYY-MM-DD", then optionally "Thh:mm:ss" (or a blank for the T)
  // and an optional "Z".
  auto number = [&](std::size_t at, std::size_t n, int& out) {
    // A field reaching past the end fails before any character is read.
    if (at + n > text.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + at, text.data() + at + n, out);
    return true;
  };
  // A bare date leaves the time fields at 0, which means midnight.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // The length test must precede text[4] and text[7], since the year check proves only four
  // characters.
  if (!number(0, 4, y) || text.size() < 10 || text[4] != '-' || !number(5, 2, mo) || text[7] != '-' ||
      !number(8, 2, d))
    return std::nullopt;
  if (text.size() > 10) {
    // Only lengths 19 and 20 can pass, so trailing text is refused.
    const bool shape = (text[10] == 'T' || text[10] == ' ') && number(11, 2, h) && text.size() >= 19 &&
                       text[13] == ':' && number(14, 2, mi) && text[16] == ':' && number(17, 2, sec) &&
                       (text.size() == 19 || (text.size() == 20 && text[19] == 'Z'));
    if (!shape) return std::nullopt;
  }
  auto date = DateTime::TryCreate(y, mo, d, h, mi, sec);
  if (!date || y < 1970) return std::nullopt;
  return date->ToUnixMilliseconds();
}

}  // namespace engine
