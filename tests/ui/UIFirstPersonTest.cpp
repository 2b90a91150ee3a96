/*
 * Runs the first-person aim panel against a fake camera and checks its scale points, cross-hair,
 * script calls and mask blur. SetUp builds the panel's template and installs the camera and a Lua
 * table that logs calls; Open then loads the panel, and each Turn sets the angles and runs one
 * frame. The panel reacts to a change of angle between frames, so a test has to move the camera
 * before it can expect a new reading. Closing takes effect in the Step after ClosePanel.
 */
#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "toolkit/UILabel.h"
#include "ui/UIFirstPerson.h"
#include "ui/UiPorts.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The half-ranges of 30 make each scale span 60 degrees, from -30 to 30, which the worked values
// in the tests build on.
struct FakeCamera : IFollowCamera {
  bool exists = true;
  float x = 0, y = 0, halfX = 30, halfY = 30;
  bool Exists() override { return exists; }
  float CameraAngleX() override { return x; }
  float CameraAngleY() override { return y; }
  float FirstPersonAngleX() override { return halfX; }
  float FirstPersonAngleY() override { return halfY; }
};

// The aim panel's template: the eleven named parts, some nested, with the vertical scale from
// (−200, −100) to (−200, 100) and the horizontal one from (−100, −200) to (100, −200).
class UIFirstPersonTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    engine::TemplateBuilder b("UIFirstPersonRoot");
    b.Component("UIPanel");
    auto& cross = b.Child("Cross");
    for (const char* part : {"Center", "Left", "Right"}) cross.Child(part).Component("UISprite");
    b.Child("Lb").Position(-200, -100, 0);
    b.Child("Lu").Position(-200, 100, 0);
    b.Child("Bl").Position(-100, -200, 0);
    b.Child("Br").Position(100, -200, 0);
    b.Child("Lpoint").Child("Lpointlb").Component("UILabel");
    b.Child("Bpoint").Child("Bpointlb").Component("UILabel");
    Single("GUIResource/UIPanel/UIFirstPerson.prefab", b.ToText());
    UiPorts::SetFollowCamera(&camera);
    // The script functions append to the same call log as the panel events, so a single comparison
    // checks the order of both. This has to run before Open, as the panel calls OnOpen while
    // opening.
    host->luaState->DoString(R"(
      UIFirstPersonPanel = {
        OnOpen = function(go, cmd) calls[#calls + 1] = 'UIFirstPerson.OnOpen(' .. go.name .. ',' .. cmd .. ')' end,
        OnLoadFinish = function() calls[#calls + 1] = 'UIFirstPerson.OnLoadFinish' end,
        OnClose = function() calls[#calls + 1] = 'UIFirstPerson.OnClose' end,
      }
      function OnFpsStateChange(on) calls[#calls + 1] = 'Fps:' .. tostring(on) end
    )");
  }

  UIFirstPerson* Open() {
    OpenLoaded(UIFirstPerson::kPanelName, "seat");
    auto* p = dynamic_cast<UIFirstPerson*>(ui->GetPanel(UIFirstPerson::kPanelName));
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer. The callers therefore assert on the result themselves
    // before using it.
    EXPECT_NE(p, nullptr) << "the panel manager makes the native class";
    return p;
  }
  // Turns the camera and runs the frame in which the panel sees it.
  void Turn(float x, float y = 0) {
    camera.x = x;
    camera.y = y;
    Step();
  }
  static Vector3 At(const engine::Ref<GameObject>& go) { return go->transform()->position(); }
  static const std::string& Text(const engine::Ref<toolkit::UILabel>& l) { return l->text(); }
  static float ScaleOf(const engine::Ref<GameObject>& go) { return go->transform()->localScale().x; }

  FakeCamera camera;
};

TEST_F(UIFirstPersonTest, ThePointsFollowTheAnglesAndTheReadingsCountFromTheMiddle) {
  camera.x = 5;
  UIFirstPerson* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->LeftPoint && p->LeftPointLable && p->LeftBottomPosition && p->BottomPointLable);
  const Vector3 lb = At(p->LeftBottomPosition), lu = At(p->LeftUpPosition);
  struct Case {
    float angle;
    Vector3 at;
    const char* reading;
  };
  // The place along the scale is (angle + 30) / 60 and the reading is its distance from the
  // middle, doubled, times 300. For -15 that is 0.25, a quarter of the way up, and 0.25 × 2 × 300
  // = 150. For 45 it is 1.25, held at 1, which reads 300.
  const Case cases[] = {
      {-30, lb, "300"},
      {-15, Vector3::Lerp(lb, lu, 0.25f), "150"},
      {0, Vector3::Lerp(lb, lu, 0.5f), "0"},
      {45, lu, "300"},  // beyond the range: held at the end
      {30, lu, "300"},
  };
  for (const Case& k : cases) {
    Turn(k.angle);
    EXPECT_EQ(At(p->LeftPoint), k.at) << k.angle;
    EXPECT_EQ(Text(p->LeftPointLable), k.reading) << k.angle;
  }
  Turn(30, 15);  // v = 0.75: three quarters along, half of 500
  EXPECT_EQ(At(p->BottomPoint), Vector3(50, -200, 0));
  EXPECT_EQ(Text(p->BottomPointLable), "250");
  // -60 gives -0.5, held at 0: the point rests at the left end and the reading is the full 500.
  Turn(30, -60);
  EXPECT_EQ(At(p->BottomPoint), Vector3(-100, -200, 0));
  EXPECT_EQ(Text(p->BottomPointLable), "500");
}

TEST_F(UIFirstPersonTest, TheCrossHairWidensOnATurnAndShrinksBackAtRest) {
  UIFirstPerson* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ScaleOf(p->Center), 1);
  Turn(0.001f);  // not a turn
  EXPECT_EQ(ScaleOf(p->Center), 1);
  // The label is still empty because the points and readings, like the cross-hair, wait for a real
  // turn.
  EXPECT_EQ(Text(p->LeftPointLable), "");
  Turn(0.5f);
  for (const auto* part : {&p->Center, &p->LeftCircle, &p->RightCircle}) EXPECT_FLOAT_EQ(ScaleOf(*part), 1.3f);
  // Fifteen frames make half a second, so a frame lasts 1/30 s. The scale falls by 0.3 a second:
  // 1.3 - 0.15 = 1.15 here, 1 after the next fifteen, and no lower after that.
  Step(15);  // 0.5 s of rest
  EXPECT_NEAR(ScaleOf(p->LeftCircle), 1.15f, 1e-4);
  EXPECT_NEAR(p->circleScale, 1.15f, 1e-4);
  Step(15);
  EXPECT_FLOAT_EQ(ScaleOf(p->RightCircle), 1);
  Step(5);
  EXPECT_FLOAT_EQ(ScaleOf(p->Center), 1);
  // A turn in every frame holds it wide.
  for (int i = 1; i <= 10; ++i) Turn(0.5f + i);
  EXPECT_FLOAT_EQ(ScaleOf(p->Center), 1.3f);
}

