// UITools' positions, tips placement, child-widget setters, colours and input binding.

#include <gtest/gtest.h>

#include "core/LogManager.h"
#include "engine/physics/Collider.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "resource/ResourceTestSupport.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using toolkit::UILabel;

// Starts each test from a reset log manager on top of the resource fixture, so checks on `errors`
// and `HasError` concern the running test alone.
class WidgetToolsTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    restest::ResourceTest::SetUp();
    LogManager::ResetForTests();
  }
  void TearDown() override {
    // The base goes down first and the log is reset after it, so what the teardown itself logs
    // does not reach the next test.
    restest::ResourceTest::TearDown();
    LogManager::ResetForTests();
  }

  static GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    // False keeps the child's local values instead of its world position, so a new child sits at
    // its parent's origin.
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  // A UI camera that has handled the player's first touch.
  engine::Camera* UiInputSeen() {
    GameObject* go = Make("UICamera");
    auto* cam = go->AddComponent<engine::Camera>();
    go->AddComponent<toolkit::UIEventCamera>();
    // Press and release each get their own step, so the event camera sees a whole touch and no
    // finger stays down for later frames.
    engine->inputFeed().Touch(0, engine::TouchPhase::Began, 10, 10);
    Step();
    engine->inputFeed().Touch(0, engine::TouchPhase::Ended, 10, 10);
    Step();
    return cam;
  }
  // A widget of that size at that local x below `parent`.
  static toolkit::UISprite* Box(const std::string& name, GameObject* parent, int w, int h, float x = 0) {
    GameObject* go = Make(name, parent);
    go->transform()->set_localPosition(Vector3(x, 0, 0));
    auto* sprite = go->AddComponent<toolkit::UISprite>();
    sprite->SetDimensions(w, h);
    return sprite;
  }
};

TEST_F(WidgetToolsTest, PositionsGoThroughTheCameraOfTheLatestUiInput) {
  // Before any UI input there is no event camera.
  GameObject* moved = Make("moved");
  moved->transform()->set_position(Vector3(1, 2, 3));
  // With no event camera the conversions answer zero, while the setter below leaves the object
  // where it was instead of moving it to zero.
  EXPECT_EQ(UITools::GetViewPos(Vector3(1, 1, 1)), Vector3(0, 0, 0));
  EXPECT_EQ(UITools::GetScreenPosition(Vector3(1, 1, 1)), Vector3(0, 0, 0));
  UITools::SetScreenPosition(moved, engine::Vector2(5, 5));
  EXPECT_EQ(moved->transform()->position(), Vector3(1, 2, 3));

  engine::Camera* cam = UiInputSeen();
  const float h = static_cast<float>(engine::Screen::height());
  // The screen's bottom-left corner is y = screen height in top-left pixels, with the input's z.
  const Vector3 corner = cam->ScreenToWorldPoint(Vector3(0, 0, 5));
  // The two pixel systems count y from opposite ends: the corner has y = 0 for the camera, which
  // becomes h - 0 = h here. The z is not converted but handed through from the input.
  const Vector3 topLeft = UITools::GetScreenPosition(corner);
  EXPECT_NEAR(topLeft.x, 0, 1e-2);
  EXPECT_NEAR(topLeft.y, h, 1e-2);
  EXPECT_EQ(topLeft.z, corner.z);
  const Vector3 view = UITools::GetViewPos(corner);
  EXPECT_NEAR(view.x, 0, 1e-4);
  EXPECT_NEAR(view.y, 0, 1e-4);

  // A top-left pixel position moves the object there, at its own world z as the depth.
  UITools::SetScreenPosition(moved, engine::Vector2(100, 50));
  const Vector3 screen = cam->WorldToScreenPoint(moved->transform()->position());
  EXPECT_NEAR(screen.x, 100, 1e-2);
  // Pixel row 50 from the top is h - 50 from the bottom, the way the camera counts.
  EXPECT_NEAR(screen.y, h - 50, 1e-2);

  // The main camera's conversion, and a local space.
  EXPECT_EQ(UITools::GetWorldPosition(Vector3(0, 0, 5)), Vector3(0, 0, 0));
  cam->gameObject()->set_tag("MainCamera");
  EXPECT_EQ(UITools::GetWorldPosition(Vector3(0, 0, 5)), corner);
  GameObject* space = Make("space");
  space->transform()->set_position(Vector3(10, 0, 0));
  // The space is only shifted, not turned or scaled, so the local point is (11 - 10, 2 - 0, 0).
  EXPECT_EQ(UITools::TransWorldToLocal(space->transform(), Vector3(11, 2, 0)), Vector3(1, 2, 0));
  EXPECT_EQ(UITools::TransWorldToLocal(nullptr, Vector3(11, 2, 0)), Vector3(0, 0, 0));
}

