#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// MD5 digests as 32 lower-case hex digits (file checks of the patcher and the version lists).
class Md5 {
 public:
  static std::string OfBytes(std::span<const std::uint8_t> bytes);
  static std::string OfBytes(std::span<const std::byte> bytes);
  static std::string OfBytes(std::string_view text);
  // Reads the file in blocks. A file that cannot be read gives "" and an error in the log.
  static std::string OfFile(const std::filesystem::path& path);
};

}  // namespace engine
