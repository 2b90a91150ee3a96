/*
 * Runs panels through real frames and checks what comes out: how widgets are batched into draw
 * calls, which render queues those get, and how clipping, alpha, reparenting and destruction show
 * in them. A test builds materials, panels and quads with the fixture's helpers, then calls Step,
 * since draw calls are read only after a frame has run. Later changes are made on the live panel
 * and stepped again. The last test leaves panels aside and checks the root's scaling.
 */
#include <gtest/gtest.h>

#include "ToolkitTestUtil.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UITexture.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

class PanelTest : public UITest {
 protected:
  // Each call makes a new texture and material, so quads can share a batch only when a test hands
  // them the same pointer.
  Material* MakeMaterial(const char* name) {
    auto* tex = Object::New<Texture2D>(8, 8);
    auto* m = Object::New<Material>(Shader::Find("Unlit/Transparent Colored"));
    m->set_name(name);
    m->set_mainTexture(tex);
    return m;
  }
  // Quads are 20 × 10 around their position and give four vertices each; the vertex count and edge
  // checks below rest on this.
  UITexture* AddQuad(const char* name, GameObject* parent, int depth, Material* m, Vector3 pos = {0, 0, 0}) {
    auto* w = AddWidget<UITexture>(name, parent, pos, 20, 10, depth);
    w->set_material(m);
    return w;
  }
  UIPanel* AddPanel(const char* name, int depth) {
    GameObject* go = AddChild(name, rootGo);
    auto* p = go->AddComponent<UIPanel>();
    p->set_depth(depth);
    return p;
  }
};

TEST_F(PanelTest, ConsecutiveWidgetsOfOneMaterialShareADrawCallAndQueuesCountUp) {
  Material* m1 = MakeMaterial("m1");
  Material* m2 = MakeMaterial("m2");
  UIPanel* p = AddPanel("P", 1);
  AddQuad("A", p->gameObject(), 1, m1);
  AddQuad("B", p->gameObject(), 2, m1);
  AddQuad("C", p->gameObject(), 3, m2);
  UIPanel* next = AddPanel("Next", 2);
  AddQuad("D", next->gameObject(), 1, m1);
  Step();

  // A and B are neighbours in depth with the same material and merge; C's material starts a second
  // call. The assert guards the indexing that follows.
  ASSERT_EQ(p->drawCalls().size(), 2u);
  EXPECT_EQ(p->drawCalls()[0]->widgetCount(), 2);
  EXPECT_EQ(p->drawCalls()[0]->vertexCount(), 8);
  EXPECT_EQ(p->drawCalls()[1]->widgetCount(), 1);
  EXPECT_EQ(p->drawCalls()[0]->renderQueue, 3001);
  EXPECT_EQ(p->drawCalls()[1]->renderQueue, 3002);
  // Not the number of draw calls: two calls give 3 here, while the single call in
  // DestroyedWidgetLeavesItsPanel gives 1. The next panel starts at 3000 + 3, and its first call
  // sits one above that.
  EXPECT_EQ(p->renderQueneCount, 3);
  EXPECT_EQ(next->startingRenderQueue, 3003);
  ASSERT_EQ(next->drawCalls().size(), 1u);
  EXPECT_EQ(next->drawCalls()[0]->renderQueue, 3004);
  // Each draw call draws with its own material instance, carrying the queue.
  Material* inst = p->drawCalls()[0]->material();
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(inst, m1);
  EXPECT_EQ(inst->renderQueue(), 3001);
  EXPECT_EQ(inst->mainTexture(), m1->mainTexture());
}

TEST_F(PanelTest, RaisedRenderCountLeavesFreeQueues) {
  Material* m1 = MakeMaterial("m1");
  Material* m2 = MakeMaterial("m2");
  UIPanel* p = AddPanel("P", 1);
  AddQuad("A", p->gameObject(), 1, m1);
  UITexture* b = AddQuad("B", p->gameObject(), 2, m1);
  AddQuad("C", p->gameObject(), 3, m2);
  b->renderCount = 3;
  UIPanel* next = AddPanel("Next", 2);
  Step();
  EXPECT_EQ(p->drawCalls()[0]->renderQueue, 3001);
  // Two queues later than the 3002 of the previous test, because B belongs to the first call and
  // reserves more behind it. The count (3 to 5) and the next panel's start (3003 to 3005) shift by
  // the same two.
  EXPECT_EQ(p->drawCalls()[1]->renderQueue, 3004);
  EXPECT_EQ(p->renderQueneCount, 5);
  EXPECT_EQ(next->startingRenderQueue, 3005);
}

