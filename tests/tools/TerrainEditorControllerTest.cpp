/*
 * The terrain editor is driven here as a user would drive it: keys and mouse buttons are fed to
 * the engine, player frames run, and the tests read back the camera, the markers, the way graph,
 * the debug lines and the GUI record. Function keys choose a mode, and the mode decides whether a
 * click places way points, links them or redraws an area outline. The editor and the test share
 * one SceneData, so saved edits are checked in the test's own copy of the pointer. World points
 * become mouse positions through the live camera, so clicks depend on where it stands at that
 * moment.
 */
#include "tools/editors/TerrainEditorController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/log/CapturedLog.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "walkmap/BattleMapSupport.h"

using namespace engine;
using editors::TerrainEditorController;
using Mode = TerrainEditorController::Mode;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr int kTerrainLayer = 8, kPlayerLayer = 14, kBuildingLayer = 20;
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// A flat rectangle at height y. The winding makes both triangles face up: in 0, 3, 2 the edges run
// along +z and then +x, whose cross product is +y.
Mesh* Quad(const char* name, float x0, float z0, float x1, float z1, float y) {
  auto* mesh = Object::New<Mesh>(name);
  mesh->set_vertices({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  return mesh;
}

// An editor scene: flat ground at height 0 over [0, 40] x [0, 40] on the terrain layer, a main
// camera 30 above its middle, a figure and an inactive marker template with a collider on the
// player layer, and the editor on an object of its own.
class TerrainEditorControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* ground = GameObject::Create("Ground");
    ground->set_layer(kTerrainLayer);
    ground->AddComponent<MeshCollider>()->sharedMesh = Quad("ground", 0, 0, 40, 40, 0);

    GameObject* cam = GameObject::Create("Main Camera");
    // The tag is what makes this the main camera that the editor takes over.
    cam->set_tag("MainCamera");
    cam->transform()->set_position({20, 30, 20});
    camera = cam->AddComponent<Camera>();

    figure = GameObject::Create("Figure");
    figure->transform()->set_position({5, 0, 5});

    marker = GameObject::Create("WayPointMarker");
    marker->set_layer(kPlayerLayer);
    auto* sphere = marker->AddComponent<SphereCollider>();
    sphere->center = {0, 0.5f, 0};
    marker->AddComponent<MeshRenderer>()->set_sharedMaterial(Object::New<Material>(Object::New<Shader>("Marker")));
    // The template stays inactive, so it takes no part in clicks; the markers made from it are
    // switched on, as the way point test checks.
    marker->SetActive(false);
  }

  TerrainEditorController* MakeEditor() {
    // Set-up happens inside AddComponent: the creation tests read the camera and the log with no
    // frame in between. A terrain, a fog setting or a log capture must therefore exist before this
    // is called, while the figure, the template and the data are handed over afterwards.
    editor = GameObject::Create("Editor")->AddComponent<TerrainEditorController>();
    editor->player = figure;
    editor->wayPointObj = marker;
    data = std::make_shared<SceneData>();
    editor->SetTerrainData(data);
    return editor;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(kFrame);
  }
  Vector3 ScreenOf(Vector3 world) const { return camera->WorldToScreenPoint(world); }
  // A press and release of a mouse button over a world point, a frame each.
  void Click(int button, Vector3 world, int held = 1) {
    // The point is projected through the camera as it stands now, so move or turn the camera
    // before calling this. Screen y counts up from the bottom, as the feed expects, so nothing is
    // flipped.
    const Vector3 s = ScreenOf(world);
    engine.inputFeed().MousePos(s.x, s.y);
    engine.inputFeed().Mouse(button, true);
    // Each held frame is 1/30 second. The editor tells a short right click from a drag by this
    // time, so the default of one frame counts as short.
    Step(held);
    engine.inputFeed().Mouse(button, false);
    Step();
  }
  // The editor acts on the release, so the second frame is the one that changes the mode.
  void Press(KeyCode key) {
    engine.inputFeed().Key(key, true);
    Step();
    engine.inputFeed().Key(key, false);
    Step();
  }
  std::vector<std::string> Lines() const { return editor->Graph().Lines(); }
  Color MarkerColour(int id) const {
    GameObject* m = editor->Marker(id);
    // A missing marker gives the clear colour, which cannot pass for the white or red the tests
    // expect.
    return m ? m->GetComponent<Renderer>()->material()->color() : Color::clear();
  }
  std::vector<std::string> GuiTexts() {
    std::vector<std::string> texts;
    for (const GuiCommand& c : engine.gui().commands()) texts.push_back(c.text);
    return texts;
  }

  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;
  GameObject* figure = nullptr;
  GameObject* marker = nullptr;
  TerrainEditorController* editor = nullptr;
  std::shared_ptr<SceneData> data;
};

