#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// A UTC date as people write it on a command line: "2025-01-01", "2025-01-01T08:30:00",
// "2025-01-01T08:30:00Z" or "2025-01-01 08:30:00", from 1970 on. Its Unix milliseconds, or
// nothing for any other text or an impossible date.
std::optional<std::int64_t> ParseUtcText(std::string_view text);

}  // namespace engine