TEST_F(WidgetToolsTest, TipsGoBesideTheirTargetInsideTheUiScreen) {
  // The UI screen is 1334 x 750 units: half sizes 667 and 375.
  struct Case {
    const char* what;
    int targetW, targetH;
    float targetX;
    int tipsW, tipsH;
    // In these cases 1 places the tips to the right, 2 above and 3 to the left of the target; 0
    // asks for none of these sides.
    int dir;
    // The expected local position of the tips' centre.
    float x, y;
  };
  // Beside a target the distance is both half sizes plus a gap of 10: 50 + 100 + 10 = 160 to the
  // right, 20 + 30 + 10 = 60 above. At the screen's edge a margin of 5 remains: a target at x =
  // 600 would put the tips at 760, so they are pulled back to 667 - 5 - 100 = 562. Tips larger
  // than the screen keep the margin on the negative side and run over the other: -667 + 5 + 700 =
  // 38 for the width, -375 + 5 + 400 = 30 for the height.
  const Case cases[] = {
      {"right of a centred target", 100, 40, 0, 200, 60, 1, 160, 0},
      {"left", 100, 40, 0, 200, 60, 3, -160, 0},
      {"above", 100, 40, 0, 200, 60, 2, 0, 60},
      {"right at the screen's right edge", 100, 40, 600, 200, 60, 1, 562, 0},
      {"left at the screen's left edge", 100, 40, -600, 200, 60, 3, -562, 0},
      {"too wide over x = 0 goes to the negative side", 50, 40, 0, 1400, 60, 0, 38, 0},
      {"taller than the screen", 50, 40, 0, 100, 800, 0, 0, 30},
  };
  for (const Case& c : cases) {
    // Each case gets its own panel, so no widget of an earlier case can affect the placement.
    GameObject* panelObj = Make(std::string("panel ") + c.what);
    panelObj->AddComponent<toolkit::UIPanel>();
    toolkit::UISprite* target = Box("target", panelObj, c.targetW, c.targetH, c.targetX);
    toolkit::UISprite* tips = Box("tips", panelObj, c.tipsW, c.tipsH);
    UITools::TipsReposition(panelObj, target->gameObject(), tips->gameObject(), c.dir);
    const Vector3 p = tips->transform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, c.x) << c.what;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.what;
  }
  // Without a target widget the tips stay and the failure is logged.
  GameObject* panelObj = Make("panel");
  panelObj->AddComponent<toolkit::UIPanel>();
  GameObject* target = Make("bare target", panelObj);
  // The start at x = 7 is no position the placement would yield by default, so any move would
  // show.
  toolkit::UISprite* tips = Box("tips", panelObj, 10, 10, 7);
  UITools::TipsReposition(panelObj, target, tips->gameObject(), 1);
  EXPECT_EQ(tips->transform()->localPosition(), Vector3(7, 0, 0));
  EXPECT_TRUE(HasError("TipsReposition"));
}

