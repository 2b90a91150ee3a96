// The mini-map over a real panel of widgets, render textures and the scene manager's map size:
// the zoom of small maps and the window handed to the mask material, markers inside and outside
// the window with their edge arrows, path dots on the unscaled offset, the 0.2 s cadence of the
// window, coordinates and icons against the facing arrow's every frame, the clean-ups, and the
// failures (a map without size, a missing map row, a flag set without an arrow).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderLog.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "widgets/WidgetsPorts.h"
#include "widgets/minimap/MiniMap.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Type = TipsIcon::ePointType;

namespace {

// Hands the map a bare transform as the main player, so tests steer the player by moving or
// turning `player`. It holds a Ref, which reads as null once the object is destroyed.
class FakeController : public IWidgetMainPlayer {
 public:
  engine::Transform* Transform() override { return player.get(); }
  engine::Ref<engine::Transform> player;
};

// A mini-map window of 200 × 100 pixels inside "MapPanel/MapBox", the player at (500, 0, 500) of
// a map of the given size.
class MiniMapTest : public toolkit_test::UITest {
 protected:
  // The order matters: MiniMap looks up its label, arrow, icon templates and the widget's size
  // while it is being added, so the hierarchy, the 200 × 100 texture, the scene manager and the
  // player port all come first.
  void SetUp() override {
    UITest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(message);
    };
    scene = GameObject::Create("SceneManager")->AddComponent<SceneManager>();
    GameObject* playerGo = GameObject::Create("MainPlayer");
    playerGo->transform()->set_position(Vector3(500, 0, 500));
    controller.player = playerGo->transform();
    WidgetsPorts::SetMainPlayer(&controller);

    GameObject* panel = AddChild("MapPanel", rootGo);
    label = AddWidget<toolkit::UILabel>("CoordLabel", panel, Vector3(0, -80, 0), 100, 20, 10);
    GameObject* box = AddChild("MapBox", panel);
    mapGo = AddChild("Map", box);
    GameObject* icons = AddChild("TipsIcon", mapGo);
    // The marker and edge arrow templates stay inactive, so neither shows as a mark of its own.
    // Their depths, 4 and 6, leave room for question marks at 5.
    AddWidget<toolkit::UISprite>("MapPoint", icons, Vector3(0, 0, 0), 10, 10, 4)->gameObject()->SetActive(false);
    AddWidget<toolkit::UISprite>("ArrowMsg", icons, Vector3(0, 0, 0), 10, 10, 6)->gameObject()->SetActive(false);
    arrow = AddChild("Arrow", mapGo)->transform();
    mapGo->AddComponent<toolkit::UITexture>()->SetDimensions(200, 100);
    engine::Object::New<engine::Shader>("QZ/Transparent Mask");
    // Counted just before the component exists, so that a pool temporary taken while it is added
    // would show as a difference.
    temporariesBefore = engine::RenderTexture::temporariesOut();
    map = mapGo->AddComponent<MiniMap>();
    // Made here but not assigned: without a picture the map draws nothing, so a test that needs
    // the window sets mMap itself.
    picture = engine::Object::New<engine::Texture2D>(64, 64);
    picture->SetPixels(std::vector<engine::Color>(64 * 64, engine::Color(0.2f, 0.6f, 0.3f, 1)));
  }
  // The port holds a raw pointer to a member of this fixture, so it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { WidgetsPorts::SetMainPlayer(nullptr); }
  void MapSize(int w, int h) {
    scene->mCurSceneWidth = w;
    scene->mCurSceneHeight = h;
  }
  // The offset is in ground units, x east and y north, from the player's starting point (500,
  // 500). The marker stays at that spot when the player moves on.
  std::shared_ptr<TipsIcon> Marker(Vector2 offset, Type type = Type::eNpc, int id = -1) {
    return map->AddTipsIconToMap("npc", Vector2(500, 500) + offset, type, id);
  }
  static Vector3 At(const GameObject* go) { return go->transform()->localPosition(); }

  SceneManager* scene = nullptr;
  FakeController controller;
  GameObject* mapGo = nullptr;
  engine::Transform* arrow = nullptr;
  toolkit::UILabel* label = nullptr;
  MiniMap* map = nullptr;
  engine::Texture2D* picture = nullptr;
  int temporariesBefore = 0;
  std::vector<std::string> errors;
};