TEST_F(PanelTest, ExplicitPanelKeepsItsQueue) {
  Material* m1 = MakeMaterial("m1");
  Material* m2 = MakeMaterial("m2");
  UIPanel* p = AddPanel("P", 1);
  p->renderQueue = UIPanel::RenderQueue::Explicit;
  p->startingRenderQueue = 4000;
  AddQuad("A", p->gameObject(), 1, m1);
  AddQuad("B", p->gameObject(), 2, m2);
  UIPanel* next = AddPanel("Next", 2);
  AddQuad("C", next->gameObject(), 1, m1);
  Step();
  // An explicit start is used as it stands: the first call gets 4000 itself, not the queue after
  // it.
  EXPECT_EQ(p->drawCalls()[0]->renderQueue, 4000);
  EXPECT_EQ(p->drawCalls()[1]->renderQueue, 4001);
  // Only a lower bound: the following panel may share P's last queue, 4001, but must not fall
  // below it.
  EXPECT_GE(next->startingRenderQueue, 4001);
}

TEST_F(PanelTest, DepthOrderDecidesBatchingNotChildOrder) {
  Material* m1 = MakeMaterial("m1");
  Material* m2 = MakeMaterial("m2");
  UIPanel* p = AddPanel("P", 1);
  AddQuad("A", p->gameObject(), 1, m1);
  UITexture* c = AddQuad("C", p->gameObject(), 2, m2);
  AddQuad("B", p->gameObject(), 3, m1);
  Step();
  EXPECT_EQ(p->drawCalls().size(), 3u);  // m1 | m2 | m1
  // A (depth 1) and B (depth 3) become neighbours once C leaves the gap between them, though the
  // child order is still A, C, B.
  c->set_depth(5);
  Step();
  ASSERT_EQ(p->drawCalls().size(), 2u);  // m1 m1 | m2
  EXPECT_EQ(p->drawCalls()[0]->widgetCount(), 2);
}

TEST_F(PanelTest, PanelAlphaMultipliesIntoItsWidgets) {
  Material* m1 = MakeMaterial("m1");
  UIPanel* p = AddPanel("P", 1);
  UITexture* a = AddQuad("A", p->gameObject(), 1, m1);
  Step();
  p->set_alpha(0.5f);
  Step();
  EXPECT_FLOAT_EQ(a->finalAlpha(), 0.5f);
  ASSERT_EQ(p->drawCalls().size(), 1u);
  for (const Color& c : p->drawCalls()[0]->cols) EXPECT_FLOAT_EQ(c.a, 0.5f);
  a->set_alpha(0.5f);
  // Read without a Step: the widget's own 0.5 times the panel's 0.5 must show at once.
  EXPECT_FLOAT_EQ(a->finalAlpha(), 0.25f);
  // A fully transparent panel draws nothing.
  p->set_alpha(0);
  Step();
  EXPECT_TRUE(p->drawCalls().empty());
}

TEST_F(PanelTest, ClippingPanelCornersAndVisibility) {
  Material* m1 = MakeMaterial("m1");
  UIPanel* p = AddPanel("P", 1);
  p->transform()->set_localPosition(Vector3(100, 50, 0));
  p->set_clipping(UIPanel::Clipping::SoftClip);
  p->set_baseClipRegion(Vector4(10, 0, 200, 100));
  p->set_clipOffset(Vector2(5, 5));
  // No Step has run since the setters, so the corners have to follow them directly.
  auto c = p->worldCorners();
  // Bottom-left, top-left, top-right, bottom-right of (15 ± 100, 5 ± 50) around (100, 50), in root units.
  const Vector3 expected[4] = {{15, 5, 0}, {15, 105, 0}, {215, 105, 0}, {215, 5, 0}};
  for (int i = 0; i < 4; ++i) {
    // World corners carry the root's small scale, so they are taken back to root units before
    // comparing.
    Vector3 local = rootGo->transform()->InverseTransformPoint(c[i]);
    EXPECT_NEAR(local.x, expected[i].x, 1e-2f) << i;
    EXPECT_NEAR(local.y, expected[i].y, 1e-2f) << i;
  }

  UITexture* inside = AddQuad("In", p->gameObject(), 1, m1, Vector3(0, 0, 0));
  // The clip spans x from -85 to 115 in the panel's space, and this quad covers 490 to 510.
  UITexture* outside = AddQuad("Out", p->gameObject(), 2, m1, Vector3(500, 0, 0));
  Step();
  EXPECT_TRUE(inside->isVisible());
  EXPECT_FALSE(outside->isVisible());
  ASSERT_EQ(p->drawCalls().size(), 1u);
  EXPECT_EQ(p->drawCalls()[0]->widgetCount(), 1);
  EXPECT_EQ(p->drawCalls()[0]->clipRange, Vector4(15, 5, 200, 100));
  // Scrolling the clip over it brings it in.
  p->set_clipOffset(Vector2(480, 0));
  Step();
  // The clip centre is now 10 + 480 = 490, spanning 390 to 590: it covers this quad and leaves the
  // one at the origin outside.
  EXPECT_TRUE(outside->isVisible());
  EXPECT_FALSE(inside->isVisible());
}