// Digits are read in pairs as red, green, blue and an optional alpha, which is 1 when left out.
// Text that is too short falls back to white silently, except a lone "0", which means black. Only
// digits that are not hexadecimal log an error, and they give white too.
TEST_F(WidgetToolsTest, ParseColorReadsHexadecimalColours) {
  struct Case {
    const char* text;
    Color colour;
    bool logged;
  };
  const Case cases[] = {
      {"#FF000080", Color(1, 0, 0, 128 / 255.0f), false},
      {"00ff00", Color(0, 1, 0, 1), false},
      {"ff 0 00", Color(1, 0, 0, 1), false},  // a pair may carry white space
      {"FF00", Color(1, 1, 1, 1), false},      // too short: white
      {"", Color(1, 1, 1, 1), false},
      {"0", Color(0, 0, 0, 1), false},
      {"#0", Color(0, 0, 0, 1), false},
      {"GG0000", Color(1, 1, 1, 1), true},
  };
  for (const Case& c : cases) {
    // Both are cleared for every case, so the check of `logged` sees only what this text caused.
    errors.clear();
    LogManager::ResetForTests();
    const Color got = UITools::ParseColor(c.text);
    EXPECT_NEAR(got.r, c.colour.r, 1e-4) << c.text;
    EXPECT_NEAR(got.g, c.colour.g, 1e-4) << c.text;
    EXPECT_NEAR(got.b, c.colour.b, 1e-4) << c.text;
    EXPECT_NEAR(got.a, c.colour.a, 1e-4) << c.text;
    // Checked in both directions: a bad text must log and a good or short one must not.
    EXPECT_EQ(!errors.empty(), c.logged) << c.text;
  }
}

