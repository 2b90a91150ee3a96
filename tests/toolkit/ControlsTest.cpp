/*
 * Exercises the toolkit's controls and helpers on a live UI tree: layout, scrolling, buttons,
 * toggles, bars, text input, bounds, depths, animation, anchors and tweens. Each test builds its
 * objects below the fixture's root, drives them by direct calls, by touches or text fed through
 * the input, or by stepping frames, and then reads the resulting state. Input and time-driven
 * changes show up after frames have run, so the order of feeding, stepping and checking matters.
 * Positions are in the root's units, with the origin at the screen's centre.
 */
#include <gtest/gtest.h>

#include "ToolkitTestUtil.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIAnchor.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIGrid.h"
#include "toolkit/UIInput.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UITweenPlayer.h"
#include "toolkit/UITypewriter.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

// Adds a small sprite atlas to the common UI fixture, for the tests that need named frames.
class ControlsTest : public UITest {
 protected:
  UIAtlas* MakeAtlas() {
    GameObject* go = AddChild("Atlas", rootGo);
    auto* atlas = go->AddComponent<UIAtlas>();
    auto* m = Object::New<Material>(Shader::Find("Unlit/Transparent Colored"));
    m->set_mainTexture(Object::New<Texture2D>(64, 64));
    atlas->spriteMaterial = m;
    // run_10 is there to tell alphabetical order from numeric order, and idle to show that a
    // prefix leaves other sprites out.
    for (const char* n : {"run_0", "run_1", "run_2", "run_10", "idle"}) {
      UISpriteData s;
      s.name = n;
      s.width = 16;
      s.height = 8;
      atlas->spriteList.push_back(s);
    }
    return atlas;
  }
};

TEST_F(ControlsTest, GridLaysOutRowsOfCells) {
  GameObject* go = AddChild("Grid", rootGo);
  auto* grid = go->AddComponent<UIGrid>();
  grid->maxPerLine = 2;
  grid->cellWidth = 100;
  grid->cellHeight = 50;
  // The names are added out of order, so the layout below can come from the sorting alone and not
  // from the order of creation.
  for (const char* n : {"e", "b", "d", "a", "c"}) AddChild(n, go);
  grid->sorting = UIGrid::Sorting::Alphabetic;
  grid->Reposition();
  auto list = grid->GetChildList();
  ASSERT_EQ(list.size(), 5u);
  // Two cells to a line, with rows going down: the fifth child starts a third row at y = -2 × 50.
  const Vector3 expected[] = {{0, 0, 0}, {100, 0, 0}, {0, -50, 0}, {100, -50, 0}, {0, -100, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i]->name(), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(list[i]->localPosition(), expected[i]) << i;
  }
  // A centred grid puts the middle of its block on its origin.
  grid->pivot = UIWidget::Pivot::Center;
  grid->Reposition();
  // The cell origins span 100 across and 100 down, so centring shifts the first one by half of
  // each, left and up.
  EXPECT_EQ(grid->GetChildList()[0]->localPosition(), Vector3(-50, 50, 0));
  // Hidden children take no cell.
  grid->pivot = UIWidget::Pivot::TopLeft;
  grid->hideInactive = true;
  // With "a" hidden, "b" has to move up into the first cell instead of leaving a gap.
  grid->GetChildList()[0]->gameObject()->SetActive(false);
  grid->Reposition();
  EXPECT_EQ(grid->GetChildList().size(), 4u);
  EXPECT_EQ(grid->GetChildList()[0]->localPosition(), Vector3(0, 0, 0));
}