TEST_F(PanelTest, SteadyFramesReuseDrawCallsAndBuffers) {
  Material* m1 = MakeMaterial("m1");
  UIPanel* p = AddPanel("P", 1);
  UITexture* a = AddQuad("A", p->gameObject(), 1, m1);
  AddQuad("B", p->gameObject(), 2, m1);
  // The first build has to be over before the baseline count and addresses are taken.
  Step(2);
  const int rebuilds = p->rebuildCount();
  const UIDrawCall* dc = p->drawCalls()[0].get();
  const Vector3* data = dc->verts.data();
  // Moving a widget refills its draw call without a rebuild and without new storage.
  a->transform()->set_localPosition(Vector3(3, 0, 0));
  Step();
  a->transform()->set_localPosition(Vector3(0, 0, 0));
  Step(3);
  EXPECT_EQ(p->rebuildCount(), rebuilds);
  EXPECT_EQ(p->drawCalls()[0].get(), dc);
  EXPECT_EQ(dc->verts.data(), data);
  // A has the lowest depth, so its vertices come first; back at x = 0, its left edge is at -10.
  EXPECT_NEAR(dc->verts[0].x, -10, 1e-4f);
}

TEST_F(PanelTest, WidgetFollowsItsNearestPanelWhenReparented) {
  Material* m1 = MakeMaterial("m1");
  UIPanel* p = AddPanel("P", 1);
  UIPanel* q = AddPanel("Q", 2);
  UITexture* a = AddQuad("A", p->gameObject(), 1, m1);
  Step();
  EXPECT_EQ(a->panel(), p);
  a->transform()->SetParent(q->transform(), false);
  Step(2);
  EXPECT_EQ(a->panel(), q);
  // A was P's only widget, so P must drop its draw call rather than keep an empty one.
  EXPECT_TRUE(p->drawCalls().empty());
  EXPECT_EQ(q->drawCalls().size(), 1u);
}

TEST_F(PanelTest, DestroyedWidgetLeavesItsPanel) {
  Material* m1 = MakeMaterial("m1");
  UIPanel* p = AddPanel("P", 1);
  UITexture* a = AddQuad("A", p->gameObject(), 1, m1);
  AddQuad("B", p->gameObject(), 2, m1);
  Step();
  Object::Destroy(a->gameObject());
  Step(2);
  ASSERT_EQ(p->drawCalls().size(), 1u);
  EXPECT_EQ(p->drawCalls()[0]->widgetCount(), 1);
  EXPECT_EQ(p->renderQueneCount, 1);
}

TEST_F(PanelTest, LerpChangeClipHeightKeepsTheBottomEdge) {
  UIPanel* p = AddPanel("P", 1);
  p->set_clipping(UIPanel::Clipping::SoftClip);
  p->set_baseClipRegion(Vector4(0, 0, 300, 400));
  Vector2 told{0, 0};
  // Each notification carries only the change since the last, so the sum has to reach the full
  // growth of 600 - 400 = 200.
  p->onPanelSizeChange += [&](Vector2 d) { told += d; };
  p->LerpChangeClipHeight(600, 0.5f);
  // Six frames of 0.1 s outlast the 0.5 s change, so it has ended when the region is read.
  Step(6, 0.1);
  Vector4 r = p->baseClipRegion();
  EXPECT_NEAR(r.w, 600, 1e-3f);
  // The region holds centre and size: the bottom starts at 0 - 400 / 2 = -200, so at height 600
  // the centre must have risen to 100.
  EXPECT_NEAR(r.y - r.w / 2, -200, 1e-3f);
  EXPECT_NEAR(told.y, 200, 1e-3f);
  EXPECT_EQ(p->mLerpChangeTime, 0);
}

TEST_F(PanelTest, RootScalesToTheActiveHeight) {
  EXPECT_EQ(root->activeHeight(), 1080);
  // The active height always spans 2 world units, so one root unit is 2 / 1080.
  EXPECT_NEAR(rootGo->transform()->localScale().y, 2.0f / 1080, 1e-9f);
  root->scalingStyle = UIRoot::Scaling::Constrained;
  root->manualHeight = 720;
  Step();
  EXPECT_EQ(root->activeHeight(), 720);
  // Root units per screen pixel: 720 units now cover the 1080 pixels that matched one to one
  // before.
  EXPECT_NEAR(root->pixelSizeAdjustment(), 720.0f / 1080, 1e-6f);
  EXPECT_NEAR(rootGo->transform()->localScale().y, 2.0f / 720, 1e-9f);
  ASSERT_EQ(UIRoot::list().size(), 1u);
}

}  // namespace
