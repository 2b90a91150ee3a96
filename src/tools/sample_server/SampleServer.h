#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/sample_server/PatchFolder.h"
#include "tools/sample_server/ServerOptions.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// One route of the sample server: a method, a path pattern (a regular expression over the whole
// path, captures available to the handler) and its handler.
struct SampleRoute {
  std::string method;  // "GET" or "POST"
  std::string pattern;
  std::function<void(const httplib::Request&, httplib::Response&)> handler;
};

// The loopback HTTP server of the sample game: a small router over handlers. The web
// configuration, the patch list and the patch packages are its first routes.
class SampleServer {
 public:
  explicit SampleServer(SampleServerOptions options);
  ~SampleServer();
  SampleServer(const SampleServer&) = delete;
  SampleServer& operator=(const SampleServer&) = delete;

  // Routes added before Bind are served; later ones are not.
  void AddRoute(SampleRoute route);

  // Binds the loopback address; false with `error` when the address or port is taken or not
  // loopback.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // "http://127.0.0.1:<port>", once bound.
  std::string baseUrl() const;

  // Serves until Stop; returns at once when not bound or already stopped.
  void Run();
  // Safe from any thread, also before Run has begun to listen; returns once Run has returned.
  void Stop();

  const SampleServerOptions& options() const { return options_; }
  // Requests for pictures so far.
  int imageRequests() const { return imageRequests_.load(); }
  // The game port the server list names; 0: none (the list is not served).
  void SetGamePort(int port) { gamePort_ = port; }

 private:
  void AddSampleRoutes();
  // A package of `folder` by the plain name the route captured; the first answer is cut when
  // the options ask for it.
  void ServePackage(const PatchFolder& folder, const httplib::Request& req, httplib::Response& res);

  SampleServerOptions options_;
  PatchFolder patches_;
  PatchFolder packages_;
  PatchFolder images_;
  std::atomic<int> imageRequests_{0};
  PatchFolder mini_;  // the mini client's packages
  std::vector<SampleRoute> routes_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  // Requests held by --stall wait here until the server stops.
  std::mutex stallMutex_;
  std::condition_variable stallWake_;
  std::atomic<int> gamePort_{0};
  std::atomic<bool> cutDone_{false};  // the one package answer --cut-after cuts has gone out
  // On a fixed clock (--start-time): the request lines, printed in name order once Run ends.
  std::mutex requestLogMutex_;
  std::vector<std::string> requestLog_;
};