TEST_F(ControlsTest, ScrollViewDragsContentAndSnapsBackInside) {
  GameObject* viewGo = AddChild("View", rootGo);
  auto* panel = viewGo->AddComponent<UIPanel>();
  panel->set_clipping(UIPanel::Clipping::SoftClip);
  panel->set_baseClipRegion(Vector4(0, 0, 200, 100));
  panel->set_clipSoftness(Vector2(0, 0));
  auto* view = viewGo->AddComponent<UIScrollView>();
  view->movement = UIScrollView::Movement::Horizontal;
  // Content 600 wide, starting at the view's left edge.
  UIWidget* content = AddWidget("Content", viewGo, Vector3(200, 0, 0), 600, 100, 1, true);
  // The content has the collider, so it receives the touches; this component hands its drags on to
  // the view.
  content->gameObject()->AddComponent<UIDragScrollView>();
  int started = 0, finished = 0;
  view->onDragStarted = [&](Vector2) { ++started; };
  view->onDragFinished.Add([&] { ++finished; });
  // The content's centre at 200 less half its width, 300, gives -100, which is also the left edge
  // of the 200 wide clip region.
  EXPECT_EQ(view->bounds().min().x, -100);

  Touch(TouchPhase::Began, Pixel(0, 0));
  Touch(TouchPhase::Moved, Pixel(-50, 0));  // past the drag threshold: this move counts too
  EXPECT_NEAR(viewGo->transform()->localPosition().x, -50, 1e-3f);
  Touch(TouchPhase::Moved, Pixel(-100, 0));
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(view->isDragging());
  EXPECT_NEAR(viewGo->transform()->localPosition().x, -100, 1e-3f);
  // The panel moves left with its content while the clip offset moves right by the same amount, so
  // the visible window stays where it was on the screen.
  EXPECT_NEAR(panel->clipOffset().x, 100, 1e-3f);
  EXPECT_NEAR(viewGo->transform()->localPosition().y, 0, 1e-6f);  // horizontal only
  Touch(TouchPhase::Ended, Pixel(-100, 0));
  EXPECT_EQ(finished, 1);

  // Dragged right past the start, the release springs the content back to the left edge.
  Touch(TouchPhase::Began, Pixel(0, 0));
  // The view stands at -100 from the first drag, so 200 to the right asks for more than the way
  // back to its start.
  Touch(TouchPhase::Moved, Pixel(100, 0));
  Touch(TouchPhase::Moved, Pixel(200, 0));
  Touch(TouchPhase::Ended, Pixel(200, 0));
  Step(20);
  // The bounds are dropped so that the next read measures the content where the spring left it.
  view->InvalidateBounds();
  Vector4 clip = panel->finalClipRegion();
  // The clip region holds its centre in x and y and its size in z and w, so x - z / 2 is the left
  // edge.
  EXPECT_NEAR(view->bounds().min().x, clip.x - clip.z / 2, 1e-3f);

  // The content's far edge is shown at drag amount 1.
  view->SetDragAmount(1, 0, false);
  clip = panel->finalClipRegion();
  EXPECT_NEAR(view->bounds().max().x, clip.x + clip.z / 2, 1e-3f);
  view->ResetPosition();
  clip = panel->finalClipRegion();
  EXPECT_NEAR(view->bounds().min().x, clip.x - clip.z / 2, 1e-3f);
}

