// Many connections at once, and whole writes in queue order, against FaultPeer's echo.
#include <gtest/gtest.h>

#include <asio/read.hpp>

#include <future>
#include <random>

#include "NetTestSupport.h"
#include "engine/net/NetService.h"
#include "engine/net/WriteQueue.h"
#include "engine/sys/Threads.h"

using namespace engine;
using nettest::kTimeout;

namespace {

// One echo connection: connect, queue `pieces` through a WriteQueue, read back `expected` bytes.
struct EchoClient : std::enable_shared_from_this<EchoClient> {
  // Goes to both the socket and the WriteQueue. The handlers change completions and error without
  // a lock, so they depend on the strand running them one at a time.
  NetStrand strand;
  std::shared_ptr<asio::ip::tcp::socket> socket;
  std::shared_ptr<WriteQueue> writes;
  std::vector<std::vector<std::uint8_t>> pieces;
  std::vector<std::uint8_t> echoed;
  std::vector<std::size_t> completions;  // piece indices in the order their writes completed
  std::error_code error;
  std::promise<void> done;

  // Members are initialised in declaration order, so strand has to stay declared before socket,
  // which is opened on it.
  EchoClient(NetService& net, std::vector<std::vector<std::uint8_t>> p)
      : strand(net.MakeStrand()), socket(net.OpenSocket(strand)), pieces(std::move(p)) {}