TEST_F(UIFirstPersonTest, TheLuaSideHearsOfTheOpenAndTheCloseAndTheBlurRunsOnce) {
  IMaskBlur& blur = UiPorts::MaskBlur();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(blur.begun, 1);
  EXPECT_EQ(blur.ended, 0);
  EXPECT_EQ(blur.lastMask, "GUIResource/UITexture/PostProcessTextures/MaskBlurForAim.png");
  EXPECT_EQ(Calls(), "UIFirstPerson.OnOpen(UIFirstPerson,seat) BeforeOpen:UIFirstPerson UIFirstPerson.OnLoadFinish "
                     "Open:UIFirstPerson Fps:true");
  ClearCalls();
  Step(3);
  ui->ClosePanel(UIFirstPerson::kPanelName);
  Step();
  EXPECT_EQ(Calls(), "UIFirstPerson.OnClose Closed:UIFirstPerson Fps:false");
  EXPECT_EQ(blur.begun, 1);
  EXPECT_EQ(blur.ended, 1);
  EXPECT_FALSE(ui->IsPanelOpen(UIFirstPerson::kPanelName));
}

TEST_F(UIFirstPersonTest, AFailingCloseScriptStillEndsTheBlur) {
  ASSERT_NE(Open(), nullptr);
  // The script is replaced after the panel has opened, so the failure can come from the close
  // alone.
  host->luaState->DoString("UIFirstPersonPanel.OnClose = function() error('close failed') end");
  ui->ClosePanel(UIFirstPerson::kPanelName);
  Step();
  EXPECT_EQ(UiPorts::MaskBlur().ended, 1);
  EXPECT_TRUE(HasError("close failed"));
  EXPECT_EQ(Calls().find("Fps:false"), std::string::npos) << "the calls after the failure do not run";
}

TEST_F(UIFirstPersonTest, AZeroHalfRangeKeepsThePointsInTheMiddleAndLogsOnce) {
  camera.halfX = camera.halfY = 0;
  // Opening at angle 1 makes the following Turn(0, 0) a real change, without which the panel would
  // not work out its points.
  camera.x = 1;
  UIFirstPerson* p = Open();
  ASSERT_NE(p, nullptr);
  const Vector3 middle = Vector3::Lerp(At(p->LeftBottomPosition), At(p->LeftUpPosition), 0.5f);
  Turn(0, 0);  // 0 ÷ 0 on both scales
  EXPECT_EQ(At(p->LeftPoint), middle);
  EXPECT_EQ(Text(p->LeftPointLable), "0");
  EXPECT_EQ(Text(p->BottomPointLable), "0");
  Turn(0, 0.5f);  // the vertical one is still 0 ÷ 0; the horizontal one is infinite and clamps
  EXPECT_EQ(At(p->BottomPoint), At(p->BottomRightPosition));
  EXPECT_EQ(Text(p->BottomPointLable), "500");
  int logged = 0;
  // The comparison yields a bool that adds 1 for each matching message. Two zero-range frames have
  // run by now, and still one message is expected.
  for (const std::string& e : errors) logged += e.find("half-range is 0") != std::string::npos;
  EXPECT_EQ(logged, 1);

  EXPECT_EQ(UIFirstPerson::ScaleBlend(0, 0), 0.5f);
  EXPECT_EQ(UIFirstPerson::ScaleReading(std::numeric_limits<float>::infinity(), 300), 300);
  EXPECT_EQ(UIFirstPerson::ScaleReading(-std::numeric_limits<float>::infinity(), 300), 300);
  // (0.5 - 0.4999) × 2 × 300 is about 0.06, which is cut to 0.
  EXPECT_EQ(UIFirstPerson::ScaleReading(0.4999f, 300), 0) << "taken toward zero";
}

TEST_F(UIFirstPersonTest, AMissingCameraManagerIsALoggedFailureOfEachFrame) {
  ASSERT_NE(Open(), nullptr);
  // Dropping the errors from opening leaves just those of the three frames below, one for each.
  errors.clear();
  camera.exists = false;
  Step(3);
  int failures = 0;
  for (const std::string& e : errors) failures += e.find("CameraManager.Instance does not exist") != std::string::npos;
  EXPECT_EQ(failures, 3);
  EXPECT_TRUE(ui->IsPanelOpen(UIFirstPerson::kPanelName));
}

}  // namespace
