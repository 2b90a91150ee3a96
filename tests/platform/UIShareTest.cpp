/*
 * Runs the share component in a complete engine whose preferences and data live in a temporary
 * folder, then checks the numbered PNG files, the stored number and the calls made to Java. A save
 * needs a picture, so a shot is requested and one frame stepped before it. The number is kept in
 * the preferences, which is why a second engine on the same folder carries the sequence on and can
 * stand for a restart.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "PlatformTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "platform/UIShare.h"
#include "ui/UiPorts.h"

namespace fs = std::filesystem;

namespace {

// The tests of one process share this path, so the fixture empties it before and after each of
// them.
fs::path TestFolder() { return fs::temp_directory_path() / ("uishare_test_" + std::to_string(::getpid())); }

// One engine whose preferences live in a file of `folder`, with the share component on a UI root
// as the panel manager adds it.
struct ShareRun {
  explicit ShareRun(const fs::path& folder, engine::DeviceProfile profile = engine::DeviceProfile::Phone())
      : engine([&] {
          // The engine is a member and is built before the constructor body runs, so its config
          // must be complete here. The profile is assigned before the data path is written into
          // it; the other way round the path would be lost.
          engine::EngineConfig cfg;
          cfg.profile = profile;
          cfg.prefsPath = (folder / "prefs.json").string();
          cfg.profile.persistentDataPath = folder.string();
          return cfg;
        }()),
        player(engine) {
    root = engine::GameObject::Create("UIRoot");
    const UiPorts::ManagerComponentFactory* add = UiPorts::ManagerComponent("UIShare");
    if (add) (*add)(*root);
    // Stays null when no factory is registered under the name, which the first test asserts
    // against.
    share = UIShare::Instance.get();
  }
  // Declared before the player, which refers to it, so it is built first and destroyed last.
  engine::Engine engine;
  engine::Player player;
  engine::GameObject* root = nullptr;
  UIShare* share = nullptr;
};

class UIShareTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(folder); fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder = TestFolder();
};

TEST_F(UIShareTest, SavesAreNumberedAcrossRestartsAndGoToTheAlbum) {
  {
    // The inner scope ends this engine before the second run opens the same preferences file.
    ShareRun run(folder);
    ASSERT_NE(run.share, nullptr) << "the platform installs the panel manager's share component";
    EXPECT_EQ(run.share->SaveTextureOmbra(), "") << "no capture yet, no previous path";
    run.share->ShotScreenTexture();
    run.player.Step(1.0 / 30);
    ASSERT_NE(run.share->ScreenTexture.get(), nullptr);
    EXPECT_FALSE(run.share->IsShot);
    EXPECT_EQ(run.share->SaveTextureOmbra(), (folder / "share_1.png").string());
    run.share->SaveTexture();
    EXPECT_EQ(run.share->curShareImageName, "share_2.png");
    // Ten frames of 1/30 s make 0.33 s, just past the 0.3 s delay before the album call.
    for (int i = 0; i < 10; ++i) run.player.Step(1.0 / 30);
    std::vector<std::string> album;
    for (const engine::JavaCallRecord& r : engine::JavaEnvironment::Get().calls())
      if (r.member == "doImage2Album") album.push_back(r.args.at(2));
    EXPECT_EQ(album, std::vector<std::string>{"\"share_2.png\""}) << "0.3 s later, once";
    run.share->DestroyScreenTexture();
    // With the picture gone nothing new is written and no number is used up, so the next run
    // continues at 3.
    EXPECT_EQ(run.share->SaveTextureOmbra(), (folder / "share_2.png").string()) << "the previous path";
  }
  ShareRun again(folder);
  again.share->ShotScreenTexture();
  again.player.Step(1.0 / 30);
  EXPECT_EQ(again.share->SaveTextureOmbra(), (folder / "share_3.png").string());
  for (const char* name : {"share_1.png", "share_2.png", "share_3.png"}) {
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    std::ifstream in(folder / name, std::ios::binary);
    char sig[4] = {};
    in.read(sig, 4);
    // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the skipped first
    // character.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << name;
  }
  EXPECT_EQ(engine::Prefs::GetInt(UIShare::kNumberKey), 3);
  EXPECT_EQ(again.share->savedNames(), std::vector<std::string>{"share_3.png"}) << "what this run wrote";
}

TEST_F(UIShareTest, ADesktopSaveKeepsThePictureWithoutAnAlbumOrAnError) {
  ShareRun run(folder, engine::DeviceProfile::Desktop());
  engine::ResetLogCounts();
  run.share->ShotScreenTexture();
  run.player.Step(1.0 / 30);
  run.share->SaveTexture();
  for (int i = 0; i < 10; ++i) run.player.Step(1.0 / 30);
  EXPECT_TRUE(fs::exists(folder / "share_1.png"));
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
  EXPECT_EQ(engine::GetLogCounts().warnings, 0);
  const engine::JavaEnvironment* java = engine::JavaEnvironment::Find();
  // Either no Java environment was made or it exists without a single call.
  EXPECT_TRUE(!java || java->callCount() == 0);
}

TEST_F(UIShareTest, AWriteFailureKeepsTheNumberAndThePreviousPath) {
  ShareRun run(folder);
  run.share->ShotScreenTexture();
  run.player.Step(1.0 / 30);
  run.share->SaveTextureOmbra();
  fs::create_directories(folder / "share_2.png");  // a folder where the file would go
  EXPECT_EQ(run.share->SaveTextureOmbra(), (folder / "share_1.png").string());
  // The failed save did not use up number 2: the stored value is still that of the last file
  // written.
  EXPECT_EQ(engine::Prefs::GetInt(UIShare::kNumberKey), 1);
}

}  // namespace
