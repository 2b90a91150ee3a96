/*
 * Runs the sample server and the sample game inside the test process and checks what comes back
 * over real loopback sockets. The HTTP tests share a fixture that binds a server to a port picked
 * by the system, runs it on a second thread and talks to it through an httplib client, with a
 * temporary folder as the served content. Stopping has to come before joining that thread, since
 * the thread sits in Run until then. The game tests use a small blocking TCP client that packs and
 * unpacks length-prefixed frames and compares them as "id:body" text. Option parsing, the file
 * name rule and the driving logic are called directly, without a socket.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <httplib.h>

#include <chrono>
#include <cstring>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/sample_server/PatchFolder.h"
#include "tools/sample_server/SampleDriving.h"
#include "tools/sample_server/SampleGame.h"
#include "tools/sample_server/SampleServer.h"
#include "tools/sample_server/ServerOptions.h"

namespace fs = std::filesystem;

namespace {

// The server in process on a free loopback port, serving a temporary folder.
class SampleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep the folders of tests running at the same time apart.
    root = fs::temp_directory_path() /
           ("mm_sample_server_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // A process id can come round again, so leftovers of an earlier run that ended without
    // TearDown are cleared first.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    // The server is null when a test ended before creating one. Stop has to precede the join: the
    // thread is inside Run, and joining first would wait for a return that nobody asked for.
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
    fs::remove_all(root);
  }
  // Creates, binds and runs the server, then connects the fixture's client to it. The defaults cut
  // nothing, list no mini client folder and leave the machine's clock in use. It returns void
  // because the ASSERT macros leave the function with a bare return.
  void Start(long long cutAfter = -1, const std::string& miniClient = {}, std::optional<std::int64_t> startTimeMs = {}) {
    SampleServerOptions o;
    // Port 0 lets the system pick a free port, so the real number is known from server->port()
    // after Bind, not from the options.
    o.port = 0;
    o.startTimeMs = startTimeMs;
    o.cutAfter = cutAfter;
    o.miniClient = miniClient;
    o.root = root.string();
    server = std::make_unique<SampleServer>(o);
    std::string error;
    // Binding happens on the test's own thread, so a failure is reported with its text and the
    // port is settled before the second thread and the client need it.
    ASSERT_TRUE(server->Bind(error)) << error;
    ASSERT_GT(server->port(), 0);
    thread = std::thread([this] { server->Run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  // Replaces a file of the same name. The stream is a temporary that is flushed and closed at the
  // end of the statement, so a request made right after sees the complete bytes; binary mode keeps
  // line ends as given.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root / name, std::ios::binary) << bytes;
  }

  fs::path root;
  std::unique_ptr<SampleServer> server;
  // Runs a lambda that reaches the server through the fixture. It must be joined before the
  // fixture is destroyed, because destroying a joinable std::thread terminates the program;
  // TearDown does that.
  std::thread thread;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(SampleServerTest, WebConfigurationPointsBackAtTheServer) {
  Start();
  auto res = client->Get("/GameConfig.json?abc=17");  // the client's cache-buster is ignored
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  nlohmann::json c = nlohmann::json::parse(res->body);
  // The expected addresses use the port actually bound, so a server that wrote its configured 0
  // into the configuration would fail here.
  const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
  EXPECT_EQ(c["FixListUrl"], base + "/fixlist.txt");
  EXPECT_EQ(c["ResourceUrl"], base + "/patches");
  EXPECT_EQ(c["GameId"], 1);
  // Keys are compared letter for letter, so this spelling is part of what the server has to send.
  EXPECT_EQ(c["LowQulity"], "0");
  EXPECT_EQ(c["AuditingVersion"], "");
  // contains() is asked first because operator[] on a non-const json object would insert a null
  // for a missing key; the && stops before that.
  for (const char* key : {"ServerInfosUrl", "LogUrl", "WhiteList", "TempRoleCanStepOver", "noticeUrl", "MiniClientSize",
                          "auditingGuestServerInfosUrl", "QuorvexVaskelState", "android_newversion_url"})
    EXPECT_TRUE(c.contains(key) && c[key].is_string()) << key;
}

TEST_F(SampleServerTest, ServerTimeIsItsUtcSecondsAsText) {
  Start();
  // The answer is bracketed by two readings of the same clock in whole seconds, so a second that
  // ticks over during the request does not fail the test.
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  auto res = client->Get("/servertime?abc=3");
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  // An empty body would pass the digits check below, since nothing offending is found in it, and
  // would then make stoll throw.
  ASSERT_FALSE(res->body.empty());
  // Digits alone are accepted: a sign, a fraction or a trailing line end would fail.
  EXPECT_EQ(res->body.find_first_not_of("0123456789"), std::string::npos) << res->body;
  const long long seconds = std::stoll(res->body);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST_F(SampleServerTest, OnAFixedClockTheServerTimeIsTheStartPlusTheClientsClock) {
  constexpr std::int64_t kStart = 1735689600000;  // 2025-01-01 00:00:00 UTC
  Start(-1, {}, kStart);
  struct Case {
    const char* query;
    const char* seconds;
  };
  // The clock parameter is in milliseconds and the answer in whole seconds: 90500 ms adds 90 s, so
  // 1735689600 becomes 1735689690 and the half second is dropped. A missing, negative or
  // unreadable clock counts as 0 and gives the start itself.
  for (const Case c : {Case{"?clock=0", "1735689600"}, Case{"?clock=90500&abc=3", "1735689690"},
                       Case{"?abc=3", "1735689600"}, Case{"?clock=-5", "1735689600"}, Case{"?clock=x", "1735689600"}}) {
    auto res = client->Get(std::string("/servertime") + c.query);
    ASSERT_TRUE(res) << c.query;
    EXPECT_EQ(res->body, c.seconds) << c.query;
  }
}

TEST_F(SampleServerTest, PatchListSaysNoPatchesUnlessTheFolderHasOne) {
  Start();
  auto none = client->Get("/fixlist.txt");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
  EXPECT_EQ(none->body, PatchFolder::kNoPatches);
  EXPECT_FALSE(none->body.empty()) << "an empty list makes the client retry";

  // The file is written while the server is already running, so this also checks that the list is
  // read again after the first request.
  WriteFile("fixlist.txt", "");
  EXPECT_EQ(client->Get("/fixlist.txt")->body, PatchFolder::kNoPatches) << "an empty file means no patches too";

  const std::string list = "1.0.0.1|1.0.0.2|a_0123456789abcdef0123456789abcdef\r\n1.0.0.1|1.0.0.3|a_ff\r\n";
  WriteFile("fixlist.txt", list);
  // The list comes back byte for byte, carriage returns included.
  EXPECT_EQ(client->Get("/fixlist.txt")->body, list);
}

TEST_F(SampleServerTest, ServesPatchPackagesByPlainNameOnly) {
  // The explicit length keeps the zero byte in the middle, where building from a plain C string
  // would stop. The 13 bytes are the 12 written out plus the literal's closing zero.
  const std::string bytes("PK\x03\x04\0\xff patch", 13);
  WriteFile("a_0123456789abcdef0123456789abcdef.bytes", bytes);
  fs::create_directories(root / "inner");
  WriteFile("inner/x.bytes", "inner");
  // A real file just outside the served folder gives the ".." paths below something to find;
  // without it their 404 would prove nothing. The file inside "inner" does the same for the
  // subfolder path.
  std::ofstream(root.parent_path() / "mm_sample_server_secret.txt") << "secret";
  Start();
  auto res = client->Get("/patches/a_0123456789abcdef0123456789abcdef.bytes");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, bytes);
  for (const char* path : {"/patches/missing.bytes", "/patches/..%2Fmm_sample_server_secret.txt",
                           "/patches/../mm_sample_server_secret.txt", "/patches/inner/x.bytes", "/patches/inner",
                           "/patches/.hidden", "/patches/fixlist.txt", "/nothing"}) {
    auto r = client->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    // The status alone would not show a 404 whose body still carried the file's content.
    EXPECT_EQ(r->body.find("secret"), std::string::npos) << path;
  }
  // This file lies beside the root, not in it, so TearDown would leave it behind.
  fs::remove(root.parent_path() / "mm_sample_server_secret.txt");
}

TEST_F(SampleServerTest, CutAfterCutsTheFirstPackageAnswerOnlyAndServesItsRest) {
  const std::string bytes = "0123456789abcdefghij";
  WriteFile("a_0123456789abcdef0123456789abcdef.bytes", bytes);
  // The limit is 8 of the package's 20 bytes, and it is used up by the first package request.
  Start(8);
  const char* path = "/patches/a_0123456789abcdef0123456789abcdef.bytes";
  auto cut = client->Get(path);
  // The answer announced 20 bytes and the connection ended after 8.
  EXPECT_TRUE(!cut || cut->body.size() < bytes.size());
  // As the second request, this one runs uncut: from offset 8 it gets the remaining 12 bytes,
  // "89abcdefghij", with status 206 for a partial answer.
  auto rest = client->Get(path, {{"Range", "bytes=8-"}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body, bytes.substr(8));
  // A plain request afterwards gets the full 20 bytes, which shows that the cut does not come back
  // for a later request that starts at 0.
  auto whole = client->Get(path);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bytes);
}

TEST_F(SampleServerTest, TheMiniClientFolderIsListedInTheWebConfigurationAndServed) {
  fs::create_directories(root / "mini");
  // m_b is created before m_a, so the order expected in the package list comes from sorting by
  // name and not from creation.
  std::ofstream(root / "mini" / "m_b.bytes", std::ios::binary) << "bbbbb";
  std::ofstream(root / "mini" / "m_a.bytes", std::ios::binary) << "aaa";
  Start(-1, (root / "mini").string());
  nlohmann::json c = nlohmann::json::parse(client->Get("/GameConfig.json")->body);
  EXPECT_EQ(c["MiniClientUrl"], "http://127.0.0.1:" + std::to_string(server->port()));
  EXPECT_EQ(c["MiniClientPackageList"], "mini/m_a.bytes|mini/m_b.bytes");
  // The size is the sum over both files, 3 + 5 bytes, sent as text.
  EXPECT_EQ(c["MiniClientSize"], "8");
  auto res = client->Get("/mini/m_b.bytes");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "bbbbb");
  // The encoded slashes would lead to a file that exists, so the 404 comes from refusing the name
  // and not from a missing file.
  EXPECT_EQ(client->Get("/mini/..%2Fmini%2Fm_a.bytes")->status, 404);
}

TEST_F(SampleServerTest, LaterRoutesJoinTheRouter) {
  SampleServerOptions o;
  o.port = 0;
  // The fixture's Start is bypassed because the route has to be added before Bind and Run, and no
  // root folder is wanted. Server and thread are still the fixture's members, so TearDown stops
  // and joins them.
  server = std::make_unique<SampleServer>(o);
  server->AddRoute({"POST", "/echo/(\\w+)", [](const httplib::Request& req, httplib::Response& res) {
                      // matches[0] is the whole path and matches[1] the first group, so "/echo/hi"
                      // with the body "body" gives "hi:body".
                      res.set_content(req.matches[1].str() + ":" + req.body, "text/plain");
                    }});
  std::string error;
  ASSERT_TRUE(server->Bind(error)) << error;
  thread = std::thread([this] { server->Run(); });
  httplib::Client c("127.0.0.1", server->port());
  auto res = c.Post("/echo/hi", "body", "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "hi:body");
  EXPECT_EQ(c.Get("/patches/a.bytes")->status, 404) << "no folder: no packages";
}

TEST(SampleServerTestBind, TakenPortIsAClearError) {
  SampleServerOptions o;
  o.port = 0;
  // This server stays alive, and so keeps its port, until the end of the test. Binding is enough
  // to occupy the port; neither server is run.
  SampleServer first(o);
  std::string error;
  ASSERT_TRUE(first.Bind(error)) << error;
  o.port = first.port();
  SampleServer second(o);
  EXPECT_FALSE(second.Bind(error));
  // The message has to name the port that was refused.
  EXPECT_NE(error.find(std::to_string(o.port)), std::string::npos) << error;
}

TEST(SampleServerTestOptions, ParsesAndRefusesWhatIsNotLoopback) {
  ParsedServerOptions d = ParseServerOptions({});
  ASSERT_TRUE(d.options);
  EXPECT_EQ(d.options->port, SampleServerOptions::kDefaultPort);
  EXPECT_EQ(d.options->host, "127.0.0.1");
  ParsedServerOptions p = ParseServerOptions({"--port", "0", "--host", "127.0.0.1", "--root", "."});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->port, 0);
  // -1 and 0 differ: -1 means no game server, while 0, as parsed below, is a requested port that
  // the system picks.
  EXPECT_EQ(p.options->gamePort, -1) << "no game port unless asked for";
  ParsedServerOptions g = ParseServerOptions({"--game-port", "0", "--game-script", "s.txt"});
  ASSERT_TRUE(g.options) << g.error;
  EXPECT_EQ(g.options->gamePort, 0);
  EXPECT_EQ(g.options->gameScript, "s.txt");
  EXPECT_TRUE(ParseServerOptions({"--help"}).options->help);
  EXPECT_EQ(p.options->cutAfter, -1) << "nothing is cut unless asked for";
  EXPECT_EQ(ParseServerOptions({"--cut-after", "100"}).options->cutAfter, 100);
  EXPECT_FALSE(p.options->startTimeMs) << "the machine's clock unless a start time is given";
  // One second past 2025-01-01 00:00:00 UTC, in milliseconds: 1735689600000 + 1000.
  EXPECT_EQ(ParseServerOptions({"--start-time", "2025-01-01T00:00:01Z"}).options->startTimeMs, 1735689601000);

  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each row pairs the arguments with a piece of the expected message, so wording around that
  // piece may change. 65536 is one above the highest port, "80a" and "1k" start with a valid
  // number but do not end with it, and 2025-02-30 has the right shape but is no calendar day.
  const Case cases[] = {
      {{"--host", "0.0.0.0"}, "127.0.0.1 only"},   {{"--host", "localhost"}, "127.0.0.1 only"},
      {{"--host", "::1"}, "127.0.0.1 only"},       {{"--port", "65536"}, "--port"},
      {{"--port", "-1"}, "--port"},                {{"--port", "80a"}, "--port"},
      {{"--port"}, "--port needs a value"},        {{"--root", "/no/such/folder/here"}, "is not a folder"},
      {{"--root", ""}, "--root needs a folder"},   {{"--listen"}, "unknown option '--listen'"},
      {{"--game-port", "x"}, "--game-port"},       {{"--game-port"}, "--game-port needs a value"},
      {{"--game-script", "s.txt"}, "needs --game-port"},
      {{"--packages", "/no/such/folder/here"}, "is not a folder"},
      {{"--stall", "compress/a"}, "--stall needs a path"},
      {{"--cut-after"}, "--cut-after needs a byte count"}, {{"--cut-after", "-1"}, "whole number of bytes"},
      {{"--cut-after", "1k"}, "whole number of bytes"},     {{"--mini-client"}, "--mini-client needs a folder"},
      {{"--mini-client", "/no/such/folder/here"}, "is not a folder"},
      {{"--start-time"}, "--start-time needs a UTC date"}, {{"--start-time", "1969-12-31"}, "from 1970 on"},
      {{"--start-time", "2025-02-30"}, "not '2025-02-30'"},
  };
  for (const Case& c : cases) {
    ParsedServerOptions r = ParseServerOptions(c.args);
    // A refusal leaves the options empty and puts the reason in error.
    EXPECT_FALSE(r.options) << c.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(SampleServerTestPatchFolderNames, OnlyPlainFileNames) {
  for (const char* ok : {"a_0123.bytes", "A-b.c", "x"}) EXPECT_TRUE(PatchFolder::IsPlainFileName(ok)) << ok;
  // Beyond path separators and leading dots, the rule also refuses two dots inside a name, a
  // space, a percent sign and bytes outside ASCII.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a..b", "a b", "a%2Fb", "\xc3\xa9"})
    EXPECT_FALSE(PatchFolder::IsPlainFileName(bad)) << bad;
}

}  // namespace

TEST(SampleServerTestStop, AStopBeforeOrWhileRunStartsAlwaysEndsIt) {
  // Which of Stop and Run comes first depends on the scheduler, so the race is repeated; the yield
  // in even rounds gives the new thread a better chance to reach Run first.
  for (int round = 0; round < 50; ++round) {
    SampleServerOptions o;
    o.port = 0;
    SampleServer server(o);
    std::string error;
    ASSERT_TRUE(server.Bind(error)) << error;
    std::thread run([&] { server.Run(); });
    if (round % 2 == 0) std::this_thread::yield();
    server.Stop();  // returns only once Run has returned, or Run will not listen at all
    // The lambda holds the server by reference, so the thread has to end before the round's locals
    // are destroyed. A Stop that was lost would show up as a hang here, not as a failed check.
    run.join();
  }
  SampleServerOptions o;
  o.port = 0;
  // The same rule without a race: Stop comes strictly before Run, and Run is called on the test's
  // own thread.
  SampleServer stoppedFirst(o);
  std::string error;
  ASSERT_TRUE(stoppedFirst.Bind(error)) << error;
  stoppedFirst.Stop();
  stoppedFirst.Run();  // already stopped: returns at once
}

namespace {

// A blocking loopback client of the sample game speaking its frames.
class GameClient {
 public:
  // Connects at once and keeps the result, because a constructor cannot use the ASSERT macros;
  // tests check connected() before the first frame.
  explicit GameClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~GameClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // Sends one frame: a 2-byte id, a 4-byte length and the body, both numbers in the machine's byte
  // order. The length counts the 6 header bytes too, so the 18 characters of "sample-player|1500"
  // go out with length 24.
  void Send(std::int16_t id, const std::string& body) {
    const auto length = static_cast<std::int32_t>(body.size() + 6);
    std::string frame(6, '\0');
    // Copied bytewise because the length starts at offset 2, which is not aligned for a 32-bit
    // integer.
    std::memcpy(frame.data(), &id, 2);
    std::memcpy(frame.data() + 2, &length, 4);
    frame += body;
    ASSERT_EQ(::send(fd_, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  }
  // The next frame as "<id>:<body>".
  std::string Next() {
    std::string header = Read(6);
    // A short header means that the connection ended. "closed" cannot be mistaken for a frame,
    // since a frame's text starts with its id and a colon.
    if (header.size() < 6) return "closed";
    std::int16_t id;
    std::int32_t length;
    std::memcpy(&id, header.data(), 2);
    std::memcpy(&length, header.data() + 2, 4);
    // The length includes the header that was already read, so 6 is taken off; a frame without a
    // body gives just "7:", for example.
    return std::to_string(id) + ":" + Read(static_cast<std::size_t>(length - 6));
  }
  // The frames of the fixed clock's answer to one request, up to its end frame.
  std::vector<std::string> Answer(std::int16_t id, const std::string& body) {
    // Usable on a fixed clock only. On the machine's clock no end frame is sent, and the loop
    // below would block waiting for it.
    Send(id, body);
    // The end frame's body is the id of the request it closes, so it is recognised by both
    // numbers.
    const std::string end = std::to_string(SampleGame::kAnswerEndId) + ":" + std::to_string(id);
    std::vector<std::string> frames;
    // The end frame itself is left out, so an empty result means that the request was answered
    // with nothing else. Stopping at "closed" keeps a lost connection from looping forever.
    for (std::string f = Next(); f != end && f != "closed"; f = Next()) frames.push_back(f);
    return frames;
  }

 private:
  // TCP may hand over a frame in pieces, so this keeps receiving until n bytes are there. The
  // result is shorter only when the connection ends or fails.
  std::string Read(std::size_t n) {
    std::string out(n, '\0');
    std::size_t at = 0;
    while (at < n) {
      const ssize_t got = ::recv(fd_, out.data() + at, n - at, 0);
      if (got <= 0) break;
      at += static_cast<std::size_t>(got);
    }
    out.resize(at);
    return out;
  }
  int fd_ = -1;
  bool connected_ = false;
};

// The frames of id `id` among `frames`.
std::vector<std::string> FramesOf(int id, const std::vector<std::string>& frames) {
  std::vector<std::string> found;
  // The colon belongs to the prefix, so that id 6 does not match a frame of id 64; rfind with
  // position 0 tests the start of the text only.
  for (const std::string& f : frames)
    if (f.rfind(std::to_string(id) + ":", 0) == 0) found.push_back(f);
  return found;
}

TEST(SampleServerTestGame, OnAFixedClockAnswersReadTheClientsClockAndEndWithTheEndFrame) {
  constexpr std::int64_t kStart = 1735689600000;
  SampleGame game("", 0, ServerClock(kStart));
  std::string error;
  ASSERT_TRUE(game.Start(error, 0)) << error;
  GameClient c(game.port());
  ASSERT_TRUE(c.connected());
  const std::string end = std::to_string(SampleGame::kAnswerEndId) + ":";
  // The number after the bar is the client's clock in milliseconds. The time frame below is the
  // fixed start plus that number: 1735689600000 + 1500.
  c.Send(1, "sample-player|1500");
  EXPECT_EQ(c.Next(), "2:10001|1001");
  EXPECT_EQ(c.Next(), "51:" + std::to_string(kStart + 1500));
  EXPECT_EQ(c.Next(), end + "1");
  c.Send(3, "2533");
  EXPECT_EQ(c.Next(), "4:" + std::to_string(kStart + 2533));
  EXPECT_EQ(c.Next(), end + "3");
  // A heartbeat without the clock reads the last one the connection sent.
  c.Send(3, "");
  EXPECT_EQ(c.Next(), "4:" + std::to_string(kStart + 2533));
  EXPECT_EQ(c.Next(), end + "3");
  // Nothing to answer but the end of the answer.
  c.Send(7, "");
  EXPECT_EQ(c.Next(), end + "7");
  c.Send(56, "");
  // Only the id of these twelve frames is compared; reading them one by one is still needed to
  // reach the frames behind them.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c.Next().substr(0, 3), "54:") << i;
  // The chat line and the two notices, stamped in whole seconds of the last clock known and 11 s
  // before it.
  EXPECT_EQ(c.Next(), "100:Keeper @05: market day #022 [[7#Go]]");
  // 1735689602533 ms becomes 1735689602 s, and the second notice is stamped 11 s earlier,
  // 1735689591.
  const std::string seconds = std::to_string((kStart + 2533) / 1000);
  // Compares the four characters "101:", the ten digits and the bar, and leaves the notice's text
  // open.
  EXPECT_EQ(c.Next().substr(0, 4 + seconds.size() + 1), "101:" + seconds + "|");
  EXPECT_EQ(c.Next().substr(0, 4 + seconds.size() + 1), "101:" + std::to_string((kStart + 2533) / 1000 - 11) + "|");
  EXPECT_EQ(c.Next(), "70:5|1");  // the field's door opens
  EXPECT_EQ(c.Next(), "82:8201|1|4|6.5|0");  // the belt by the entry
  EXPECT_EQ(c.Next(), end + "56");
  // The main player's reports are kept, the last position for the report.
  c.Send(80, "1|12.500|4.000|0.000|5.000");
  EXPECT_EQ(c.Next(), end + "80");
  // This report comes after the move report and carries its own position, so (4.500, 0.000, 6.250)
  // is what the summary shows as last, and also where the ring is cast further down.
  c.Send(81, "5|12.800|5.000|4.500|0.000|6.250|0.0|true");
  EXPECT_EQ(c.Next(), end + "81");
  EXPECT_NE(game.Report().find("; main player: 1 move reports, 1 force reports, last at (4.500, 0.000, 6.250)"),
            std::string::npos)
      << game.Report();
  // The selections: each target listed once, clearings and unreadable ones counted only.
  for (const char* body : {"20106|3000", "-1|3100", "20106|3200", "20101|3300", "x|3400"}) {
    c.Send(SampleGame::kSelectId, body);
    EXPECT_EQ(c.Next(), end + "83") << body;
  }
  EXPECT_NE(game.Report().find("; selection: 5 reported, targets selected 20106, 20101"), std::string::npos)
      << game.Report();
  auto answer = [&](std::int16_t id, const std::string& body) { return c.Answer(id, body); };
  auto skillUses = [](const std::vector<std::string>& frames) { return FramesOf(64, frames); };
  // The first heartbeat answer after a report has the training monster cast its ring where the
  // main player was reported last; the next answers do not.
  EXPECT_EQ(skillUses(answer(3, "4000")),
            std::vector<std::string>{"64:20106|10001|4.500|6.250|305|3011|1|" + std::to_string((kStart + 4000) / 1000) +
                                     ".000"});
  EXPECT_TRUE(skillUses(answer(3, "5000")).empty());
  // The skill buttons' damages kill a monster at 100 hit points: its 0 comes with its death, once;
  // a dead target is not hit again.
  const std::vector<std::string> first = answer(SampleGame::kSkillRequestId, "303|20102|6000");
  EXPECT_EQ(first.back(), "68:20102|60");
  const std::vector<std::string> second = answer(SampleGame::kSkillRequestId, "304|20102|6100");
  // The size is asserted first because the next line indexes the second to last frame.
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[second.size() - 2], "68:20102|0");
  EXPECT_EQ(second.back(), std::to_string(SampleGame::kAliveId) + ":20102|2");
  EXPECT_TRUE(answer(SampleGame::kSkillRequestId, "303|20102|6200").empty());
  EXPECT_NE(game.Report().find("; training monster: ring casts 1; killed: 20102"), std::string::npos) << game.Report();
  game.Stop();
}

// The driven vehicles of the sample game: the second player and its vehicle are created an answer
// before both boardings, the second vehicle's legs come a second of server time apart round its
// square with their headings in the speed word's high half, the main player leaves later; the
// speed reports are decoded (state, heading), their least stamp gap and top speed kept, and a
// report that does not read is not counted.
TEST(SampleServerTestGame, TheDrivenVehiclesBoardDriveTheirSquareAndDecodeTheSpeedReports) {
  // Driven directly, without a game or a connection: Beat takes the heartbeat's number and the
  // server time in milliseconds and returns the messages due.
  SampleDriving driving(10001);
  auto beat = [&](int n, std::int64_t ms) {
    std::vector<std::string> out;
    for (const SampleDriving::Message& m : driving.Beat(n, ms)) out.push_back(std::to_string(m.id) + ":" + m.body);
    return out;
  };
  using Frames = std::vector<std::string>;
  EXPECT_EQ(beat(44, 1000), Frames{});
  EXPECT_EQ(driving.Report(), "");
  EXPECT_EQ(beat(45, 2000), (Frames{"54:0|20005|30005|22|20", "54:2|20107|103|22|20"}));
  EXPECT_EQ(beat(46, 3000), (Frames{"69:10001|20105|2|2|18|12|1", "69:20005|20107|2|3|22|20|1",
                                    "72:20005|22|0|20|0.0|1|4.0|300"}));
  EXPECT_EQ(beat(47, 3070), Frames{}) << "a forced heartbeat's answer waits for the next second";
  EXPECT_EQ(beat(48, 4000), Frames{"72:20005|22|0|24|4.0|1|4.0|400"});  // north, speeding up
  // The word's low half is the state, 3, and its high half the heading in tenths of a degree, so
  // 900 is 90.0. The following legs add 90 degrees each.
  EXPECT_EQ(beat(49, 5000), Frames{"72:20005|26|0|24|4.0|" + std::to_string(3 | (900 << 16)) + "|4.0|500"});
  EXPECT_EQ(beat(50, 6000), Frames{"72:20005|26|0|20|4.0|" + std::to_string(3 | (1800 << 16)) + "|4.0|600"});
  EXPECT_EQ(beat(51, 7000), Frames{"72:20005|22|0|20|4.0|" + std::to_string(3 | (2700 << 16)) + "|4.0|700"});
  // Four more beats with one point each. Together with the starting point and the four legs above
  // that makes the 9 points in the report: the start and two rounds of four sides.
  for (int n = 52; n < 56; ++n) EXPECT_EQ(beat(n, n * 1000).size(), 1u) << n;
  EXPECT_EQ(beat(56, 56000), Frames{}) << "two rounds of the square";
  EXPECT_EQ(beat(61, 61000), Frames{});
  EXPECT_EQ(beat(62, 62000), Frames{"69:10001|20105|2|2|18|12|0"});
  // The speed word (1800 << 16) | 1: speeding up at heading 180; then 359.9 at full speed.
  EXPECT_TRUE(driving.NoteSpeedReport("1735689637.5|1.5|" + std::to_string((1800 << 16) | 1) + "|3.000"));
  // The stamps' fractions .5 and .875 are exact in binary, so the gap prints as 0.375000000
  // without rounding. Heading 3599 reads as 359.9.
  EXPECT_TRUE(driving.NoteSpeedReport("1735689637.875|-3|" + std::to_string((3599 << 16) | 4) + "|3.000"));
  for (const char* bad : {"x|1|2|3", "1735689638.2|1|2", "1735689638.2|1|2|3|4", "1735689638.2|1|99999999999|3", ""})
    EXPECT_FALSE(driving.NoteSpeedReport(bad)) << bad;
  // Still 2 speed reports: the refused lines were a stamp that is no number, too few fields, too
  // many, a speed word too large for 32 bits and an empty text.
  const std::string report = driving.Report();
  EXPECT_NE(report.find("; driving: the main player boarded 1, left 1; other vehicle: 9 points sent; speed reports 2, "
                        "least stamp gap 0.375000000 s"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(", top speed 3.00, last state 4, heading 359.9, states seen 1 4"), std::string::npos) << report;
}

// Every 15th heartbeat answer after the map was entered announces the bear's blades about itself,
// first toward the main player's reported ground point, on the server's clock; a hit is applied
// only when it names the hit skill and attacker of an area skill announced on its connection; the
// other reports are counted.
TEST(SampleServerTestGame, TheBearsBladesComeEveryFifteenthAnswerAndOnlyTheirHitsApply) {
  constexpr std::int64_t kStart = 1735689600000;
  SampleGame game("", 0, ServerClock(kStart));
  std::string error;
  ASSERT_TRUE(game.Start(error, 0)) << error;
  GameClient c(game.port());
  ASSERT_TRUE(c.connected());
  auto answer = [&](std::int16_t id, const std::string& body) { return c.Answer(id, body); };
  auto areaSkills = [](const std::vector<std::string>& frames) { return FramesOf(SampleGame::kAreaSkillId, frames); };
  answer(1, "sample-player|1000");
  answer(56, "");
  // No hit counts before any area skill was announced.
  EXPECT_TRUE(answer(SampleGame::kAreaHitId, "306|20105|1500").empty());
  // Sent before the blades are due, because the announcement below aims at this ground point,
  // 4.000 and 5.000.
  answer(80, "1|1.500|4.000|0.000|5.000");
  // The answers before the due one, with clocks from 3000 ms up in steps of a second, must not
  // announce anything; the one at 17000 then does, stamped 500 ms ahead at 17500.
  for (int beat = 1; beat < SampleGame::kAreaSkillEvery; ++beat)
    EXPECT_TRUE(areaSkills(answer(3, std::to_string(2000 + beat * 1000))).empty()) << beat;
  EXPECT_EQ(areaSkills(answer(3, "17000")),
            std::vector<std::string>{"90:6901|1|" + std::to_string(kStart + 17500) +
                                     "|15|20105|18.000|12.000|4.000|5.000|0|0|0"});
  struct Report {
    std::int16_t id;
    const char* body;
  };
  // None of these reports is answered with a frame, whether it is applied, refused or just
  // counted, so their effect is visible only in the game's report.
  for (const Report r : {Report{SampleGame::kAreaHitId, "306|20105|18000"}, Report{SampleGame::kAreaHitId, "306|20105|19000"},
                         Report{SampleGame::kAreaHitId, "306|20003|19100"}, Report{SampleGame::kAreaHitId, "301|20105|19200"},
                         Report{SampleGame::kAreaHitId, "garbage"}, Report{SampleGame::kAreaInOutId, "6901|1|19300"},
                         Report{SampleGame::kUseSkillId, "401|20101|3.000|4.000|19400"},
                         Report{SampleGame::kClientSkillId, "4001|0|20105|20105|19500|0|0|0|0|0|0|19500"}})
    EXPECT_TRUE(answer(r.id, r.body).empty()) << r.body;
  // The two hits naming 306 and 20105 are applied. The four refused ones are the early hit sent
  // before the announcement, the one with another attacker, the one with another skill and the
  // unreadable one.
  EXPECT_NE(game.Report().find("; hit tests: area skills 1 announced, hits applied 2 (main player 980), refused 4, "
                               "in/out reports 1, weapon hits 1, stages 1"),
            std::string::npos)
      << game.Report();
  game.Stop();
}

TEST(SampleServerTestGame, OnTheMachinesClockAnswersCarryNoEndFrame) {
  // Without a clock argument the game uses the machine's time.
  SampleGame game("");
  std::string error;
  ASSERT_TRUE(game.Start(error, 0)) << error;
  GameClient c(game.port());
  ASSERT_TRUE(c.connected());
  // Read before the login is sent, so the server's stamp cannot be earlier; the client's 1500
  // would fall far below it.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  c.Send(1, "sample-player|1500");
  EXPECT_EQ(c.Next(), "2:10001|1001");
  const std::string clock = c.Next();
  ASSERT_EQ(clock.substr(0, 3), "51:");
  EXPECT_GE(std::stoll(clock.substr(3)), before) << "the machine's time, not the client's clock";
  // Next is used here and not Answer, which would wait for an end frame.
  c.Send(3, "2533");
  // If an end frame had followed the login's answer, it would be read here in place of the
  // heartbeat's.
  EXPECT_EQ(c.Next().substr(0, 2), "4:");
  game.Stop();
}

}  // namespace
