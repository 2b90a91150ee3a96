#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// File helpers of the map tools' writers.
namespace ToolFiles {

// Writes bytes to a temporary file beside path and renames it over path, so a failed write
// leaves any earlier file whole. False with the reason.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// path with its last component's extension replaced by ".png" ("maps/a.b/field.bytes" ->
// "maps/a.b/field.png"); empty when the last component has no extension.
std::string PicturePath(std::string_view path);

}  // namespace ToolFiles
