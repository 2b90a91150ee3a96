#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine::http {

struct GetOptions {
  int64_t rangeFrom = 0;         // above 0: "Range: bytes=<n>-"
  int connectTimeoutMs = 5000;
  int ioTimeoutMs = 10000;       // the longest wait without data
  int blockSize = 16384;         // the most bytes handed over at once
  // Optional: each header field of the final response (name as sent, value trimmed), just
  // before onHeaders. Redirect responses are not reported.
  std::function<void(std::string_view name, std::string_view value)> onHeaderField;
};

struct Result {
  long status = 0;
  std::string error;             // empty on success
  bool ok() const { return error.empty(); }
};

// A blocking HTTP(S) GET for a caller's worker thread, handing the body over in blocks.
// Certificates are always verified; file:// URLs read local files (for tests and local packages)
// and answer a range as an HTTP server does: 206, or 416 when it starts at or past the end.
class Client {
 public:
  using HeadersFn = std::function<void(long status, int64_t contentLength)>;  // -1 when unknown
  using BlockFn = std::function<bool(std::span<const uint8_t> block)>;       // false stops

  // onHeaders runs once before the first block. An HTTP error status delivers no blocks and
  // gives the status line as the error.
  Result Get(const std::string& url, const GetOptions& options, const HeadersFn& onHeaders, const BlockFn& onBlock);

  // Thread-safe; the running Get stops before its next block.
  void Cancel() { cancelled_ = true; }
  void ResetCancel() { cancelled_ = false; }
  bool cancelled() const { return cancelled_; }

 private:
  Result GetFile(const std::string& url, const GetOptions& options, const HeadersFn& onHeaders, const BlockFn& onBlock);
  std::atomic<bool> cancelled_{false};
};

}  // namespace engine::http
