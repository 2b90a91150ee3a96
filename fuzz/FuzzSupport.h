#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

// What every fuzz target shares: an engine of its own per input, with every module's types
// registered and the log muted (the parsers report bad input there, which is the point), and a
// cursor that cuts one input into the parts a target needs.
namespace fuzz {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  engine::Engine& engine() { return engine_; }

 private:
  engine::Engine engine_;
};

// Takes bytes from the front of an input.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : bytes_(data, size) {}
  bool empty() const { return bytes_.empty(); }
  uint8_t Byte() {
    if (bytes_.empty()) return 0;
    uint8_t b = bytes_[0];
    bytes_ = bytes_.subspan(1);
    return b;
  }
  // Up to the next NUL byte (dropped), or the rest.
  std::string_view Part() {
    std::string_view rest = Rest();
    std::size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    bytes_ = bytes_.subspan(end == std::string_view::npos ? bytes_.size() : end + 1);
    return part;
  }
  // Everything left, taken.
  std::string_view Take() {
    std::string_view rest = Rest();
    bytes_ = {};
    return rest;
  }
  std::span<const uint8_t> TakeBytes() {
    auto rest = bytes_;
    bytes_ = {};
    return rest;
  }
  std::string_view Rest() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  std::span<const uint8_t> bytes_;
};

inline std::string_view Text(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own below the temporary folder, made on first use.
std::filesystem::path TempDir();
// Writes `bytes` to a file of that folder and returns its path.
std::filesystem::path WriteTemp(std::string_view name, std::string_view bytes);

// The packed sample package of the build that made the target.
std::string PackageDir();

}  // namespace fuzz
