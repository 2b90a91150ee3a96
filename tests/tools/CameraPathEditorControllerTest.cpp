#include "tools/editors/CameraPathEditorController.h"

#include <gtest/gtest.h>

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
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "EditorTestScene.h"

using namespace engine;
using editors::CameraFollowData;
using editors::CameraPathEditorController;
using Mode = CameraPathEditorController::Mode;
using Links = std::vector<std::string>;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr int kPlayerLayer = 14;
constexpr int kLeft = 0, kMiddle = 2;

// A camera-path editor scene: flat ground at height 0 over [0, 40] x [0, 40] on the terrain layer,
// a main camera 30 above its middle, a figure and an inactive marker template on the player layer.
class CameraPathEditorControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edittest::MakeFlatGround();
    camera = edittest::MakeMainCamera({20, 30, 20});

    figure = GameObject::Create("Figure");
    figure->transform()->set_position({5, 0, 5});

    marker = GameObject::Create("WayPointMarker");
    marker->set_layer(kPlayerLayer);
    marker->AddComponent<SphereCollider>()->center = {0, 0.5f, 0};
    marker->AddComponent<MeshRenderer>()->set_sharedMaterial(Object::New<Material>(Object::New<Shader>("Marker")));
    marker->SetActive(false);
  }

  CameraPathEditorController* MakeEditor() {
    editor = GameObject::Create("Editor")->AddComponent<CameraPathEditorController>();
    editor->player = figure;
    editor->wayPointObj = marker;
    editor->SetData(&graph);
    return editor;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(kFrame);
  }
  void Click(int button, Vector3 world) {
    const Vector3 s = camera->WorldToScreenPoint(world);
    engine.inputFeed().MousePos(s.x, s.y);
    engine.inputFeed().Mouse(button, true);
    Step();
    engine.inputFeed().Mouse(button, false);
    Step();
  }
  void Press(KeyCode key) {
    engine.inputFeed().Key(key, true);
    Step();
    engine.inputFeed().Key(key, false);
    Step();
  }
  Links Lines() const { return editor->Graph().Lines(); }

  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;
  GameObject* figure = nullptr;
  GameObject* marker = nullptr;
  CameraPathEditorController* editor = nullptr;
  CameraFollowData graph;
};

}  // namespace

TEST_F(CameraPathEditorControllerTest, PlacedPointsLinkOneWayAndDrawRedToTheMiddleThenGreen) {
  // A terrain without data is no error here.
  GameObject::Create("Terrain")->AddComponent<Terrain>();
  logtest::CapturedLog log;
  MakeEditor();
  EXPECT_EQ(log.Count(LogType::Error, ""), 0);
  EXPECT_EQ(CameraPathEditorController::Instance.get(), editor);

  Press(KeyCode::F4);
  ASSERT_EQ(editor->mode, Mode::WayPoint);
  Click(kLeft, {10, 0, 10});
  Click(kLeft, {20, 0, 10});
  EXPECT_EQ(Lines(), Links{"1,2"});
  ASSERT_NE(editor->Marker(1), nullptr);
  ASSERT_NE(editor->Marker(2), nullptr);

  DebugLines::Current().Clear();
  Step();
  int red = 0, green = 0;
  for (const DebugLine& l : DebugLines::Current().Lines()) {
    if (l.color == Color::red()) {
      ++red;
      EXPECT_NEAR(l.start.x, 10, 1e-3);
      EXPECT_NEAR(l.end.x, 15, 1e-3);
    }
    if (l.color == Color::green()) {
      ++green;
      EXPECT_NEAR(l.start.x, 15, 1e-3);
      EXPECT_NEAR(l.end.x, 20, 1e-3);
    }
    EXPECT_NEAR(l.start.y, 0.1f, 1e-4);
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 1);

  // The way back is refused while the way there exists; the middle button unlinks nothing.
  editor->AddWayPointLines(2, 1);
  Click(kMiddle, {10, 0.5f, 10});
  EXPECT_EQ(Lines(), Links{"1,2"});

  // In the link mode the first end chosen is the start.
  Click(kLeft, {30, 0, 10});
  Press(KeyCode::F5);
  Click(kLeft, {30, 0.5f, 10});
  Click(kLeft, {10, 0.5f, 10});
  EXPECT_EQ(Lines(), (Links{"1,2", "2,3", "3,1"}));

  // Only the help texts are shown.
  Step();
  int texts = 0;
  for (const GuiCommand& c : engine.gui().commands()) texts += !c.text.empty();
  EXPECT_EQ(texts, 2);
}