// No frame is stepped here: all of this has to be in place as soon as the component is added.
TEST_F(MiniMapTest, TheComponentFindsItsPanelAndTakesTheWidgetsSize) {
  EXPECT_EQ(map->mMapPixelWidth, 200);
  EXPECT_EQ(map->mMapPixelHeight, 100);
  ASSERT_TRUE(map->rt);
  EXPECT_EQ(map->rt->width(), 200);
  EXPECT_EQ(mapGo->GetComponent<toolkit::UITexture>()->mainTexture(), map->rt.get());
  EXPECT_EQ(map->mTipsIconObj->name(), "TipsIcon");
  EXPECT_EQ(map->mMapPoint->name(), "MapPoint");
  EXPECT_EQ(map->mAlertFlag->name(), "ArrowMsg");
  EXPECT_EQ(map->mArrow.get(), arrow);
  EXPECT_EQ(map->mCoordLabel.get(), label);
  EXPECT_EQ(map->mCoordDic, "{0},{1}");
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), temporariesBefore) << "its own target, not a pool temporary";
}

// At full scale the 200-unit view would cover two thirds of a map 300 wide. The zoom of 0.75 cuts
// it to 150 units, half the map, and ground offsets are divided by the same factor, so the edge
// lies at 75 units.
TEST_F(MiniMapTest, ASmallMapZoomsOutAndItsMarkersAreMeasuredOnTheZoomedOffset) {
  MapSize(300, 1000);
  auto near = Marker({70, 0});   // 93.3 after the zoom: inside
  auto far = Marker({76, 0});    // 101.3: outside
  map->mMap = picture;
  map->SlowUpdate(Vector3(500, 0, 500));
  EXPECT_FLOAT_EQ(map->fScale, 0.75f);
  const engine::Vector4 window = map->mMaterial->GetVector("_Offset");
  // The first two values are the window's size as a share of the map: 200 × 0.75 / 300 = 0.5 and
  // 200 × 0.75 / 1000 = 0.15. Both use the width of 200, although the widget is 100 high.
  EXPECT_NEAR(window.x, 0.5, 1e-6);
  EXPECT_NEAR(window.y, 0.15, 1e-6);
  // The last two are the window's lower corner, the player's share of the map less half the
  // window. It is not clamped: 500 / 300 - 0.25 is about 1.417, past the map's edge.
  EXPECT_NEAR(window.z, 500.0 / 300 - 0.25, 1e-5);
  EXPECT_NEAR(window.w, 0.5 - 0.075, 1e-6);
  EXPECT_TRUE(near->mObj->activeSelf());
  EXPECT_NEAR(At(near->mObj.get()).x, 200 * (70 / 0.75) / 200, 0.01);
  EXPECT_FALSE(far->mObj->activeSelf());
}

