/*
 * Tests the manager's URL queue, form posts and local file reads against an HTTP server running in
 * the same process. The server's handlers run on threads of their own, while the callbacks arrive
 * as the test steps frames, so the two sides share only the mutex-guarded Gates. Gates holds
 * chosen requests open and logs when they start and end, which lets a test decide the order of
 * events. Answers need real time as well as frames, so the fixture's StepUntil sleeps between
 * steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/render/Texture.h"
#include "engine/web/LoopbackServer.h"
#include "resource/ResourceTestSupport.h"

using restest::ResourceTest;

namespace {

// Handlers of "/gate/<name>" wait until the test opens their gate.
class Gates {
 public:
  void Wait(const std::string& name) {
    // Called before the lock is taken, because Note locks the same non-recursive mutex and would
    // deadlock inside it.
    Note("start " + name);
    {
      std::unique_lock lock(mutex_);
      // The condition is checked before sleeping, so a gate opened before its handler arrives does
      // not block, and a wake-up meant for another gate goes back to waiting.
      cv_.wait(lock, [&] { return all_ || open_.count(name); });
    }
    Note("end " + name);
  }
  void Open(const std::string& name) {
    {
      std::lock_guard lock(mutex_);
      open_.insert(name);
    }
    // Handlers of different gates share one condition variable, so waking a single one could pick
    // a handler whose gate is still shut.
    cv_.notify_all();
  }
  void OpenAll() {
    {
      std::lock_guard lock(mutex_);
      // Also covers handlers that arrive later, under names nobody has opened.
      all_ = true;
    }
    cv_.notify_all();
  }
  void Note(const std::string& line) {
    std::lock_guard lock(mutex_);
    log_.push_back(line);
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, since handlers may append at any moment.
    return log_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::set<std::string> open_;
  bool all_ = false;
  std::vector<std::string> log_;
};

struct TextCall {
  std::string context, text;
};

class ResourceWebTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    engine->profile.temporaryCachePath = (root / "cache").string();
    // Logs and sends back the full target with its query, so a test can check what the server saw
    // and which callback got which answer.
    server.server.Get(R"(/get/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      gates.Note(req.target);
      res.set_content("got:" + req.target, "text/plain");
    });
    server.server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      // The length is given because the data starts with a zero byte, which would end a plain C
      // string at once.
      res.set_content(std::string("\x00\x01\xFF", 3), "application/octet-stream");
    });
    server.server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::string out = req.target + "|";
      // The parameters are kept sorted by key, so the text does not depend on the order in which
      // they were sent. The target in front would reveal a cache-buster.
      for (const auto& [k, v] : req.params) out += k + "=" + v + ";";
      res.set_content(out, "text/plain");
    });
    server.server.Get(R"(/gate/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string name = req.matches[1];
      gates.Wait(name);
      res.set_content(name, "text/plain");
    });
    // The routes are registered first, so no request can meet a server without them.
    server.Start();
  }
  void TearDown() override {
    // A test that stops early can leave handlers waiting. They must be let go first, or their
    // transfers could not end.
    gates.OpenAll();
    // Static, so the host set by one test would change the URLs of the next.
    ResourceManager::NoCacheBusterHost.clear();
    ResourceTest::TearDown();
  }

  // Steps frames, giving the transfer thread time between them, until `done` holds.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    // 3000 frames with a sleep of at least 1 ms each give an answer about three seconds of real
    // time or more. The condition is evaluated several times per frame, so it must have no side
    // effects.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      player->Step(1.0 / 30);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The callback keeps a reference to out, so the vector must outlive the request.
  AsyncLoadUrlTextCallBack TextInto(std::vector<TextCall>& out) {
    return AsyncLoadUrlTextCallBack([&out](engine::Variant ctx, std::string text) { out.push_back({ctx.ToString(), text}); });
  }

  // Declared before the server, so it is destroyed after it: the handlers use the gates.
  Gates gates;
  web_test::LoopbackServer server;
};

// Accepts 36 characters with hyphens at 8, 13, 18 and 23 and lower-case hex digits elsewhere;
// upper-case digits are refused.
bool IsGuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = s[i];
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

TEST_F(ResourceWebTest, GetsCarryTheRunsCacheBusterAfterAQuestionMarkOrAnAmpersand) {
  const std::string guid = rm->RandomGuid;
  ASSERT_TRUE(IsGuid(guid)) << guid;
  EXPECT_EQ(rm->CacheBustedUrl("http://h/a"), "http://h/a?abc=" + guid);
  EXPECT_EQ(rm->CacheBustedUrl("http://h/a?x=1"), "http://h/a?x=1&abc=" + guid);

  std::vector<TextCall> calls;
  rm->LoadUrl(server.Url("/get/a"), "one", TextInto(calls));
  rm->LoadUrl(server.Url("/get/a?x=1"), "two", TextInto(calls));
  rm->LoadUrl(server.Url("/get/a"), "three", TextInto(calls));
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 3; }));
  const std::vector<std::string> log = gates.Log();
  // Requests run side by side, so their arrival order is not fixed. A multiset ignores the order
  // but keeps the two equal "/get/a" lines, which a set would merge.
  std::multiset<std::string> got(log.begin(), log.end());
  EXPECT_EQ(got, (std::multiset<std::string>{"/get/a?abc=" + guid, "/get/a?abc=" + guid, "/get/a?x=1&abc=" + guid}));
  std::map<std::string, std::string> byContext;
  for (const TextCall& c : calls) byContext[c.context] = c.text;
  EXPECT_EQ(byContext["one"], "got:/get/a?abc=" + guid);
  EXPECT_EQ(byContext["two"], "got:/get/a?x=1&abc=" + guid);
  EXPECT_EQ(byContext["three"], byContext["one"]);  // one GUID for the whole run
  EXPECT_EQ(rm->RandomGuid, guid);
}

TEST_F(ResourceWebTest, TheSocialContentHostKeepsAUrlWithAQueryUnchanged) {
  // Must equal the host part of the server's URLs, so that both requests below go to the named
  // host. Only the one without a query still gets the cache-buster.
  ResourceManager::NoCacheBusterHost = "127.0.0.1";
  std::vector<TextCall> calls;
  rm->LoadUrl(server.Url("/get/pic?id=7"), "q", TextInto(calls));
  rm->LoadUrl(server.Url("/get/pic"), "plain", TextInto(calls));
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
  const std::vector<std::string> log = gates.Log();
  std::multiset<std::string> got(log.begin(), log.end());
  EXPECT_EQ(got, (std::multiset<std::string>{"/get/pic?id=7", "/get/pic?abc=" + rm->RandomGuid}));
}

TEST_F(ResourceWebTest, PostsPairTheBarSeparatedKeysWithTheirValues) {
  struct Case {
    const char* key;
    const char* value;
    const char* sent;
    bool warned;
  };
  // With fewer values than names, the left-over name is sent empty and a warning is logged. With
  // more values than names, the extra value is dropped without one.
  const Case cases[] = {
      {"a|b", "1|2", "/form|a=1;b=2;", false},
      {"a", "1|2", "/form|a=1|2;", false},  // one name takes the whole value text
      {"a|b|c", "1|2", "/form|a=1;b=2;c=;", true},
      {"a|b", "1|2|3", "/form|a=1;b=2;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string(" / ") + c.value);
    warnings.clear();
    std::vector<TextCall> calls;
    rm->LoadUrlPost(server.Url("/form"), c.key, c.value, "ctx", TextInto(calls));
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0].context, "ctx");
    EXPECT_EQ(calls[0].text, c.sent);  // posted to the URL as given, without a cache-buster
    EXPECT_EQ(!warnings.empty(), c.warned);
  }
}

TEST_F(ResourceWebTest, TwoRequestsRunAtOnceAndTheThirdStartsInTheFrameAfterOneEnds) {
  std::vector<TextCall> calls;
  std::vector<bool> busyAtCall;
  auto cb = AsyncLoadUrlTextCallBack([&](engine::Variant ctx, std::string text) {
    calls.push_back({ctx.ToString(), text});
    // Samples the state inside the callback. The last call sees false, so a request is already off
    // the books when its callback runs.
    busyAtCall.push_back(rm->IsDownLoad());
  });
  for (const char* name : {"a", "b", "c"}) rm->LoadUrl(server.Url(std::string("/gate/") + name), name, cb);
  // True before the first frame: waiting requests count as downloading, not just running ones.
  EXPECT_TRUE(rm->IsDownLoad());
  Step();
  EXPECT_EQ(rm->urlLoadingCount, 2);
  EXPECT_EQ(rm->urlRequestList.size(), 1u);
  // Waits until both handlers have logged their start, so the frames after this run with two
  // transfers surely open.
  ASSERT_TRUE(StepUntil([&] { return gates.Log().size() == 2; }));
  Step(3);
  EXPECT_EQ(rm->urlRequestList.size(), 1u);  // both slots are taken

  gates.Open("a");
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 1; }));
  EXPECT_EQ(calls[0].text, "a");
  EXPECT_EQ(rm->urlLoadingCount, 1);
  EXPECT_EQ(rm->urlRequestList.size(), 1u);  // the answer came after this frame's start step
  Step();
  EXPECT_EQ(rm->urlLoadingCount, 2);
  EXPECT_TRUE(rm->urlRequestList.empty());
  // The four lines are two starts in either order, then "end a" and "start c". Their order shows
  // that c did not reach the server while both slots were in use.
  ASSERT_TRUE(StepUntil([&] { return gates.Log().size() == 4; }));
  std::vector<std::string> log = gates.Log();
  EXPECT_EQ(log[2], "end a");
  EXPECT_EQ(log[3], "start c");

  gates.OpenAll();
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(busyAtCall, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(rm->IsDownLoad());
  EXPECT_EQ(rm->urlLoadingCount, 0);
}

TEST_F(ResourceWebTest, BytesArriveAsSentAndFailuresReachTheCallbackWithNothing) {
  std::vector<engine::Bytes> bytes;
  auto bytesCb = AsyncLoadUrlCallBack([&](engine::Variant, engine::Bytes b) { bytes.push_back(std::move(b)); });
  std::vector<TextCall> texts;
  rm->LoadUrl(server.Url("/bytes"), "b", bytesCb);
  rm->LoadUrl(server.Url("/missing"), "m", bytesCb);
  ASSERT_TRUE(StepUntil([&] { return bytes.size() == 2; }));
  // The two answers may come in either order. Sorting puts the empty one, from the missing page,
  // first.
  std::sort(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes, (std::vector<engine::Bytes>{{}, {0, 1, 0xFF}}));

  // The earlier request for the missing page may have logged warnings of its own.
  warnings.clear();
  const std::string missing = server.Url("/missing");
  rm->LoadUrl(missing, "t", TextInto(texts));
  ASSERT_TRUE(StepUntil([&] { return texts.size() == 1; }));
  EXPECT_EQ(texts[0].text, "");
  // The URL as stored, then the error text.
  EXPECT_EQ(warnings, (std::vector<std::string>{missing, "HTTP/1.1 404 Not Found"}));
  EXPECT_FALSE(rm->IsDownLoad());
}

TEST_F(ResourceWebTest, AnEmptyUrlCallsBackAtOnceWithNothing) {
  std::vector<TextCall> texts;
  std::vector<engine::Bytes> bytes;
  // No frame is stepped in this test: an empty URL is answered inside the call and never enters
  // the queue.
  rm->LoadUrl("", "b", AsyncLoadUrlCallBack([&](engine::Variant, engine::Bytes b) { bytes.push_back(std::move(b)); }));
  rm->LoadUrl("", "t", TextInto(texts));
  rm->LoadUrlPost("", "a", "1", "p", TextInto(texts));
  // An empty callback together with an empty URL must simply do nothing.
  rm->LoadUrl("", "none", AsyncLoadUrlTextCallBack());
  ASSERT_EQ(bytes.size(), 1u);
  EXPECT_TRUE(bytes[0].empty());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].context, "t");
  EXPECT_EQ(texts[1].context, "p");
  EXPECT_EQ(texts[1].text, "");
  EXPECT_FALSE(rm->IsDownLoad());
}

TEST_F(ResourceWebTest, AThrowingCallbackIsReportedAndTheQueueGoesOn) {
  std::vector<TextCall> calls;
  rm->LoadUrl(server.Url("/get/x"), "x",
              AsyncLoadUrlTextCallBack([](engine::Variant, std::string) { throw std::runtime_error("bad script"); }));
  rm->LoadUrl(server.Url("/get/y"), "y",
              AsyncLoadUrlCallBack([](engine::Variant, engine::Bytes) { throw std::runtime_error("bad bytes"); }));
  // With two slots, this third request can start only after one of the throwing callbacks has
  // given its slot back.
  rm->LoadUrl(server.Url("/get/z"), "z", TextInto(calls));
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 1 && !rm->IsDownLoad(); }));
  EXPECT_TRUE(HasError("bad script"));
  EXPECT_TRUE(HasError("bad bytes"));
  EXPECT_EQ(rm->urlLoadingCount, 0);
}

TEST_F(ResourceWebTest, PackageTextFilesAreReadAtOnceAndFailuresStillCallBack) {
  // The file starts with a UTF-8 byte order mark. The callback must get the text without it, or a
  // JSON parser could stumble over the first character.
  std::ofstream(root / "package" / "GameConfig.txt", std::ios::binary) << "\xEF\xBB\xBF{\"server\": 1}";
  std::vector<TextCall> calls;
  rm->LoadTextInStreamingAssets("GameConfig.txt", "cfg", TextInto(calls));
  rm->LoadTextInStreamingAssets("nope.txt", "gone", TextInto(calls));
  EXPECT_FALSE(rm->IsDownLoad());  // not queued, not counted
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
  std::map<std::string, std::string> byContext;
  for (const TextCall& c : calls) byContext[c.context] = c.text;
  EXPECT_EQ(byContext["cfg"], "{\"server\": 1}");
  EXPECT_EQ(byContext["gone"], "");
  EXPECT_TRUE(HasError("nope.txt"));
}

TEST_F(ResourceWebTest, LocalPathsThatLeaveTheirFolderAreRefused) {
  // Lies beside the package folder and really exists, so an empty answer cannot be put down to a
  // file that is not there.
  std::ofstream(root / "secret.txt") << "secret";
  std::vector<TextCall> calls;
  // A direct step up, an absolute path, and a detour: "a/../../secret.txt" enters a subfolder
  // first but still ends outside.
  for (const char* path : {"../secret.txt", "/etc/hostname", "a/../../secret.txt"}) {
    SCOPED_TRACE(path);
    errors.clear();
    calls.clear();
    rm->LoadTextInStreamingAssets(path, "x", TextInto(calls));
    ASSERT_EQ(calls.size(), 1u);  // at once, with no text
    EXPECT_EQ(calls[0].text, "");
    EXPECT_TRUE(HasError("leaves the folder"));
  }
  // The texture starts out as null, so only this flag shows that the callback ran at all, and that
  // it ran before the call returned.
  bool called = false;
  engine::Texture2D* tex = nullptr;
  rm->LoadTextInTemporaryCachePath("../secret.txt", "x", AsyncLoadUrlTextureCallBack([&](engine::Variant, engine::Texture2D* t) {
                                     called = true;
                                     tex = t;
                                   }));
  EXPECT_TRUE(called);
  EXPECT_EQ(tex, nullptr);
}

TEST_F(ResourceWebTest, CacheImagesArriveAsTexturesAndOtherFilesAsNull) {
  std::filesystem::create_directories(root / "cache" / "head");
  {
    std::vector<uint8_t> png = restest::TinyPng();
    std::ofstream(root / "cache" / "head" / "1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Has an image's extension but not its content, so the null must come from the decoding and
    // not from the name.
    std::ofstream(root / "cache" / "head" / "2.png", std::ios::binary) << "not an image";
  }
  std::map<std::string, engine::Ref<engine::Texture2D>> got;
  auto cb = AsyncLoadUrlTextureCallBack([&](engine::Variant ctx, engine::Texture2D* t) { got[ctx.ToString()] = t; });
  rm->LoadTextInTemporaryCachePath("head/1.png", "good", cb);
  rm->LoadTextInTemporaryCachePath("head/2.png", "bad", cb);
  rm->LoadTextInTemporaryCachePath("head/3.png", "missing", cb);
  // Each context is a key of its own, so three entries mean that all three callbacks ran,
  // including those that brought null.
  ASSERT_TRUE(StepUntil([&] { return got.size() == 3; }));
  ASSERT_NE(got["good"].get(), nullptr);
  EXPECT_EQ(got["good"]->width(), 1);
  EXPECT_EQ(got["bad"].get(), nullptr);
  EXPECT_EQ(got["missing"].get(), nullptr);
  EXPECT_TRUE(HasError("head/3.png"));
}
