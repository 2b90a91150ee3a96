#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace engine::web_detail {

// Largest response body kept in memory, whether it comes over HTTP or from a local file.
constexpr int64_t kMaxBodyBytes = int64_t{512} << 20;

// Where a transfer's body goes. A body held in memory is capped at kMaxBodyBytes; a body that
// is streamed to its caller block by block (the downloader writes it to a file) may be as
// large as the server says, and the caller checks its length.
enum class BodyStore { Memory, Streamed };

void EnsureCurlGlobal();
// http and https only, redirects only between them, certificate and host checks on, and the
// size cap that fits where the body goes (the in-memory cap unless the caller streams).
void ApplySafeDefaults(CURL* easy, BodyStore store = BodyStore::Memory);
// A short, readable text for a failed transfer.
std::string DescribeCurlError(CURLcode code, const char* errbuf);
// "HTTP/1.1 404 Not Found" from the last status line seen, or "HTTP <code>".
std::string HttpErrorText(const std::string& statusLine, long code);
// Remembers the status line from a header line ("HTTP/..."); trims the line end.
void NoteHeaderLine(std::string_view line, std::string& statusLine);

bool IsFileUrl(std::string_view url);
// Reads a regular local file named by a file:// URL into memory (at most kMaxBodyBytes).
bool ReadFileUrl(std::string_view url, std::vector<uint8_t>& out, std::string& error);
// Opens a regular local file named by a file:// URL for reading in blocks, of any size.
bool OpenFileUrl(std::string_view url, std::ifstream& in, int64_t& size, std::string& error);
// The local path of a file:// URL, percent-decoded; empty when it is not an absolute path.
std::string FileUrlPath(std::string_view url);

}  // namespace engine::web_detail