TEST_F(TerrainEditorControllerTest, CreationTakesOverTheMainCameraLookingStraightDownWithoutFog) {
  // Fog and the orthographic view are switched on first, so the checks below show that creation
  // turns them off.
  RenderSettings::state().fog = true;
  camera->set_orthographic(true);
  MakeEditor();

  EXPECT_EQ(TerrainEditorController::Instance.get(), editor);
  EXPECT_EQ(editor->EditorCamera(), camera);
  for (float d : camera->layerCullDistances) EXPECT_EQ(d, 2000);
  EXPECT_EQ(camera->farClipPlane(), 2000);
  // The orthographic size is set although the view is in perspective; it comes into use when F3
  // switches the projection.
  EXPECT_EQ(camera->orthographicSize(), 100);
  EXPECT_FALSE(camera->orthographic());
  EXPECT_EQ(camera->transform()->forward(), Vector3(0, -1, 0));
  EXPECT_EQ(camera->transform()->position(), Vector3(20, 30, 20)) << "no terrain: the camera stays";
  EXPECT_FALSE(RenderSettings::state().fog);
  EXPECT_EQ(editor->linecolor.normal.textColor, Color::white());
  EXPECT_EQ(editor->areacolor.normal.textColor, Color::red());
  EXPECT_EQ(editor->mode, Mode::ColliderNormal);
}

TEST_F(TerrainEditorControllerTest, AnActiveTerrainWithoutDataIsReportedAndLeavesCameraAndTerrainAlone) {
  auto* terrain = GameObject::Create("Terrain")->AddComponent<Terrain>();
  // The capture has to start before the editor is made, because the error is logged during its
  // set-up.
  logtest::CapturedLog log;
  MakeEditor();
  EXPECT_EQ(log.Count(LogType::Error, "TerrainData为空"), 1);
  EXPECT_EQ(camera->transform()->position(), Vector3(20, 30, 20));
  // 5 and 1000 are what the terrain had before the editor came; with data present the editor sets
  // 0 and 5000, as the next test shows.
  EXPECT_EQ(terrain->heightmapPixelError, 5);
  EXPECT_EQ(terrain->basemapDistance, 1000);
  EXPECT_FALSE(RenderSettings::state().fog) << "the rest of the set-up still happens";
}

TEST_F(TerrainEditorControllerTest, AnActiveTerrainPutsTheCameraOnTheGroundUnderItsMiddle) {
  auto* terrain = GameObject::Create("Terrain")->AddComponent<Terrain>();
  auto* td = Object::New<TerrainData>();
  // The middle of a 40 by 30 terrain is x 20, z 15, and its ground is at height 0, so the camera
  // drops from 30 to 0.
  td->set_size({40, 10, 30});
  terrain->terrainData = td;
  logtest::CapturedLog log;
  MakeEditor();
  EXPECT_EQ(log.Count(LogType::Error, "TerrainData"), 0);
  EXPECT_NEAR((camera->transform()->position() - Vector3(20, 0, 15)).magnitude(), 0, 1e-3);
  EXPECT_EQ(terrain->heightmapPixelError, 0);
  EXPECT_EQ(terrain->basemapDistance, 5000);
}

