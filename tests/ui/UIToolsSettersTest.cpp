/*
 * Checks the UITools calls that change widgets and input: greying and collider switches, collider
 * and guide-frame fitting, layout settings, the input lock and script listeners. The fixture
 * builds a five-object tree whose branch b is inactive, so the tests can tell calls that reach the
 * whole subtree from calls that reach active objects only. Results are read straight from the
 * components, and the last two tests drive the calls from Lua.
 */
#include <limits>
#include <stdexcept>

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "toolkit/UITypewriter.h"
#include "ui/UITools.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

GameObject* Make(const char* name, GameObject* parent) {
  auto* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

bool Greyed(const toolkit::UIWidget* w) {
  const Color c = w->color();
  return c.r == 0 && c.g == 0 && c.b == 0;
}

// root (sprite, collider) > a (texture, collider) > b, inactive (sprite, collider) > c (sprite,
// collider); root > x (sprite, collider).
class UIToolsSettersTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    root = Make("root", nullptr);
    root->AddComponent<toolkit::UIPanel>();
    a = Make("a", root);
    b = Make("b", a);
    c = Make("c", b);
    x = Make("x", root);
    for (GameObject* go : {root, b, c, x}) go->AddComponent<toolkit::UISprite>();
    a->AddComponent<toolkit::UITexture>();
    for (GameObject* go : {root, a, b, c, x}) go->AddComponent<engine::BoxCollider>();
    root->GetComponent<toolkit::UISprite>()->set_alpha(0.5f);
    // Switched off last. c is then inactive through its parent, and both keep colliders whose own
    // enabled flag is still true.
    b->SetActive(false);
  }
  static toolkit::UIWidget* W(GameObject* go) { return go->GetComponent<toolkit::UIWidget>(); }
  // Reads the collider's own flag, which stays true on an inactive object, and needs an object
  // that has a BoxCollider.
  static bool On(GameObject* go) { return go->GetComponent<engine::BoxCollider>()->enabled(); }

  GameObject *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *x = nullptr;
};

TEST_F(UIToolsSettersTest, SetEnabledGreysEveryDescendantButSwitchesOnlyActiveColliders) {
  UITools::SetEnabled(root, false);
  for (GameObject* go : {root, a, b, c, x}) EXPECT_TRUE(Greyed(W(go))) << go->name();
  EXPECT_EQ(W(root)->color().a, 0.5f) << "alpha is kept";
  EXPECT_FALSE(On(root));
  EXPECT_FALSE(On(a));
  EXPECT_FALSE(On(x));
  EXPECT_TRUE(On(b)) << "inactive descendants keep their colliders";
  EXPECT_TRUE(On(c));

  UITools::SetEnabled(root, true);
  for (GameObject* go : {root, a, b, c, x}) EXPECT_EQ(W(go)->color(), Color(1, 1, 1, go == root ? 0.5f : 1)) << go->name();
  EXPECT_TRUE(On(root));
  EXPECT_TRUE(On(a));

  // An inactive object still switches its own collider.
  UITools::SetEnabled(b, false);
  EXPECT_FALSE(On(b));
  EXPECT_TRUE(On(c));

  // Only scene objects are handled.
  UITools::SetTexGrey(static_cast<engine::Object*>(x), true);
  // W(x) is a component, not a game object. Had the call been handled, x would have turned white
  // again, so the grey left by the line above proves it was ignored.
  UITools::SetEnabled(W(x), true);
  EXPECT_TRUE(Greyed(W(x)));
  UITools::SetEnabled(nullptr, true);
  EXPECT_TRUE(errors.empty());
}

TEST_F(UIToolsSettersTest, ChildMembersResolveTheNamedDescendantOrTheObjectItself) {
  // The empty name stands for root itself here, unlike in SetChildTrigger.
  UITools::SetChildGrey(root, "", true);
  for (GameObject* go : {root, a, b, c, x}) EXPECT_TRUE(Greyed(W(go))) << go->name();
  // b is two levels down and inactive and is still found; the change covers its child c but not
  // its parent a.
  UITools::SetTexGrey(root, "b", false);
  EXPECT_FALSE(Greyed(W(b)));
  EXPECT_FALSE(Greyed(W(c)));
  EXPECT_TRUE(Greyed(W(a)));
  UITools::SetTexGrey(root, "nobody", false);  // nothing found, nothing done
  EXPECT_TRUE(Greyed(W(root)));

  UITools::SetChildEnable(root, "a", false);
  EXPECT_TRUE(On(root));
  EXPECT_FALSE(On(a));
  EXPECT_TRUE(Greyed(W(a)));
}

