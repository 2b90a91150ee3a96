/*
 * Drives the scene manager's picture, water, range and movie calls through a scene fixture and
 * checks what they leave behind: render log entries, files on disk, logged errors and global
 * flags. The fixture lays one area over the whole map and gives the scene a fog that differs from
 * the area's, so a picture that failed to restore the fog would show. The picture tests go from a
 * pose of seven numbers to a rendered or encoded image. The movie test puts a fake in the
 * presentation's place and takes it out again at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "scene/ScenePending.h"
#include "engine/render/Texture.h"
#include "scene/AreaMapConfig.h"
#include "scene/AreaMapManager.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "scene/SkyBoxLerp.h"
#include "walkmap/BattleMapFixture.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// One area whose key colour covers the whole map: red fog from 7 to 70 and a sky fog of (1, 2, 3).
void FoggyAreas() {
  // AreaColor ties a map pixel to this row: 00FF00 is the pure green written into the texture
  // below.
  NewConfigInstance<AreaMapConfig>()->LoadConfig(
      "ID\tAreaColor\tFog_Begin\tFog_End\tFog_Color\tSkyBoxFogHeight\tSkyBoxFogDecay\tSkyBoxFogDensity\r\n"
      "1\t00FF00\t7\t70\tFF0000\t1\t2\t3\r\n");
  std::shared_ptr<AreaMapManager> areas = AreaMapManager::Instance();
  auto* texture = engine::Object::New<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
  // With a single pixel, a position anywhere on the 100 by 100 terrain looks up the same colour.
  texture->SetPixel(0, 0, engine::Color(0, 1, 0, 1));
  areas->pAreaTexture = texture;
  areas->mTerrainWidth = areas->mTerrainHeight = 100;
  areas->mAreaList = {1};
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneTreasureTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FoggyAreas();
    engine::RenderSettingsState& fog = engine::RenderSettings::state();
    // Blue fog from 20 to 200 shares no value with the area's red fog from 7 to 70, so area fog
    // left behind by a picture cannot pass for the scene's own.
    fog.fogColor = engine::Color(0, 0, 1, 1);
    fog.fogStartDistance = 20;
    fog.fogEndDistance = 200;
  }
  void TearDown() override {
    SceneTest::TearDown();
  }
  // A pose 10 behind the origin at height 5, looking along +z.
  static std::vector<float> Pose() { return {0, 5, -10, 0, 0, 0, 1}; }
  // Counts by camera name, since the log may hold renders of other cameras too.
  int TreasureRenders() const {
    int n = 0;
    for (const auto& r : engine::CurrentRenderLog().cameras)
      if (r.cameraName == "TreasureCamera") ++n;
    return n;
  }
  std::filesystem::path Data() const { return root / "app"; }
};

TEST_F(SceneTreasureTest, APoseOfSixEntriesRendersNothingAndSevenRendersWithTheSceneFogPutBack) {
  engine::RenderTexture* rt = engine::Object::New<engine::RenderTexture>(64, 36, 16);
  // A pose is a position of three numbers and a rotation of four, so six entries lack the
  // rotation's last one. The refused calls come before the valid one, and one count of 0 covers
  // all three.
  sm->CreateTreasure(rt, std::vector<float>{0, 5, -10, 0, 0, 0}, Vector2(0, 0));
  sm->CreateTreasure(nullptr, Pose(), Vector2(0, 0));
  sm->CreateTreasure(rt, std::nullopt, Vector2(0, 0));
  EXPECT_EQ(TreasureRenders(), 0);

  sm->CreateTreasure(rt, Pose(), Vector2(3, 4));
  ASSERT_EQ(TreasureRenders(), 1);
  for (const auto& r : engine::CurrentRenderLog().cameras) {
    if (r.cameraName != "TreasureCamera") continue;
    // Masking before comparing asks for this one layer and leaves the rest of the mask open.
    EXPECT_EQ(r.cullingMask & ConstDefine::LayerMask::Water, ConstDefine::LayerMask::Water);
    EXPECT_EQ(r.cullingMask & ConstDefine::LayerMask::TreasureFlag, ConstDefine::LayerMask::TreasureFlag);
  }
  const engine::RenderSettingsState& fog = engine::RenderSettings::state();
  EXPECT_EQ(fog.fogColor, engine::Color(0, 0, 1, 1));
  EXPECT_EQ(fog.fogStartDistance, 20);
  EXPECT_EQ(fog.fogEndDistance, 200);
  // The camera goes with the picture; the texture leaves the pool's books balanced.
  EXPECT_EQ(engine::GameObject::Find("TreasureCamera"), nullptr);
}

TEST_F(SceneTreasureTest, SavedPicturesAreWholeJpegsAndNamesThatLeaveTheFolderAreRefused) {
  ASSERT_TRUE(sm->SaveMulTreasure("a.jpg", {3, 4}, Pose()));
  const std::filesystem::path file = Data() / "TreasureTex" / "a.jpg";
  ASSERT_TRUE(std::filesystem::exists(file));
  // Kept to compare with a second save of the same pose, which must encode to the same bytes.
  const std::vector<uint8_t> written = ReadAll(file);
  std::string error;
  engine::Texture2D* picture = engine::Texture2D::FromEncoded("a", written, error);
  ASSERT_NE(picture, nullptr) << error;
  EXPECT_EQ(picture->width(), 480);
  EXPECT_EQ(picture->height(), 270);

  // A larger file there before: exactly the new picture remains.
  std::ofstream(file, std::ios::binary) << std::string(written.size() * 4, 'x');
  // The file now holds four times the picture's length in x's; a save that wrote over it without
  // truncating would leave a tail of them.
  ASSERT_TRUE(sm->SaveMulTreasure("a.jpg", {3, 4}, Pose()));
  EXPECT_EQ(ReadAll(file), written);

  // The names try a parent folder, a subfolder, a colon, the parent itself, nothing at all, an
  // embedded zero byte and a backslash. The length 6 is explicit because a plain literal would end
  // at the zero byte and leave just "e".
  for (const std::string& bad : std::vector<std::string>{"../escape.jpg", "sub/b.jpg", "c:d.jpg", "..", "",
                                                          std::string("e\0.jpg", 6), "back\\slash.jpg"}) {
    // Without the clear, the error logged for the first name would satisfy the check for the later
    // ones.
    errors.clear();
    EXPECT_FALSE(sm->SaveMulTreasure(bad, {3, 4}, Pose())) << bad;
    EXPECT_TRUE(HasError("SaveMulTreasure")) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(Data() / "escape.jpg"));
  // The iterator counts direct entries, folders included, so a "sub" folder made for a refused
  // name would fail this as well as a stray file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Data() / "TreasureTex"), {}), 1);
}

TEST_F(SceneTreasureTest, AFileThatCannotBeWrittenIsLoggedAndAnsweredAsAFailure) {
  std::filesystem::create_directories(Data() / "TreasureTex" / "taken.jpg");  // a folder in the way
  EXPECT_FALSE(sm->SaveMulTreasure("taken.jpg", {3, 4}, Pose()));
  EXPECT_TRUE(HasError((Data() / "TreasureTex" / "taken.jpg").string()));

  engine::Camera* camera = engine::GameObject::Create("Shot")->AddComponent<engine::Camera>();
  // A zero offset makes local time equal UTC, so the fixed clock gives one known file name on a
  // machine in any time zone.
  engine::DateTime::SetLocalOffset(engine::TimeSpan());
  engine::DateTime::SetClock([] { return std::int64_t{1614834367000}; });  // 2021-03-04 05:06:07 UTC
  const std::string name = "ScreenShot_2021_03_04_05_06_07.png";
  // A folder of the very name the capture will choose blocks the write, and the failure is
  // answered with an empty path.
  std::filesystem::create_directories(Data() / name);
  errors.clear();
  EXPECT_EQ(sm->CaptureScreen(camera), "");
  EXPECT_TRUE(HasError(name));
  // The clock still stands at the same second, so the next capture picks the same name and now
  // finds it free.
  std::filesystem::remove(Data() / name);

  const std::string path = sm->CaptureScreen(camera);
  // Dropped before the checks below, because a failing ASSERT leaves the test at once and would
  // keep the fixed clock for later tests.
  engine::DateTime::SetClock(nullptr);
  EXPECT_EQ(std::filesystem::path(path).filename(), name);
  std::string error;
  engine::Texture2D* shot = engine::Texture2D::FromEncoded("shot", ReadAll(path), error);
  ASSERT_NE(shot, nullptr) << error;
  EXPECT_EQ(shot->width(), engine::Screen::width());
  // The capture must not leave the camera drawing into its own temporary target.
  EXPECT_EQ(camera->targetTexture(), nullptr);
}

TEST_F(SceneTreasureTest, WaterCountsAheadOnlyAboveTheGroundThere) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  main->transform()->set_rotation(engine::Quaternion::identity());  // facing +z
  EXPECT_FALSE(sm->LockFinshingRotation());  // no water at all

  // A water plane below the terrain 2.5 ahead, then one above it.
  auto* low = walktest::MeshObject("low water", ConstDefine::Layer::Water, {{-10, -10, 10, 10, -1, -1}});
  EXPECT_FALSE(sm->LockFinshingRotation());
  // Removed at once, so that the next query meets the pond alone.
  engine::Object::DestroyImmediate(low->gameObject());
  // The pond starts at z = 2: the point 2.5 ahead lies over it, and after the half turn the point
  // at z = -2.5 does not.
  walktest::MeshObject("pond", ConstDefine::Layer::Water, {{-10, 2, 10, 10, 0.5f, 0.5f}});
  EXPECT_TRUE(sm->LockFinshingRotation());
  main->transform()->set_rotation(engine::Quaternion::Euler(0, 180, 0));  // facing away
  EXPECT_FALSE(sm->LockFinshingRotation());
}

TEST_F(SceneTreasureTest, RangeLookUpsTreatTheirDistanceAsPlainAndSkipUnclickableRoles) {
  Row(7);
  Row(8);
  MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* near = AddMonster(20, 7, 4.9f, 0);
  RoleObject* far = AddMonster(21, 8, 5.0f, 0);
  ASSERT_TRUE(near && far);
  near->CanClick = far->CanClick = true;
  const std::vector<uint32_t> seven{7}, eight{8};
  // 4.9 is in range and 5.0 is not, so the limit itself is excluded. Comparing the squared
  // distance, about 24, with a plain 5 would wrongly reject the near role.
  EXPECT_TRUE(sm->GetInRangeByIds(seven, 5));
  EXPECT_FALSE(sm->GetInRangeByIds(eight, 5));
  EXPECT_FALSE(sm->GetInRangeByIds(std::nullopt, 5));
  near->CanClick = false;
  EXPECT_FALSE(sm->GetInRangeByIds(seven, 5));
  EXPECT_EQ(sm->GetNearestById(7), 20u);  // unclickable roles count here
  // Role 20 is nearer but can no longer be clicked, so this look-up goes on to role 21, unlike the
  // single-id one above.
  EXPECT_EQ(sm->GetNearestByIds(std::vector<uint32_t>{7, 8}, false), 21u);
  EXPECT_EQ(sm->GetNearestById(9), 0u);
}

// A movie player as the presentation makes one: its id, skip switch and script.
class FakeMovie : public engine::Behaviour {
  MM_OBJECT(FakeMovie, engine::Behaviour)
 public:
  int32_t mID = 0;
  bool bSkipEnable = false;
  // Filled by Play alone, so it tells a movie that was started from one that was merely created.
  std::string Playing;
};

// The two rows carry opposite flags: the second field ends up in MovieForceShowNpc and the third
// is SkipEnable, so switching from movie 1 to movie 2 must flip both.
struct FakeMovies : ISceneMovies {
  std::optional<Row> GetTab(int32_t id) override {
    if (id == 1) return Row{"Movie/intro", true, false};
    if (id == 2) return Row{"Movie/outro", false, true};
    return std::nullopt;
  }
  engine::Component* Create(engine::GameObject& go, int32_t id) override {
    auto* movie = go.AddComponent<FakeMovie>();
    movie->mID = id;
    return movie;
  }
  std::vector<engine::Component*> Find(engine::GameObject& go) override {
    std::vector<engine::Component*> found;
    for (FakeMovie* movie : go.GetComponents<FakeMovie>()) found.push_back(movie);
    return found;
  }
  // The reference cast throws if it is handed a component that Create did not make.
  void Play(engine::Component& movie, const Row& row) override {
    auto& fake = dynamic_cast<FakeMovie&>(movie);
    fake.bSkipEnable = row.SkipEnable;
    fake.Playing = row.Path;
  }
};

TEST_F(SceneTreasureTest, AMovieEndsTheRunningOneAndStoppingNoneKeepsTheNpcFlag) {
  FakeMovies movies;
  ScenePorts::SetMovies(&movies);
  // Set to true first, so that a StopMovie that reset the flag with no movie running would be
  // noticed.
  RoleObject::MovieForceShowNpc() = true;
  sm->StopMovie();
  EXPECT_TRUE(RoleObject::MovieForceShowNpc());

  sm->PlayMovie(1);
  auto* first = sceneObject->GetComponent<FakeMovie>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Playing, "Movie/intro");
  EXPECT_EQ(first->mID, 1);
  EXPECT_TRUE(RoleObject::MovieForceShowNpc());
  Step();
  sm->PlayMovie(2);
  // The ended movie's component may last until the frame is over, so a frame runs before the
  // components are counted.
  Step();
  const std::vector<FakeMovie*> left = sceneObject->GetComponents<FakeMovie>();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->mID, 2);
  EXPECT_TRUE(left[0]->bSkipEnable);
  EXPECT_FALSE(RoleObject::MovieForceShowNpc());
  sm->PlayMovie(3);  // no row: nothing
  EXPECT_EQ(sceneObject->GetComponents<FakeMovie>().size(), 1u);
  // The fake is a local of this test, so its address must not stay in the port after the body
  // returns.
  ScenePorts::SetMovies(nullptr);
  // Without a movie player there is no movie to make.
  EXPECT_EQ(sm->CreateMovie(4), nullptr);
}

}  // namespace