TEST_F(ControlsTest, ButtonClickRunsOnClickUnlessDisabled) {
  auto* w = AddWidget<UIWidget>("Btn", rootGo, Vector3(0, 0, 0), 100, 40, 1, true);
  auto* button = w->gameObject()->AddComponent<UIButton>();
  int clicks = 0;
  UIButton* seen = nullptr;
  button->onClick.Add([&] {
    ++clicks;
    // `current` names the clicked button while its handlers run and is null again afterwards, so a
    // handler that needs it later must keep its own copy.
    seen = UIButton::current;
  });
  Touch(TouchPhase::Began, Pixel(0, 0));
  EXPECT_EQ(button->state(), UIButton::State::Pressed);
  Step(3);  // the colour tweens there over the button's duration
  EXPECT_EQ(w->color(), button->pressed);
  Touch(TouchPhase::Ended, Pixel(0, 0));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seen, button);
  EXPECT_EQ(UIButton::current, nullptr);
  button->set_isEnabled(false);
  Step(3);
  EXPECT_EQ(w->color(), button->disabledColor);
  // Called directly, past the input handling, so the button itself has to refuse the click while
  // disabled.
  button->OnClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ToggleGroupKeepsOneActive) {
  std::vector<UIToggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    auto* t = AddChild("T", rootGo)->AddComponent<UIToggle>();
    t->group = 7;
    toggles.push_back(t);
  }
  int changes = 0;
  toggles[1]->onChange.Add([&] { ++changes; });
  toggles[0]->set_value(true);
  // The click must switch off the first toggle through the shared group number. The counter hears
  // the second toggle alone, so it ends at one.
  toggles[1]->OnClick();
  EXPECT_FALSE(toggles[0]->value());
  EXPECT_TRUE(toggles[1]->value());
  EXPECT_EQ(UIToggle::GetActiveToggle(7), toggles[1]);
  EXPECT_EQ(changes, 1);
  // Clicking the active member keeps it on; a validator can refuse a change.
  toggles[1]->OnClick();
  EXPECT_TRUE(toggles[1]->value());
  toggles[2]->validator = [](bool) { return false; };
  // A refused change must also leave the rest of the group alone: the active member may not be
  // switched off for a toggle that stays off.
  toggles[2]->OnClick();
  EXPECT_FALSE(toggles[2]->value());
  EXPECT_EQ(UIToggle::GetActiveToggle(7), toggles[1]);
}

TEST_F(ControlsTest, ProgressBarStepsAndForeground) {
  auto* fg = AddWidget<UIWidget>("Fg", rootGo, Vector3(0, 0, 0), 200, 20, 2);
  fg->set_pivot(UIWidget::Pivot::Left);
  auto* bar = AddChild("Bar", rootGo)->AddComponent<UIProgressBar>();
  bar->foregroundWidget = fg;
  // Five steps are the five values 0, 0.25, 0.5, 0.75 and 1, with four gaps between them.
  bar->numberOfSteps = 5;
  int changes = 0;
  bar->onChange.Add([&] { ++changes; });
  // 0.3 × 4 = 1.2 rounds to step 1, which is 0.25, and a quarter of the 200 width is 50.
  bar->set_value(0.3f);
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  EXPECT_EQ(fg->width(), 50);
  // 0.26 also rounds to 0.25, so onChange must not run a second time.
  bar->set_value(0.26f);  // same step
  EXPECT_EQ(changes, 1);
  // Values above 1 are clamped before they reach the foreground.
  bar->set_value(2);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  EXPECT_EQ(fg->width(), 200);
}

TEST_F(ControlsTest, SliderFollowsThePress) {
  auto* bg = AddWidget<UIWidget>("Bg", rootGo, Vector3(0, 0, 0), 200, 20, 1, true);
  auto* slider = bg->gameObject()->AddComponent<UISlider>();
  slider->backgroundWidget = bg;
  Touch(TouchPhase::Began, Pixel(50, 0));
  // The background runs from -100 to 100, so a press at 50 lies 150 of 200 along it. The drag to
  // -100 then reaches the left end, 0.
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
  Touch(TouchPhase::Moved, Pixel(-100, 0));
  EXPECT_NEAR(slider->value(), 0.0f, 1e-3f);
  Touch(TouchPhase::Ended, Pixel(-100, 0));
}

