// Host look-ups: numeric addresses without a look-up, names through the resolver on a thread of
// their own, cancel, time-out with a late answer dropped, and host texts refused before any
// look-up.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "NetTestSupport.h"
#include "engine/net/NetService.h"
#include "engine/sys/Threads.h"

using namespace engine;
using nettest::kTimeout;

namespace {

// Collects what a look-up's callback received. The count tells a single callback from a repeated
// one, which the other two fields could not show.
struct Answer {
  NetEndpoints endpoints;
  std::error_code error;
  int calls = 0;
};

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(net.Start()); }
  void TearDown() override { net.Stop(); }

  // Resolves and waits for the callback; the answer is read once the service has stopped, so a
  // second callback would show in `calls`.
  Answer ResolveAndWait(const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds timeout = NetService::kDefaultResolveTimeout) {
    // Both objects are shared with the callback, so one that comes after the wait has given up
    // still writes to live memory.
    auto answer = std::make_shared<Answer>();
    auto done = std::make_shared<std::promise<void>>();
    net.Resolve(
        host, port,
        [answer, done](NetEndpoints eps, std::error_code ec) {
          answer->endpoints = std::move(eps);
          answer->error = ec;
          // Only the first call keeps the promise, since a second set_value would throw.
          if (++answer->calls == 1) done->set_value();
        },
        timeout);
    EXPECT_EQ(done->get_future().wait_for(kTimeout), std::future_status::ready) << host;
    return *answer;
  }

  MainThreadQueue queue;
  NetService net{queue};
};

TEST_F(ResolveTest, ANumericAddressNeedsNoLookUp) {
  std::atomic<int> lookUps{0};
  // Counts its calls and always fails, so a numeric address that wrongly came this way would show
  // both in the count and as an error.
  net.UseLookup([&](const std::string&, std::uint16_t, NetEndpoints&) {
    ++lookUps;
    return std::error_code(asio::error::host_not_found);
  });
  Answer a = ResolveAndWait("127.0.0.1", 7000);
  EXPECT_FALSE(a.error);
  ASSERT_EQ(a.endpoints.size(), 1u);
  EXPECT_TRUE(a.endpoints[0].address().is_v4());
  EXPECT_EQ(a.endpoints[0].address().to_string(), "127.0.0.1");
  EXPECT_EQ(a.endpoints[0].port(), 7000);
  EXPECT_EQ(ResolveAndWait("::1", 7000).endpoints.at(0).address().to_string(), "::1");
  EXPECT_EQ(lookUps.load(), 0);
}

TEST_F(ResolveTest, NamesGoThroughTheSystemResolver) {
  Answer local = ResolveAndWait("localhost", 7000);
  EXPECT_FALSE(local.error) << local.error.message();
  bool hasLoopback = false;
  for (const auto& e : local.endpoints) hasLoopback |= e.address().to_string() == "127.0.0.1" && e.port() == 7000;
  EXPECT_TRUE(hasLoopback);

  // The .invalid top-level domain is reserved and never holds a real host.
  Answer missing = ResolveAndWait("no-such-host.invalid", 7000);
  EXPECT_TRUE(missing.error);
  EXPECT_FALSE(missing.error.message().empty());
  EXPECT_TRUE(missing.endpoints.empty());
}

// A resolver that blocks until the test lets it go, as a system resolver without an answer does.
struct BlockingLookup : std::enable_shared_from_this<BlockingLookup> {
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  // Atomic because the tests poll it without taking the mutex.
  std::atomic<int> finished{0};
  // The object must be owned by a shared_ptr, or shared_from_this throws, so the tests create it
  // with make_shared.
  NetService::HostLookup Function() {
    // The look-up threads outlive the test's waits: they keep the object alive.
    return [self = shared_from_this()](const std::string&, std::uint16_t port, NetEndpoints& out) {
      std::unique_lock lock(self->mutex);
      // The predicate covers a release that came before the wait began, and the time limit lets
      // the thread end even if nobody releases it.
      self->cv.wait_for(lock, kTimeout, [&] { return self->release; });
      // The late answer is a success with an address, so if it got through it would replace the
      // expected error and fill the endpoints.
      out.emplace_back(asio::ip::make_address("10.0.0.1"), port);
      // Counted before the function returns, so a full count does not yet mean that the answer was
      // handed over. That is why the tests also sleep and then drain the worker.
      ++self->finished;
      return std::error_code();
    };
  }
  void Release() {
    {
      // Changing the flag under the mutex keeps a waiter from missing the wake-up between its test
      // of the flag and its sleep.
      std::lock_guard lock(mutex);
      release = true;
    }
    cv.notify_all();
  }
};

