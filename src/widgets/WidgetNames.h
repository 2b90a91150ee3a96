#pragma once

#include <charconv>
#include <optional>
#include <string>

// Widgets that name their items by number (the table's integer sorts, the recycling grid's rows)
// read the names back with this: an empty name is 0; anything but an optional sign and decimal
// digits is no number.
inline std::optional<long long> NameAsInteger(const std::string& name) {
  if (name.empty()) return 0;
  const char* first = name.data();
  const char* last = name.data() + name.size();
  if (*first == '+') ++first;
  long long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}
