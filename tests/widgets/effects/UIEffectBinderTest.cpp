// UI effects in a panel's draw order: the binder's slots behind its widget and the queue and clip
// of every material, rebinding and refreshing, destroyed renderers, the UI facade's bindings, the
// fixed-queue setter, timed effects, the render-texture view and the screen-placed effects.
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"
#include "widgets/effects/PlayEffect.h"
#include "widgets/effects/RenderQueueSetter.h"
#include "widgets/effects/UIEffectBinder.h"
#include "widgets/effects/UIEffectManager.h"
#include "widgets/effects/renderModel.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// The panel holds two widgets with separate materials, so each has its own draw call and the slots
// reserved for an effect show up as a gap between their two queues. Effects are built from parts
// with two materials each, which makes the expected counts follow from the number of renderers
// alone.
class UIEffectBinderTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    toolkit_test::UITest::SetUp();
    panel = AddChild("Panel", rootGo)->AddComponent<toolkit::UIPanel>();
    panel->set_depth(1);
    // Background, the widget effects bind to, and a title drawn with another material.
    background = Quad("Background", 1);
    title = Quad("Title", 2);
  }

  // Each call makes a fresh material and texture, so no two quads can be merged into one draw
  // call. Without a panel argument the widget goes into the fixture's own panel.
  toolkit::UITexture* Quad(const char* name, int depth, toolkit::UIPanel* in = nullptr) {
    auto* w = AddWidget<toolkit::UITexture>(name, (in ? in : panel)->gameObject(), Vector3(0, 0, 0), 100, 40, depth);
    auto* m = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    m->set_mainTexture(engine::Object::New<engine::Texture2D>(8, 8));
    w->set_material(m);
    return w;
  }
  // An effect object with `meshes` mesh renderers below it, each with two materials.
  GameObject* Effect(int meshes, GameObject* parent = nullptr) {
    GameObject* fx = AddChild("Effect", parent ? parent : panel->gameObject());
    // Each renderer sits on a child of its own. With a count of 0 the effect is a bare object, to
    // which a test can add its own renderers.
    for (int i = 0; i < meshes; ++i) AddRenderer<engine::MeshRenderer>(fx);
    return fx;
  }
  template <class R>
  R* AddRenderer(GameObject* fx) {
    auto* r = AddChild("Part", fx)->AddComponent<R>();
    auto* shader = engine::Shader::Find("Unlit/Transparent Colored");
    r->set_sharedMaterials({engine::Object::New<engine::Material>(shader), engine::Object::New<engine::Material>(shader)});
    return r;
  }
  // Gives one entry per material, so three parts yield six numbers. Inactive children are
  // included.
  static std::vector<int> Queues(GameObject* fx) {
    std::vector<int> out;
    for (engine::Renderer* r : fx->GetComponentsInChildren<engine::Renderer>(true))
      for (engine::Material* m : r->materials()) out.push_back(m->renderQueue());
    return out;
  }
  // A widget without a draw call gives -1, which keeps it apart from a real queue.
  int QueueOf(const toolkit::UIWidget* w) { return w->drawCall() ? w->drawCall()->renderQueue : -1; }

  toolkit::UIPanel* panel = nullptr;
  toolkit::UITexture* background = nullptr;
  toolkit::UITexture* title = nullptr;
};

TEST_F(UIEffectBinderTest, ThreeRenderersTakeSixSlotsBehindTheirWidgetAndDrawThreeAfterIt) {
  // The panel builds its draw calls before its count is read, so the later difference comes from
  // the binding alone.
  Step();
  const int panelBefore = panel->renderQueneCount;
  GameObject* fx = Effect(3);
  auto* binder = fx->AddComponent<UIEffectBinder>();
  binder->SetParentUIWidget(background);
  // With n renderers the widget's count becomes 2n + 1: its own slot plus two for each renderer,
  // here 2 · 3 + 1 = 7. The panel's count grows by that whole number.
  EXPECT_EQ(background->renderCount, 7);
  EXPECT_EQ(panel->renderQueneCount, panelBefore + 7);
  EXPECT_EQ(binder->parentPanel.get(), panel);
  EXPECT_EQ(binder->comList.size(), 3u);
  Step();
  const int q = QueueOf(background);
  ASSERT_GT(q, 0);
  EXPECT_EQ(binder->LastQueue, q);
  // The widget draws at q and the slots q + 1 to q + 6 are reserved. All six materials share the
  // one queue q + n = q + 3, and the next draw call starts at q + 7.
  EXPECT_EQ(Queues(fx), std::vector<int>(6, q + 3));
  // The title's draw call comes after the reserved slots: the effect draws strictly between.
  EXPECT_EQ(QueueOf(title), q + 7);
  // A queue change of the widget's draw call reaches the effect in the same frame.
  panel->set_depth(5);
  // This panel is only here to shift the queues: its draw call comes before the background's, so
  // the background can no longer keep q.
  AddWidget<toolkit::UITexture>("Earlier", AddChild("Before", rootGo)->AddComponent<toolkit::UIPanel>()->gameObject(),
                                Vector3(0, 0, 0), 10, 10, 1)
      ->set_material(background->material());
  Step();
  EXPECT_NE(QueueOf(background), q);
  EXPECT_EQ(Queues(fx), std::vector<int>(6, QueueOf(background) + 3));
}

