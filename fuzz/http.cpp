// HTTP answers to the downloader and to web requests: a loopback server replays the fuzzed
// status line, headers and body (cut where the input ends; "{PORT}" becomes the server's port,
// so redirects can point back at it). The first byte picks the client and its resume offset.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/web/HttpClient.h"
#include "engine/web/WebRequest.h"
#include "resource/CustomDownloader.h"

namespace {

// One server thread answers whichever client the input selects. The fuzz entry stores the answer
// before it starts a client, and the serving thread copies that answer for each connection, so the
// mutex guards the one string both threads touch. The request's content is ignored: every path and
// range gets the same bytes.
class ReplayServer {
 public:
  // Port 0 lets the kernel pick a free port, which getsockname reads back. The thread starts last,
  // when the socket is already listening.
  ReplayServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      __builtin_trap();
    port_ = ntohs(addr.sin_port);
    std::thread([this] { Serve(); }).detach();
  }
  int port() const { return port_; }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void SetAnswer(std::string_view raw) {
    std::string answer;
    const std::string port = std::to_string(port_);
    for (std::size_t i = 0; i < raw.size();) {
      // Near the end of the text compare sees fewer than six characters, so a cut-off "{PORT" is
      // copied as it stands.
      if (raw.compare(i, 6, "{PORT}") == 0) {
        answer += port;
        i += 6;
      } else {
        answer += raw[i++];
      }
    }
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

 private:
  void Serve() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Connections are served one at a time, so a silent client may hold up a read for one second
      // at most.
      timeval tv{1, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      std::string answer;
      {
        // The copy lets the slow sends below run without the lock.
        std::lock_guard lock(mutex_);
        answer = answer_;
      }
      for (std::size_t sent = 0; sent < answer.size();) {
        // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE could
        // end the process. A send may also take only part of the answer, hence the loop.
        ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string answer_;
};

// Never deleted, because the detached thread keeps using the object's socket, mutex and answer.
ReplayServer& Server() {
  static ReplayServer* server = new ReplayServer();  // serves until the process ends
  return *server;
}

void Blocking(const std::string& url, int64_t from) {
  engine::http::Client client;
  engine::http::GetOptions options;
  options.rangeFrom = from;
  options.connectTimeoutMs = 1000;
  options.ioTimeoutMs = 1000;
  options.onHeaderField = [](std::string_view, std::string_view) {};
  int64_t got = 0;
  client.Get(
      url, options, [](long, int64_t) {},
      [&](std::span<const uint8_t> block) {
        got += static_cast<int64_t>(block.size());
        // False once 8 MiB have arrived.
        return got < (8 << 20);
      });
}

void Download(fuzz::Session& session, const std::string& url, int64_t from) {
  const std::string save = (fuzz::TempDir() / "download.bytes").string();
  // Files left by an earlier input would change this run, so both go before a partial file of
  // exactly `from` bytes is written.
  std::filesystem::remove(save);
  std::filesystem::remove(save + ".temp");
  if (from > 0) fuzz::WriteTemp("download.bytes.temp", std::string(static_cast<std::size_t>(from), 'x'));
  engine::GameObject::Create("Downloader")->AddComponent<CustomDownloader>();
  bool ended = false;
  CustomDownloader::download(
      CustomDownloader::DownloadUnit(url, save),
      [&](int64_t cur, int64_t all) {
        if (cur == all) ended = true;
      },
      [](float) {}, [&](const CustomDownloader::DownloadUnit&, const std::string&) { ended = true; });
  engine::Player player(session.engine());
  // Stepping drives the engine while the sleeps give the server thread time. A download that never
  // ends is given up after 4000 rounds, at least two real seconds.
  for (int i = 0; i < 4000 && !ended; ++i) {
    player.Step(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  CustomDownloader::stop();
}

void Request(fuzz::Session& session, const std::string& url, bool texture) {
  auto r = texture ? engine::WebRequest::GetTexture(url) : engine::WebRequest::Get(url);
  r->timeout = 2;
  engine::Player player(session.engine());
  for (int i = 0; i < 4000 && !r->isDone(); ++i) {
    player.Step(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // The result is read only from a finished request; one still running after the last round is
  // dropped.
  if (!r->isDone()) return;
  r->text();
  if (texture) r->texture();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  ReplayServer& server = Server();
  server.SetAnswer(in.Take());
  fuzz::Session session;
  // The low two bits pick the client, the upper six the offset, from 0 to 63 * 97 = 6111. Mode 13
  // is a Download (13 & 3 = 1) resuming at 3 * 97 = 291. The two Request cases ignore the offset.
  const int64_t from = (mode >> 2) * 97;
  switch (mode & 3) {
    case 0: Blocking(server.Url("/file.bytes"), from); break;
    case 1: Download(session, server.Url("/patch.bytes"), from); break;
    case 2: Request(session, server.Url("/GameConfig.json"), false); break;
    default: Request(session, server.Url("/icon.png"), true); break;
  }
  return 0;
}