// An empty child name means the panel object itself for the setters, while `GetChildText` has no
// such rule. The panel therefore carries a label of its own beside the children's widgets.
TEST_F(WidgetToolsTest, ChildSettersFollowTheChildNameRule) {
  GameObject* panel = Make("panel");
  auto* own = panel->AddComponent<UILabel>();
  own->set_text("own");
  GameObject* item = Make("item", panel);
  auto* label = item->AddComponent<UILabel>();
  label->set_text("item text");
  GameObject* icon = Make("icon", panel);
  auto* sprite = icon->AddComponent<toolkit::UISprite>();
  GameObject* picture = Make("picture", panel);
  auto* texture = picture->AddComponent<toolkit::UITexture>();

  EXPECT_EQ(UITools::GetChildText(panel, "item"), "item text");
  EXPECT_EQ(UITools::GetChildText(panel, ""), "");  // always searched: nothing is named ""
  EXPECT_EQ(UITools::GetChildText(panel, "nobody"), "");
  // The text goes in literally: "{0}" is not treated as a placeholder.
  UITools::SetChildTextNoChange(panel, "item", "{0} as it comes");
  EXPECT_EQ(label->text(), "{0} as it comes");
  UITools::SetChildTextNoChange(panel, "", "mine");
  EXPECT_EQ(own->text(), "mine");

  UITools::SetChildVisible(panel, "item", false);
  EXPECT_FALSE(item->activeSelf());
  UITools::SetChildVisible(panel, "item", true);
  UITools::SetChildSprite(panel, "icon", "star");
  EXPECT_EQ(sprite->spriteName(), "star");

  // A seven-character colour text ignores the seventh character.
  UITools::SetChildLabelColor(panel, "item", std::string_view("00ff00f"));
  EXPECT_EQ(label->color(), Color(0, 1, 0, 1));
  UITools::SetChildLabelColor(panel, "", Color(0, 0, 1, 1));
  EXPECT_EQ(own->color(), Color(0, 0, 1, 1));
  UITools::SetChildTextureColor(panel, "picture", Color(1, 0, 0, 1));
  // The icon has a sprite and no texture, so this shows that the texture setter colours a sprite
  // as well.
  UITools::SetChildTextureColor(panel, "icon", Color(0, 1, 0, 1));
  EXPECT_EQ(texture->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(sprite->color(), Color(0, 1, 0, 1));
  // Up to here nothing may have logged, not even the lookup of the missing child "nobody".
  EXPECT_TRUE(errors.empty());

  // A child without the widget is logged and nothing changes.
  UITools::SetChildSprite(panel, "item", "star");
  EXPECT_TRUE(HasError("has no sprite"));
}

// The three ways of colouring differ in which widgets they reach, so the tree has a label on the
// root, a label and a sprite on an active child, and a label on an inactive one.
TEST_F(WidgetToolsTest, ColoursReachTheWidgetsOfAnObject) {
  GameObject* root = Make("root");
  auto* rootLabel = root->AddComponent<UILabel>();
  rootLabel->set_text("a");
  GameObject* shown = Make("shown", root);
  auto* shownLabel = shown->AddComponent<UILabel>();
  shownLabel->set_text("b");
  auto* shownSprite = Box("sprite", shown, 4, 4);
  GameObject* hidden = Make("hidden", root);
  auto* hiddenLabel = hidden->AddComponent<UILabel>();
  hiddenLabel->set_text("c");
  hidden->SetActive(false);

  UITools::SetAllChildLabelColor(root, "[ff0000]");
  UITools::SetAllChildLabelColor(root, "[ff0000]");
  // Each call wraps the present text again instead of replacing the earlier tag: "a" becomes
  // "[ff0000]a[-]" and then gets a second pair. The root's own label is included and the inactive
  // child is left out.
  EXPECT_EQ(rootLabel->text(), "[ff0000][ff0000]a[-][-]");
  EXPECT_EQ(shownLabel->text(), "[ff0000][ff0000]b[-][-]");
  EXPECT_EQ(hiddenLabel->text(), "c");

  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
  // Colours what is active below the object but not the object itself, so the root label stays
  // white. `SetObjectColor` further down includes the root.
  UITools::SetChildColor(root, red);
  EXPECT_EQ(rootLabel->color(), white);
  EXPECT_EQ(shownLabel->color(), red);
  EXPECT_EQ(shownSprite->color(), red);
  EXPECT_EQ(hiddenLabel->color(), white);
  UITools::SetObjectColor(root, blue);
  EXPECT_EQ(rootLabel->color(), blue);
  EXPECT_EQ(shownSprite->color(), blue);
  UITools::SetObjectColor(rootLabel, red);  // not a scene object: nothing
  EXPECT_EQ(rootLabel->color(), blue);

  // SetLabelColor: the label itself, an object's own label, else its first active one below.
  GameObject* holder = Make("holder");
  auto* below = Make("below", holder)->AddComponent<UILabel>();
  UITools::SetLabelColor(holder, red);
  EXPECT_EQ(below->color(), red);
  UITools::SetLabelColor(below, blue);
  EXPECT_EQ(below->color(), blue);
  // Null has to be accepted quietly; the check is that the call returns.
  UITools::SetLabelColor(nullptr, red);
}

// A listener holds one handler per kind of event. Binding a click twice leaves the second handler
// alone in place, while the long press is bound beside it on the same object.
TEST_F(WidgetToolsTest, BindingsReplaceTheHandlerOfTheListener) {
  GameObject* panel = Make("panel");
  GameObject* button = Make("button", panel);
  std::vector<std::string> heard;
  UITools::BindClickEvent(panel, "button", [&](GameObject* go) { heard.push_back("first " + go->name()); });
  UITools::BindClickEvent(panel, "button", [&](GameObject* go) { heard.push_back("second " + go->name()); });
  UITools::BindLongPressEvent(panel, "button", [&](GameObject*, bool on) { heard.push_back(on ? "held" : "let go"); });
  // The empty name binds to the panel itself, which is why the drag is raised on the panel's
  // listener below.
  UITools::BindDragEvent(panel, "", [&](GameObject*, engine::Vector2 d) { heard.push_back("drag " + std::to_string(d.x)); });
  auto* listener = button->GetComponent<toolkit::UIEventListener>();
  ASSERT_NE(listener, nullptr);
  button->AddComponent<engine::BoxCollider>();  // what the event camera hits
  // The handlers are called directly on the listener, so no touch input or hit test takes part.
  listener->OnClick();
  listener->OnLongPress(true);
  panel->GetComponent<toolkit::UIEventListener>()->OnDrag(engine::Vector2(2, 0));
  // The first click handler is missing because it was replaced. `std::to_string` writes six
  // decimals, hence "2.000000".
  EXPECT_EQ(heard, (std::vector<std::string>{"second button", "held", "drag 2.000000"}));

  // No handler or no object: no listener is made.
  GameObject* other = Make("other", panel);
  UITools::BindClickEvent(panel, "other", nullptr);
  UITools::BindClickEvent(panel, "nobody", [](GameObject*) {});
  EXPECT_EQ(other->GetComponent<toolkit::UIEventListener>(), nullptr);
}

}  // namespace
