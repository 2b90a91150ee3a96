#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Rules of resource paths ("Config/Resource.txt"): compared lower-case, always with a '.'.
namespace resource_path {

// A path every resource operation accepts: not empty and with at least one '.'.
inline bool IsResourcePath(std::string_view path) { return path.find('.') != std::string_view::npos; }

std::string Lower(std::string_view path);

// The path up to, not including, its last '.'; the whole path when it has none.
std::string_view WithoutExtension(std::string_view path);

// The extension from the last '.' replaced by ".bytes" (appended when there is no '.').
std::string WithBytesExtension(std::string_view path);

// The index key of a path: the string hash of its lower-case form without extension. Allocates
// nothing for ASCII paths.
int32_t IndexKey(std::string_view path);

// True when a relative path stays inside the folder it is joined to: not absolute, no
// backslash, drive letter or NUL, and no ".." segment.
bool StaysInside(std::string_view relative);

// An object template: ends with ".prefab" (case-sensitive, as the index writes them).
inline bool IsTemplatePath(std::string_view path) { return path.ends_with(".prefab"); }

// Ends with ".ogg", ".mp3" or ".wav" (case-sensitive, as the index writes them).
bool IsAudioPath(std::string_view path);

}  // namespace resource_path
