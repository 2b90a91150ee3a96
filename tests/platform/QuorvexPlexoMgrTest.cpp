/*
 * Drives the platform manager component from both sides, through Lua expressions and through
 * direct C++ calls, then reads its fields, the recorded script calls, the log counters and the
 * files it wrote. A fresh component is made for each test, and the script functions named in SetUp
 * are recorded, so LuaCalls() shows what the manager sent to Lua. That list and the log counters
 * both accumulate, so a test that looks at several outcomes in a row has to clear them in between.
 * Work that the manager puts off to a later point of the frame shows up only after the player is
 * stepped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/sys/DateTime.h"
#include "platform/PlayerHeaderInfo.h"
#include "platform/QuorvexPlexoMgr.h"
#include "scene/SceneManager.h"
#include "ui/UiInputPorts.h"
#include "ui/UiInputPorts.h"

namespace fs = std::filesystem;

namespace {

class QuorvexPlexoMgrTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A call to one of these five functions is later compared as text with its arguments, such as
    // "PlayerData.OrrinChargeCb(0)".
    RecordLua({"PlayerData.OrrinChargeCb", "LoginData.DoReLoginInGame", "PhotoSharePanel.closePanel",
               "PhotoSharePanel.SetCaptureTexture", "QuorvexPlatformData.SetQuorvexNeedReturnLoginAndLogout"});
    mgr = engine::GameObject::Create("QuorvexPlexo")->AddComponent<QuorvexPlexoMgr>();
    // The process id keeps test processes that run side by side apart. The path is cleared here as
    // well as in TearDown, because an aborted run can leave files under an id that is used again.
    folder = fs::temp_directory_path() / ("quorvex_test_" + std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    PlatformTest::TearDown();
  }
  // Belongs to its game object; the fixture only borrows the pointer.
  QuorvexPlexoMgr* mgr = nullptr;
  fs::path folder;
};

TEST_F(QuorvexPlexoMgrTest, TheStubsAnswerTheirFixedResultsToTheScripts) {
  EXPECT_EQ(QuorvexPlexoMgr::Instance.get(), mgr);
  EXPECT_TRUE(True("QuorvexPlexoMgr.Instance:VaskelGetAccountToken() == nil"));
  EXPECT_TRUE(True("QuorvexPlexoMgr.Instance:GetFenrikMemList() == ''"));
  EXPECT_TRUE(True("QuorvexPlexoMgr.Instance:GetFenrikCpuList() == ''"));
  // The range includes -1 and 99 to show that the answer does not depend on the platform number.
  for (int platform : {-1, 0, 1, 2, 99})
    EXPECT_TRUE(True("QuorvexPlexoMgr.Instance:QuorvexIsPlatformInstalled(" + std::to_string(platform) + ")"));
  EXPECT_TRUE(True("QuorvexPlexoMgr.Instance:GetLoginPlatformId() == 0"));
  EXPECT_TRUE(True("QuorvexPlexoMgr.IsQwGameAssistant() == false"));
  Eval("QuorvexPlexoMgr.Instance:QuorvexCreateBindYOPAGroupV2('g', 'n', 'z', 'r', 'p', 'rn', 'nn')");
  Eval("QuorvexPlexoMgr.Instance:ShowAfterLoginNotice(true)");
  Eval("QuorvexPlexoMgr.Instance:StartFenrikRecord(7, 'tag', '10.0.0.1')");
  EXPECT_EQ(mgr->mFenrikZoneId, 7);
  EXPECT_EQ(mgr->mFenrikRoomIp, "10.0.0.1");
  Eval("QuorvexPlexoMgr.Instance:SetQuorvexVaskelState('ready')");
  EXPECT_EQ(mgr->QuorvexVaskelState, "ready");
  // Profile records the scripts make and keep.
  Eval("local p = LocalPersonInfo.New() p.nickName = 'Ann' p.distance = 3 "
       "QuorvexPlexoMgr.Instance.ownPersonInfo.lang = 'en' QuorvexPlexoMgr.Instance.ownPersonInfo.city = 'X'");
  // The script wrote into the same record that C++ reads here, so no copy stands between the two
  // sides.
  EXPECT_EQ(mgr->ownPersonInfo->city, "X");
  mgr->ReSetOwnPersonalInfo();
  EXPECT_EQ(mgr->ownPersonInfo->city, "");
  EXPECT_EQ(mgr->ownPersonInfo->lang, "en") << "the language stays";
  // Also covers the two calls above whose results are not looked at: they must at least run
  // without logging an error.
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(QuorvexPlexoMgrTest, WebOperationsOnlyMarkTheSceneForUnloadingOnAPause) {
  auto* scene = engine::GameObject::Create("Scene")->AddComponent<SceneManager>();
  ASSERT_EQ(SceneManager::Instance.get(), scene);
  // The empty address goes first, before anything in this test can have set the flag.
  mgr->OpenUrl("");
  EXPECT_FALSE(scene->needUnloadMemoryWhenPaused);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // four lambdas have four different types and the list has no common element type.
  for (auto open : {+[](QuorvexPlexoMgr& m) { m.OpenUrl("https://example.invalid/"); },
                    +[](QuorvexPlexoMgr& m) { m.OpenDeepLink("x"); },
                    +[](QuorvexPlexoMgr& m) { m.OpenUrlWithScreendir("x", 1); },
                    +[](QuorvexPlexoMgr& m) { m.OpenFullScreenWebViewWithJson("{}"); }}) {
    // Cleared on every round, or the first operation's mark would satisfy the check for the other
    // three.
    scene->needUnloadMemoryWhenPaused = false;
    open(*mgr);
    EXPECT_TRUE(scene->needUnloadMemoryWhenPaused);
  }
}

TEST_F(QuorvexPlexoMgrTest, PaymentResultsReachLuaOnlyAsWholeIntegers) {
  // An empty message is dropped silently, while text that is not a whole 32-bit integer logs one
  // error. 4294967296 is 2^32 and would become 0 if it were cut to 32 bits, so it has to be
  // refused instead of reaching Lua as result 0.
  struct Case {
    const char* msg;
    const char* call;  // nullptr: nothing
    int errors;
  } cases[] = {
      {"0", "PlayerData.OrrinChargeCb(0)", 0},  {"", nullptr, 0},
      {"-2", "PlayerData.OrrinChargeCb(-2)", 0}, {"12x", nullptr, 1},
      {"4294967296", nullptr, 1},               {"1.5", nullptr, 1},
  };
  for (const Case& c : cases) {
    Eval("lua_calls = {}");
    engine::ResetLogCounts();
    mgr->PlatformOrrinLaunchPayCallback(c.msg);
    // A null call stands for an empty list, so the refused messages are checked for making no call
    // at all.
    EXPECT_EQ(LuaCalls(), c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.msg;
    EXPECT_EQ(engine::GetLogCounts().errors, c.errors) << c.msg;
  }
  Eval("lua_calls = {}");
  mgr->PlatformOrrinPayNeedLoginCb();
  mgr->PlatformNeedReturnLoginReLogin();
  // The whole list is compared, so order counts: the first entry comes from the pay callback, the
  // second from the return to the login.
  EXPECT_EQ(LuaCalls(), (std::vector<std::string>{"LoginData.DoReLoginInGame()",
                                                  "QuorvexPlatformData.SetQuorvexNeedReturnLoginAndLogout(true)"}));
}

TEST_F(QuorvexPlexoMgrTest, SavedShotsGetTheirDatedNameAndFailuresAnswerFalse) {
  EXPECT_EQ(QuorvexPlexoMgr::CaptureShotName(engine::DateTime(2024, 3, 2, 9, 5, 3)), "jx9_2024_3_2.9.5.3.png");
  EXPECT_EQ(QuorvexPlexoMgr::CaptureShotName(engine::DateTime(2025, 12, 31, 23, 59, 58)), "jx9_2025_12_31.23.59.58.png");
  auto* tex = engine::Object::New<engine::Texture2D>(4, 4, engine::TextureFormat::RGB24, false);
  // SetUp removed the whole tree, so the save has to create every level of this path itself.
  mgr->photoFolder = (folder / "DCIM" / "ZUJX9").string();
  ASSERT_TRUE(mgr->SaveCapturShot(tex));
  // Must be exactly one entry, because the next line takes the first one the iterator yields.
  ASSERT_EQ(std::distance(fs::directory_iterator(mgr->photoFolder), fs::directory_iterator{}), 1);
  const std::string name = fs::directory_iterator(mgr->photoFolder)->path().filename().string();
  EXPECT_TRUE(name.starts_with("jx9_")) << name;
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"PhotoSharePanel.closePanel()"});

  // A folder that cannot be made: logged, no panel call, false.
  fs::create_directories(folder);
  // A regular file in the place of a parent folder makes creating the folder fail whatever rights
  // the test runs with.
  std::ofstream(folder / "file") << "x";
  mgr->photoFolder = (folder / "file" / "ZUJX9").string();
  Eval("lua_calls = {}");
  engine::ResetLogCounts();
  EXPECT_FALSE(mgr->SaveCapturShot(tex));
  EXPECT_TRUE(LuaCalls().empty());
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  // The test made this texture and used it for both saves, so it also frees it.
  engine::Object::DestroyImmediate(tex);
}

TEST_F(QuorvexPlexoMgrTest, CaptureHandsATextureAndItsTemporaryJpegToThePanel) {
  mgr->CaptureCamera();
  EXPECT_TRUE(LuaCalls().empty()) << "at the end of the frame";
  // One step carries the frame to its end, where the capture runs.
  player.Step(1.0 / 30);
  ASSERT_EQ(LuaCalls().size(), 1u);
  const std::string path = engine::Application::temporaryCachePath() + "/jx9_temp.png";
  EXPECT_TRUE(LuaCalls()[0].find(path) != std::string::npos) << LuaCalls()[0];
  ASSERT_TRUE(fs::exists(path));
  std::ifstream in(path, std::ios::binary);
  // A JPEG stream begins with the bytes 0xFF 0xD8, a PNG file with 0x89, so one byte tells the two
  // apart.
  EXPECT_EQ(in.get(), 0xFF) << "JPEG data under a .png name";
  // Every temporary render texture borrowed for the capture has been given back.
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), 0);
}

TEST_F(QuorvexPlexoMgrTest, LoginOutClearsTheHeadPictureAndRawInputGoesToTheKeyboard) {
  // This logout comes before the test has set a picture, so clearing an empty slot is covered too.
  mgr->LoginOut();
  EXPECT_EQ(PlayerHeaderInfo::Instance().Texture2d(), nullptr);
  auto* tex = engine::Object::New<engine::Texture2D>(2, 2);
  UiPorts::HeadPicture().set_Texture2d(tex);
  EXPECT_EQ(PlayerHeaderInfo::Instance().Texture2d(), tex) << "the platform holds the UI's head picture";
  mgr->LoginOut();
  EXPECT_EQ(PlayerHeaderInfo::Instance().Texture2d(), nullptr);

  // The message finds its target by object name, so the name must match the one given to Create in
  // SetUp.
  engine::JavaEnvironment::Get().SendObjectMessage("QuorvexPlexo", "RawInputCallback", "KEY_W down");
  player.Step(1.0 / 30);
  EXPECT_EQ(UiInputPorts::Keyboard().assistantInput, std::vector<std::string>{"KEY_W down"});
}

}  // namespace
