#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Ordered JSON: members keep the order they were written in.
using Json = nlohmann::ordered_json;

struct JsonParse {
  Json value;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Parses without throwing. Nesting deeper than `maxDepth` is refused before parsing, so hostile
// input cannot exhaust the stack.
JsonParse ParseJson(std::string_view text, std::size_t maxDepth = 256);

}  // namespace engine
