// The label and scroll-view members the game adds to the toolkit: reachable from the scripts
// with their defaults, and the behaviour of the small ones.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lua/State.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using namespace toolkit;

namespace {

std::optional<std::string> ReadSupportChunk(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/luasupport/" + name + ".bytes", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A label with exact metrics and a vertical scroll view (a 200 × 200 clip) holding one
// 100 × 1000 widget whose top edge is the view's top edge.
class ScriptAdditionsTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    label = AddWidget<UILabel>("Label", rootGo, Vector3(0, 300, 0), 400, 40, 1);
    label->set_bitmapFont(toolkit_test::MakeFixedFont(rootGo));

    viewGo = AddChild("View", rootGo);
    panel = viewGo->AddComponent<UIPanel>();
    panel->set_clipping(UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(Vector4(0, 0, 200, 200));
    panel->set_clipSoftness(Vector2(0, 0));
    view = viewGo->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    content = AddWidget("Content", viewGo, Vector3(0, -400, 0), 100, 1000, 1);
    Step();
  }
  void TearDown() override {
    if (state) state.reset();
  }

  void StartLua() {
    state = lua::State::Create();
    state->SetLoader(&ReadSupportChunk);
    state->Bind();
    state->Start();
    state->DoString("function Keep(l, v, c) label, view, content = l, v, c end");
    state->CallFunction("Keep", label, view, content->transform());
  }
  bool True(const std::string& expr) {
    lua::Results r = state->DoString("return " + expr);
    return !r.empty() && r[0].ToBool();
  }
  // A drag of the view by `dy` screen pixels, as the event camera hands it over.
  void DragBy(float dy) {
    view->Press(true);
    view->Drag(Vector2(0, dy));
    view->Press(false);
  }
  float ViewY() const { return viewGo->transform()->localPosition().y; }

  UILabel* label = nullptr;
  GameObject* viewGo = nullptr;
  UIPanel* panel = nullptr;
  UIScrollView* view = nullptr;
  UIWidget* content = nullptr;
  std::unique_ptr<lua::State> state;
};

TEST_F(ScriptAdditionsTest, ScriptsReachTheLabelAdditionsWithTheirDefaults) {
  StartLua();
  EXPECT_TRUE(True("label.IsInitDic == false and label.DicKey == '' and label.isConfigStyle == false"));
  EXPECT_TRUE(True("label.isDeepBg == false and label.noWrap == false and label.isInput == false"));

  // The three forms reach the facade's label-style fill with the missing arguments empty.
  struct StyleFill : ILabelText {
    std::vector<std::string> fills;
    void FillLabelStyle(UILabel& l, const std::string& key, const std::string& append, const std::string& rgb) override {
      fills.push_back(key + "|" + append + "|" + rgb);
      l.set_text("filled " + key);
    }
  } facade;
  ToolkitPorts::SetLabelText(&facade);
  const std::vector<std::string>& fills = facade.fills;
  state->DoString("label:SetTextByKeyWord('k1') label:SetTextByKeyWord('k2', 'a') label:SetTextByKeyWord('k3', 'a,b', 'ff0000')");
  EXPECT_EQ(fills, (std::vector<std::string>{"k1||", "k2|a|", "k3|a,b|ff0000"}));
  EXPECT_TRUE(True("label.text == 'filled k3'"));
  // Without a facade the label keeps its text.
  ToolkitPorts::SetLabelText(nullptr);
  state->DoString("label:SetTextByKeyWord('k4')");
  EXPECT_EQ(label->text(), "filled k3");

  state->DoString("label.text = 'ab' label:ForceInit() label:TweenShow(0, 1, 0)");
  EXPECT_EQ(label->processedText(), "ab");
  EXPECT_EQ(label->mTweenAlpha, (std::vector<uint8_t>{255, 255}));  // chTime 0: visible at once
}

TEST_F(ScriptAdditionsTest, ScriptsReachTheScrollViewAdditionsWithTheirDefaults) {
  auto* barGo = AddChild("Bar", rootGo);
  view->verticalScrollBar = barGo->AddComponent<UIProgressBar>();
  StartLua();
  EXPECT_TRUE(True("math.abs(view.mSlowDownScale - 0.1) < 1e-6 and view.anchorOnSide == true"));
  EXPECT_TRUE(True("view.repositionNextUpdate == false and view:IsPressed() == false and view:NotOnTop() == false"));
  EXPECT_FALSE(view->mIgnoreDrag || view->mSlowDownDragUp || view->mSlowDownDragDown || view->bIngoreBounds);
  EXPECT_EQ(view->mPosition, Vector2(0, 0));
  EXPECT_EQ(view->withOutRootTrans, nullptr);

  // Lua functions on the notifications hear a drag.
  state->DoString(R"(
    started, outRange, bar = nil, nil, nil
    view.onDragStarted = function(v) started = v end
    view.onDragOutRange = function(v) outRange = v end
    view.scrollBarChange = function(v) bar = v end
  )");
  view->smoothDragStart = false;
  view->Press(true);
  EXPECT_TRUE(True("view:IsPressed()"));
  view->Drag(Vector2(0, -50));  // pulls the top edge 50 into the view
  EXPECT_TRUE(True("started ~= nil and started.x == 0 and started.y == 0"));
  EXPECT_TRUE(True("outRange ~= nil and math.abs(outRange.y - 50) < 1e-3"));
  EXPECT_TRUE(True("bar == 0"));
  view->Press(false);

  state->DoString("view:IgnoreDrag(true) view:SlowDownDragUp(true) view:SlowDownDragDown(true)");
  EXPECT_TRUE(view->mIgnoreDrag && view->mSlowDownDragUp && view->mSlowDownDragDown);
  state->DoString("view:IgnoreDrag(false) view:SlowDownDragUp(false) view:SlowDownDragDown(false)");
  state->DoString("view:SetIngoreAllChilds(true, content)");
  EXPECT_TRUE(view->bIngoreBounds);
  EXPECT_EQ(view->withOutRootTrans.get(), content->transform());
  state->DoString("view:SetIngoreAllChilds(false, nil)");
  EXPECT_FALSE(view->bIngoreBounds);

  float before = ViewY();
  state->DoString("view:OnPanelSizeChange(Vector2.New(0, 10))");
  EXPECT_NEAR(ViewY(), before + 10, 1e-4f);
  state->DoString("view:SetScrollVal(0) view:SetToEnd() view.repositionNextUpdate = true");
  EXPECT_TRUE(view->repositionNextUpdate);
}

TEST_F(ScriptAdditionsTest, DragControlsOfTheScrollView) {
  // Ignored drags move nothing and tell nothing.
  int outRange = 0;
  view->onDragOutRange = [&](Vector3) { ++outRange; };
  view->IgnoreDrag(true);
  DragBy(100);
  EXPECT_EQ(ViewY(), 0);
  EXPECT_EQ(outRange, 0);
  view->IgnoreDrag(false);

  // Slowed drags move by a tenth, each direction on its own flag.
  view->restrictWithinPanel = false;
  view->SlowDownDragUp(true);
  DragBy(100);
  EXPECT_NEAR(ViewY(), 10, 1e-3f);
  DragBy(-50);
  EXPECT_NEAR(ViewY(), -40, 1e-3f);
  view->SlowDownDragDown(true);
  DragBy(-50);
  EXPECT_NEAR(ViewY(), -45, 1e-3f);
  EXPECT_EQ(outRange, 3);

  // A fraction of the content height from where the view started.
  view->restrictWithinPanel = true;
  view->SetScrollVal(0.5f);
  EXPECT_NEAR(ViewY(), 500, 1e-3f);  // half of the 1000 high content
  view->SetScrollVal(0);
  EXPECT_NEAR(ViewY(), 0, 1e-3f);

  // The next late step puts the content back to its start.
  view->MoveRelative(Vector3(0, 300, 0));
  view->repositionNextUpdate = true;
  Step();
  EXPECT_FALSE(view->repositionNextUpdate);
  EXPECT_NEAR(ViewY(), 0, 1e-3f);
}

TEST_F(ScriptAdditionsTest, NotOnTopOnlyForShortContentBelowTheTop) {
  EXPECT_FALSE(view->NotOnTop());  // taller than the view
  content->SetDimensions(100, 100);
  content->transform()->set_localPosition(Vector3(0, 40, 0));  // its top 10 below the view's top
  view->InvalidateBounds();
  EXPECT_TRUE(view->NotOnTop());
  content->transform()->set_localPosition(Vector3(0, 48, 0));  // 2 below: close enough
  view->InvalidateBounds();
  EXPECT_FALSE(view->NotOnTop());
  view->movement = UIScrollView::Movement::Horizontal;
  content->transform()->set_localPosition(Vector3(0, 40, 0));
  view->InvalidateBounds();
  EXPECT_FALSE(view->NotOnTop());
}

TEST_F(ScriptAdditionsTest, TweenShowFadesTheCharactersInOneAfterAnother) {
  label->TweenShow(0.5f, 1, 0);  // an empty label: nothing starts
  EXPECT_TRUE(label->mTweenAlpha.empty());

  label->set_text("abcdefghij");
  label->TweenShow(0.5f, 1, 0);
  ASSERT_EQ(label->mTweenAlpha.size(), 10u);
  EXPECT_EQ(label->mTweenAlpha, std::vector<uint8_t>(10, 0));
  // The 6th character starts half a second in; the first is fully in by then.
  Step(4, 0.1);
  EXPECT_EQ(label->mTweenAlpha[0], 204);
  EXPECT_EQ(label->mTweenAlpha[5], 0);
  Step(2, 0.1);
  EXPECT_EQ(label->mTweenAlpha[0], 255);
  EXPECT_GT(label->mTweenAlpha[5], 0);
  EXPECT_EQ(label->mTweenAlpha[9], 0);
  // Everything is in and the arrays go once chTime has passed after the last start.
  Step(8, 0.1);
  EXPECT_EQ(label->mTweenAlpha, std::vector<uint8_t>(10, 255));
  Step(2, 0.1);
  EXPECT_TRUE(label->mTweenAlpha.empty());
  EXPECT_TRUE(label->mTweenAlphaValue.empty());
}

}  // namespace
