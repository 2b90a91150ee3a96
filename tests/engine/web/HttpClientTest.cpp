/*
 * Runs the blocking http::Client against a loopback server and against file URLs, and checks
 * status, length, body and error text. Fetch routes the client's header and block callbacks into a
 * Received, while the server's handler records the Range header it saw. Payload is rebuilt
 * wherever its bytes are needed, so the server, the local file and the expected value hold the
 * same content. File URLs are then held to the answers the server gives for the same ranges.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/web/HttpClient.h"
#include "engine/web/LoopbackServer.h"

using namespace engine;

namespace {

// Makes 50000 bytes that cycle through a to z, so a byte tells its offset modulo 26: offset 20000
// holds 'g', as 20000 % 26 is 6. A body resumed one byte off would not match.
std::string Payload() {
  std::string s(50000, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server.Get("/file.bin", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(rangeMutex_);
      lastRange_ = req.get_header_value("Range");
      res.set_content(Payload(), "application/octet-stream");  // honours ranges
    });
    server.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        // The first call has offset 0 and sends three bytes. The next has offset 3, blocks until
        // the release, and then ends the response by returning false.
        if (offset == 0) return sink.write("abc", 3);
        server.WaitForRelease();  // then nothing more until the test ends
        return false;
      });
    });
    server.Start();
  }
  // Written on the server's threads, read on the test's.
  std::string lastRange() {
    std::lock_guard lock(rangeMutex_);
    return lastRange_;
  }

  // The fields start at -2 because -1 is a real answer, the length of a body sent without a
  // content length. A -2 left over means the header callback never ran.
  struct Received {
    long status = -2;
    int64_t length = -2;
    int headerCalls = 0;
    std::string body;
    std::size_t largestBlock = 0;
  };
  http::Result Fetch(http::Client& client, const std::string& url, const http::GetOptions& options, Received& got) {
    return client.Get(
        url, options,
        [&](long status, int64_t length) {
          got.status = status;
          got.length = length;
          ++got.headerCalls;
        },
        [&](std::span<const uint8_t> block) {
          got.largestBlock = std::max(got.largestBlock, block.size());
          got.body.append(reinterpret_cast<const char*>(block.data()), block.size());
          // True asks for the next block; false would end the transfer early.
          return true;
        });
  }

  std::mutex rangeMutex_;
  std::string lastRange_;
  // Declared last so that it is destroyed first: its destructor joins the server thread while the
  // mutex and string that the handlers use still exist.
  web_test::LoopbackServer server;
};

TEST_F(HttpClientTest, ResumesWithARangeInBlocks) {
  http::Client client;
  http::GetOptions options;
  options.rangeFrom = 20000;
  options.blockSize = 4096;
  Received got;
  http::Result r = Fetch(client, server.Url("/file.bin"), options, got);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(lastRange(), "bytes=20000-");
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(got.headerCalls, 1);
  // The length is that of the part still to come, 50000 - 20000, not of the whole file.
  EXPECT_EQ(got.length, 30000);
  EXPECT_EQ(got.body, Payload().substr(20000));
  EXPECT_LE(got.largestBlock, 4096u);

  Received whole;
  r = Fetch(client, server.Url("/file.bin"), {}, whole);
  EXPECT_TRUE(r.ok()) << r.error;
  // A request without a Range header overwrites the value left by the first one with an empty
  // string.
  EXPECT_EQ(lastRange(), "");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body.size(), 50000u);
}

TEST_F(HttpClientTest, AStallingServerEndsInATimeout) {
  http::Client client;
  http::GetOptions options;
  // The stalled handler is released only when the server is destroyed, so nothing but this limit
  // can end the call.
  options.ioTimeoutMs = 500;
  Received got;
  http::Result r = Fetch(client, server.Url("/stall"), options, got);
  EXPECT_NE(r.error.find("time-out"), std::string::npos) << r.error;
  // Headers and the first three bytes came before the stall, so the caller keeps them although the
  // result is an error.
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.length, -1);  // chunked: no content length
  EXPECT_EQ(got.body, "abc");
}

TEST_F(HttpClientTest, ErrorStatusCancelAndRefusedConnections) {
  http::Client client;
  Received got;
  http::Result r = Fetch(client, server.Url("/none"), {}, got);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.error, "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(got.body.empty());

  // Cancel comes before the call it is meant to stop: the request is remembered, and the next
  // fetch ends with "cancelled" and no body.
  client.Cancel();
  Received cancelled;
  r = Fetch(client, server.Url("/file.bin"), {}, cancelled);
  EXPECT_EQ(r.error, "cancelled");
  EXPECT_TRUE(cancelled.body.empty());
  // Cleared so that the failure below can come only from the connection.
  client.ResetCancel();

  Received refused;
  // With no listener on port 1 the connection fails before there are any headers, so the header
  // callback is not called.
  r = Fetch(client, "http://127.0.0.1:1/", {}, refused);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(refused.headerCalls, 0);
}

// A local file answers every range as the server answers for the same bytes: status, body,
// length and Content-Range alike, 416 for a range at or past the end included.
TEST_F(HttpClientTest, FileUrlsAnswerRangesAsAServerDoes) {
  auto path = std::filesystem::temp_directory_path() /
              ("mm_http_same_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bin");
  std::ofstream(path, std::ios::binary) << Payload();
  const int64_t size = static_cast<int64_t>(Payload().size());
  struct Answer {
    http::Result result;
    Received got;
    std::string contentRange;
  };
  // Asks with a fresh client and a fresh Answer, so nothing carries over between the two sides.
  // Content-Range arrives through onHeaderField, since the header callback passes only status and
  // length.
  auto ask = [&](const std::string& url, int64_t from) {
    Answer a;
    http::Client client;
    http::GetOptions options;
    options.rangeFrom = from;
    options.onHeaderField = [&](std::string_view name, std::string_view value) {
      if (name == "Content-Range") a.contentRange = value;
    };
    a.result = Fetch(client, url, options, a.got);
    return a;
  };
  // The cases are the whole file, a range inside it (4 leaves 49996 bytes), the last byte alone, a
  // start exactly at the end, and one past it. The last two are the 416 cases.
  for (int64_t from : {int64_t{0}, int64_t{4}, size - 1, size, size + 10}) {
    SCOPED_TRACE(from);
    Answer web = ask(server.Url("/file.bin"), from);
    Answer local = ask("file://" + path.string(), from);
    EXPECT_EQ(local.result.status, web.result.status);
    EXPECT_EQ(local.result.ok(), web.result.ok()) << local.result.error << " / " << web.result.error;
    EXPECT_EQ(local.got.headerCalls, 1);
    EXPECT_EQ(local.got.body, web.got.body);
    if (web.result.ok()) {
      EXPECT_EQ(local.got.length, web.got.length);
      EXPECT_EQ(local.contentRange, web.contentRange);
    } else {
      // The test server writes a span there; the file's length after the '/' is what counts.
      auto total = [](const std::string& v) { return v.substr(v.find('/') + 1); };
      EXPECT_EQ(total(local.contentRange), total(web.contentRange)) << web.contentRange;
    }
    if (from >= size) {
      EXPECT_EQ(local.result.status, 416);
      EXPECT_NE(local.result.error.find("416"), std::string::npos) << local.result.error;
      EXPECT_EQ(local.contentRange, "bytes */" + std::to_string(size));
    }
  }
  std::filesystem::remove(path);
}