TEST_F(UIEffectBinderTest, RebindingRestoresTheFirstWidgetAndMovesTheSubscription) {
  auto* other = AddChild("Other", rootGo)->AddComponent<toolkit::UIPanel>();
  // The second widget lives in another panel, so the counts and subscriptions of the old and the
  // new panel can be told apart.
  toolkit::UITexture* second = Quad("Second", 1, other);
  Step();
  const int firstBefore = panel->renderQueneCount, secondBefore = other->renderQueneCount;
  auto* binder = Effect(2)->AddComponent<UIEffectBinder>();
  binder->SetParentUIWidget(background);
  EXPECT_EQ(panel->onPanelSizeChange.Count(), 1u);
  binder->SetParentUIWidget(second);
  EXPECT_EQ(background->renderCount, 1);
  EXPECT_EQ(panel->renderQueneCount, firstBefore);
  // The old panel must lose its listener, or its size changes would still reach a binder that now
  // belongs to another panel.
  EXPECT_EQ(panel->onPanelSizeChange.Count(), 0u);
  // Two renderers take 2 · 2 + 1 = 5 slots.
  EXPECT_EQ(second->renderCount, 5);
  EXPECT_EQ(other->renderQueneCount, secondBefore + 5);
  EXPECT_EQ(other->onPanelSizeChange.Count(), 1u);
  // Destroying the binder gives back what it took.
  engine::Object::DestroyImmediate(binder);
  EXPECT_EQ(second->renderCount, 1);
  EXPECT_EQ(other->renderQueneCount, secondBefore);
  EXPECT_EQ(other->onPanelSizeChange.Count(), 0u);
}