TEST_F(CameraPathEditorControllerTest, SavePointFillsTheGraphWithTheMarkersIdsAndLinks) {
  MakeEditor();
  Press(KeyCode::F4);
  for (float x : {10.0f, 20.0f, 30.0f, 35.0f, 5.0f}) Click(kLeft, {x, 0, 10});
  // A short right click destroys point 3 and its links; 4 and 5 keep theirs. (A right press also
  // turns the free camera to its drag angles: straight down here.)
  editor->CameraAngleX = 90;
  editor->CameraAngleY = 0;
  Click(1, {30, 0.5f, 10});
  ASSERT_EQ(Lines(), (Links{"1,2", "4,5"}));
  editor->Marker(5)->transform()->set_position({6, 0, 12});  // moved by hand

  graph.AddPoint({99, 99}, 0);  // replaced
  editor->SavePoint(graph);
  std::vector<uint16_t> ids;
  for (const auto& p : graph.mPointList()) ids.push_back(p->Index);
  EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 4, 5}));
  EXPECT_EQ(graph.getPoint(5)->Position.y, 12.0f);
  ASSERT_EQ(graph.getPoint(1)->NextPoints.size(), 1u);
  EXPECT_EQ(graph.getPoint(1)->NextPoints[0]->Index, 2);
  EXPECT_EQ(graph.getPoint(5)->PrevPoints[0]->Index, 4);
}

TEST_F(CameraPathEditorControllerTest, AfterLoadingTheNextPointTakesOnePastTheGreatestId) {
  MakeEditor();
  for (int i = 1; i <= 4; ++i) graph.AddPoint({i * 5.0f, 10}, 0);
  for (uint16_t i = 1; i < 4; ++i) graph.AddLine(i, i + 1);
  editor->LoadPoint(graph);
  EXPECT_EQ(Lines(), (Links{"1,2", "2,3", "3,4"}));
  Press(KeyCode::F4);
  Click(kLeft, {30, 0, 30});
  EXPECT_EQ(Lines(), (Links{"1,2", "2,3", "3,4", "4,5"}));

  // Ids with gaps: the next is past the greatest, not the count plus one.
  CameraFollowData gaps;
  gaps.AddPoint({5, 5}, 1);
  gaps.AddPoint({10, 5}, 2);
  gaps.AddPoint({15, 5}, 5);
  gaps.AddLine(2, 5);
  editor->LoadPoint(gaps);
  Step();  // the old markers go at the end of the frame
  EXPECT_EQ(editor->Marker(3), nullptr);
  ASSERT_NE(editor->Marker(5), nullptr);
  Click(kLeft, {30, 0, 30});
  EXPECT_EQ(Lines(), (Links{"2,5", "5,6"}));
  EXPECT_TRUE(editor->Graph().IsRegistered(6));
  EXPECT_EQ(editor->Graph().Points().size(), 4u);
}

TEST_F(CameraPathEditorControllerTest, TheFigureMovesOnlyWithTheMiddleButtonHeld) {
  MakeEditor();
  Press(KeyCode::F2);
  ASSERT_EQ(editor->mode, Mode::ColliderPlayer);
  const Vector3 start = figure->transform()->position();
  engine.inputFeed().Key(KeyCode::D, true);
  Step(10);
  EXPECT_EQ(figure->transform()->position(), start) << "W/A/S/D only turn the figure";
  engine.inputFeed().Mouse(kMiddle, true);
  Step(10);
  engine.inputFeed().Mouse(kMiddle, false);
  engine.inputFeed().Key(KeyCode::D, false);
  Step();
  EXPECT_GT((figure->transform()->position() - start).magnitude(), 1.0f);
}
