#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace engine::web_detail {

// Largest response body kept in memory or read from a local file.
constexpr int64_t kMaxBodyBytes = int64_t{512} << 20;

void EnsureCurlGlobal();
// http and https only, redirects only between them, certificate and host checks on.
void ApplySafeDefaults(CURL* easy);
// A short, readable text for a failed transfer.
std::string DescribeCurlError(CURLcode code, const char* errbuf);
// "HTTP/1.1 404 Not Found" from the last status line seen, or "HTTP <code>".
std::string HttpErrorText(const std::string& statusLine, long code);
// Remembers the status line from a header line ("HTTP/..."); trims the line end.
void NoteHeaderLine(std::string_view line, std::string& statusLine);

bool IsFileUrl(std::string_view url);
// Reads a regular local file named by a file:// URL.
bool ReadFileUrl(std::string_view url, std::vector<uint8_t>& out, std::string& error);
// The local path of a file:// URL, percent-decoded; empty when it is not an absolute path.
std::string FileUrlPath(std::string_view url);

}  // namespace engine::web_detail
