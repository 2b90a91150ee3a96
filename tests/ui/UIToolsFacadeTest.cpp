/*
 * Checks the UITools calls that reach outside the widget tree: text files in the app folder,
 * pictures fetched over HTTP, and calls handed on to skills, cut scenes, the camera and the
 * clipboard. A loopback server answers by path and counts requests, and the Lua function OnLocal
 * counts how often the local picture is asked for, so the web test can tell a fetch, a kept
 * picture and a fallback apart. Web results need frames, which SettleWeb supplies.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/render/Texture.h"
#include "engine/web/LoopbackServer.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiSkillPorts.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 3 x 2 PNG made by the engine's own encoder.
std::string SmallPng() {
  engine::Texture2D tex(3, 2);
  std::vector<uint8_t> png = tex.EncodeToPNG();
  return std::string(png.begin(), png.end());
}

class UIToolsFacadeTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    // The picture has to be ready before the server starts, because the handler reads it from the
    // server's threads.
    png = SmallPng();
    server.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      if (req.path == "/head.png") res.set_content(png, "image/png");
      else if (req.path == "/junk.png") res.set_content("not a picture", "image/png");
      else if (req.path == "/empty.png") res.set_content("", "image/png");
      else res.status = 404;
    });
    server.Start();
    widget = engine::GameObject::Create("head")->AddComponent<toolkit::UITexture>();
    host->luaState->DoString("local_calls = 0 function OnLocal() local_calls = local_calls + 1 end");
  }
  // Joins without folding "..", so App("../outside.txt") names a file beside the app folder while
  // its text still starts inside it.
  std::string App(const std::string& rel) const { return (root / "app" / rel).string(); }
  int LocalCalls() { return std::stoi(Lua("local_calls")); }
  // Frames, with real time between them for the loopback answers, until no web request is left.
  bool SettleWeb() {
    // A frame runs before the first check, so a request started just before the call gets at least
    // one step. The limit of 2000 rounds is at least two seconds of real time; a request still
    // open then gives false, which fails the caller's ASSERT.
    for (int i = 0; i < 2000; ++i) {
      player->Step(1.0 / 30);
      if (!rm->IsDownLoad()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  UITools::LuaCallback LocalFunc() {
    return host->luaState->DoString("return OnLocal")[0].As<std::shared_ptr<engine::IScriptFunction>>()
               ? *host->luaState->DoString("return OnLocal")[0].As<std::shared_ptr<engine::IScriptFunction>>()
               : nullptr;
  }

  // Atomic because the server's threads add to it while the test thread reads it.
  std::atomic<int> requests{0};
  std::string png;
  toolkit::UITexture* widget = nullptr;
  // Declared last, so it stops (joining its threads) before what its handler reads goes; the
  // engine and its kept-alive connections are gone by then (TearDown).
  web_test::LoopbackServer server;
};

TEST_F(UIToolsFacadeTest, TextFilesReadWriteAppendAndStayInsideTheAppFolders) {
  EXPECT_EQ(UITools::ReadFromPersistentData(App("none.txt")), std::nullopt);
  std::ofstream(App("empty.txt")).close();
  // An existing empty file gives an empty string, which callers can tell from the nullopt of a
  // missing one.
  EXPECT_EQ(UITools::ReadFromPersistentData(App("empty.txt")), std::optional<std::string>(""));

  UITools::mkdir(App("notes/deep/er"));
  EXPECT_TRUE(fs::is_directory(App("notes/deep/er")));
  UITools::SaveToPersistentData(App("notes/a.txt"), "first ");
  UITools::AppendToPersistentData(App("notes/a.txt"), "second");
  EXPECT_EQ(UITools::ReadFromPersistentData(App("notes/a.txt")), std::optional<std::string>("first second"));
  EXPECT_EQ(ReadBytes(App("notes/a.txt")), "first second") << "no byte-order mark in the file";
  UITools::SaveToPersistentData(App("notes/a.txt"), "replaced");
  EXPECT_EQ(ReadBytes(App("notes/a.txt")), "replaced");
  EXPECT_FALSE(fs::exists(App("notes/a.txt.saving")));

  std::ofstream(App("bom.txt"), std::ios::binary) << "\xEF\xBB\xBFwith mark";
  EXPECT_EQ(UITools::ReadFromPersistentData(App("bom.txt")), std::optional<std::string>("with mark"));
  // CreateImage keeps the mark that the text reader drops: 3 mark bytes and 9 characters of text
  // make 12.
  EXPECT_EQ(UITools::CreateImage(App("bom.txt")).size(), 12u);
  EXPECT_THROW(UITools::CreateImage(App("missing.png")), std::runtime_error);
  // Through the scripts: none for a missing file, an error for a missing picture.
  EXPECT_EQ(Lua("tostring(UITools.Instance:ReadFromPersistentData('" + App("none.txt") + "'))"), "nil");
  EXPECT_EQ(Lua("tostring(pcall(function() return UITools.Instance:CreateImage('" + App("missing.png") + "') end))"),
            "false");

  // Outside the app's folders: nothing written, nothing read, an error each.
  const fs::path outside = root / "outside.txt";
  std::ofstream(outside) << "secret";
  // Emptied so the count below is exact: the five refused calls add one error each, including the
  // two that also throw.
  errors.clear();
  UITools::SaveToPersistentData(outside.string(), "x");
  UITools::AppendToPersistentData(App("../outside.txt"), "x");
  // A refused read gives an empty string, not the nullopt of a missing file.
  EXPECT_EQ(UITools::ReadFromPersistentData(outside.string()), std::optional<std::string>(""));
  EXPECT_THROW(UITools::mkdir((root / "elsewhere").string()), std::runtime_error);
  EXPECT_THROW(UITools::CreateImage(outside.string()), std::runtime_error);
  EXPECT_EQ(ReadBytes(outside), "secret");
  EXPECT_FALSE(fs::exists(root / "elsewhere"));
  EXPECT_EQ(errors.size(), 5u);
  // The link lies in the app folder but leads to its parent, so link/outside.txt is the same file
  // as the one outside.
  fs::create_directory_symlink(root, App("link"));
  UITools::SaveToPersistentData(App("link/outside.txt"), "through a link");
  EXPECT_EQ(ReadBytes(outside), "secret") << "a link out of the folder is followed before the check";
}

TEST_F(UIToolsFacadeTest, WebPicturesFallBackKeepTheOwnHeadAndMarkBadData) {
  // No address: the local picture, no request.
  UITools::LoadUrlImage("", widget, false, LocalFunc());
  // Checked without a frame in between: with an empty address the callback runs inside the call.
  EXPECT_EQ(LocalCalls(), 1);
  EXPECT_EQ(requests, 0);

  // The own head: fetched once, kept, and shown again without a request.
  UITools::LoadUrlImage(server.Url("/head.png"), widget, true, LocalFunc());
  ASSERT_TRUE(SettleWeb());
  auto* shown = dynamic_cast<engine::Texture2D*>(widget->mainTexture());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width(), 3);
  EXPECT_EQ(shown->height(), 2);
  // Cleared so that the next call has to put the picture back; the same pointer, seen with no
  // frame run, shows it came from the kept copy.
  widget->set_mainTexture(nullptr);
  UITools::LoadUrlImage(server.Url("/head.png"), widget, true, LocalFunc());
  EXPECT_EQ(widget->mainTexture(), shown);
  EXPECT_EQ(requests, 1);

  // A 404 and an empty answer fall back to the local picture; bad bytes show the placeholder.
  UITools::LoadUrlImage(server.Url("/gone.png"), widget, false, LocalFunc());
  UITools::LoadUrlImage(server.Url("/empty.png"), widget, false, LocalFunc());
  ASSERT_TRUE(SettleWeb());
  // One call from the empty address at the start, one from the 404 and one from the empty answer.
  EXPECT_EQ(LocalCalls(), 3);
  UITools::LoadUrlImage(server.Url("/junk.png"), widget, false, nullptr);
  ASSERT_TRUE(SettleWeb());
  ASSERT_NE(widget->mainTexture(), nullptr);
  EXPECT_EQ(widget->mainTexture()->name(), "placeholder");
  EXPECT_EQ(widget->mainTexture()->width(), 8);

  // A widget gone before the answer: the local picture.
  auto* gone = engine::GameObject::Create("gone")->AddComponent<toolkit::UITexture>();
  UITools::LoadUrlImage(server.Url("/head.png"), gone, false, LocalFunc());
  // The widget goes while its request is still open; the count rises from 3 to 4.
  engine::Object::DestroyImmediate(gone->gameObject());
  ASSERT_TRUE(SettleWeb());
  EXPECT_EQ(LocalCalls(), 4);

  const engine::Bytes bytes(png.begin(), png.end()), none;
  EXPECT_NE(UITools::FriendloadImage(widget, &bytes), nullptr);
  EXPECT_EQ(UITools::FriendloadImage(widget, &none), nullptr);
  EXPECT_THROW(UITools::FriendloadImage(widget, nullptr), std::runtime_error);
}

// Records skill plays for the test: only action 7 has a row, and each play is kept as text, such
// as "shower 7/2 at none" for action 7, timing 2 and no target.
struct RecordedSkills : ISkillActions {
  std::vector<std::string> plays;
  bool HasTab(int32_t action) override { return action == 7; }
  void Play(engine::Object* role, int32_t action, int32_t timing, engine::Object* target) override {
    plays.push_back(role->name() + " " + std::to_string(action) + "/" + std::to_string(timing) + " at " +
                    (target ? target->name() : "none"));
  }
};

TEST_F(UIToolsFacadeTest, SmallCallsAndPassagesToOtherSubsystems) {
  // The outcome is true only for a positive a & b: 6 & 4 is 4, 6 & 1 is 0, and −2 & −3 is −4,
  // which has bits set but counts as no draw.
  struct Bits {
    int a, b;
    bool draw;
  } bits[] = {{6, 4, true}, {6, 1, false}, {-2, -3, false}, {0, 0, false}};
  for (const Bits& c : bits) EXPECT_EQ(UITools::IsRewardDraw(c.a, c.b), c.draw) << c.a << " & " << c.b;
  EXPECT_EQ(Lua("UITools.Instance:EncodeQuorvexMirthel('a','b','c','d','e','f','g','h','i','j','k')"), "");

  RecordedSkills skills;
  UiSkillPorts::SetSkillActions(&skills);
  engine::GameObject* shower = engine::GameObject::Create("shower");
  engine::GameObject* target = engine::GameObject::Create("target");
  UITools::SkillShow(7, shower, nullptr);
  EXPECT_EQ(skills.plays, (std::vector<std::string>{"shower 7/2 at none", "shower 7/9 at none"}));
  skills.plays.clear();
  UITools::SkillShow(7, shower, target);
  // With a target a third play follows, with the roles swapped: the target plays timing 4 at the
  // shower.
  EXPECT_EQ(skills.plays, (std::vector<std::string>{"shower 7/2 at target", "shower 7/9 at target", "target 7/4 at shower"}));
  skills.plays.clear();
  UITools::SkillShow(8, shower, target);
  EXPECT_TRUE(skills.plays.empty()) << "no row, no play";
  EXPECT_THROW(UITools::SkillShow(7, nullptr, target), std::runtime_error);
  // The port was given a pointer to the local skills object, so it must be cleared before the test
  // returns.
  UiSkillPorts::SetSkillActions(nullptr);

  EXPECT_THROW(UITools::SkipCutScene(), std::runtime_error) << "no main camera";
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->set_tag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->cullingMask = 0;
  UITools::SkipCutScene();
  EXPECT_EQ(camera->cullingMask, 9060352);
  UITools::PlayCutScene("cut/a.txt", 3, "done", nullptr);
  EXPECT_NE(engine::GameObject::Find("cut scene"), nullptr);

  UITools::AddFScreenTouchEvent(true);
  EXPECT_TRUE(UiPorts::FullScreenTouch().armed);
  UITools::CopyToClip("copied");
  EXPECT_EQ(engine::Device::clipboard(), std::string("copied"));
  errors.clear();
  UITools::OnLuaException("script trouble");
  EXPECT_EQ(errors, std::vector<std::string>{"script trouble"});
}

}  // namespace
