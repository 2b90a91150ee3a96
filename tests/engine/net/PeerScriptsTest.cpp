// One client read loop against the faults a server connection must survive, each produced by a
// FaultPeer script on loopback.
#include <gtest/gtest.h>

#include <asio/write.hpp>

#include <future>
#include <thread>

#include "NetTestSupport.h"
#include "engine/net/ConnectionGeneration.h"
#include "engine/net/NetService.h"
#include "engine/sys/Threads.h"

using namespace engine;
using nettest::kTimeout;

namespace {

// Turns each pair of digits into one byte: "010010" gives the three bytes 01 00 10. An odd last
// digit is dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::string Hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Gives each test a running service of its own. The queue is declared before the service that
// refers to it, so it is destroyed after it. A test body's locals are gone before TearDown stops
// the service, so handlers that capture them by reference must have finished by the end of the
// body.
class PeerScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(net.Start()); }
  void TearDown() override { net.Stop(); }
  MainThreadQueue queue;
  NetService net{queue};
};

TEST_F(PeerScriptsTest, TheClientReadLoopSeesWhatEachScriptDoes) {
  const std::string header = "010010000000";  // id 1, length 16
  // Ten bytes, which with the six of the header make up the length of 16 that the header states.
  const std::string body = "00112233445566778899";
  struct Case {
    const char* name;
    std::string script;
    std::string bytes;
    // Each case sets just one of the two: a refused connection never gets to a read, so its end
    // stays empty.
    std::error_code connectError, end;
  } cases[] = {
      {"a header split 4 + 2, then its body", "send hex:" + header + " split 4 pause 30\nsend hex:" + body,
       Hex(header + body), {}, asio::error::eof},
      {"cut after 3 bytes", "cut 3\nsend hex:" + header + body, Hex("010010"), {}, asio::error::eof},
      {"a reset", "delay 20\nreset", "", {}, asio::error::connection_reset},
      {"a half-close, reading on", "send text:bye\nhalf-close\nread all", "bye", {}, asio::error::eof},
      {"a delay before the bytes", "delay 50\nsend text:late", "late", {}, asio::error::eof},
      {"a closed port", "refuse", "", asio::error::connection_refused, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto peer = nettest::StartPeer(c.script);
    auto loop = nettest::ReadLoop::Start(net, peer->port());
    ASSERT_TRUE(loop->Wait());
    EXPECT_EQ(loop->outcome.connectError, c.connectError) << loop->outcome.connectError.message();
    EXPECT_EQ(loop->outcome.end, c.end) << loop->outcome.end.message();
    // Compares the joined bytes and not the reads, since TCP may deliver them in other pieces than
    // the peer sent.
    EXPECT_EQ(loop->outcome.bytes, c.bytes);
    EXPECT_EQ(peer->connections(), c.script == "refuse" ? 0 : 1);
  }
}

TEST_F(PeerScriptsTest, ThePeerRecordsWhatItReadWithTimes) {
  auto peer = nettest::StartPeer("read 4\nsend text:ok");
  // Runs on the strand before the first read, so the writes may block here. The script answers
  // "ok" only after it has read four bytes, which takes both pieces.
  auto loop = nettest::ReadLoop::Start(net, peer->port(), [&](nettest::ReadLoop& l) {
    asio::write(*l.socket, asio::buffer(std::string("ab")));
    // The second piece goes once the peer has read the first, and a little later.
    const auto giveUp = std::chrono::steady_clock::now() + kTimeout;
    // Without this wait TCP could join the two pieces, and the peer would record one read of
    // "abcd" instead of two. The deadline keeps a silent peer from holding the worker forever.
    while (peer->received().empty() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sets the two records apart in time, as the check on atMs below is a strict one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    asio::write(*l.socket, asio::buffer(std::string("cd")));
  });
  ASSERT_TRUE(loop->Wait());
  EXPECT_EQ(loop->outcome.bytes, "ok");
  EXPECT_EQ(peer->ReceivedBytes(1), "abcd");
  std::vector<FaultRecord> records = peer->received();
  ASSERT_EQ(records.size(), 2u) << "two reads";
  EXPECT_EQ(records[0].bytes, "ab");
  EXPECT_EQ(records[1].bytes, "cd");
  EXPECT_GT(records[1].atMs, records[0].atMs);
  EXPECT_EQ(records[0].connection, 1);
}

TEST_F(PeerScriptsTest, APeerThatStopsReadingStallsAWriteUntilTheClientClosesTheSocket) {
  // The same 65536 bytes that the peer's script sets for its own end.
  constexpr int kBuffers = 64 * 1024;
  auto peer = nettest::StartPeer("buffers 65536\nstop-reading");
  NetStrand strand = net.MakeStrand();
  auto socket = net.OpenSocket(strand);
  // Options need an open socket, so it is opened by hand to have them in place before it connects.
  socket->open(asio::ip::tcp::v4());
  // Both ends' buffers are fixed, so that the machine's defaults do not decide when it stalls.
  socket->set_option(asio::socket_base::send_buffer_size(kBuffers));
  socket->set_option(asio::socket_base::receive_buffer_size(kBuffers));
  ConnectionGeneration generation;
  const std::uint64_t gen = generation.Next();

  // 8 MiB, 128 times one 64 KiB buffer, so the buffers cannot swallow the write. asio does not
  // copy the data, so it has to outlive the write.
  const std::vector<char> bytes(8 << 20, 'x');
  struct Seen {
    std::atomic<int> calls{0};
    std::error_code error;
    std::size_t written = 0;
    bool current = true;
  } seen;
  std::promise<void> connected, ended;
  socket->async_connect(nettest::Loopback(peer->port()), [&](std::error_code ec) {
    EXPECT_FALSE(ec) << ec.message();
    connected.set_value();
    asio::async_write(*socket, asio::buffer(bytes), [&](std::error_code wec, std::size_t n) {
      seen.error = wec;
      seen.written = n;
      seen.current = generation.IsCurrent(gen);
      // Only the first call keeps the promise, because a second set_value would throw. A repeated
      // completion then shows up in the count.
      if (++seen.calls == 1) ended.set_value();
    });
  });
  ASSERT_EQ(connected.get_future().wait_for(kTimeout), std::future_status::ready);
  auto endedFuture = ended.get_future();
  EXPECT_EQ(endedFuture.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the write finished although the peer reads nothing";

  // Comes before the close, so that the handler the close sets off already finds its generation
  // out of date.
  generation.Invalidate();
  net.CloseSocket(socket, strand);
  ASSERT_EQ(endedFuture.wait_for(kTimeout), std::future_status::ready);
  EXPECT_EQ(seen.error, asio::error::operation_aborted);
  EXPECT_LT(seen.written, bytes.size());
  EXPECT_FALSE(seen.current) << "the handler sees that its socket is gone";
  std::promise<void> drained;
  // Queued behind whatever the close left on the worker, so a second completion would have been
  // counted by the time this runs.
  net.Post([&] { drained.set_value(); });
  drained.get_future().wait_for(kTimeout);
  EXPECT_EQ(seen.calls.load(), 1);
}

}  // namespace