TEST_F(ResolveTest, ATimedOutLookUpCallsBackOnceAndItsLateAnswerIsDropped) {
  auto blocking = std::make_shared<BlockingLookup>();
  net.UseLookup(blocking->Function());
  Answer a = ResolveAndWait("slow.example", 80, std::chrono::milliseconds(50));
  EXPECT_EQ(a.error, asio::error::timed_out);
  EXPECT_TRUE(a.endpoints.empty());

  // The late answer arrives and is dropped: still one call, and nothing in it changed.
  auto answer = std::make_shared<Answer>();
  auto first = std::make_shared<std::promise<void>>();
  net.Resolve(
      "slow.example", 80,
      [answer, first](NetEndpoints eps, std::error_code ec) {
        answer->endpoints = std::move(eps);
        answer->error = ec;
        if (++answer->calls == 1) first->set_value();
      },
      std::chrono::milliseconds(50));
  ASSERT_EQ(first->get_future().wait_for(kTimeout), std::future_status::ready);
  // Frees two look-ups, the one that timed out in ResolveAndWait and the one just started, hence
  // the count of 2 awaited next.
  blocking->Release();
  while (blocking->finished.load() < 2) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the answers' threads hand them over
  std::promise<void> drained;
  net.Post([&] { drained.set_value(); });  // the late answer's hand-over runs before this
  drained.get_future().wait_for(kTimeout);
  // Once the service has stopped no callback can still be writing, so the answer can be read
  // without a lock.
  net.Stop();
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->error, asio::error::timed_out);
  EXPECT_TRUE(answer->endpoints.empty());
}

TEST_F(ResolveTest, ACancelledLookUpCallsBackOnceWithAborted) {
  auto blocking = std::make_shared<BlockingLookup>();
  net.UseLookup(blocking->Function());
  auto answer = std::make_shared<Answer>();
  auto done = std::make_shared<std::promise<void>>();
  ResolveHandle handle = net.Resolve("slow.example", 80, [answer, done](NetEndpoints eps, std::error_code ec) {
    answer->endpoints = std::move(eps);
    answer->error = ec;
    if (++answer->calls == 1) done->set_value();
  });
  // Does not free the look-up thread, which stays blocked until Release further down. The callback
  // must therefore arrive without waiting for it.
  handle.Cancel();
  ASSERT_EQ(done->get_future().wait_for(kTimeout), std::future_status::ready);
  handle.Cancel();  // a second cancel changes nothing
  blocking->Release();
  while (blocking->finished.load() < 1) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::promise<void> drained;
  net.Post([&] { drained.set_value(); });
  drained.get_future().wait_for(kTimeout);
  net.Stop();
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->error, asio::error::operation_aborted);
  EXPECT_TRUE(answer->endpoints.empty());
}

TEST_F(ResolveTest, StopCancelsAPendingLookUp) {
  auto blocking = std::make_shared<BlockingLookup>();
  net.UseLookup(blocking->Function());
  auto answer = std::make_shared<Answer>();
  // The returned handle is dropped, as in ResolveAndWait, which does not cancel the look-up. The
  // abort expected below comes from Stop.
  net.Resolve("slow.example", 80, [answer](NetEndpoints, std::error_code ec) {
    answer->error = ec;
    ++answer->calls;
  });
  // Nothing waits for the callback after this, so it must have run by the time Stop returns.
  net.Stop();
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->error, asio::error::operation_aborted);
  // Comes after Stop, which shows that Stop does not wait for a blocked look-up. It lets that
  // thread end now instead of at its time limit.
  blocking->Release();
}

TEST_F(ResolveTest, UnsafeHostTextsAreRefusedBeforeAnyLookUp) {
  std::atomic<int> lookUps{0};
  net.UseLookup([&](const std::string&, std::uint16_t, NetEndpoints&) {
    ++lookUps;
    return std::error_code(asio::error::host_not_found);
  });
  nettest::CapturedLog log;
  const std::string longest(NetService::kMaxHostLength, 'a');
  // The host with a zero byte is built with its length, 4 + 1 + 8 = 13, because a plain literal
  // would end at the zero and pass as "game".
  struct Case {
    std::string host;
    bool refused;
  } cases[] = {
      {"", true},
      {longest + "a", true},
      {"game.example\n", true},
      {std::string("game\0.example", 13), true},
      {"game\x7f.example", true},
      {longest, false},
  };
  for (const Case& c : cases) {
    Answer a = ResolveAndWait(c.host, 80);
    EXPECT_TRUE(a.endpoints.empty());
    // The longest allowed name fails too, but with the look-up's host_not_found, so only
    // invalid_argument counts as a refusal.
    EXPECT_EQ(a.error == asio::error::invalid_argument, c.refused) << c.host.size();
  }
  EXPECT_EQ(lookUps.load(), 1) << "only the 253-character name was looked up";
  EXPECT_EQ(log.Count(LogType::Error, "refused to look up"), 5);
  // Looks for the four characters \x0a as text, which only the host ending in a newline can
  // produce.
  EXPECT_EQ(log.Count(LogType::Error, "\\x0a"), 1) << "control characters are escaped in the log";
}

}  // namespace