TEST_F(ControlsTest, InputTakesTypedTextWhileSelected) {
  auto* labelW = AddWidget<UILabel>("Label", rootGo, Vector3(0, 0, 0), 200, 30, 1, true);
  labelW->set_bitmapFont(toolkit_test::MakeFixedFont(rootGo));
  auto* input = labelW->gameObject()->AddComponent<UIInput>();
  input->label = labelW;
  input->defaultText = "Name";
  input->characterLimit = 5;
  std::string submitted;
  input->onSubmit.Add([&] { submitted = input->value(); });
  Step();
  // The default text is shown by the label but is not the value, which stays empty.
  EXPECT_EQ(labelW->text(), "Name");
  // Text that arrives with no field selected is dropped, not kept for the next selection.
  engine.inputFeed().Text("ignored");
  Step();
  EXPECT_EQ(input->value(), "");
  // A tap selects the field.
  Touch(TouchPhase::Began, Pixel(0, 0));
  Touch(TouchPhase::Ended, Pixel(0, 0));
  EXPECT_EQ(UIInput::selection(), input);
  engine.inputFeed().Text("ab中");
  Step();
  EXPECT_EQ(input->value(), "ab中");
  EXPECT_EQ(labelW->text(), "ab中");
  // The backspace removes the whole three-byte character, leaving "ab". Then x, y and z fill the
  // field to its limit of five and w is dropped.
  engine.inputFeed().Text("\bxyzw");
  Step();
  EXPECT_EQ(input->value(), "abxyz");  // the limit holds
  // The line break submits the field and does not become part of the value.
  engine.inputFeed().Text("\n");
  Step();
  EXPECT_EQ(submitted, "abxyz");
}

TEST_F(ControlsTest, WidgetBoundsWithExclusions) {
  GameObject* box = AddChild("Box", rootGo);
  UIWidget* a = AddWidget("A", box, Vector3(0, 0, 0), 100, 100, 1);
  GameObject* sub = AddChild("Sub", box);
  sub->transform()->set_localPosition(Vector3(200, 0, 0));
  AddWidget("B", sub, Vector3(0, 0, 0), 20, 20, 1);
  Bounds all = UIMath::CalculateRelativeWidgetBounds(box->transform(), box->transform());
  EXPECT_EQ(all.min(), Vector3(-50, -50, 0));
  // B's centre is at 200 and its half width is 10, so it pushes the right edge to 210, while A
  // sets the other three.
  EXPECT_EQ(all.max(), Vector3(210, 50, 0));
  // Leaving out Sub also leaves out B below it, so A's own bounds remain.
  Bounds noSub = UIMath::CalculateRelativeWidgetBoundsWithouts(box->transform(), box->transform(), sub->transform());
  EXPECT_EQ(noSub.max(), Vector3(50, 50, 0));
  Bounds noA = UIMath::CalculateRelativeWidgetBoundsWithout(box->transform(), box->transform(), a->transform());
  EXPECT_EQ(noA.min(), Vector3(190, -10, 0));
  // Leaving out the root of the search leaves no widget, and the result is an empty box at the
  // origin. A null exclusion, as in the last check, leaves nothing out.
  Bounds none = UIMath::CalculateRelativeWidgetBoundsWithouts(box->transform(), box->transform(), box->transform());
  EXPECT_EQ(none.center, Vector3(0, 0, 0));
  EXPECT_EQ(none.size(), Vector3(0, 0, 0));
  EXPECT_EQ(UIMath::CalculateRelativeWidgetBoundsWithout(box->transform(), box->transform(), nullptr).max(), all.max());
}

TEST_F(ControlsTest, DepthsAndActivationHelpers) {
  GameObject* a = AddChild("A", rootGo);
  GameObject* b = AddChild("B", rootGo);
  a->set_layer(5);
  AddWidget("a1", a, {}, 10, 10, 3);
  AddWidget("a2", a, {}, 10, 10, 7);
  UIWidget* b1 = AddWidget("b1", b, {}, 10, 10, 1);
  // The next depth is one above the highest widget depth, 7 + 1; an object without widgets starts
  // at 0.
  EXPECT_EQ(ToolkitUtil::CalculateNextDepth(a), 8);
  EXPECT_EQ(ToolkitUtil::CalculateNextDepth(AddChild("Empty", rootGo)), 0);
  // b1 rises from 1 to 9, above a's highest depth of 7. Without a target, as in the next call,
  // depths stay as they are.
  ToolkitUtil::MoveTop(b, a);
  EXPECT_EQ(b1->depth(), 9);
  ToolkitUtil::MoveTop(b, nullptr);
  EXPECT_EQ(b1->depth(), 9);
  GameObject* child = ToolkitUtil::AddChild(a);
  // A child made by the helper takes over its parent's layer.
  EXPECT_EQ(child->layer(), 5);
  EXPECT_EQ(child->transform()->parent(), a->transform());
  auto* w = ToolkitUtil::AddWidget<UIWidget>(a);
  EXPECT_EQ(w->depth(), 8);
  // Recursive activation turns on inactive children too.
  GameObject* inner = AddChild("Inner", a);
  // The child is switched off by itself as well, so a plain SetActive on the parent would not
  // bring it back.
  inner->SetActive(false);
  a->SetActive(false);
  ToolkitUtil::SetActive(a, true);
  EXPECT_TRUE(inner->activeInHierarchy());
  EXPECT_EQ(ToolkitUtil::GetRoot(inner), rootGo);
}

