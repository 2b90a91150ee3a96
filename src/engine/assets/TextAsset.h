#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Variant.h"

namespace engine {

// Text and byte assets (.txt .json .bytes .xml .csv .lua, and anything of an unknown kind).
class TextAsset : public Object {
  MM_OBJECT(TextAsset, Object)
 public:
  TextAsset() = default;
  explicit TextAsset(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit TextAsset(std::string_view text) : bytes_(text.begin(), text.end()) {}

  // The bytes as text: a UTF-8 byte-order mark is dropped, UTF-16 with a mark becomes UTF-8.
  std::string text() const;
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace engine
