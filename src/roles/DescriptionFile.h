#pragma once

#include <string>

// Replaces the file at `path` with `text`: written to a temporary file first and renamed over
// the old one, so a failed write leaves the old file whole. False on failure, logged with
// `what` naming the kind of file.
bool ReplaceDescriptionFile(const std::string& path, const std::string& text, const std::string& what);
