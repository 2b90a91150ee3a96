#include "tools/sample_server/SampleServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/sample_server/ServerClock.h"
#include "tools/sample_server/WebConfig.h"

SampleServer::SampleServer(SampleServerOptions options)
    : options_(std::move(options)),
      patches_(options_.root),
      packages_(options_.packages),
      images_(options_.images),
      mini_(options_.miniClient),
      http_(std::make_unique<httplib::Server>()) {
  // Headers and body go out in separate writes; without this the body waits for the client's
  // delayed acknowledgement of the headers (some 40 ms a request on loopback).
  http_->set_tcp_nodelay(true);
  AddSampleRoutes();
}

SampleServer::~SampleServer() { Stop(); }

void SampleServer::AddRoute(SampleRoute route) { routes_.push_back(std::move(route)); }

void SampleServer::AddSampleRoutes() {
  AddRoute({"GET", "/GameConfig\\.json", [this](const httplib::Request&, httplib::Response& res) {
              MiniClientListing listing;
              std::uintmax_t total = 0;
              for (const PatchFolder::Listed& f : mini_.Files()) {
                listing.packageList += (listing.packageList.empty() ? "mini/" : "|mini/") + f.name;
                total += f.size;
              }
              if (!listing.packageList.empty()) listing.size = std::to_string(total);
              res.set_content(WebGameConfigJson(baseUrl(), options_.gamePort >= 0, listing), "application/json");
            }});
  AddRoute({"GET", "/serverlist\\.txt", [this](const httplib::Request&, httplib::Response& res) {
              const int game = gamePort_.load();
              if (game == 0) {
                res.status = 404;
                res.set_content("no game server\n", "text/plain");
                return;
              }
              res.set_content("sample|" + options_.host + "|" + std::to_string(game) + "\n", "text/plain");
            }});
  AddRoute({"GET", "/fixlist\\.txt", [this](const httplib::Request&, httplib::Response& res) {
              res.set_content(patches_.FixList(), "text/plain");
            }});
  // The server's clock: its UTC seconds as text, which the sample scripts set the client's
  // server clock from. The request carries the client's elapsed ms (?clock=<ms>), which a fixed
  // clock reads.
  AddRoute({"GET", "/servertime", [this](const httplib::Request& req, httplib::Response& res) {
              const ServerClock clock(options_.startTimeMs);
              const std::optional<std::int64_t> clientMs = ServerClock::ParseClientMs(req.get_param_value("clock"));
              if (clock.fixed() && !clientMs)
                std::fprintf(stderr, "sample-server: /servertime without the client's clock (?clock=<ms>): the fixed "
                                     "clock reads its start\n");
              res.set_content(std::to_string(clock.NowMs(clientMs) / 1000), "text/plain");
            }});
  AddRoute({"GET", "/compress/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
              std::optional<std::string> bytes = packages_.Package(req.matches[1].str());
              if (!bytes) {
                res.status = 404;
                res.set_content("no such resource package\n", "text/plain");
                return;
              }
              res.set_content(std::move(*bytes), "application/octet-stream");
            }});
  AddRoute({"GET", "/images/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
              const int n = ++imageRequests_;
              std::fprintf(stderr, "sample-server: picture request %d: %s\n", n, req.path.c_str());
              std::optional<std::string> bytes = images_.Package(req.matches[1].str());
              if (!bytes) {
                res.status = 404;
                res.set_content("no such picture\n", "text/plain");
                return;
              }
              res.set_content(std::move(*bytes), "image/png");
            }});
  AddRoute({"GET", "/mini/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
              ServePackage(mini_, req, res);
            }});
  AddRoute({"GET", "/patches/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
              ServePackage(patches_, req, res);
            }});
}

void SampleServer::ServePackage(const PatchFolder& folder, const httplib::Request& req, httplib::Response& res) {
  std::optional<std::string> bytes = folder.Package(req.matches[1].str());
  if (!bytes) {
    res.status = 404;
    res.set_content("no such package\n", "text/plain");
    return;
  }
  const long long cut = options_.cutAfter;
  if (cut < 0 || static_cast<std::size_t>(cut) >= bytes->size() || req.has_header("Range") || cutDone_.exchange(true)) {
    res.set_content(std::move(*bytes), "application/octet-stream");
    return;
  }
  // The answer announces the whole package and ends after `cut` bytes of it: the connection
  // drops as a mobile link does.
  auto body = std::make_shared<std::string>(std::move(*bytes));
  res.set_content_provider(body->size(), "application/octet-stream",
                           [body, cut, path = req.path](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             const auto end = static_cast<std::size_t>(cut);
                             if (offset < end) sink.write(body->data() + offset, end - offset);
                             std::fprintf(stderr, "sample-server: cut %s after %lld of %zu bytes\n", path.c_str(), cut,
                                          body->size());
                             return false;
                           });
}

bool SampleServer::Bind(std::string& error) {
  if (options_.host != SampleServerOptions::kLoopback) {
    error = "refusing to bind '" + options_.host + "': the sample server binds 127.0.0.1 only";
    return false;
  }
  for (const SampleRoute& r : routes_) {
    auto handler = [this, h = r.handler](const httplib::Request& req, httplib::Response& res) {
      if (!options_.stall.empty() && req.path == options_.stall) {
        std::fprintf(stderr, "sample-server: holding %s %s until the stop\n", req.method.c_str(), req.path.c_str());
        std::unique_lock lock(stallMutex_);
        stallWake_.wait(lock, [this] { return stopping_.load(); });
        res.status = 503;
        return;
      }
      h(req, res);
    };
    if (r.method == "GET") http_->Get(r.pattern, handler);
    else if (r.method == "POST") http_->Post(r.pattern, handler);
  }
  // Address reuse only: the library's default also shares the port (SO_REUSEPORT), which would
  // let a second server bind a port that is taken and split the clients between the two.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
  });
  http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    const std::string range = req.has_header("Range") ? " (Range " + req.get_header_value("Range") + ")" : "";
    const std::string line = "sample-server: " + req.method + " " + req.path + range + " -> " +
                             std::to_string(res.status) + "\n";
    if (!options_.startTimeMs) {
      std::fputs(line.c_str(), stderr);
      return;
    }
    std::lock_guard lock(requestLogMutex_);
    requestLog_.push_back(line);
  });
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
    if (port_ <= 0) {
      error = "cannot bind a free port on " + options_.host;
      port_ = 0;
      return false;
    }
    return true;
  }
  if (!http_->bind_to_port(options_.host, options_.port)) {
    error = "cannot bind " + options_.host + ":" + std::to_string(options_.port) + " (is it in use?)";
    return false;
  }
  port_ = options_.port;
  return true;
}

std::string SampleServer::baseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_); }

void SampleServer::Run() {
  if (port_ == 0) return;
  running_.store(true);
  if (!stopping_.load()) http_->listen_after_bind();
  running_.store(false);
  // On a fixed clock the client's requests of one frame are in flight together and are handled
  // in either order: the log lists them once, at the stop, in name order.
  std::lock_guard lock(requestLogMutex_);
  std::sort(requestLog_.begin(), requestLog_.end());
  for (const std::string& line : requestLog_) std::fputs(line.c_str(), stderr);
  requestLog_.clear();
}

void SampleServer::Stop() {
  {
    std::lock_guard lock(stallMutex_);
    stopping_.store(true);
  }
  stallWake_.notify_all();
  // The HTTP server ignores a stop that comes before its accept loop runs, so repeat it until Run
  // has returned. A Run that has not begun sees `stopping_` and does not listen.
  while (running_.load()) {
    http_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