TEST_F(UIEffectBinderTest, TheFacadesRebindingGivesBackExactlyWhatTheBindingTook) {
  // The facade sets the old widget's count back to 1 before it binds again; the panel's count
  // still loses exactly the 5 slots it gained.
  Step();
  const int before = panel->renderQueneCount;
  GameObject* fx = Effect(2);
  UITools::SetUIEffect(fx, background);
  EXPECT_EQ(panel->renderQueneCount, before + 5);
  UITools::SetUIEffect(fx, title);
  EXPECT_EQ(background->renderCount, 1);
  EXPECT_EQ(title->renderCount, 5);
  // The amount to give back can't be read from the old widget, whose count is already 1 by then.
  // Doing so would return 1 slot instead of 5 and leave the panel at before + 9.
  EXPECT_EQ(panel->renderQueneCount, before + 5);
  // The second call reuses the binder already on the effect; a second one would reserve slots of
  // its own.
  EXPECT_EQ(fx->GetComponents<UIEffectBinder>().size(), 1u);
  EXPECT_EQ(fx->GetComponent<UIEffectBinder>()->CurParentWidget.get(), title);
  // addUIEffect puts the effect under its parent at rest first.
  GameObject* loose = Effect(1, rootGo);
  loose->transform()->set_localPosition(Vector3(5, 5, 5));
  // The parent and the widget bound to are independent: the effect hangs under the title but takes
  // its slots behind the background, 2 · 1 + 1 = 3.
  UITools::addUIEffect(loose, title->transform(), background);
  EXPECT_EQ(loose->transform()->parent(), title->transform());
  EXPECT_EQ(loose->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(background->renderCount, 3);
}

TEST_F(UIEffectBinderTest, RefreshCountsParticleChildrenAddedSinceTheBinding) {
  GameObject* fx = Effect(1);
  auto* binder = fx->AddComponent<UIEffectBinder>();
  binder->SetParentUIWidget(background);
  EXPECT_EQ(background->renderCount, 3);
  auto* sparks = AddRenderer<engine::ParticleSystemRenderer>(fx);
  sparks->sortingOrder = 4;
  // An inactive renderer counts too, so its slots are already reserved when it is switched on
  // later.
  AddRenderer<engine::ParticleSystemRenderer>(fx)->gameObject()->SetActive(false);
  // Renderers added after the binding are counted only by this call: one mesh and two particle
  // renderers give 2 · 3 + 1 = 7.
  binder->Refresh();
  EXPECT_EQ(background->renderCount, 7);
  EXPECT_EQ(binder->comList.size(), 3u);
  // Particle renderers come first and sort with the widgets.
  EXPECT_EQ(binder->comList.front().get(), sparks);
  // Sorting order takes precedence over the render queue, so the 4 set above would draw the sparks
  // over later widgets whatever their queue.
  EXPECT_EQ(sparks->sortingOrder, 0);
}

TEST_F(UIEffectBinderTest, AnUnclippedPanelKeepsTheCallersClipAndAClippingOneGivesItsNewRectangle) {
  GameObject* fx = Effect(1);
  auto* binder = fx->AddComponent<UIEffectBinder>();
  // The clip is laid out as min x, max x, min y, max y, and is set before the binding so that the
  // binding has a caller's value to keep.
  binder->Clip = Vector4(-1, 1, -2, 2);
  binder->SetParentUIWidget(background);
  panel->LerpChangeClipHeight(400, 0.2f);
  // Three steps are enough to finish the 0.2 s height change.
  Step(3);
  EXPECT_EQ(binder->Clip, Vector4(-1, 1, -2, 2));
  // The same material pointer is checked again after clipping is switched on, so the new rectangle
  // has to reach this object and not a replacement.
  engine::Material* m = fx->GetComponentInChildren<engine::MeshRenderer>()->materials()[0];
  EXPECT_EQ(m->GetVector("_Clip"), Vector4(-1, 1, -2, 2));

  panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  panel->set_baseClipRegion(Vector4(0, 0, 300, 200));
  panel->LerpChangeClipHeight(400, 0.2f);
  Step(3);
  const auto corners = panel->worldCorners();
  // Corner 0 is the lower left, 1 the upper left and 2 the upper right, which gives left, right,
  // bottom and top in world units.
  const Vector4 rect(corners[0].x, corners[2].x, corners[0].y, corners[1].y);
  EXPECT_NEAR(panel->baseClipRegion().w, 400, 1e-3f);
  EXPECT_EQ(binder->Clip, rect);
  EXPECT_EQ(m->GetVector("_Clip"), rect);
  // The clip region is in the panel's local units, so its height of 400 shrinks by the root's
  // scale in world space.
  EXPECT_NEAR(rect.w - rect.z, 400 * rootGo->transform()->lossyScale().y, 1e-3f);
}

TEST_F(UIEffectBinderTest, ADestroyedRendererIsSkippedAndDroppedWhileTheOthersFollow) {
  GameObject* fx = Effect(3);
  auto* binder = fx->AddComponent<UIEffectBinder>();
  binder->SetParentUIWidget(background);
  Step();
  // The binder isn't told about this. It meets the dead entry when the queue change forced below
  // makes it go through its list again.
  engine::Object::DestroyImmediate(binder->comList[0].get()->gameObject());
  panel->set_depth(7);
  AddWidget<toolkit::UITexture>("Earlier", AddChild("Before", rootGo)->AddComponent<toolkit::UIPanel>()->gameObject(),
                                Vector3(0, 0, 0), 10, 10, 1)
      ->set_material(background->material());
  Step();
  EXPECT_EQ(binder->comList.size(), 2u);
  // The two left still take n = 2 slots after the draw call.
  EXPECT_EQ(Queues(fx), std::vector<int>(4, QueueOf(background) + 2));
}

TEST_F(UIEffectBinderTest, AQueueSetterWritesItsOffsetUntilABinderTakesOver) {
  auto* base = AddChild("Base", rootGo)->AddComponent<toolkit::UIPanel>();
  // A fixed start makes the expected numbers exact: 3000 plus the offset 5 is 3005, and plus 7 is
  // 3007.
  base->renderQueue = toolkit::UIPanel::RenderQueue::StartAt;
  base->startingRenderQueue = 3000;
  GameObject* fx = Effect(0);
  // One renderer is on the effect object itself and one on a child, which is the difference that
  // isInhert decides.
  auto* own = fx->AddComponent<engine::MeshRenderer>();
  auto* shader = engine::Shader::Find("Unlit/Transparent Colored");
  own->set_sharedMaterial(engine::Object::New<engine::Material>(shader));
  auto* child = AddRenderer<engine::MeshRenderer>(fx);
  auto* setter = fx->AddComponent<RenderQueueSetter>();
  setter->queue = 5;
  setter->basePanel = base;
  Step();
  EXPECT_EQ(own->sharedMaterial()->renderQueue(), 3005);
  EXPECT_EQ(setter->lastQueue, 3005);
  // Children only with isInhert; a request applies again on the next frame.
  EXPECT_NE(child->sharedMaterials()[0]->renderQueue(), 3005);
  setter->isInhert = true;
  setter->queue = 7;
  setter->reUpdateIt = true;
  Step();
  EXPECT_EQ(child->sharedMaterials()[1]->renderQueue(), 3007);
  // The request flag clears itself once applied, so a later change has to set it again.
  EXPECT_FALSE(setter->reUpdateIt);

  // The reference turns empty when the component is destroyed. The binder removes the setter
  // because both would otherwise write queues to the same renderers.
  engine::Ref<RenderQueueSetter> ref(setter);
  fx->AddComponent<UIEffectBinder>()->SetParentUIWidget(background);
  Step();
  EXPECT_FALSE(ref.get());
}

TEST_F(UIEffectBinderTest, PlayShowsTheEffectReplaysItsParticlesAndHidesItTwoSecondsLater) {
  GameObject* fx = AddChild("Burst", panel->gameObject());
  auto* sparks = AddChild("Sparks", fx)->AddComponent<engine::ParticleSystem>();
  // With playing on awake switched off, merely activating the object can't start the particles, so
  // isPlaying below proves that PlayEffect started them.
  sparks->main().playOnAwake = false;
  fx->SetActive(false);
  UITools::PlayEffect(fx, 2);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(sparks->isPlaying());
  auto* play = fx->GetComponent<PlayEffect>();
  ASSERT_NE(play, nullptr);
  // The end is kept as an absolute time, not as a countdown.
  EXPECT_FLOAT_EQ(play->visableEndTime, engine::Time::time() + 2);
  // Nineteen steps stay just short of the 2 s and two more go past them.
  Step(19);
  EXPECT_TRUE(fx->activeSelf());
  Step(2);
  EXPECT_FALSE(fx->activeSelf());
  // Playing again reuses the component.
  UITools::PlayEffect(fx, 1);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->GetComponents<PlayEffect>().size(), 1u);
}