TEST_F(ControlsTest, SpriteAnimationFramesAndGrey) {
  UIAtlas* atlas = MakeAtlas();
  auto* sprite = AddWidget<UISprite>("S", rootGo, {}, 16, 8, 1);
  sprite->set_atlas(atlas);
  auto* anim = sprite->gameObject()->AddComponent<UISpriteAnimation>();
  anim->Init("run");
  // Names sort as text, so run_10 comes before run_2. Explicit indices, as in the next call, keep
  // their given order and may repeat.
  EXPECT_EQ(anim->spriteNames(), (std::vector<std::string>{"run_0", "run_1", "run_10", "run_2"}));
  anim->Init("run", {0, 1, 2, 1});
  EXPECT_EQ(anim->spriteNames(), (std::vector<std::string>{"run_0", "run_1", "run_2", "run_1"}));
  anim->framesPerSecond = 10;
  anim->ResetToBeginning();
  // At 10 frames a second each step of 0.1 s moves on one frame, from run_0 through run_1 to
  // run_2.
  Step(2, 0.1);
  EXPECT_EQ(sprite->spriteName(), "run_2");
  // Stops on the last entry of the list, here the repeated run_1, and not on the sprite with the
  // highest number.
  anim->ResetMaxToPause();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(sprite->spriteName(), "run_1");
  sprite->set_alpha(0.5f);
  sprite->SetGrey(true);
  // Grey is stored as black in the colour channels. The alpha is kept both ways, so a faded sprite
  // stays faded.
  EXPECT_EQ(sprite->color(), Color(0, 0, 0, 0.5f));
  sprite->SetGrey(false);
  EXPECT_EQ(sprite->color(), Color(1, 1, 1, 0.5f));
  // Without an atlas the frame list stays empty.
  auto* bare = AddWidget<UISprite>("Bare", rootGo, {}, 16, 8, 1);
  auto* anim2 = bare->gameObject()->AddComponent<UISpriteAnimation>();
  anim2->Init("run", {0, 1});
  EXPECT_EQ(anim2->frames(), 0);
  Step();
  ASSERT_TRUE(sprite->geometry().hasVertices());
  EXPECT_EQ(sprite->geometry().quadCount(), 1);
}

TEST_F(ControlsTest, ScreenAnchorKeepsOffTheEdges) {
  GameObject* go = AddChild("Anchored", rootGo);
  auto* anchor = go->AddComponent<UIAnchor>();
  anchor->side = UIAnchor::Side::Left;
  // The anchor has to keep placing itself, since the test changes its offset and side after the
  // first frame.
  anchor->runOnlyOnce = false;
  Step();
  Vector3 local = rootGo->transform()->InverseTransformPoint(go->transform()->position());
  EXPECT_NEAR(local.x, -960, 1e-2f);
  EXPECT_NEAR(local.y, 0, 1e-2f);
  // The offset is a share of the screen's width: 0.05 × 1920 moves the left anchor inwards by 96.
  // The Top side below is not moved by it.
  UIAnchor::FullPhoneScreenOffset = 0.05f;
  Step();
  local = rootGo->transform()->InverseTransformPoint(go->transform()->position());
  EXPECT_NEAR(local.x, -960 + 96, 1e-2f);
  anchor->side = UIAnchor::Side::Top;
  Step();
  local = rootGo->transform()->InverseTransformPoint(go->transform()->position());
  EXPECT_NEAR(local.x, 0, 1e-2f);
  EXPECT_NEAR(local.y, 540, 1e-2f);
  // The offset is static and would carry over into later tests if it kept its value.
  UIAnchor::FullPhoneScreenOffset = 0;
}

