// A body held in memory is capped; a body streamed to the caller is as large as the server says.
// The server announces a body far above the in-memory cap and sends only its first block.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/web/CurlCommon.h"
#include "engine/web/HttpClient.h"
#include "engine/web/LoopbackServer.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTypes.h"

using namespace engine;

namespace {

constexpr int64_t kAnnounced = web_detail::kMaxBodyBytes + (int64_t{64} << 20);
constexpr std::size_t kSent = 64 * 1024;

class BodyLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWebTypes();
    server.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(static_cast<size_t>(kAnnounced), "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;  // the rest never comes: the connection drops
                                 std::string block(kSent, 'x');
                                 return sink.write(block.data(), block.size());
                               });
    });
    server.Start();
  }

  web_test::LoopbackServer server;
  Engine engine;
  Player player{engine};
};

TEST_F(BodyLimitTest, AStreamedBodyMayBeLargerThanTheInMemoryCap) {
  http::Client client;
  long status = 0;
  int64_t length = 0;
  std::size_t received = 0;
  http::Result result = client.Get(
      server.Url("/huge"), {},
      [&](long s, int64_t l) {
        status = s;
        length = l;
      },
      [&](std::span<const uint8_t> block) {
        received += block.size();
        return received < kSent;  // the receiver has seen enough once the first block is in
      });
  EXPECT_EQ(status, 200);
  EXPECT_EQ(length, kAnnounced);
  EXPECT_EQ(received, kSent);
  EXPECT_EQ(result.error, "stopped by the receiver");
}

TEST_F(BodyLimitTest, ABodyHeldInMemoryIsRefusedAboveTheCap) {
  auto r = WebRequest::Get(server.Url("/huge"));
  for (int i = 0; i < 2000 && !r->isDone(); ++i) {
    player.Step(1.0 / 30);
    if (!r->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "Response too large");
  EXPECT_TRUE(r->bytes().empty());
}

}  // namespace