TEST_F(TerrainEditorControllerTest, FunctionKeysChooseTheModeOnReleaseAndOnlyTheTopDownViewIsOrthographic) {
  MakeEditor();
  // Feeds the key by hand instead of using Press, to look at the mode between the press and the
  // release.
  engine.inputFeed().Key(KeyCode::F3, true);
  Step();
  EXPECT_EQ(editor->mode, Mode::ColliderNormal) << "a held key changes nothing yet";
  engine.inputFeed().Key(KeyCode::F3, false);
  Step();
  EXPECT_EQ(editor->mode, Mode::ColliderOrth);
  EXPECT_TRUE(camera->orthographic());
  Step();
  EXPECT_NEAR(camera->transform()->position().y, 500, 1e-3) << "from the next frame, 500 above the ground under it";

  struct Case {
    KeyCode key;
    Mode mode;
  } cases[] = {{KeyCode::F4, Mode::WayPoint}, {KeyCode::F5, Mode::WayLine}, {KeyCode::F2, Mode::ColliderPlayer},
               {KeyCode::F1, Mode::ColliderNormal}};
  // The view is still orthographic from F3 when the first case runs, so F4 has to switch it back.
  // F1 comes last, which leaves the mode that the help text reports as 1.
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(editor->mode, c.mode);
    EXPECT_FALSE(camera->orthographic());
  }

  const auto help = GuiTexts();
  ASSERT_EQ(help.size(), 2u) << "no walk map areas: only the two help texts";
  EXPECT_TRUE(help[0].starts_with("F1:上帝视角编辑障碍边\r\nF2:玩家视角编辑障碍边\r\n")) << help[0];
  EXPECT_TRUE(help[0].ends_with("当前模式：1")) << help[0];
  EXPECT_EQ(help[1], "F6切换障碍边显示模式，当前模式：遮挡");
  // F6 flips only how the lines are shown; the second help text follows the flag.
  Press(KeyCode::F6);
  EXPECT_FALSE(editor->lineDepthTest);
  EXPECT_EQ(GuiTexts()[1], "F6切换障碍边显示模式，当前模式：穿透");
}

