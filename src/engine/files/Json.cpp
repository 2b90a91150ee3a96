/*
 * Turns text into a Json value, reporting failure through a string. The nesting scan runs before
 * the recursive-looking structure is built, and parse exceptions are caught here.
 */
#include "engine/files/Json.h"

namespace engine {

namespace {
// Deepest bracket nesting outside strings.
std::size_t NestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      // Brackets inside strings do not count: ["[["] has depth 1.
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Stops at the first level past the limit; the caller needs no exact depth.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test keeps a stray closer from wrapping the unsigned counter.
      --depth;
    }
  }
  return deepest;
}
}  // namespace

JsonParse ParseJson(std::string_view text, std::size_t maxDepth) {
  JsonParse out;
  // A UTF-8 byte-order mark is not part of the document.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);
  if (NestingDepth(text, maxDepth) > maxDepth) {
    out.error = "JSON nested deeper than " + std::to_string(maxDepth) + " levels";
    return out;
  }
  try {
    out.value = Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    // Leaves a null value beside the error.
    out.value = nullptr;
    out.error = e.what();
  }
  return out;
}

}  // namespace engine