TEST_F(UIEffectBinderTest, TheModelViewDrawsIntoATemporaryOfTheWidgetsSizeAndGivesItBack) {
  const int before = engine::RenderTexture::temporariesOut();
  GameObject* view = AddChild("View", panel->gameObject());
  auto* tex = view->AddComponent<toolkit::UITexture>();
  // The size is set, and the camera added, before the model component, because that component
  // takes its texture as soon as it is added: no frame runs before the checks.
  tex->SetDimensions(200, 100);
  auto* cam = AddChild("ModelCamera", view)->AddComponent<engine::Camera>();
  auto* model = view->AddComponent<renderModel>();
  engine::RenderTexture* rt = model->rt.get();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->width(), 200);
  EXPECT_EQ(rt->height(), 100);
  EXPECT_EQ(rt->depth(), 16);
  EXPECT_EQ(cam->targetTexture(), rt);
  EXPECT_EQ(tex->mainTexture(), rt);
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), before + 1);
  engine::Object::DestroyImmediate(model);
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), before);
  // The camera has to let go of the texture as well, or it would go on drawing into one that has
  // been returned to the pool.
  EXPECT_EQ(cam->targetTexture(), nullptr);
}

TEST_F(UIEffectBinderTest, ScreenPlacedEffectsStandFiveHundredUnitsInFrontOfTheCamera) {
  GameObject* go = engine::GameObject::Create("UIEffectCamera");
  go->AddComponent<engine::Camera>();
  auto* manager = go->AddComponent<UIEffectManager>();
  EXPECT_EQ(UIEffectManager::Instance.get(), manager);
  // Both values are ready right after the component is added, without a frame in between.
  EXPECT_FLOAT_EQ(manager->Asp, 1920.0f / 1080);
  EXPECT_FLOAT_EQ(manager->height, 1080);
  GameObject* fx = engine::GameObject::Create("Fx");
  // The offsets are taken from the screen's centre at (960, 540): 1060 - 960 = 100 to the right
  // and 540 - 440 = 100 upwards, so the y passed in counts down from the top. At a height of 1080
  // one pixel is one unit.
  manager->SetScreenPosition(fx, Vector2(1060, 440));
  EXPECT_EQ(fx->transform()->parent(), go->transform());
  const Vector3 p = fx->transform()->localPosition();
  EXPECT_NEAR(p.x, 100, 1e-3f);
  EXPECT_NEAR(p.y, 100, 1e-3f);
  EXPECT_FLOAT_EQ(p.z, 500);
  // A new screen size is taken at once.
  engine::Screen::SetResolution(1000, 1000, true);
  Step();
  EXPECT_FLOAT_EQ(manager->Asp, 1);
}

}  // namespace