TEST_F(TerrainEditorControllerTest, WayPointClicksPlaceUnlinkAndDeleteMarkersAndTheLinkModeJoinsThem) {
  MakeEditor();
  Press(KeyCode::F4);
  const Vector3 at[] = {{12, 0, 14}, {20, 0, 26}, {28, 0, 14}};
  // Each new marker is linked to the one placed before it, so three clicks make the chain 1, 2, 3
  // with two lines. Ids start at 1 in a fresh editor.
  for (const Vector3& p : at) Click(kLeft, p);
  for (int id = 1; id <= 3; ++id) {
    GameObject* m = editor->Marker(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->name(), std::to_string(id));
    EXPECT_TRUE(m->activeSelf());
    EXPECT_NEAR((m->transform()->position() - at[id - 1]).magnitude(), 0, 1e-3) << "on the ground under the click";
    EXPECT_EQ(MarkerColour(id), Color::white());
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1,2", "2,3"}));

  // Marker 2 is an end of both lines, so unlinking it empties the graph.
  Click(kMiddle, at[1]);
  EXPECT_TRUE(Lines().empty()) << "a middle click unlinks";
  EXPECT_NE(editor->Marker(2), nullptr) << "and keeps the marker";

  Press(KeyCode::F5);
  // Linking takes two clicks. The first chooses a marker and turns it red; the second joins the
  // pair, restores the colour and clears the choice to -1.
  Click(kLeft, at[0]);
  EXPECT_EQ(editor->ClickFirst(), 1);
  EXPECT_EQ(MarkerColour(1), Color::red());
  Click(kLeft, at[1]);
  EXPECT_EQ(MarkerColour(1), Color::white());
  EXPECT_EQ(editor->ClickFirst(), -1);
  // Chooses marker 3, so that the click on empty ground has a choice to end.
  Click(kLeft, at[2]);
  Click(kLeft, {35, 0, 35});  // empty ground: the choice ends
  EXPECT_EQ(editor->ClickFirst(), -1);
  EXPECT_EQ(MarkerColour(3), Color::white());
  // Joins the second pair again, which brings back both lines that the middle click removed.
  Click(kLeft, at[1]);
  Click(kLeft, at[2]);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1,2", "2,3"}));

  Press(KeyCode::F4);
  // A right press turns the free camera to its drag angles: keep them straight down.
  editor->CameraAngleX = 90;
  editor->CameraAngleY = 0;
  Click(kRight, at[0], 20);  // held 2/3 s: a camera drag
  EXPECT_NE(editor->Marker(1), nullptr);
  // Held for one frame, 1/30 second, where the drag above took 20. Deleting marker 3 also removes
  // its line to 2.
  Click(kRight, at[2]);
  EXPECT_EQ(editor->Marker(3), nullptr) << "a short right click deletes the marker";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1,2"}));
  Click(kLeft, {20, 0, 10});
  EXPECT_NE(editor->Marker(4), nullptr) << "ids are not given again";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1,2"})) << "3 has gone, so 4 starts a chain of its own";
}

TEST_F(TerrainEditorControllerTest, SavedWayPointsStandWhereTheirMarkersAreAndLoadingReplacesTheMarkers) {
  MakeEditor();
  Press(KeyCode::F4);
  Click(kLeft, {12, 0, 14});
  Click(kLeft, {20, 0, 26});
  // Moves the object directly, so only a save that reads the marker's transform can give (22, 24).
  editor->Marker(2)->transform()->set_position({22, 0, 24});  // moved by hand

  SceneData saved;
  editor->SaveWayPoint(saved);
  ASSERT_EQ(saved.WayPoints.size(), 2u);
  EXPECT_EQ(saved.WayPoints[1], Vector2(22, 24));
  ASSERT_EQ(saved.WayLines.size(), 1u);
  // Lines are saved as positions in WayPoints, not as marker ids: ids 1 and 2 become 0 and 1.
  EXPECT_EQ(saved.WayLines[0], (std::pair<uint16_t, uint16_t>(0, 1)));

  SceneData other;
  other.WayPoints = {{5, 5}, {10, 5}, {15, 5}};
  other.WayLines = {{0, 1}, {1, 2}};
  // Taken before loading, because afterwards id 1 belongs to a new marker.
  GameObject* old = editor->Marker(1);
  editor->LoadWayPoint(other);
  EXPECT_NE(Ref<GameObject>(old).get(), nullptr) << "old markers go at the end of the frame";
  Ref<GameObject> oldRef(old);
  Step();
  EXPECT_EQ(oldRef.get(), nullptr);
  // Loaded markers take their position in the list as id, so they start at 0, and a saved line's
  // numbers can serve as ids directly.
  for (int id = 0; id < 3; ++id) {
    ASSERT_NE(editor->Marker(id), nullptr);
    EXPECT_EQ(editor->Marker(id)->name(), std::to_string(id));
    EXPECT_EQ(editor->Marker(id)->transform()->position(), Vector3(5 + 5.0f * id, 0, 5));
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,1", "1,2"}));
  Click(kLeft, {20, 0, 20});
  // Loading also sets where new ids go on: after 0 to 2 comes 3, and it is linked to the last
  // loaded marker.
  EXPECT_NE(editor->Marker(3), nullptr);
  EXPECT_EQ(Lines().back(), "2,3");
}

TEST_F(TerrainEditorControllerTest, TopDownClicksRedrawTheSelectedOutlineWhichIsDrawnOpenUntilSaved) {
  MakeEditor();
  SceneData::TerrainColliderArea area;
  area.Points = {{10, 10}, {14, 10}, {14, 14}};
  area.SetAABB();
  data->MoveAreaData = {area, area};
  Press(KeyCode::F3);
  // The selection comes first, because the redraw applies to the area selected when it begins.
  editor->SelectArea(1);
  editor->BeginEditorArea();
  const Vector3 clicks[] = {{16, 0, 16}, {24, 0, 16}, {24, 0, 24}, {16, 0, 24}};
  for (const Vector3& p : clicks) Click(kLeft, p);
  // A reference to the editor's pending outline, used only before the save ends the redraw.
  const auto& pending = editor->Edit().PendingOutline();
  ASSERT_EQ(pending.size(), 4u);
  // At orthographic size 100 the view is 200 units high, so on 1080 rows a pixel covers about 0.19
  // units. The tolerance of 0.2 is about one pixel.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR((pending[i] - Vector2(clicks[i].x, clicks[i].z)).magnitude(), 0, 0.2f);

  // This frame's lines: three open pending segments (red) and area 0 (blue, 3 sides); area 1
  // is being redrawn and is not drawn.
  DebugLines::Current().Clear();
  Step();
  int red = 0, blue = 0;
  for (const DebugLine& l : DebugLines::Current().Lines()) {
    red += l.color == Color::red();
    blue += l.color == Color::blue();
    // Outlines are drawn 0.1 above the ground at height 0.
    EXPECT_NEAR(l.start.y, 0.1f, 1e-4);
  }
  // Four pending points left open give three segments. Area 0 is closed, so its three points give
  // three sides as well.
  EXPECT_EQ(red, 3);
  EXPECT_EQ(blue, 3);

  editor->SavaArea();
  EXPECT_EQ(data->MoveAreaData[1].Points.size(), 4u);
  // The centre follows the new outline: 16 to 24 on both axes gives 20. Its y holds the world z.
  EXPECT_NEAR(data->MoveAreaData[1].CenterPosition.x, 20, 0.2f);
  EXPECT_NEAR(data->MoveAreaData[1].CenterPosition.y, 20, 0.2f);
  EXPECT_FALSE(editor->Edit().IsEditorArea());
}

TEST_F(TerrainEditorControllerTest, TheGuiNumbersShownAreasAndTheSelectedAreasPoints) {
  MakeEditor();
  SceneData::TerrainColliderArea square;
  square.Points = {{10, 10}, {14, 10}, {14, 14}, {10, 14}};
  square.SetAABB();
  SceneData::TerrainColliderArea layered = square;
  layered.AreaType = SceneData::AreaTypeEnum::MultiLayer;
  SceneData::TerrainColliderArea offScreen = square;
  // Set after SetAABB, and put out of view while the points stay in view: the area gets no number
  // in any of the cases.
  offScreen.CenterPosition = {500, 500};
  data->MoveAreaData = {square, layered, offScreen};
  editor->SelectArea(0);

  struct Case {
    int showType;
    std::vector<std::string> labels;
  } cases[] = {{0, {"1", "2", "1", "2", "3", "4"}}, {1, {"1", "1", "2", "3", "4"}}, {2, {"2", "1", "2", "3", "4"}},
               {3, {"1", "2", "3", "4"}}};
  // A number is the area's place in the whole list, so the layered area keeps its 2 even when it
  // is shown alone. The four point numbers of the selected area stay in each case, also with type
  // 3, which shows no area number.
  for (const Case& c : cases) {
    editor->SetShowType(c.showType);
    Step();
    auto texts = GuiTexts();
    // The help texts are recorded last, so cutting two entries leaves just the numbers.
    texts.resize(texts.size() - 2);  // the help texts
    EXPECT_EQ(texts, c.labels) << "ShowType " << c.showType;
  }
  // The loop ended with type 3, so the first command is the number of point 1 and not that of an
  // area.
  const GuiCommand& first = engine.gui().commands()[0];
  const Vector3 s = ScreenOf({10, 0.1f, 10});
  EXPECT_NEAR(first.rect.x, s.x, 1e-2);
  // GUI rows count down from the top, so the screen height of 1080 turns the projected y round.
  EXPECT_NEAR(first.rect.y, 1080 - s.y, 1e-2);
  EXPECT_EQ(first.rect.width, 50);
  EXPECT_EQ(first.rect.height, 20);
  EXPECT_EQ(first.style.textColor, Color::white()) << "point numbers in the line style";
}

TEST_F(TerrainEditorControllerTest, TheFreeCameraFliesAlongTheFlattenedViewAndItsPitchStopsAtStraightDown) {
  MakeEditor();
  engine.inputFeed().Key(KeyCode::W, true);
  // Three frames at 50 units a second move the camera 5 units, from z 20 to 25.
  Step(3);
  engine.inputFeed().Key(KeyCode::W, false);
  Step();
  // Looking straight down, "forward" is the camera's up: world +z.
  EXPECT_NEAR(camera->transform()->position().z, 20 + 50 * 3 * kFrame, 1e-2);

  // A drag down by 400 px would pitch 30 + 120; it stops at 90.
  engine.inputFeed().MousePos(500, 500);
  engine.inputFeed().Mouse(kRight, true);
  // The frame with the press records where the drag starts; the next one turns the camera by the
  // distance moved since.
  Step();
  engine.inputFeed().MousePos(600, 100);
  Step();
  EXPECT_EQ(editor->CameraAngleX, 90);
  // The yaw starts at 10 and gains 0.3 degrees a pixel: 100 pixels give 40. Unlike the pitch it
  // does not reach a stop here.
  EXPECT_NEAR(editor->CameraAngleY, 10 + 100 * 0.3f, 1e-3);
  engine.inputFeed().Mouse(kRight, false);
  Press(KeyCode::F1);
  EXPECT_EQ(editor->CameraAngleY, 0);
  EXPECT_EQ(camera->transform()->forward(), Vector3(0, -1, 0));
}

TEST_F(TerrainEditorControllerTest, TheWalkingFigureStopsAtAHighStepUnlessTheMiddleButtonIsHeld) {
  // A block 2 high on the building layer over x in [8, 12].
  GameObject* block = GameObject::Create("Block");
  block->set_layer(kBuildingLayer);
  // Only a top face at height 2, without sides, so it is the height of the step and not a wall
  // that stops the figure.
  block->AddComponent<MeshCollider>()->sharedMesh = Quad("block", 8, 0, 12, 40, 2);
  MakeEditor();
  Press(KeyCode::F2);
  // The orbit camera looks from yaw 10 at the figure; W walks along its flattened forward. Face +x.
  editor->CameraAngleY = -90;
  // Lets the orbit camera take the new yaw before W is pressed, as the walk follows its view.
  Step();
  engine.inputFeed().Key(KeyCode::W, true);
  Step(15);  // 5 units at 10 a second: up to the block's edge
  const float stopped = figure->transform()->position().x;
  // Without the block, 15 frames would carry the figure from x 5 to 10. The block starts at 8 and
  // lies 2 above the ground, more than a step may rise.
  EXPECT_LT(stopped, 8.1f);
  EXPECT_NEAR(figure->transform()->position().y, 0, 1e-3);
  engine.inputFeed().Mouse(kMiddle, true);
  // W is still down: six more frames are up to 2 units, enough to get well past the edge at 8.
  Step(6);
  EXPECT_GT(figure->transform()->position().x, 8.5f);
  EXPECT_NEAR(figure->transform()->position().y, 2, 1e-3) << "a free move climbs onto it";
  engine.inputFeed().Key(KeyCode::W, false);
  engine.inputFeed().Mouse(kMiddle, false);
  Step();

  // The orbit camera stands CameraDistance from the figure's head and looks at it.
  const Vector3 head = figure->transform()->position() + Vector3(0, 1.8f, 0);
  // An upper bound, so the camera may also stand nearer to the head than CameraDistance.
  EXPECT_LE((camera->transform()->position() - head).magnitude(), editor->CameraDistance + 1e-3);
  // Both vectors have length 1, so a dot product of 1 means the camera looks straight at the head.
  EXPECT_NEAR(Vector3::Dot(camera->transform()->forward(), (head - camera->transform()->position()).normalized()), 1, 1e-3);
}

TEST_F(TerrainEditorControllerTest, MeshesOfSceneObjectsBecomeAreasOwnMeshesOneEachAllMeshesTogether) {
  MakeEditor();
  auto box = [](const char* name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    go->AddComponent<MeshFilter>()->set_sharedMesh(Quad(name, -1, -1, 1, 1, 0.5f));
    return go;
  };
  GameObject* a = box("A", {10, 0, 10});
  GameObject* child = box("Child", {20, 0, 10});
  // The child is placed before it gets its parent and keeps its world place at x 20, which the
  // centre of 15 below relies on.
  child->transform()->SetParent(a->transform());
  child->SetActive(false);
  GameObject* bare = GameObject::Create("Bare");

  // The bare object and the null entry are there to be skipped without making an area.
  std::vector<GameObject*> objects{a, bare, nullptr};
  editor->CreateEveryMeshMoveData(objects);
  ASSERT_EQ(data->MoveAreaData.size(), 1u) << "one area for the one object that carries a mesh";
  EXPECT_NEAR(data->MoveAreaData[0].CenterPosition.x, 10, 1e-3) << "its child is not looked at";

  editor->CreateMeshMoveData(objects);
  ASSERT_EQ(data->MoveAreaData.size(), 2u);
  const auto& all = data->MoveAreaData[1];
  // The two meshes reach from x 9 to 11 and from 19 to 21. Together that is 9 to 21, with its
  // centre at 15.
  EXPECT_NEAR(all.CenterPosition.x, 15, 1e-3) << "the inactive child is taken too";
  // Width is half the extent: x 9 to 21 is 12 units across and gives 6.
  EXPECT_NEAR(all.AABB.Width, 6, 1e-3);
}

}  // namespace
