/*
 * Runs a blocking GET on the calling thread and streams the body to the caller's callbacks. Get
 * cleans up the options, hands file URLs to GetFile, and runs the rest through a curl easy handle
 * whose callbacks share one Session on Get's stack. A callback that breaks the transfer off sets a
 * flag first, and Get turns the flags into one error text once curl_easy_perform returns. Both
 * paths report header fields first, then status and length, then blocks, and check the cancel flag
 * before each block.
 */
#include "engine/web/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/web/CurlCommon.h"

namespace engine::http {

using namespace web_detail;

namespace {

using Clock = std::chrono::steady_clock;

// State of one transfer, reached by the curl callbacks through their user pointer. Its pointers
// refer to Get's locals and arguments, so it must not outlive that call.
struct Session {
  CURL* easy = nullptr;
  const GetOptions* options = nullptr;
  const Client::HeadersFn* onHeaders = nullptr;
  const Client::BlockFn* onBlock = nullptr;
  const Client* client = nullptr;
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> fields;  // of the latest response only
  bool headersSent = false;
  long status = 0;
  bool httpError = false, stopped = false, cancelled = false, stalled = false;
  Clock::time_point lastData = Clock::now();
  char errbuf[CURL_ERROR_SIZE] = {};

  // Called at the first body data and again after a successful transfer, so that a response
  // without a body still reports its headers. The flag turns the second call into a no-op.
  void SendHeaders() {
    if (headersSent) return;
    headersSent = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    if (options->onHeaderField)
      for (const auto& [name, value] : fields) options->onHeaderField(name, value);
    if (*onHeaders) (*onHeaders)(status, length < 0 ? -1 : static_cast<int64_t>(length));
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<Session*>(user);
    size_t n = size * count;
    s->lastData = Clock::now();
    s->SendHeaders();
    // Returning 0 for a non-empty chunk makes curl abort with a write error; the flag lets Get
    // report the HTTP status instead.
    if (s->status >= 400) {
      s->httpError = true;
      return 0;
    }
    // Cuts curl's chunk to the caller's block size: 2500 bytes with a block size of 1024 arrive as
    // 1024, 1024 and 452. A chunk is never joined with the next one, so short blocks can occur in
    // mid-body.
    std::size_t block = static_cast<std::size_t>(s->options->blockSize);
    for (size_t pos = 0; pos < n; pos += block) {
      if (s->client->cancelled()) {
        s->cancelled = true;
        return 0;
      }
      size_t len = std::min(block, n - pos);
      if (*s->onBlock && !(*s->onBlock)(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data) + pos, len))) {
        s->stopped = true;
        return 0;
      }
    }
    return n;
  }
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<Session*>(user);
    s->lastData = Clock::now();
    std::string_view line(data, size * count);
    NoteHeaderLine(line, s->statusLine);
    // Each response in a redirect chain opens with its own status line, so clearing here keeps
    // just the last response's fields.
    if (line.substr(0, 5) == "HTTP/") {
      s->fields.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      auto trim = [](std::string_view v) {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        return v;
      };
      // Splits at the first colon, so "ETag: a:b" gives "ETag" and "a:b". The views point into
      // curl's buffer and are copied because that buffer is gone after the callback.
      s->fields.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return size * count;
  }
  // curl calls this even while no data moves, which is how a cancel or a stall is noticed on a
  // silent connection. A non-zero return aborts the transfer. The quiet time also covers
  // connecting, so an ioTimeoutMs shorter than connectTimeoutMs can end a slow connect first.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* s = static_cast<Session*>(user);
    if (s->client->cancelled()) {
      s->cancelled = true;
      return 1;
    }
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s->lastData).count();
    if (quiet > s->options->ioTimeoutMs) {
      s->stalled = true;
      return 1;
    }
    return 0;
  }
};

// Forces options into ranges the code relies on: a blockSize of 0 would keep the loop in OnData
// from advancing, and becomes 1024. A negative rangeFrom means the whole body.
GetOptions Sane(GetOptions o) {
  o.blockSize = std::clamp(o.blockSize, 1024, 1 << 20);
  o.connectTimeoutMs = std::max(o.connectTimeoutMs, 1);
  o.ioTimeoutMs = std::max(o.ioTimeoutMs, 1);
  o.rangeFrom = std::max<int64_t>(o.rangeFrom, 0);
  return o;
}

}  // namespace