TEST_F(UIToolsSettersTest, SetChildTriggerSearchesEvenForAnEmptyName) {
  UITools::SetChildTrigger(root, "", false);
  for (GameObject* go : {root, a, x}) EXPECT_TRUE(On(go)) << "no object is named \"\"";
  // An object whose name really is empty becomes the match, which shows that the name is looked up
  // and not treated as root.
  GameObject* unnamed = Make("", x);
  unnamed->AddComponent<engine::BoxCollider>();
  UITools::SetChildTrigger(root, "", false);
  EXPECT_FALSE(On(unnamed));
  EXPECT_TRUE(On(x));
  // Only the named object's collider, not its descendants'.
  UITools::SetChildTrigger(root, "a", false);
  EXPECT_FALSE(On(a));
  EXPECT_TRUE(On(c));
  EXPECT_FALSE(Greyed(W(a))) << "a trigger greys nothing";
}

TEST_F(UIToolsSettersTest, CollidersFitTheWidgetBoundsAndReadersGiveZeroWithoutOne) {
  GameObject* item = Make("item", root);
  GameObject* icon = Make("icon", item);
  auto* sprite = icon->AddComponent<toolkit::UISprite>();
  sprite->SetDimensions(40, 20);
  // The widget hangs on a child away from item's origin, so a fitted collider needs its centre at
  // (10, 5, 0) as well as the size 40 × 20.
  icon->transform()->set_localPosition(Vector3(10, 5, 0));
  EXPECT_EQ(UITools::GetBoxColliderSize(item), Vector3(0, 0, 0));
  EXPECT_EQ(UITools::GetBoxColliderCenter(item), Vector3(0, 0, 0));
  EXPECT_EQ(UITools::GetBoxColliderSize(nullptr), Vector3(0, 0, 0));
  EXPECT_EQ(UITools::GetBoundsSize(item), Vector3(40, 20, 0));

  // item has no collider yet, so this call adds one; the second call below refits the one already
  // there.
  UITools::ResetItemBoxCollider(item);
  ASSERT_NE(item->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(UITools::GetBoxColliderCenter(item), Vector3(10, 5, 0));
  EXPECT_EQ(UITools::GetBoxColliderSize(item), Vector3(40, 20, 0));
  // Inactive widgets do not count.
  GameObject* hidden = Make("hidden", item);
  hidden->AddComponent<toolkit::UISprite>()->SetDimensions(400, 400);
  hidden->SetActive(false);
  UITools::ResetItemBoxCollider(item);
  EXPECT_EQ(UITools::GetBoxColliderSize(item), Vector3(40, 20, 0));
  UITools::ResetItemBoxCollider(nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(UIToolsSettersTest, TheGuideFrameFitsTheArenaTheColliderOrTheBounds) {
  GameObject* frameObj = Make("guide", root);
  auto* frame = frameObj->AddComponent<toolkit::UISprite>();
  frameObj->transform()->set_localPosition(Vector3(7, 7, 0));
  auto button = [&](const char* name) { return Make(name, root); };

  struct Case {
    const char* what;
    GameObject* btn;
    int w, h;
    Vector3 at;
    bool result;
  };
  GameObject* arenaBtn = button("arenaBtn");
  GameObject* arena = Make("_GuideArena", Make("deep", arenaBtn));
  arena->AddComponent<toolkit::UIWidget>()->SetDimensions(101, 60);
  // This larger collider on the button must lose to the _GuideArena object, which is found two
  // levels below it.
  arenaBtn->AddComponent<engine::BoxCollider>()->size = Vector3(300, 300, 0);

  GameObject* thin = button("thin");
  auto* thinBox = thin->AddComponent<engine::BoxCollider>();
  thinBox->size = Vector3(4, 30, 0);
  // The centre is off the origin, so the frame has to land at (2, 3, 0). This 4-wide box is the
  // one case with a false result, though the frame is still fitted to it.
  thinBox->center = Vector3(2, 3, 0);
  GameObject* wide = button("wide");
  Make("child", wide)->AddComponent<engine::BoxCollider>()->size = Vector3(12, 8, 0);
  GameObject* spriteBtn = button("spriteBtn");
  // The frame takes the 64 × 32 of the sprite on the same object, not the 1 × 1 of this collider.
  spriteBtn->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 0);
  spriteBtn->AddComponent<toolkit::UISprite>()->SetDimensions(64, 32);
  GameObject* bare = button("bare");
  // With no collider on it or below it, the button is measured by the bounds of its widgets.
  Make("w", bare)->AddComponent<toolkit::UIWidget>()->SetDimensions(50, 24);

  const Case cases[] = {
      {"arena", arenaBtn, 101, 60, Vector3(0, 0, 0), true},
      {"thin collider", thin, 4, 30, Vector3(2, 3, 0), false},
      {"collider below", wide, 12, 8, Vector3(0, 0, 0), true},
      {"collider with sprite", spriteBtn, 64, 32, Vector3(0, 0, 0), true},
      {"widget bounds", bare, 50, 24, Vector3(0, 0, 0), true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(UITools::SetGuideContain(frameObj, k.btn), k.result) << k.what;
    EXPECT_EQ(frame->width(), k.w) << k.what;
    EXPECT_EQ(frame->height(), k.h) << k.what;
    EXPECT_EQ(frameObj->transform()->localPosition(), k.at) << k.what;
  }
  // The frame's corners: the arena's rectangle (−50, −30, 101, 60) about the frame's centre.
  UITools::SetGuideContain(frameObj, arenaBtn);
  const toolkit::UIRect::Corners corners = frame->localCorners();
  // Half of the height 60 lies below the centre, giving −30; corners 0 and 2 are opposite ones, so
  // their x values differ by the full width.
  EXPECT_FLOAT_EQ(corners[0].y, -30);
  EXPECT_FLOAT_EQ(corners[2].x - corners[0].x, 101);
  EXPECT_THROW(UITools::SetGuideContain(Make("plain", root), thin), std::invalid_argument) << "the frame needs a widget";
}

TEST_F(UIToolsSettersTest, LayoutMembersSetAnchorsPivotsFlipsAndTheTypewriter) {
  UITools::UpdateChildsAnchors(a->transform());
  EXPECT_TRUE(W(a)->mResetUpdateAnchor);
  EXPECT_TRUE(W(x)->mResetUpdateAnchor) << "a sibling is marked";
  EXPECT_FALSE(W(root)->mResetUpdateAnchor) << "the parent is not";

  UITools::SetUIWeightPivot(W(x), 6);
  EXPECT_EQ(W(x)->pivot(), toolkit::UIWidget::Pivot::BottomLeft);
  // 6 is BottomLeft and 8, used below, is BottomRight; 9 lies past them and is refused.
  EXPECT_THROW(UITools::SetUIWeightPivot(W(x), 9), std::invalid_argument);
  UITools::SetSpriteFlip(x->GetComponent<toolkit::UISprite>(), 3);
  EXPECT_EQ(x->GetComponent<toolkit::UISprite>()->flip(), toolkit::UIBasicSprite::Flip::Both);
  UITools::SetSpriteFlip(nullptr, 1);

  auto* view = a->AddComponent<toolkit::UIScrollView>();
  UITools::SetScrollViewPivot(a, 8);
  EXPECT_EQ(view->contentPivot, toolkit::UIWidget::Pivot::BottomRight);
  // A missing scroll view throws, while a null sprite above and a missing typewriter below are
  // passed over silently.
  EXPECT_THROW(UITools::SetScrollViewPivot(x, 0), std::invalid_argument);

  auto* writer = x->AddComponent<toolkit::UITypewriter>();
  UITools::SetTypeWriterParam(x, 45, 0.25f);
  EXPECT_EQ(writer->charsPerSecond, 45);
  EXPECT_EQ(writer->delayOnEndLine, 0.25f);
  UITools::SetTypeWriterParam(root, 1, 1);  // no typewriter: nothing
}

TEST_F(UIToolsSettersTest, ScreenSizeAspectAndTheInputLock) {
  // The size is held behind static calls, so the value found here is put back before the test goes
  // on.
  const engine::Vector2 before = UITools::GetUIScreenSize();
  UITools::SetUIScreenSize(engine::Vector2(1280, 720));
  EXPECT_EQ(UITools::GetUIScreenSize(), engine::Vector2(1280, 720));
  UITools::SetUIScreenSize(before);

  ASSERT_EQ(engine::Camera::main(), nullptr);
  engine::Screen::SetResolution(1920, 1080, true);
  // Without a main camera the ratio comes from the screen: 1920 / 1080 = 1.7777778.
  EXPECT_FLOAT_EQ(UITools::GetCameraAspect(), 1.7777778f);
  auto* camObj = GameObject::Create("Main Camera");
  camObj->set_tag("MainCamera");
  // Differs from the screen's ratio, so the next check shows that the camera's own aspect wins.
  camObj->AddComponent<engine::Camera>()->set_aspect(1.25f);
  EXPECT_FLOAT_EQ(UITools::GetCameraAspect(), 1.25f);

  UITools::LockUIOpt(true);  // no event camera: nothing
  auto* events = GameObject::Create("UICamera");
  events->AddComponent<engine::Camera>();
  auto* cam = events->AddComponent<toolkit::UIEventCamera>();
  UITools::LockUIOpt(true);
  EXPECT_FALSE(cam->useMouse);
  EXPECT_FALSE(cam->useTouch);
  UITools::LockUIOpt(false);
  EXPECT_TRUE(cam->useMouse);
  EXPECT_TRUE(cam->useTouch);
}

TEST_F(UIToolsSettersTest, ScriptListenersAreAddedAndRemovedOneAtATime) {
  host->luaState->DoString(R"(
    drags, clicks = 0, 0
    function onDrag(go) drags = drags + 1 end
    function onClick(go) clicks = clicks + 1 end
    function setBtn(go) btn = go end
  )");
  host->luaState->CallFunction("setBtn", engine::Variant(x));
  // Adds and removes in two separate script runs, so the second must recognise onDrag as the same
  // Lua function; the listener component stays behind with nothing to call.
  auto* listener = [&] {
    host->luaState->DoString("UITools.Instance:addBtnDragEndListener(btn, onDrag)");
    host->luaState->DoString("UITools.Instance:delBtnDragEndListener(btn, onDrag)");
    return x->GetComponent<toolkit::UIEventListener>();
  }();
  ASSERT_NE(listener, nullptr) << "created on first use";
  listener->OnDragEnd();
  EXPECT_EQ(Lua("drags"), "0");

  // The same function is added twice and not merged, so one click counts 2. One removal takes away
  // one of the two, and the next click brings the count to 3.
  host->luaState->DoString("UITools.Instance:addBtnClickListener(btn, onClick) "
                           "UITools.Instance:addBtnClickListener(btn, onClick)");
  x->AddComponent<engine::BoxCollider>();  // clicks come to objects the event camera hits
  listener->OnClick();
  EXPECT_EQ(Lua("clicks"), "2");
  host->luaState->DoString("UITools.Instance:delBtnClickListener(btn, onClick)");
  if (auto* w = x->GetComponent<toolkit::UIWidget>()) w->setDisableTime(0);  // a later tap: the guard is open
  listener->OnClick();
  EXPECT_EQ(Lua("clicks"), "3");
  EXPECT_THROW(UITools::addBtnClickListener(nullptr, UITools::GoCallback()), std::invalid_argument);
}

TEST_F(UIToolsSettersTest, ScriptsReachTheSettersOnTheInstance) {
  host->luaState->DoString("function setBtn(go) btn = go end");
  host->luaState->CallFunction("setBtn", engine::Variant(root));
  host->luaState->DoString("UITools.Instance:SetEnabled(btn, false)");
  EXPECT_TRUE(Greyed(W(c)));
  EXPECT_FALSE(On(a));
  host->luaState->DoString("UITools.Instance:SetChildTrigger(btn, 'a', true)");
  EXPECT_TRUE(On(a));
  // Nothing in the fixture sets a size, so 1 is the collider's default; the vector's fields are
  // readable from the script.
  EXPECT_EQ(Lua("UITools.Instance:GetBoxColliderSize(btn).x"), "1");
}

}  // namespace
