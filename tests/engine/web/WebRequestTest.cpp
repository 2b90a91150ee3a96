/*
 * Takes WebRequest from creation to completion against a loopback server, file URLs and a fake
 * transport. A request is made between frames, transferred while a test steps the Player, and
 * handed back inside a later step, so results are usually read after StepUntilDone. Tests about
 * timing step an exact number of frames instead and compare frame counts. The stalling route holds
 * its reply until the server is torn down, which leaves an abort, a limit or the end of the engine
 * to finish the request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/sys/Handover.h"
#include "engine/render/Texture.h"
#include "engine/core/Player.h"
#include "engine/web/FakeWebTransport.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebService.h"
#include "engine/web/WebTypes.h"
#include "engine/web/LoopbackServer.h"

#include <stb/stb_image_write.h>

using namespace engine;

namespace {

// Steps frames until the request is done, giving the worker thread time between frames.
bool StepUntilDone(Player& player, const std::shared_ptr<WebRequest>& r, int maxFrames = 2000) {
  // Returns false if the request is still open after maxFrames. The default of 2000 frames with 2
  // ms between them waits about 4 s or more, which leaves room for the slow routes and the timeout
  // test.
  for (int i = 0; i < maxFrames && !r->isDone(); ++i) {
    player.Step(1.0 / 30);
    if (!r->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return r->isDone();
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWebTypes();
    server.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      // Three bytes of UTF-8 byte order mark and five letters: 8 bytes on the wire, 5 characters
      // of text.
      res.set_content("\xEF\xBB\xBFhello", "text/plain");
    });
    server.server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      // The length 4 is given because the data begins with a zero byte, at which a plain C string
      // would end.
      res.set_content(std::string("\x00\x01\xFF\x02", 4), "application/octet-stream");
    });
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Keeps 19 characters of the content type, exactly "multipart/form-data", so the boundary
      // that follows and changes between requests stays out of the comparison.
      std::string out = req.get_header_value("Content-Type").substr(0, 19) + "|";
      if (req.is_multipart_form_data()) {
        out += req.get_file_value("name").content + "|" + req.get_file_value("blob").filename + "|" +
               std::to_string(req.get_file_value("blob").content.size());
      } else {
        out += req.body;
      }
      res.set_content(out, "text/plain");
    });
    server.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "file:///etc/hostname");
    });
    server.server.Get("/delayed", [](const httplib::Request&, httplib::Response& res) {
      // Long enough for /hello to answer first even when this route was asked first, which the
      // lockstep test relies on.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      res.set_content("delayed", "text/plain");
    });
    server.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Blocks a server thread until the server's destructor releases it, so "late" cannot arrive
      // while a test is still checking.
      server.WaitForRelease();
      res.set_content("late", "text/plain");
    });
    server.Start();
  }

  web_test::LoopbackServer server;
  Engine engine;
  Player player{engine};
};

TEST_F(WebRequestTest, GetCompletesInALaterFrameOnTheMainThread) {
  player.Step(1.0 / 30);
  std::thread::id mainThread = std::this_thread::get_id();
  auto r = WebRequest::Get(server.Url("/hello"));
  int64_t madeIn = engine.time.frameCount;
  int64_t doneIn = -1;
  int calls = 0;
  // A handler added after Get is still in time, because completion waits for a frame step. The
  // checks inside show that it runs on the thread that steps the player, not on the one doing the
  // transfer.
  r->completed += [&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    doneIn = engine.time.frameCount;
    ++calls;
  };
  EXPECT_FALSE(r->isDone());
  ASSERT_TRUE(StepUntilDone(player, r));
  EXPECT_GT(doneIn, madeIn);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello");        // BOM dropped
  EXPECT_EQ(r->bytes().size(), 8u);     // but kept in the bytes
  EXPECT_FLOAT_EQ(r->progress(), 1);

  auto b = WebRequest::Get(server.Url("/bytes"));
  ASSERT_TRUE(StepUntilDone(player, b));
  EXPECT_EQ(b->bytes(), (std::vector<uint8_t>{0, 1, 0xFF, 2}));
}

TEST_F(WebRequestTest, ErrorsComeAsText) {
  auto missing = WebRequest::Get(server.Url("/nothing"));
  auto refused = WebRequest::Get("http://127.0.0.1:1/x");
  auto toFile = WebRequest::Get(server.Url("/to-file"));
  auto empty = WebRequest::Get("");
  // The request with the empty URL is left out, because it is done as soon as Get returns, without
  // a frame.
  for (auto& r : {missing, refused, toFile}) ASSERT_TRUE(StepUntilDone(player, r));
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(refused->error(), "Cannot connect to destination host");
  EXPECT_EQ(toFile->error(), "Unsupported protocol");  // no redirect from http to a local file
  EXPECT_TRUE(empty->isDone());
  EXPECT_EQ(empty->error(), "Malformed URL");
}

TEST_F(WebRequestTest, PostSendsUrlEncodedAndMultipartForms) {
  WebForm form;
  form.AddField("name", "Li Lei");
  form.AddField("msg", "a&b=c");
  auto plain = WebRequest::Post(server.Url("/echo"), form);
  // Added after the first Post and before any frame has run, yet the first request is still sent
  // url-encoded without the blob. The form's content is therefore taken when Post is called.
  form.AddBinaryData("blob", std::vector<uint8_t>(1000, 7), "dump.bin");
  auto multi = WebRequest::Post(server.Url("/echo"), form);
  ASSERT_TRUE(StepUntilDone(player, plain));
  ASSERT_TRUE(StepUntilDone(player, multi));
  EXPECT_EQ(plain->method(), "POST");
  // The space becomes a plus, and the & and = inside the value become %26 and %3D, so they cannot
  // be read as separators between fields.
  EXPECT_EQ(plain->text(), "application/x-www-f|name=Li+Lei&msg=a%26b%3Dc");
  EXPECT_EQ(multi->text(), "multipart/form-data|Li Lei|dump.bin|1000");
}

TEST_F(WebRequestTest, FileUrlsReadRegularFilesOnly) {
  auto dir = std::filesystem::temp_directory_path() /
             ("mm_web_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(dir / "streaming");
  std::ofstream(dir / "streaming" / "config.txt", std::ios::binary) << "\xEF\xBB\xBFkey=value";
  // A real PNG for the texture answer.
  uint8_t px[4] = {10, 20, 30, 255};
  // One pixel with four channels, so a row is 4 bytes long.
  stbi_write_png((dir / "pic.png").c_str(), 1, 1, 4, px, 4);

  auto text = WebRequest::Get("file://" + (dir / "streaming" / "config.txt").string());
  // The folder exists but is not a regular file, so its error differs from that of the missing
  // path below.
  auto folder = WebRequest::Get("file://" + (dir / "streaming").string());
  auto gone = WebRequest::Get("file://" + (dir / "nope.txt").string());
  auto pic = WebRequest::GetTexture("file://" + (dir / "pic.png").string());
  for (auto& r : {text, folder, gone, pic}) ASSERT_TRUE(StepUntilDone(player, r));
  EXPECT_EQ(text->error(), "");
  EXPECT_EQ(text->text(), "key=value");
  EXPECT_NE(folder->error().find("not a regular file"), std::string::npos) << folder->error();
  EXPECT_NE(gone->error().find("not found"), std::string::npos) << gone->error();
  Texture2D* t = pic->texture();
  // An assertion, not an expectation, since the lines below use the pointer.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(Color32(t->GetPixel(0, 0)), Color32(10, 20, 30, 255));
  EXPECT_EQ(text->texture(), nullptr);  // not an image: logged, null
  std::filesystem::remove_all(dir);
}

TEST_F(WebRequestTest, AbortEndsAStalledRequestAndTimeoutEndsAnother) {
  auto aborted = WebRequest::Get(server.Url("/slow"));
  auto timed = WebRequest::Get(server.Url("/slow"));
  timed->timeout = 1;  // read when the transfer starts, in the next frame step
  int calls = 0;
  aborted->completed += [&] { ++calls; };
  // Gives both transfers time to start, so Abort meets one already waiting on the server.
  player.RunFrames(3, 1.0 / 30);
  aborted->Abort();
  // Abort finishes the request before it returns: the state, the error and the callback are all
  // checked without another step.
  EXPECT_TRUE(aborted->isDone());
  EXPECT_EQ(aborted->error(), "Request aborted");
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(StepUntilDone(player, timed));
  EXPECT_EQ(timed->error(), "Request timeout");
  // More frames show that whatever is left of the aborted transfer does not raise completed a
  // second time.
  player.RunFrames(3, 1.0 / 30);
  EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, InLockstepARequestIsDoneOnTheFrameAfterItStartsHoweverSlowItsServer) {
  engine.handover().SetLockstep(true, 5);
  // Makes the next step frame 2, on which the frame numbers below depend.
  player.Step(1.0 / 30);
  std::vector<std::string> order;
  auto slow = WebRequest::Get(server.Url("/delayed"));
  auto fast = WebRequest::Get(server.Url("/hello"));
  int64_t slowDone = 0, fastDone = 0;
  slow->completed += [&] { slowDone = engine.time.frameCount, order.push_back("delayed"); };
  fast->completed += [&] { fastDone = engine.time.frameCount, order.push_back("hello"); };
  player.Step(1.0 / 30);  // frame 2 starts both transfers
  EXPECT_FLOAT_EQ(slow->progress(), 0) << "a transfer shows no progress between frames";
  player.Step(1.0 / 30);  // frame 3 waits for both, then hands them over in the order they began
  EXPECT_EQ(slowDone, 3);
  EXPECT_EQ(fastDone, 3);
  // The order is that of starting, not of answering: /delayed sleeps 80 ms while /hello replies at
  // once, and still comes first.
  EXPECT_EQ(order, (std::vector<std::string>{"delayed", "hello"}));
  EXPECT_EQ(slow->text(), "delayed");

  // An aborted request is not waited for; one that never ends stops the run, named.
  auto aborted = WebRequest::Get(server.Url("/slow"));
  player.Step(1.0 / 30);
  // The transfer has begun and its server will not answer, so the next step would stall if it
  // still waited for this request.
  aborted->Abort();
  player.Step(1.0 / 30);
  EXPECT_TRUE(player.IsRunning());
  engine.handover().SetLockstep(true, 0.3);
  std::vector<std::string> errors;
  // Attached only now, so errors holds just what the hung request causes.
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  };
  auto hung = WebRequest::Get(server.Url("/slow"));
  player.Step(1.0 / 30);
  // The step before started the transfer; this one waits for it, gives up and stops the player.
  player.Step(1.0 / 30);
  EXPECT_FALSE(player.IsRunning());
  // The stalled work is named by its method and URL, and the logged error must contain the same
  // name.
  ASSERT_EQ(player.stalledOn(), std::vector<std::string>{"web request GET " + server.Url("/slow")});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("web request GET " + server.Url("/slow")), std::string::npos) << errors[0];
}

TEST_F(WebRequestTest, ARequestStillRunningWhenItsEngineEndsIsAbandoned) {
  std::shared_ptr<WebRequest> kept;
  {
    Engine other;
    Player p(other);
    kept = WebRequest::Get(server.Url("/slow"));
    // Made and let go at once, so the block's end must also cope with a running request the caller
    // no longer holds.
    auto dropped = WebRequest::Get(server.Url("/slow"));  // nobody holds it: it still runs
    dropped.reset();
    p.RunFrames(3, 1.0 / 30);
    EXPECT_FALSE(kept->isDone());
  }
  // Leaving the block destroys p and then other while /slow still stalls. That alone completes the
  // request as aborted, and the caller's pointer stays usable.
  EXPECT_TRUE(kept->isDone());
  EXPECT_EQ(kept->error(), "Request aborted");
}

TEST(WebRequestTestFake, AFakeTransportAnswersAfterItsDelayInFrames) {
  Engine engine;
  Player player(engine);
  auto fake = std::make_shared<FakeWebTransport>();
  // The three values are the status, the body and the delay in frames.
  fake->Set("http://cfg/web.json", {200, "{\"ok\":1}", 3});
  // Installed before the first Get, so both requests go to the fake and no server is needed.
  WebService::UseTransport(fake);
  auto r = WebRequest::Get("http://cfg/web.json");
  auto missing = WebRequest::Get("http://cfg/none");
  int frames = 0;
  // The limit of 10 frames ends the loop if the answer never comes.
  while (!r->isDone() && frames < 10) {
    player.Step(1.0 / 30);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // started in frame 1, answered 3 frames later
  EXPECT_EQ(r->text(), "{\"ok\":1}");
  EXPECT_TRUE(missing->isDone());
  // No answer was set for this URL, and the fake reports that as a 404 within the same frames.
  EXPECT_EQ(missing->responseCode(), 404);
  // The fake records requests in the order they were made, the unanswered one included; the size
  // is asserted before the list is indexed.
  ASSERT_EQ(fake->requests().size(), 2u);
  EXPECT_EQ(fake->requests()[0].url, "http://cfg/web.json");
}

}  // namespace