TEST(HttpClientTestFile, AnEmptyFileComesWholeWhateverTheRange) {
  auto path = std::filesystem::temp_directory_path() /
              ("mm_http_empty_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bin");
  // Opening the stream is what creates the file; nothing is written, so its length stays 0.
  std::ofstream(path, std::ios::binary).flush();
  http::Client client;
  http::GetOptions options;
  // Offset 3 lies past the end of an empty file. A file with content answers such a range with
  // 416, but an empty one must count as a plain 200.
  options.rangeFrom = 3;
  long status = 0;
  int64_t length = -2;
  int blocks = 0;
  http::Result r = client.Get(
      "file://" + path.string(), options,
      [&](long s, int64_t n) {
        status = s;
        length = n;
      },
      [&](std::span<const uint8_t>) {
        ++blocks;
        return true;
      });
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(status, 200);  // not a partial answer that would leave a longer partial file as it is
  EXPECT_EQ(length, 0);
  EXPECT_EQ(blocks, 0);
  std::filesystem::remove(path);
}

TEST(HttpClientTestFile, FileUrlsHonourTheRange) {
  auto path = std::filesystem::temp_directory_path() /
              ("mm_http_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bin");
  std::ofstream(path, std::ios::binary) << "0123456789";
  http::Client client;
  http::GetOptions options;
  // Ten bytes from offset 4 leave six, "456789".
  options.rangeFrom = 4;
  std::string body;
  int64_t length = 0;
  http::Result r = client.Get(
      "file://" + path.string(), options, [&](long, int64_t n) { length = n; },
      [&](std::span<const uint8_t> b) {
        body.append(reinterpret_cast<const char*>(b.data()), b.size());
        return true;
      });
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(length, 6);
  EXPECT_EQ(body, "456789");
  std::filesystem::remove(path);
  // The file was just removed, and with null callbacks the result is the only place where the
  // failure can show.
  r = client.Get("file://" + path.string(), {}, nullptr, nullptr);
  EXPECT_FALSE(r.ok());
}

}  // namespace