TEST_F(ControlsTest, TypewriterRevealsMarkupWhole) {
  auto* l = AddWidget<UILabel>("L", rootGo, {}, 400, 30, 1);
  l->set_bitmapFont(toolkit_test::MakeFixedFont(rootGo));
  l->set_text("a[ff0000]bc[-]d");
  auto* tw = l->gameObject()->AddComponent<UITypewriter>();
  // One visible character takes 0.1 s. Markup takes no time of its own: the colour tag appears
  // together with the "b" after it, so the label never shows half a tag.
  tw->charsPerSecond = 10;
  int finished = 0;
  tw->onFinished.Add([&] { ++finished; });
  Step(1, 0.1);
  EXPECT_EQ(l->text(), "a");
  Step(1, 0.1);
  EXPECT_EQ(l->text(), "a[ff0000]b");
  // Two of these steps bring out c and d; the third leaves room for the end, which must be
  // reported once.
  Step(3, 0.1);
  EXPECT_EQ(l->text(), "a[ff0000]bc[-]d");
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tw->isActive());
}

TEST_F(ControlsTest, TweenPlayerFinishesAfterEveryTween) {
  GameObject* target = AddChild("Target", rootGo);
  auto* a = target->AddComponent<TweenScale>();
  a->duration = 0.1f;
  a->to = Vector3(2, 2, 2);
  // Both tweens are switched off so that they wait for the player instead of starting with the
  // first frame.
  a->set_enabled(false);
  auto* b = target->AddComponent<TweenPosition>();
  b->duration = 0.3f;
  b->to = Vector3(10, 0, 0);
  b->set_enabled(false);
  auto* player_ = AddChild("Player", rootGo)->AddComponent<UITweenPlayer>();
  player_->tweenTarget = target;
  int done = 0;
  player_->onFinished.Add([&] { ++done; });
  player_->Play(true);
  // After 0.2 s the scale, at 0.1 s, is done but the position, at 0.3 s, is still running, so the
  // player may not report its end yet.
  Step(2, 0.1);
  EXPECT_EQ(done, 0);
  Step(3, 0.1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(target->transform()->localPosition(), Vector3(10, 0, 0));
}

TEST_F(ControlsTest, RegistryDeclaresTheScriptMembers) {
  const auto* label = Registry::Get().Find("UILabel");
  ASSERT_NE(label, nullptr);
  // Scripts look members up by these strings, so renaming one in C++ alone would still compile but
  // break them; the names must stay exactly as spelled here.
  for (const char* f : {"text", "fontSize", "DicKey", "noWrap", "isInput", "width", "depth", "alpha"})
    EXPECT_NE(label->FindField(f), nullptr) << f;
  const auto* panel = Registry::Get().Find("UIPanel");
  for (const char* f : {"renderQueneCount", "onPanelSizeChange", "clipOffset"}) EXPECT_NE(panel->FindField(f), nullptr) << f;
  EXPECT_NE(panel->FindMethods("LerpChangeClipHeight"), nullptr);
  EXPECT_NE(Registry::Get().Find("UIAnchor")->FindField("FullPhoneScreenOffset"), nullptr);
  // One entry means that ProcessText is registered with a single overload.
  EXPECT_EQ(label->FindMethods("ProcessText")->size(), 1u);
  // Components are made by name, as templates do.
  GameObject* go = AddChild("ByName", rootGo);
  EXPECT_NE(dynamic_cast<UISprite*>(go->AddComponent("UISprite")), nullptr);
}

}  // namespace
