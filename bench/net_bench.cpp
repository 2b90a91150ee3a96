// Loopback round trips of 20-byte and 1 KiB messages: one message written, its echo read back,
// then the next. NetService runs each batch as a chain of completions on its worker; the
// baseline is the obvious blocking send/recv loop on a POSIX socket. Both talk to the same
// FaultPeer echo in the same run; frames per second (items) and MB/s (bytes, one way) are the
// figures, and their ratio is the service's cost.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/NetService.h"
#include "engine/sys/Threads.h"
#include "tools/fault_peer/FaultPeer.h"

namespace {

constexpr int kBatch = 200;  // round trips per benchmark iteration

FaultPeer& EchoPeer() {
  static FaultPeer* peer = [] {
    FaultScript script;
    FaultStep echo;
    echo.kind = FaultStep::Kind::Echo;
    script.steps.push_back(echo);
    auto* p = new FaultPeer(script);
    std::string error;
    if (!p->Start(error)) {
      std::fprintf(stderr, "bench_net: %s\n", error.c_str());
      std::exit(1);
    }
    return p;
  }();
  return *peer;
}

// Round trips chained on the service's worker; the benchmark thread waits once per batch.
struct ChainClient : std::enable_shared_from_this<ChainClient> {
  engine::NetStrand strand;
  std::shared_ptr<asio::ip::tcp::socket> socket;
  std::vector<char> out, in;
  int left = 0;
  std::promise<bool> done;

  ChainClient(engine::NetService& net, std::size_t size)
      : strand(net.MakeStrand()), socket(net.OpenSocket(strand)), out(size, 'm'), in(size) {}

  void Step() {
    if (left-- == 0) return done.set_value(true);
    asio::async_write(*socket, asio::buffer(out), [self = shared_from_this()](std::error_code ec, std::size_t) {
      if (ec) return self->done.set_value(false);
      asio::async_read(*self->socket, asio::buffer(self->in), [self](std::error_code rec, std::size_t) {
        if (rec) return self->done.set_value(false);
        self->Step();
      });
    });
  }
  bool RunBatch() {
    done = std::promise<bool>();
    left = kBatch;
    auto result = done.get_future();
    asio::post(strand, [self = shared_from_this()] { self->Step(); });
    return result.get();
  }
};

void BM_NetServiceRoundTrip(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  engine::MainThreadQueue queue;
  engine::NetService net(queue);
  net.Start();
  auto client = std::make_shared<ChainClient>(net, size);
  std::error_code ec;
  client->socket->connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(EchoPeer().port())}, ec);
  if (ec) return state.SkipWithError(ec.message().c_str());
  client->socket->set_option(asio::ip::tcp::no_delay(true));
  for (auto _ : state)
    if (!client->RunBatch()) return state.SkipWithError("round trip failed");
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(size));
  net.CloseSocket(client->socket, client->strand);
  net.Stop();
}

bool SendAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool RecvAll(int fd, char* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = ::recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

void BM_BlockingSocketRoundTrip(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(EchoPeer().port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return state.SkipWithError("connect failed");
  }
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  std::vector<char> out(size, 'm'), in(size);
  for (auto _ : state)
    for (int i = 0; i < kBatch; ++i)
      if (!SendAll(fd, out.data(), size) || !RecvAll(fd, in.data(), size)) {
        ::close(fd);
        return state.SkipWithError("round trip failed");
      }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(size));
  ::close(fd);
}

}  // namespace

BENCHMARK(BM_NetServiceRoundTrip)->Arg(20)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockingSocketRoundTrip)->Arg(20)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