TEST_F(MiniMapTest, MarkersOutsideTheWindowHideAndFlaggedOnesPointFromItsEdge) {
  MapSize(1000, 1000);
  // The window reaches 100 units each way and the limit itself counts as outside, which 99 and 100
  // pin from both sides.
  auto in = Marker({99, 0});
  auto out = Marker({100, 0});
  auto east = Marker({100, 0});
  map->SetAlert(east, true);
  auto slanted = Marker({150, 50});
  map->SetAlert(slanted, true);
  // A flag the scripts set straight on the field, without an arrow.
  auto flaggedByField = Marker({0, -300});
  // With no SetAlert call there is no arrow yet, so SlowUpdate has to create it on finding the
  // flag.
  flaggedByField->mbNeedAlert = true;

  map->SlowUpdate(Vector3(500, 0, 500));
  EXPECT_FLOAT_EQ(map->fScale, 1);
  EXPECT_TRUE(in->mObj->activeSelf());
  EXPECT_NEAR(At(in->mObj.get()).x, 99, 1e-3);  // 200 px over 200 units
  EXPECT_FALSE(out->mObj->activeSelf());
  EXPECT_FALSE(out->mAlertObj);

  ASSERT_TRUE(east->mAlertObj);
  EXPECT_TRUE(east->mAlertObj->activeSelf());
  // The arrow shares its template's parent, so its local position is measured in the same space as
  // the icons'.
  EXPECT_EQ(east->mAlertObj->transform()->parent(), map->mAlertFlag->transform()->parent());
  EXPECT_NEAR(At(east->mAlertObj.get()).x, 100, 1e-3);
  EXPECT_NEAR(At(east->mAlertObj.get()).y, 0, 1e-3);
  EXPECT_NEAR(east->mAlertObj->transform()->localEulerAngles().z, 0, 1e-3);

  // Edge point (100, 33.3) in ground units: 100 px right and 16.7 px up in a 200 × 100 window.
  ASSERT_TRUE(slanted->mAlertObj);
  EXPECT_NEAR(At(slanted->mAlertObj.get()).x, 100, 1e-3);
  EXPECT_NEAR(At(slanted->mAlertObj.get()).y, 100.0 / 3 / 2, 1e-3);
  // The angle follows the direction on the ground, atan(50 / 150) = 18.43 degrees, not the
  // flattened pixel direction, which would give about 9.5.
  EXPECT_NEAR(slanted->mAlertObj->transform()->localEulerAngles().z, 18.43, 0.01);

  ASSERT_TRUE(flaggedByField->mAlertObj) << "the arrow is made when first needed";
  // Straight south, the edge point is 100 units away, and the window's height shows half a pixel
  // per unit: -50.
  EXPECT_NEAR(At(flaggedByField->mAlertObj.get()).y, -50, 1e-3);
  EXPECT_NEAR(flaggedByField->mAlertObj->transform()->localEulerAngles().z, 270, 1e-3);

  // Back inside the window: the icon shows and its arrow hides on it.
  map->SlowUpdate(Vector3(600, 0, 520));
  // Seen from (600, 520) the marker at (650, 550) is 50 east and 30 north, well within the window.
  EXPECT_TRUE(slanted->mObj->activeSelf());
  EXPECT_FALSE(slanted->mAlertObj->activeSelf());
  EXPECT_EQ(At(slanted->mAlertObj.get()), At(slanted->mObj.get()));
  // Unflagged, the arrow goes.
  const engine::Ref<GameObject> arrowObj = slanted->mAlertObj;
  map->SetAlert(slanted, false);
  EXPECT_FALSE(slanted->mAlertObj);
  Step();
  EXPECT_FALSE(arrowObj);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MiniMapTest, PathDotsShowAheadOfTheNearestOneOnTheUnscaledOffset) {
  MapSize(1000, 1000);
  // The dots lie 10 units behind the player and 50, 150 and 250 ahead. The last point of the path
  // gets the second sprite name, the others the first.
  map->OnEventFindPath("dot", "flag", {{490, 500}, {550, 500}, {650, 500}, {750, 500}});
  ASSERT_EQ(map->mFindPathList.size(), 4u);
  EXPECT_EQ(map->mFindPathList[3]->mObj->GetComponent<toolkit::UISprite>()->spriteName(), "flag");
  EXPECT_EQ(map->mFindPathList[1]->mObj->GetComponent<toolkit::UISprite>()->spriteName(), "dot");
  EXPECT_NEAR(At(map->mFindPathList[2]->mObj.get()).x, 150, 1e-3) << "placed at once";
  // Placed on the same spot as the third dot, to show that the two kinds of mark have different
  // limits: 100 units for markers, 200 for dots.
  auto marker = Marker({150, 0});

  map->SlowUpdate(Vector3(500, 0, 500));
  // The index is that of the nearest dot, 10 units away against 50 for the next. Dots up to and
  // including it are hidden, so the trail begins ahead of the player.
  EXPECT_EQ(map->mPathIndex, 0);
  auto shown = [&](int i) { return map->mFindPathList[static_cast<std::size_t>(i)]->mObj->activeSelf(); };
  EXPECT_FALSE(shown(0)) << "the nearest dot";
  EXPECT_TRUE(shown(1));
  EXPECT_TRUE(shown(2)) << "150 east: three quarters of the window's width from its centre";
  EXPECT_NEAR(At(map->mFindPathList[2]->mObj.get()).x, 150, 1e-3);
  EXPECT_FALSE(shown(3)) << "250 east: beyond the view length";
  EXPECT_FALSE(marker->mObj->activeSelf()) << "a marker there is outside";

  // Walking on: the dots passed hide.
  map->SlowUpdate(Vector3(640, 0, 500));
  // From x 640 the dot at 650 is nearest. The one at 550 is 90 units away, well within view, and
  // hides because it has been passed, not because of its distance.
  EXPECT_EQ(map->mPathIndex, 2);
  EXPECT_FALSE(shown(1));
  EXPECT_FALSE(shown(2));
  EXPECT_TRUE(shown(3));

  // A new path replaces the dots; without a controller nothing new is made.
  std::vector<engine::Ref<GameObject>> old;
  // The handles are gathered before the call empties the list, since afterwards they are the one
  // way left to see that the old dots were destroyed.
  for (const auto& dot : map->mFindPathList) old.push_back(dot->mObj);
  WidgetsPorts::SetMainPlayer(nullptr);
  map->OnEventFindPath("dot", "flag", {{0, 0}});
  EXPECT_TRUE(map->mFindPathList.empty());
  Step();
  for (const auto& go : old) EXPECT_FALSE(go);
}