Result Client::Get(const std::string& url, const GetOptions& rawOptions, const HeadersFn& onHeaders,
                   const BlockFn& onBlock) {
  GetOptions options = Sane(rawOptions);
  if (IsFileUrl(url)) return GetFile(url, options, onHeaders, onBlock);
  EnsureCurlGlobal();
  Result result;
  CURL* easy = curl_easy_init();
  if (!easy) {
    result.error = "Cannot start the request";
    return result;
  }
  Session s;
  s.easy = easy;
  s.options = &options;
  s.onHeaders = &onHeaders;
  s.onBlock = &onBlock;
  s.client = this;
  // The body goes to the caller block by block: no in-memory cap, the caller checks the length.
  ApplySafeDefaults(easy, BodyStore::Streamed);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.errbuf);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Session::OnData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Session::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Session::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &s);
  // Without this curl never calls the progress function, and neither cancel nor stall would be
  // seen between blocks.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(options.blockSize));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
  // A second guard from curl itself, in whole seconds.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Rounded up, so 1500 ms gives 2 s and 1 ms gives 1 s; rounding down could give 0, which
  // switches the guard off.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((options.ioTimeoutMs + 999) / 1000));
  std::string range;
  // An offset of 500 becomes "500-", all bytes from 500 on. A server may ignore it and answer 200
  // with the full body, so the receiver has to look at the status.
  if (options.rangeFrom > 0) {
    range = std::to_string(options.rangeFrom) + "-";
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  }
  s.lastData = Clock::now();
  CURLcode code = curl_easy_perform(easy);
  if (code == CURLE_OK) s.SendHeaders();
  result.status = s.status;
  // SendHeaders did not run, so the status is asked from curl directly; it is 0 when no response
  // came.
  if (!s.headersSent) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
  // The flags are tested before the curl code, because a callback that breaks off also makes curl
  // report a failure of its own. A 404 without a body never reaches OnData, hence the extra status
  // test.
  if (s.cancelled) result.error = "cancelled";
  else if (s.stopped) result.error = "stopped by the receiver";
  else if (s.httpError || (code == CURLE_OK && result.status >= 400)) result.error = HttpErrorText(s.statusLine, result.status);
  else if (s.stalled) result.error = "time-out: no data for " + std::to_string(options.ioTimeoutMs) + " ms";
  else if (code == CURLE_OPERATION_TIMEDOUT) result.error = std::string("time-out: ") + s.errbuf;
  else if (code != CURLE_OK) result.error = DescribeCurlError(code, s.errbuf);
  curl_easy_cleanup(easy);
  return result;
}

// Expects options that went through Sane. If the file cannot be opened, no callback runs and the
// status stays 0.
Result Client::GetFile(const std::string& url, const GetOptions& options, const HeadersFn& onHeaders,
                       const BlockFn& onBlock) {
  Result result;
  std::ifstream in;
  int64_t size = 0;
  if (!OpenFileUrl(url, in, size, result.error)) return result;
  // Answered as an HTTP server answers: a range inside the file is partial content, a range
  // starting at or past its end is not satisfiable, and an empty file comes whole, the range
  // ignored. Content-Range tells the receiver the file's length in both range answers.
  auto field = [&](std::string_view name, const std::string& value) {
    if (options.onHeaderField) options.onHeaderField(name, value);
  };
  if (options.rangeFrom > 0 && size > 0 && options.rangeFrom >= size) {
    result.status = 416;
    result.error = HttpErrorText({}, result.status) + " Range Not Satisfiable";
    field("Content-Range", "bytes */" + std::to_string(size));
    if (onHeaders) onHeaders(result.status, 0);
    return result;
  }
  // For a 1000-byte file, an offset of 400 gives 206, length 600 and "bytes 400-999/1000", while
  // an offset of 1000 has already been answered with 416.
  const bool ranged = options.rangeFrom > 0 && size > 0;
  int64_t from = ranged ? options.rangeFrom : 0;
  result.status = ranged ? 206 : 200;
  field("Content-Length", std::to_string(size - from));
  if (ranged) field("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
  if (onHeaders) onHeaders(result.status, size - from);
  // Read in blocks, like a body from the network, so that a file of any size streams.
  if (from > 0) in.seekg(static_cast<std::streamoff>(from));
  std::vector<uint8_t> buffer(static_cast<std::size_t>(options.blockSize));
  // Reads up to the size found on opening; if the file has shrunk since, the read fails. The
  // status stays 200 or 206 on the early returns below, so callers must check the error too.
  for (int64_t pos = from; pos < size;) {
    if (cancelled()) {
      result.error = "cancelled";
      return result;
    }
    auto len = static_cast<std::size_t>(std::min<int64_t>(options.blockSize, size - pos));
    if (!in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(len))) {
      result.error = "Cannot read file " + FileUrlPath(url);
      return result;
    }
    if (onBlock && !onBlock(std::span<const uint8_t>(buffer.data(), len))) {
      result.error = "stopped by the receiver";
      return result;
    }
    pos += static_cast<int64_t>(len);
  }
  return result;
}

}  // namespace engine::http