  std::size_t total() const {
    std::size_t n = 0;
    for (auto& p : pieces) n += p.size();
    return n;
  }
  // The object must already be owned by a shared_ptr, or shared_from_this throws. The handlers
  // each hold self, which keeps the client alive while operations are pending.
  void Run(int port) {
    // Must come before the read starts: asio::buffer takes the vector's current size, and
    // async_read completes only when that many bytes have arrived or an error occurs.
    echoed.resize(total());
    socket->async_connect(nettest::Loopback(port), [self = shared_from_this()](std::error_code ec) {
      if (ec) return self->Fail(ec);
      self->writes = WriteQueue::Create(self->socket, self->strand);
      // Every piece is queued at once without waiting for the one before, which leaves the
      // ordering to WriteQueue.
      for (std::size_t i = 0; i < self->pieces.size(); ++i)
        self->writes->Queue(self->pieces[i], [self, i](std::error_code wec, std::size_t) {
          if (wec) return self->Fail(wec);
          self->completions.push_back(i);
        });
      // Reading starts while writes are still pending. Waiting for them first could stall both
      // ends, with the echo filling the buffers that nobody empties.
      asio::async_read(*self->socket, asio::buffer(self->echoed), [self](std::error_code rec, std::size_t) {
        if (rec) return self->Fail(rec);
        self->done.set_value();
      });
    });
  }
  // Keeps the first error only. Operations that fail after it must not set the promise again,
  // since a second set_value throws.
  void Fail(std::error_code ec) {
    if (!error) {
      error = ec;
      done.set_value();
    }
  }
  std::vector<std::uint8_t> Sent() const {
    std::vector<std::uint8_t> all;
    for (auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

// The generator is passed by reference so that it moves on, and successive pieces differ.
std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

TEST(EchoTest, AHundredConcurrentConnectionsEchoAMebibyteEachIntact) {
  constexpr int kConnections = 100;
  // Each connection sends 16 pieces of 64 KiB.
  constexpr std::size_t kBytes = 1 << 20, kPiece = 64 * 1024;
  auto peer = nettest::StartPeer("echo");
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  std::mt19937 rng(23);
  std::vector<std::shared_ptr<EchoClient>> clients;
  for (int c = 0; c < kConnections; ++c) {
    std::vector<std::vector<std::uint8_t>> pieces;
    for (std::size_t at = 0; at < kBytes; at += kPiece) pieces.push_back(RandomBytes(rng, kPiece));
    clients.push_back(std::make_shared<EchoClient>(net, std::move(pieces)));
  }
  // Clients start only after all of them are built, so that filling the random data does not space
  // the connections out.
  for (auto& c : clients) c->Run(peer->port());
  for (int c = 0; c < kConnections; ++c) {
    ASSERT_EQ(clients[c]->done.get_future().wait_for(kTimeout), std::future_status::ready) << c;
    ASSERT_FALSE(clients[c]->error) << c << ": " << clients[c]->error.message();
    // Compares inside ASSERT_TRUE, so a mismatch prints the short message and not two
    // mebibyte-long vectors.
    ASSERT_TRUE(clients[c]->echoed == clients[c]->Sent()) << "connection " << c << " came back changed";
  }
  net.Stop();
  EXPECT_EQ(peer->connections(), kConnections);
  EXPECT_EQ(peer->bytesReceived(), std::uint64_t{kConnections} * kBytes);
}

TEST(EchoTest, QueuedWritesCompleteInQueueOrderAndNeverInterleave) {
  auto peer = nettest::StartPeer("echo");
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  // Sizes from one byte to well above a socket buffer, so that some writes take several rounds.
  std::mt19937 rng(7);
  std::vector<std::vector<std::uint8_t>> pieces;
  for (int i = 0; i < 400; ++i) {
    // Every fiftieth piece, 8 of the 400, has 300,000 bytes; the others have 1 to 3000.
    const std::size_t n = i % 50 == 0 ? 300'000 : 1 + rng() % 3000;
    // Each piece is filled with its index modulo 256, so neighbouring pieces differ and mixed or
    // swapped bytes show up in the echo.
    pieces.push_back(std::vector<std::uint8_t>(n, static_cast<std::uint8_t>(i)));
  }
  auto client = std::make_shared<EchoClient>(net, pieces);
  client->Run(peer->port());
  ASSERT_EQ(client->done.get_future().wait_for(kTimeout), std::future_status::ready);
  ASSERT_FALSE(client->error) << client->error.message();
  EXPECT_TRUE(client->echoed == client->Sent()) << "the stream is not the pieces in queue order";
  // The last echoed byte can arrive before the handler of the last write has run, so done does not
  // yet mean that completions is full. The list is read only after this posted task and Stop.
  std::promise<void> drained;
  net.Post([&] { drained.set_value(); });
  drained.get_future().wait_for(kTimeout);
  std::vector<std::size_t> inOrder(pieces.size());
  for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
  net.Stop();
  EXPECT_EQ(client->completions, inOrder);
}

TEST(EchoTest, AFailedWriteFailsEveryWriteQueuedBehindIt) {
  auto peer = nettest::StartPeer("reset");
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  NetStrand strand = net.MakeStrand();
  auto socket = net.OpenSocket(strand);
  std::promise<void> connected;
  socket->async_connect(nettest::Loopback(peer->port()), [&](std::error_code) { connected.set_value(); });
  ASSERT_EQ(connected.get_future().wait_for(kTimeout), std::future_status::ready);
  // Waits until the peer is through with the connection, so the writes below start against one
  // already closed.
  ASSERT_TRUE(peer->WaitFinished(1, kTimeout));
  auto writes = WriteQueue::Create(socket, strand);
  std::vector<std::error_code> results;
  std::promise<void> all;
  constexpr int kWrites = 50;
  // An early write may still succeed, so the test does not fix which one fails first, only what
  // follows it.
  for (int i = 0; i < kWrites; ++i)
    writes->Queue(std::vector<std::uint8_t>(100'000, 1), [&](std::error_code ec, std::size_t) {
      results.push_back(ec);
      if (results.size() == kWrites) all.set_value();
    });
  ASSERT_EQ(all.get_future().wait_for(kTimeout), std::future_status::ready);
  net.Stop();
  EXPECT_TRUE(results.back()) << "writes to a reset connection cannot all succeed";
  std::size_t firstError = 0;
  while (!results[firstError]) ++firstError;
  // Writes behind the first failure must report that same error: if index 1 fails first, 2 to 49
  // carry its code.
  for (std::size_t i = firstError; i < results.size(); ++i) EXPECT_EQ(results[i], results[firstError]) << i;
}

}  // namespace