TEST_F(MiniMapTest, TheWindowRedrawsFiveTimesASecondWhileTheArrowTurnsEveryFrame) {
  MapSize(1000, 1000);
  Step();  // no picture yet: nothing drawn, nothing turned
  EXPECT_TRUE(engine::CurrentRenderLog().blits.empty());
  map->mMap = picture;
  int blits = 0, frames = 0;
  // Thirty frames of 1/30 s make one second. At 0.2 s apart that is five redraws, or six when the
  // first frame draws as well, hence the range checked below.
  for (int i = 0; i < 30; ++i) {
    controller.player->set_rotation(engine::Quaternion::Euler(0, static_cast<float>(3 * i), 0));
    Step(1, 1.0 / 30);
    ++frames;
    // The log is read after every frame and counts just the blits into the map's own target, so
    // other drawing does not disturb the tally.
    for (const engine::BlitRecord& b : engine::CurrentRenderLog().blits) blits += b.target == map->rt.get();
    // Turning right is a positive yaw but a negative roll on screen, and Euler angles read back
    // within 0 to 360: a yaw of 3 shows as 357. Frame 0 is apart because it reads 0, not 360.
    EXPECT_NEAR(arrow->eulerAngles().z, i == 0 ? 0 : 360 - 3 * i, 1e-3) << i;
  }
  EXPECT_GE(blits, 5);
  EXPECT_LE(blits, 6);
  EXPECT_EQ(label->text(), "500,500");
  controller.player->set_position(Vector3(123.9f, 0, 77.2f));
  // Seven frames last about 0.233 s, longer than one interval, so the label is certain to be
  // refreshed. Coordinates are cut, not rounded: 123.9 reads 123.
  Step(7, 1.0 / 30);
  EXPECT_EQ(label->text(), "123,77");
}

TEST_F(MiniMapTest, AMapWithoutSizeSkipsTheWindowAndSaysSoOnce) {
  MapSize(0, 1000);
  auto marker = Marker({50, 0});
  map->mMap = picture;
  // Spans several 0.2 s intervals, so an error logged at each window update would be counted more
  // than once.
  Step(12, 0.1);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no extent"), std::string::npos) << errors[0];
  // A zero width must not reach a division: the scale stays finite, and the material never
  // receives a window.
  EXPECT_TRUE(std::isfinite(map->fScale));
  EXPECT_FALSE(map->mMaterial->HasProperty("_Offset"));
  EXPECT_TRUE(marker->mObj->activeSelf()) << "the marks still follow the player";
}

TEST_F(MiniMapTest, MarkersClearByTypeAndByIdAndQuestMarksDrawAboveTheOthers) {
  // Two markers share id 7 and differ in type. Clearing by that id takes the task marker and
  // leaves the NPC's.
  auto task = Marker({1, 1}, Type::eTask, 7);
  auto npc = Marker({2, 2}, Type::eNpc, 7);
  auto mate = Marker({3, 3}, Type::eTeamMember, 8);
  EXPECT_EQ(task->mObj->GetComponent<toolkit::UISprite>()->depth(), 5);
  EXPECT_EQ(npc->mObj->GetComponent<toolkit::UISprite>()->depth(), 4);
  // Gives the marker an arrow first, so that the clearing by type has to take the arrow along with
  // the icon.
  map->SetAlert(mate, true);
  map->ClearTipsIcon(static_cast<int>(Type::eTeamMember));
  ASSERT_EQ(map->mTipsIconList.size(), 2u);
  map->ClearTipsIconByID(7);
  ASSERT_EQ(map->mTipsIconList.size(), 1u);
  EXPECT_EQ(map->mTipsIconList[0], npc);
  // Destruction waits for the end of the frame. The shared pointers held here keep the marker
  // records readable after the map has dropped them.
  Step();
  EXPECT_FALSE(task->mObj) << "destroyed";
  EXPECT_FALSE(mate->mAlertObj);
}

TEST_F(MiniMapTest, AnUnknownMapKeepsThePictureAndTheRenderTextureGoesWithTheComponent) {
  map->mMap = picture;
  // No row exists for this id, so the change is given up with one error before the current picture
  // is replaced.
  map->OnChangeMap(4242);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "MapConfig中 小地图没有找到数据 ID = 4242");
  EXPECT_EQ(map->mMap.get(), picture);
  // Held apart from the component, whose members may not be read once it is destroyed.
  const engine::Ref<engine::RenderTexture> target = map->rt;
  ASSERT_TRUE(target);
  engine::Object::Destroy(map);
  Step();
  EXPECT_FALSE(target) << "released with the component";
  // The texture widget outlives the component on the same object, so it must no longer refer to
  // the released target.
  EXPECT_EQ(mapGo->GetComponent<toolkit::UITexture>()->mainTexture(), nullptr);
}

}  // namespace
