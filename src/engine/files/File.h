#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file operations with the runtime's text conventions. Paths go through Paths::Resolve.
// Failures are logged as errors and reported by the result.
class File {
 public:
  static bool Exists(std::string_view path);
  static std::optional<std::vector<uint8_t>> ReadAllBytes(std::string_view path);
  // A UTF-8 byte-order mark is dropped; UTF-16 LE/BE text (with its mark) becomes UTF-8.
  static std::optional<std::string> ReadAllText(std::string_view path);
  // Lines end at CR LF, LF or CR; a final line ending does not start another line.
  static std::optional<std::vector<std::string>> ReadAllLines(std::string_view path);
  // Creates or truncates.
  static bool WriteAllBytes(std::string_view path, std::span<const uint8_t> bytes);
  // UTF-8 without a byte-order mark.
  static bool WriteAllText(std::string_view path, std::string_view text);
  // Each line followed by CR LF.
  static bool WriteAllLines(std::string_view path, const std::vector<std::string>& lines);
  static bool AppendAllText(std::string_view path, std::string_view text);
  // A missing file is no error.
  static bool Delete(std::string_view path);
  // Replaces an existing destination.
  static bool Move(std::string_view from, std::string_view to);
  static bool Copy(std::string_view from, std::string_view to, bool overwrite);
  // -1 when the file does not exist.
  static int64_t Length(std::string_view path);

  // Text of stored bytes, by the same rules as ReadAllText.
  static std::string DecodeText(std::span<const uint8_t> bytes);
  static std::vector<std::string> SplitLines(std::string_view text);
};

}  // namespace engine
