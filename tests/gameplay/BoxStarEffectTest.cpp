// The star-drawing chest on real bundle files and real LuaJIT: the table, the 16:9 mapping, the
// loading count, the drawing's states and timeline, the clean-up, the facade's one-at-a-time start
// and the chest camera's glow.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GameplayTestSupport.h"
#include "engine/assets/Template.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "gameplay/BoxStarEffect.h"
#include "gameplay/BoxStarEffectConfig.h"
#include "gameplay/BoxStarGlow.h"
#include "presentation/PresentationPending.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using State = BoxStarEffect::EffectState;

// The pointer record a test sets for each frame.
class ScriptedPointer : public IPresentationInput {
 public:
  SceneTouch SceneData() override { return touch; }
  SceneTouch touch;
};

std::vector<uint8_t> Png(int w, int h) {
  engine::Texture2D picture(w, h, engine::TextureFormat::RGBA32, false);
  return picture.EncodeToPNG();
}

std::string Table(const std::vector<std::string>& rows) {
  std::string text =
      "ID\tposition_list\tpoint_res_list\tbackground\topen_box\tshow_finger\tline_text\tfinger_effect\tmouse_effect\t"
      "active_effect\tline_effect\tfire_effect\tfinish_effect\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text;
}

// Row 1: three points, a box and a finger; row 2: the same without a box; rows 3 and 4 cannot be
// played; row 5 repeats its first position.
const std::string kEffects = "fx/finger.prefab\tfx/mouse.prefab\tfx/active_{0}.prefab\tfx/line.prefab\tfx/fire_{0}.prefab\tfx/finish.prefab";
const std::string kRow1 = "1\t300;400|700;200|1000;500\t7|8|9\tpaper/star.png\t1\t1\tTrace the stars\t" + kEffects;
const std::string kRow2 = "2\t300;400|700;200|1000;500\t7|8|9\tpaper/star.png\t0\t1\t\t" + kEffects;
const std::string kRow3 = "3\t300;400\t7\tpaper/star.png\t0\t1\t\t" + kEffects;
const std::string kRow4 = "4\t300;400|700;200\t7|8|9\tpaper/star.png\t0\t1\t\t" + kEffects;
const std::string kRow5 = "5\t300;400|300;400|1000;500\t7|8|9\tpaper/star.png\t0\t0\t\t" + kEffects;
// Row 6: nothing of it is in the package but the burn mask; a test hands its resources in.
const std::string kRow6 = "6\t300;400|700;200|1000;500\t17|18|19\tmissing/star.png\t0\t1\t\tmissing/a\tmissing/b\tmissing/c\tmissing/d\tmissing/e\tmissing/f";

class BoxStarEffectTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    gameplaytest::GameplayTest::SetUp();
    PresentationPending::SetInput(&pointer);
    host->luaState->DoString(R"(
      UIBoxStartEffectPanel = {SetText = function(t) calls[#calls + 1] = 'SetText:' .. t end,
                               ClosePanel = function() calls[#calls + 1] = 'ClosePanel' if on_close then on_close() end end}
      function BoxStarOptFinish() calls[#calls + 1] = 'BoxStarOptFinish' end
      function BoxStartShowItem() calls[#calls + 1] = 'BoxStartShowItem' end
    )");
    NewConfigInstance<BoxStarEffectConfig>()->LoadConfig(Table({kRow1, kRow2, kRow3, kRow4, kRow5, kRow6}));
    Single("paper/star.png", Png(1334, 750));
    Single(BoxStarEffect::kBurnMask, Png(4, 4));
    Single(BoxStarEffect::kBackdrop, Png(4, 4));
    for (int n : {7, 8, 9}) {
      // Each point picture is a quarter of the paper across and a fifth down.
      Single(std::string(BoxStarEffect::kPointFolder) + "/" + std::to_string(n) + ".png", Png(1334 / 2, 150));
      Single(std::string(BoxStarEffect::kPointFolder) + "/" + std::to_string(n) + "_light.png", Png(4, 4));
      Prefab("fx/active_" + std::to_string(n) + ".prefab", "active");
      Prefab("fx/fire_" + std::to_string(n) + ".prefab", "fire");
    }
    for (const char* name : {"finger", "mouse", "finish"}) Prefab(std::string("fx/") + name + ".prefab", name);
    engine::TemplateBuilder line("line");
    line.Component("LineRenderer");
    Single("fx/line.prefab", line.ToText());
    engine::TemplateBuilder box("chest");
    box.Component("Animation");
    box.Child("body").Component("SkinnedMeshRenderer");
    box.Child("lamp").Component("Light");
    box.Child("basic").Child("Effect_kaibaoxiang_open").Active(false);
    Single(BoxStarEffect::kBox, box.ToText());
    // Half the paper's size: the effect's cameras render every frame; the tests of sizes and hits
    // set their own screens.
    engine::Screen::SetResolution(667, 500, false);
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    mainCamera = cameraObject->AddComponent<engine::Camera>();
    mainCamera->depth = 1;
  }
  void TearDown() override {
    PresentationPending::SetInput(nullptr);
    gameplaytest::GameplayTest::TearDown();
  }

  void Prefab(const std::string& path, const std::string& name) { Single(path, engine::TemplateBuilder(name).ToText()); }

  BoxStarEffect* Start(int row) {
    UITools::StartBoxStartEffect(row);
    return BoxStarEffect::Instance.value().get();
  }
  // Steps until the effect left Ready (or 60 frames passed).
  void Loaded(BoxStarEffect* e) {
    ASSERT_TRUE(player->StepUntil([&] { return e->state != State::Ready; }, 60)) << e->LoadedCount;
  }

  // Where a paper pixel shows on the screen.
  static Vector2 ScreenOf(Vector2 tex) {
    const PaperFrame f = PaperFrame::ForScreen(engine::Screen::width(), engine::Screen::height());
    return Vector2(f.ox + tex.x / 1334 * f.Wf, f.oy + f.Hf * (1 - tex.y / 750));
  }
  // One frame with the pointer at a paper pixel.
  void Touch(Vector2 tex, bool click = false, bool raise = false) {
    pointer.touch = {click, !raise, raise, ScreenOf(tex), ScreenOf(tex)};
    Step();
    pointer.touch = {};
  }
  // Holds the pointer on a paper pixel until the line has reached it (or 120 frames).
  void HoldUntilReached(BoxStarEffect* e, Vector2 tex, int32_t point) {
    for (int i = 0; i < 120 && e->state == State::Draw; ++i) {
      Touch(tex);
      if (e->lastPoint >= point && e->LightedPointList.empty()) return;
    }
  }
  void Trace(BoxStarEffect* e) {
    Touch(e->Points()[0], true);
    ASSERT_EQ(e->state, State::Draw);
    for (int32_t k = 0; k < 3; ++k) HoldUntilReached(e, e->Points()[static_cast<std::size_t>(k)], k);
  }
  void Seconds(float s) {
    for (int frames = static_cast<int>(s * 30 + 0.5f); frames > 0; --frames) Step();
  }

  ScriptedPointer pointer;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* mainCamera = nullptr;
};

TEST_F(BoxStarEffectTest, TheTableReadsPointsNumbersAndFlags) {
  const auto points = BoxStarEffectTab::ParsePositions("100;200|300.5;400", "test");
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(points->size(), 2u);
  EXPECT_EQ((*points)[0], Vector2(100, 200));
  EXPECT_EQ((*points)[1], Vector2(300.5f, 400));
  EXPECT_EQ(BoxStarEffectTab::ParsePointNumbers("3|x|5"), (std::vector<int32_t>{3, 0, 5}));
  EXPECT_FALSE(BoxStarEffectTab::ParsePositions("", "test").has_value());
  EXPECT_FALSE(BoxStarEffectTab::ParsePointNumbers("").has_value());

  // Bad items are skipped with a warning, the good ones kept.
  warnings.clear();
  const auto mixed = BoxStarEffectTab::ParsePositions("1;2|7|a;3|4;5", "row 9");
  EXPECT_EQ(mixed, (std::vector<Vector2>{Vector2(1, 2), Vector2(4, 5)}));
  EXPECT_EQ(warnings.size(), 2u);

  struct Case {
    const char* cell;
    bool open;
  };
  for (const Case& c : {Case{"1", true}, Case{"True", true}, Case{"true", true}, Case{"0", false}, Case{"yes", false},
                        Case{"", false}}) {
    auto table = NewConfigInstance<BoxStarEffectConfig>();
    table->LoadConfig("ID\topen_box\r\n1\t" + std::string(c.cell) + "\r\n");
    ASSERT_TRUE(table->GetTab(1)) << c.cell;
    EXPECT_EQ(table->GetTab(1)->IsOpenBox, c.open) << c.cell;
  }
}

TEST_F(BoxStarEffectTest, TheSixteenByNineAreaMapsTexturePixelsToScreenAndWorld) {
  engine::Screen::SetResolution(2436, 1125, false);
  const PaperFrame f = PaperFrame::ForScreen(2436, 1125);
  EXPECT_EQ(f.Wf, 2000);
  EXPECT_EQ(f.Hf, 1125);
  EXPECT_EQ(f.ox, 218);
  EXPECT_EQ(f.oy, 0);
  EXPECT_EQ(BoxStarEffect::ScreenToTexturePos(Vector2(218, 1125), 1334, 750), Vector2(0, 0));
  EXPECT_EQ(BoxStarEffect::TextureToWorldPos(Vector2(0, 0), 1334, 750), Vector3(-1000, 562.5f, 1000));
  EXPECT_EQ(BoxStarEffect::ScreenToWorldPos(Vector2(218, 1125), 1334, 750), Vector3(-1000, 562.5f, 1000));

  // The quads: on 2436 x 1125 the paper is 2000 x 1125 and the backdrop 2436 x 1125; on 1334 x
  // 1000 the paper is 1334 x 750.
  auto size = [](engine::Mesh* m) {
    const auto& v = m->vertices();
    return Vector2(v[3].x - v[0].x, v[3].y - v[0].y);
  };
  BoxStarEffect* wide = Start(1);
  ASSERT_TRUE(wide);
  EXPECT_EQ(size(wide->BackGroundMesh.get()), Vector2(2000, 1125));
  EXPECT_EQ(size(wide->BoxBackGroundMesh.get()), Vector2(2436, 1125));
  EXPECT_TRUE(wide->effectCamera->orthographic());
  EXPECT_EQ(wide->effectCamera->orthographicSize(), 562);
  EXPECT_EQ(wide->effectCamera->depth, 4);
  EXPECT_EQ(wide->boxCamera->depth, 3);
  EXPECT_FALSE(wide->effectCamera->enabled());
  UITools::EndBoxStartEffect();
  engine::Screen::SetResolution(1334, 1000, false);
  BoxStarEffect* tall = Start(1);
  EXPECT_EQ(size(tall->BackGroundMesh.get()), Vector2(1334, 750));
  Loaded(tall);
  // A point picture half as wide as the paper gives an overlay half as wide as the paper quad.
  ASSERT_TRUE(tall->pointLightList.at(0).get());
  EXPECT_EQ(size(tall->pointLightList.at(0)->GetComponent<engine::MeshFilter>()->sharedMesh()), Vector2(667, 150));
}

TEST_F(BoxStarEffectTest, TouchesHitWithinFiftyTexturePixelsAndARepeatedPositionCountsAsTheNext) {
  engine::Screen::SetResolution(1334, 1000, false);  // one screen pixel a paper pixel
  BoxStarEffect* e = Start(5);
  Loaded(e);
  const Vector2 p0 = e->Points()[0];
  EXPECT_EQ(e->GetPoint(ScreenOf(Vector2(p0.x + 49, p0.y)), 0, -1), 0);
  EXPECT_EQ(e->GetPoint(ScreenOf(Vector2(p0.x + 50, p0.y)), 0, -1), -1);
  EXPECT_EQ(e->GetPoint(ScreenOf(Vector2(p0.x, p0.y - 49)), 0, -1), 0);
  // Points 0 and 1 share a position: once 0 is reached the same touch is point 1.
  EXPECT_EQ(e->GetPoint(ScreenOf(p0), 1, 0), 1);
  EXPECT_EQ(e->GetPoint(ScreenOf(p0), 5, -1), 0);  // neither next nor last: the lowest index
  Touch(p0, true);
  Touch(p0);
  EXPECT_EQ(e->lastPoint, 0);
  Touch(p0);
  EXPECT_EQ(e->lastPoint, 1);
  EXPECT_EQ(e->state, State::Draw);
}

TEST_F(BoxStarEffectTest, ReadyWaitsForEveryResourceInAnyOrder) {
  // Driven by hand: a row's resources arrive shuffled; the effect leaves Ready on the last one.
  for (int row : {1, 2}) {
    BoxStarEffect* e = Start(row);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ResourcesNeeded(), row == 1 ? 3 * 3 + 8 : 3 * 3 + 6);
    UITools::EndBoxStartEffect();
    Step();
  }
  // Real loads of row 1: 17 arrivals, the finger's place taken by its effect.
  BoxStarEffect* e = Start(1);
  EXPECT_EQ(e->state, State::Ready);
  Loaded(e);
  EXPECT_EQ(e->LoadedCount, 17);
  EXPECT_EQ(e->state, State::Teach);
  EXPECT_TRUE(e->effectCamera->enabled());
  EXPECT_TRUE(e->BackGround->activeSelf());
  EXPECT_EQ(e->BackGroundMat->GetTexture("_MainTex"), e->BackGroundTex.get());
  EXPECT_EQ(e->Box->layer(), 28);
  EXPECT_EQ(e->Box->transform()->position(), Vector3(-9999.5f, -22.5f, 120.9f));
  EXPECT_TRUE(e->boxCameraGlow->HasShowObjects());
  UITools::EndBoxStartEffect();
  Step();

  // Row 6 by hand in a shuffled order: the box's two are not needed.
  BoxStarEffect* h = Start(6);
  std::vector<std::pair<BoxStarEffect::Resource, int32_t>> order;
  using R = BoxStarEffect::Resource;
  for (R r : {R::Paper, R::BurnMask, R::Finger, R::Line, R::Mouse, R::Finish}) order.emplace_back(r, 0);
  for (int32_t i = 0; i < 3; ++i)
    for (R r : {R::Active, R::Fire, R::PointPicture, R::PointGlow}) order.emplace_back(r, i);
  std::mt19937 shuffle(7);
  std::shuffle(order.begin() + 1, order.end(), shuffle);
  // The paper first (the point pictures wait for it), each point's glow after its picture.
  std::stable_partition(order.begin() + 1, order.end(), [](auto& x) { return x.first != R::PointGlow; });
  auto* paper = engine::Object::New<engine::Texture2D>(1334, 750);
  auto* tile = engine::Object::New<engine::Texture2D>(667, 150);
  auto* fx = engine::GameObject::Create("fx");
  for (const auto& [kind, index] : order) {
    engine::Object* asset = kind == R::Paper ? static_cast<engine::Object*>(paper)
                            : kind == R::BurnMask || kind == R::PointPicture || kind == R::PointGlow
                                ? static_cast<engine::Object*>(tile)
                                : fx;
    EXPECT_EQ(h->state, State::Ready);
    h->OnLoaded(kind, index, asset);
    h->OnLoaded(kind, index, nullptr);  // a failed load counts nothing
    Step();
  }
  Step();
  EXPECT_EQ(h->LoadedCount, 15);
  EXPECT_EQ(h->state, State::Teach);
}

TEST_F(BoxStarEffectTest, ClosingInReadyDestroysWhatArrivedAndLaterArrivalsCreateNothing) {
  BoxStarEffect* e = Start(1);
  engine::Ref<engine::GameObject> effectCam(e->effectCamera->gameObject()), paperQuad(e->BackGround);
  // A few frames: some resources are in, not all.
  Step(2);
  ASSERT_EQ(e->state, State::Ready);
  ASSERT_LT(e->LoadedCount, e->ResourcesNeeded());
  std::vector<engine::Ref<engine::GameObject>> arrived{e->Finger, e->LineEffect, e->MouseEffect};
  const engine::Ref<BoxStarEffect> ref(e);
  UITools::EndBoxStartEffect();
  EXPECT_FALSE(BoxStarEffect::Instance.value().get());
  Step(30);
  EXPECT_FALSE(ref.get());
  EXPECT_FALSE(effectCam.get());
  EXPECT_FALSE(paperQuad.get());
  for (const auto& a : arrived) EXPECT_FALSE(a.get());
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(BoxStarEffectTest, UnplayableRowsAreRefusedWithAnError) {
  for (int row : {3, 4, 99}) {
    errors.clear();
    BoxStarEffect* e = Start(row);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->Tab);
    EXPECT_EQ(errors.size(), 1u) << row;
    Step(10);
    EXPECT_EQ(e->state, State::Ready);
    EXPECT_EQ(e->LoadedCount, 0);
    EXPECT_FALSE(e->effectCamera->enabled());
    UITools::EndBoxStartEffect();
    Step();
  }
}

TEST_F(BoxStarEffectTest, ASecondStartClosesTheRunningEffect) {
  BoxStarEffect* first = Start(1);
  Loaded(first);
  const engine::Ref<engine::Camera> firstCamera(first->effectCamera);
  BoxStarEffect* second = Start(2);
  ASSERT_NE(first, second);
  Step();
  EXPECT_FALSE(firstCamera.get());
  EXPECT_EQ(BoxStarEffect::Instance.value().get(), second);
  UITools::EndBoxStartEffect();
  Step();
  EXPECT_FALSE(BoxStarEffect::Instance.value().get());
  UITools::EndBoxStartEffect();  // nothing alive: nothing happens
}

TEST_F(BoxStarEffectTest, AWrongPointRestartsTheDrawingAndLiftingReturnsToTheDemonstration) {
  BoxStarEffect* e = Start(2);
  Loaded(e);
  ASSERT_EQ(e->state, State::Teach);
  // An empty record is no touch: the demonstration goes on.
  Step(3);
  EXPECT_EQ(e->state, State::Teach);
  EXPECT_TRUE(e->Finger->activeSelf());

  Touch(e->Points()[0], true);
  ASSERT_EQ(e->state, State::Draw);
  EXPECT_FALSE(e->Finger->activeSelf());
  HoldUntilReached(e, e->Points()[0], 0);
  EXPECT_EQ(e->lastPoint, 0);
  EXPECT_EQ(e->DrawEffectList.size(), 3u);  // light-up, line, flame
  // P[2] while P[1] is due: the drawing restarts and what was drawn retires.
  Touch(e->Points()[2]);
  EXPECT_EQ(e->state, State::Draw);
  EXPECT_EQ(e->lastPoint, -1);
  EXPECT_TRUE(e->DrawEffectList.empty());
  EXPECT_EQ(e->DeleteEffectList.size(), 3u);
  EXPECT_EQ(e->DeleteEffectTime, engine::Time::time());
  // Retired copies fade for a second and go.
  Seconds(1.1f);
  EXPECT_TRUE(e->DeleteEffectList.empty());
  EXPECT_EQ(e->DeleteEffectTime, BoxStarEffect::kNever);

  // Halfway to P[1] the finger lifts: back to the demonstration at P[0], at once.
  HoldUntilReached(e, e->Points()[0], 0);
  Touch(e->Points()[1]);
  Touch(e->Points()[1]);
  ASSERT_FALSE(e->LightedPointList.empty());
  Touch(e->Points()[1], false, true);
  EXPECT_EQ(e->state, State::Teach);
  EXPECT_EQ(e->CurTexPos, e->Points()[0]);
  Step();
  EXPECT_TRUE(e->Finger->activeSelf());
  EXPECT_NE(e->CurTexPos, e->Points()[0]);
}

TEST_F(BoxStarEffectTest, TheLastPointFinishesBurnsThePaperAndOpensTheChestOnTime) {
  // A small screen: from Ready on the chest camera renders its glow every frame.
  engine::Screen::SetResolution(320, 240, false);
  BoxStarEffect* e = Start(1);
  Loaded(e);
  TakeCalls();
  Trace(e);
  ASSERT_EQ(e->state, State::FinishEffect);
  const float finishedAt = e->stateStartTime;
  EXPECT_EQ(TakeCalls(), "BoxStarOptFinish");
  EXPECT_TRUE(e->FinishEffect->activeSelf());
  EXPECT_EQ(e->FinishEffect->transform()->position(), Vector3(0, 0, 100));
  EXPECT_EQ(e->DeletePointLightTime, finishedAt);

  ASSERT_TRUE(player->StepUntil([&] { return e->state == State::PaperEffect; }, 200));
  EXPECT_NEAR(e->stateStartTime - finishedAt, 2.5f, 0.05f);
  EXPECT_EQ(TakeCalls(), "SetText:");
  // The point glows have faded out.
  for (const auto& [i, overlay] : e->pointLightList) EXPECT_FALSE(overlay->activeSelf());
  Seconds(1);
  EXPECT_NEAR(e->BackGroundMat->GetFloat("_DissTime"), 1.3f * 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(e->BackGroundMat->GetFloat("_DissRange"), 0.3f);
  ASSERT_TRUE(player->StepUntil([&] { return e->state == State::BoxOpen; }, 200));
  const float openedAt = e->stateStartTime;
  EXPECT_NEAR(openedAt - finishedAt, 4.5f, 0.05f);
  EXPECT_LE(e->BackGroundMat->GetFloat("_DissTime"), 0);
  EXPECT_TRUE(e->Box->transform()->Find("basic/Effect_kaibaoxiang_open")->gameObject()->activeSelf());
  ASSERT_TRUE(player->StepUntil([&] { return e->ItemPromptShow; }, 400));
  EXPECT_NEAR(engine::Time::time() - openedAt, 5.5f, 0.05f);
  EXPECT_EQ(TakeCalls(), "BoxStartShowItem");
  ASSERT_TRUE(player->StepUntil([&] { return e->state == State::Finish; }, 400));
  EXPECT_NEAR(engine::Time::time() - openedAt, 7, 0.05f);
  Step(30);
  EXPECT_EQ(TakeCalls(), "");  // the reward call once; Finish waits for the close
}

TEST_F(BoxStarEffectTest, ARowWithoutABoxAsksThePanelToCloseEveryFrameAfterTheBurn) {
  BoxStarEffect* e = Start(2);
  EXPECT_EQ(e->boxCamera->clearFlags, engine::CameraClearFlags::Depth);
  EXPECT_FALSE(e->BoxBackGround->activeSelf());
  EXPECT_FALSE(e->boxCameraGlow->enabled());
  Loaded(e);
  Trace(e);
  ASSERT_EQ(e->state, State::FinishEffect);
  TakeCalls();
  Seconds(4.4f);
  EXPECT_EQ(TakeCalls(), "SetText:");
  Seconds(0.2f);
  Step(3);
  EXPECT_EQ(e->state, State::PaperEffect);
  const std::string calls = TakeCalls();
  EXPECT_GE(std::count(calls.begin(), calls.end(), 'C'), 3) << calls;
  EXPECT_EQ(calls.find_first_not_of("ClosePanel "), std::string::npos) << calls;
  // The panel's close ends it.
  host->luaState->DoString("on_close = function() UITools.Instance:EndBoxStartEffect() end");
  Step(2);
  EXPECT_FALSE(BoxStarEffect::Instance.value().get());
}

TEST_F(BoxStarEffectTest, TheGlowWorksAtAnEighthOfTheScreenAndPassesThroughWithoutMeshes) {
  engine::Screen::SetResolution(1334, 750, false);
  auto* holder = engine::GameObject::Create("chest camera");
  holder->AddComponent<engine::Camera>()->set_enabled(false);
  auto* glow = holder->AddComponent<BoxStarGlow>();
  ASSERT_TRUE(glow->camera_.get());
  glow->onecolorshader = engine::Object::New<engine::Shader>(BoxStarGlow::kGlowShader);
  EXPECT_EQ(glow->camera_->farClipPlane(), 1000);
  EXPECT_EQ(glow->camera_->cullingMask, 1 << 21);
  auto* source = engine::RenderTexture::GetTemporary(1334, 750);
  auto* destination = engine::RenderTexture::GetTemporary(1334, 750);
  const int out = engine::RenderTexture::temporariesOut();
  glow->OnRenderImage(source, destination);
  EXPECT_FALSE(glow->matadd->GetTexture("_AddTex"));
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), out);

  auto* mesh = engine::GameObject::Create("mesh");
  mesh->set_layer(28);
  glow->SetShowObjects({mesh->AddComponent<engine::SkinnedMeshRenderer>()});
  glow->OnRenderImage(source, destination);
  engine::Texture* blurred = glow->matadd->GetTexture("_AddTex");
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->width(), 166);
  EXPECT_EQ(blurred->height(), 93);
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), out);  // both given back
  EXPECT_EQ(mesh->layer(), 28);                             // moved back after the glow render
  engine::RenderTexture::ReleaseTemporary(source);
  engine::RenderTexture::ReleaseTemporary(destination);
}

}  // namespace
