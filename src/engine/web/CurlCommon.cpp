#include "engine/web/CurlCommon.h"

#include <filesystem>
#include <mutex>

namespace engine::web_detail {

void EnsureCurlGlobal() {
  // Global initialisation has to be finished before other curl use, and call_once also holds back
  // threads that arrive while it runs.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplySafeDefaults(CURL* easy, BodyStore store) {
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  // Bounds redirect loops; going past it ends the transfer with CURLE_TOO_MANY_REDIRECTS, which
  // DescribeCurlError puts into words.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Certificates are always checked against the system store; nothing turns this off.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for timeouts, which would be unsafe in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // curl refuses an announced length above the cap before any byte arrives; 0 lifts the cap.
  curl_off_t cap = store == BodyStore::Memory ? static_cast<curl_off_t>(kMaxBodyBytes) : 0;
  // This covers only lengths known in advance; a body of unannounced length has to be counted by
  // the receiver as it arrives.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, cap);
}

std::string DescribeCurlError(CURLcode code, const char* errbuf) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_COULDNT_RESOLVE_HOST: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      // The generic text hides which check failed, so curl's own detail is added when the buffer
      // holds one.
      return std::string("Unable to complete SSL connection") + (errbuf && *errbuf ? std::string(": ") + errbuf : "");
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_FILESIZE_EXCEEDED: return "Response too large";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    default: break;
  }
  std::string text = curl_easy_strerror(code);
  if (errbuf && *errbuf) text += std::string(": ") + errbuf;
  return text;
}

std::string HttpErrorText(const std::string& statusLine, long code) {
  if (!statusLine.empty()) return statusLine;
  return "HTTP " + std::to_string(code);
}

void NoteHeaderLine(std::string_view line, std::string& statusLine) {
  // Other headers leave the stored line alone. After a redirect several status lines arrive and
  // each replaces the one before, so the final response's line remains.
  if (line.substr(0, 5) != "HTTP/") return;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  statusLine.assign(line);
}

bool IsFileUrl(std::string_view url) {
  return url.size() >= 7 && (url.substr(0, 7) == "file://" || url.substr(0, 7) == "FILE://");
}

std::string FileUrlPath(std::string_view url) {
  if (!IsFileUrl(url)) return {};
  std::string_view rest = url.substr(7);
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    // "%20" becomes 2 * 16 + 0 = 32, a space. An escape that is cut short or not hexadecimal, such
    // as "%zz", is kept as written.
    if (c == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      char decoded = static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      // A zero byte would end the path early in system calls and so name a different file; the
      // whole URL is refused instead.
      if (decoded == '\0') return {};
      path.push_back(decoded);
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else if (c == '?' || c == '#') {
      // A query or fragment is not part of the path. A file name that contains these characters
      // must have them escaped, as in "%3F".
      break;
    } else {
      path.push_back(c);
    }
  }
  return path;
}

bool OpenFileUrl(std::string_view url, std::ifstream& in, int64_t& size, std::string& error) {
  std::string path = FileUrlPath(url);
  if (path.empty()) {
    error = "Malformed file URL: " + std::string(url);
    return false;
  }
  std::error_code ec;
  // The error_code forms report failure instead of throwing.
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "Cannot read file " + path + ": not found";
    return false;
  }
  // Directories, pipes and devices are turned away because they have no fixed size to read, and
  // opening a pipe could block.
  if (!std::filesystem::is_regular_file(status)) {
    error = "Cannot read file " + path + ": not a regular file";
    return false;
  }
  auto length = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "Cannot read file " + path + ": " + ec.message();
    return false;
  }
  in.open(path, std::ios::binary);
  if (!in) {
    error = "Cannot read file " + path;
    return false;
  }
  size = static_cast<int64_t>(length);
  return true;
}

bool ReadFileUrl(std::string_view url, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in;
  int64_t size = 0;
  if (!OpenFileUrl(url, in, size, error)) return false;
  // Checked before the resize, so an oversized file is never given memory.
  if (size > kMaxBodyBytes) {
    error = "Cannot read file " + FileUrlPath(url) + ": too large";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  // Reading fewer bytes than the measured size counts as failure, for instance when the file
  // shrank in between; the partly filled buffer is then cleared. An empty file succeeds with no
  // bytes.
  if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
    error = "Cannot read file " + FileUrlPath(url);
    out.clear();
    return false;
  }
  return true;
}

}  // namespace engine::web_detail
