/*
 * Checks how UITools puts red points, effects, alpha tweens and particle textures onto a live
 * widget tree. The fixture stores a common atlas and builds one widget under one panel; the tests
 * call UITools, one of them from Lua, and read the outcome back from the scene objects or the
 * effect binder. Red points and particle textures depend on loaded resources, so Settle() runs
 * between those calls and their checks.
 */
#include <limits>
#include <stdexcept>

#include "UiTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/Texture.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

GameObject* Make(const char* name, GameObject* parent) {
  auto* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

// Looks at direct children only and keeps their order, so the tests can take back() as the point
// added last.
std::vector<GameObject*> RedPoints(const toolkit::UIWidget* w) {
  std::vector<GameObject*> out;
  const engine::Transform* t = w->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (t->GetChild(i)->gameObject()->name() == "redpoint") out.push_back(t->GetChild(i)->gameObject());
  return out;
}

// A panel "ui" with a widget 101 × 60 at depth 7, and the common atlas in the package.
class UIToolsEffectsTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    engine::TemplateBuilder atlas("CommonAtlas");
    atlas.Component("UIAtlas");
    Single(UITools::kCommonAtlas, atlas.ToText());
    panelObj = Make("ui", nullptr);
    panel = panelObj->AddComponent<toolkit::UIPanel>();
    widget = Make("lb_msg", panelObj)->AddComponent<toolkit::UIWidget>();
    widget->SetDimensions(101, 60);
    widget->set_depth(7);
  }
  IUIEffectBinder& Binder() { return UiPorts::EffectBinder(); }

  GameObject* panelObj = nullptr;
  toolkit::UIPanel* panel = nullptr;
  toolkit::UIWidget* widget = nullptr;
};

TEST_F(UIToolsEffectsTest, RedPointsSitInsideTheCornersAboveTheWidgetAndHideTogether) {
  struct Case {
    UITools::RedPointType type;
    Vector3 at;
  };
  // Each place is half the widget's size less half of the 30 × 30 sprite: 101 / 2 is 50 in whole
  // numbers, 50 − 15 = 35, and 60 / 2 − 15 = 15. The odd width shows the rounding, since 50.5 − 15
  // would give 35.5.
  const Case cases[] = {{UITools::RedPointType::RightUp, Vector3(35, 15, 0)},
                        {UITools::RedPointType::LeftBottom, Vector3(-35, -15, 0)},
                        {UITools::RedPointType::RightBottom, Vector3(35, -15, 0)},
                        {UITools::RedPointType::LeftUp, Vector3(-35, 15, 0)}};
  for (const Case& k : cases) {
    UITools::ShowRedPoint(widget, k.type);
    ASSERT_TRUE(Settle());
    // Earlier points stay on the widget while the loop runs, so the list grows from one to four
    // and only its last entry belongs to this case.
    std::vector<GameObject*> points = RedPoints(widget);
    ASSERT_FALSE(points.empty());
    GameObject* point = points.back();
    EXPECT_EQ(point->transform()->localPosition(), k.at) << static_cast<int>(k.type);
    auto* sprite = point->GetComponent<toolkit::UISprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->spriteName(), "Common_Red");
    EXPECT_NE(sprite->atlas.get(), nullptr);
    EXPECT_EQ(sprite->width(), 30);
    EXPECT_EQ(sprite->height(), 30);
    // Five above the widget's own depth of 7.
    EXPECT_EQ(sprite->depth(), 12);
    EXPECT_EQ(point->layer(), 5);
    EXPECT_EQ(point->transform()->localScale(), Vector3(1, 1, 1));
  }
  EXPECT_EQ(RedPoints(widget).size(), 4u) << "each call adds a point";
  UITools::HideRedPoint(widget);
  EXPECT_TRUE(RedPoints(widget).empty());
  UITools::HideRedPoint(nullptr);
}

TEST_F(UIToolsEffectsTest, ARedPointWithoutACornerKeepsItsWorldPlaceAndAGoneWidgetGetsNone) {
  // The widget is moved off the origin so that the two outcomes differ: a point that kept its
  // world place stays at (0, 0, 0), one that followed the widget would be at (10, 20, 0).
  widget->transform()->set_localPosition(Vector3(10, 20, 0));
  UITools::ShowRedPoint(widget, UITools::RedPointType::None);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(RedPoints(widget).size(), 1u);
  EXPECT_EQ(RedPoints(widget)[0]->transform()->position(), Vector3(0, 0, 0));

  UITools::ShowRedPoint(widget, UITools::RedPointType::RightUp);
  // Destroying the widget before Settle() leaves the second point without an owner. The first
  // point goes with the widget as its child, so a null result from Find shows that no stray point
  // was left in the scene.
  engine::Object::DestroyImmediate(widget->gameObject());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameObject::Find("redpoint"), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(UIToolsEffectsTest, UIEffectsTakeTheirPanelsClipAndGiveTheFormerWidgetItsSlotBack) {
  constexpr float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();
  GameObject* effect = Make("glow", nullptr);
  UITools::SetUIEffect(effect, widget);
  ASSERT_TRUE(Binder().Clip(effect).has_value());
  // The four values are min x, max x, min y, max y. The fixture's panel sets no clipping, so each
  // range is as wide as a float allows.
  EXPECT_EQ(*Binder().Clip(effect), Vector4(lo, hi, lo, hi));
  EXPECT_EQ(Binder().CurParentWidget(effect), widget);

  // A clipping panel: its corners' x and y in world space.
  GameObject* clipObj = Make("clip", nullptr);
  clipObj->transform()->set_position(Vector3(100, 50, 0));
  auto* clipping = clipObj->AddComponent<toolkit::UIPanel>();
  clipping->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  clipping->set_baseClipRegion(Vector4(0, 0, 200, 80));
  auto* inside = Make("item", clipObj)->AddComponent<toolkit::UIWidget>();
  // Set by hand to a value above 1, so the drop to 1 below can only come from moving the effect to
  // another widget.
  widget->renderCount = 3;
  UITools::SetUIEffect(effect, inside);
  // The region is 200 × 80 about the panel's place (100, 50): x runs from 100 − 100 to 100 + 100,
  // y from 50 − 40 to 50 + 40.
  EXPECT_EQ(*Binder().Clip(effect), Vector4(0, 200, 10, 90));
  EXPECT_EQ(Binder().CurParentWidget(effect), inside);
  EXPECT_EQ(widget->renderCount, 1) << "the former widget's slots are given back";

  // A widget outside any panel binds nothing (inactive, it makes no panel of its own).
  GameObject* other = Make("other", nullptr);
  GameObject* loose = Make("loose", nullptr);
  loose->SetActive(false);
  UITools::SetUIEffect(other, loose->AddComponent<toolkit::UIWidget>());
  EXPECT_FALSE(Binder().Has(other));
}

TEST_F(UIToolsEffectsTest, EffectsAreAttachedThenBound) {
  GameObject* effect = Make("glow", nullptr);
  effect->transform()->set_localPosition(Vector3(5, 5, 5));
  effect->transform()->set_localScale(Vector3(2, 2, 2));
  UITools::addUIEffect(effect, nullptr, widget);
  EXPECT_EQ(effect->transform()->parent(), nullptr) << "nothing unless all three are given";
  UITools::addUIEffect(effect, widget->transform(), widget);
  EXPECT_EQ(effect->transform()->parent(), widget->transform());
  EXPECT_EQ(effect->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(effect->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(Binder().CurParentWidget(effect), widget);

  // AddEffectToUI reads the panel on the clip object itself only, and resets nothing.
  GameObject* clipObj = Make("clip", nullptr);
  auto* clipping = clipObj->AddComponent<toolkit::UIPanel>();
  clipping->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  clipping->set_baseClipRegion(Vector4(0, 0, 20, 10));
  GameObject* child = Make("child", clipObj);
  GameObject* second = Make("spark", nullptr);
  widget->renderCount = 4;
  UITools::AddEffectToUI(second, panelObj, child, widget);
  EXPECT_EQ(second->transform()->parent(), panelObj->transform());
  EXPECT_EQ(Binder().Clip(second)->x, std::numeric_limits<float>::lowest());
  // A null parent is allowed when the clip object is given. The 20 × 10 region about the origin
  // gives ±10 and ±5.
  UITools::AddEffectToUI(second, nullptr, clipObj, widget);
  EXPECT_EQ(*Binder().Clip(second), Vector4(-10, 10, -5, 5));
  // SetUIEffect brought a former widget's count down to 1; here two calls that name this widget
  // leave the 4 as it was.
  EXPECT_EQ(widget->renderCount, 4);
  GameObject* third = Make("third", nullptr);
  UITools::AddEffectToUI(third, panelObj, nullptr, nullptr);
  EXPECT_EQ(third->transform()->parent(), panelObj->transform());
  EXPECT_FALSE(Binder().Has(third));
  // A widget alone is not enough: with parent and clip object both null the call throws.
  EXPECT_THROW(UITools::AddEffectToUI(third, nullptr, nullptr, widget), std::invalid_argument);
}

TEST_F(UIToolsEffectsTest, AlphaTweensTakeADirectChildPath) {
  GameObject* row = Make("row", panelObj);
  // The extra level makes "bg/glow" the path from row, while plain "glow" names a grandchild that
  // the last check expects not to be found.
  GameObject* glow = Make("glow", Make("bg", row));
  toolkit::TweenAlpha* tween = UITools::AddAlphaTweeen(row, "bg/glow", 0.2f, 0.9f, 1.5f);
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(tween->gameObject(), glow);
  EXPECT_EQ(tween->from, 0.2f);
  EXPECT_EQ(tween->to, 0.9f);
  EXPECT_EQ(tween->style, toolkit::UITween::Style::PingPong);
  EXPECT_EQ(tween->delay, 1.5f);
  EXPECT_EQ(UITools::AddAlphaTweeen(row, "bg/glow", 0, 1, 0), tween) << "the existing tween is reused";
  EXPECT_THROW(UITools::AddAlphaTweeen(row, "glow", 0, 1, 0), std::invalid_argument) << "no deep search";
}

TEST_F(UIToolsEffectsTest, ParticlesPlayAndTakeTexturesLoadedForTheBattlePanel) {
  GameObject* fx = Make("fx", nullptr);
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  // Stopped beforehand, here and on the two objects below, so isPlaying() afterwards reflects
  // PlayParticle alone.
  ps->Stop();
  GameObject* inner = Make("inner", fx);
  auto* innerPs = inner->AddComponent<engine::ParticleSystem>();
  innerPs->Stop();
  GameObject* off = Make("off", fx);
  auto* offPs = off->AddComponent<engine::ParticleSystem>();
  offPs->Stop();
  off->SetActive(false);
  UITools::PlayParticle(fx);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(innerPs->isPlaying());
  EXPECT_FALSE(offPs->isPlaying());
  EXPECT_THROW(UITools::PlayParticle(Make("bare", nullptr)), std::invalid_argument);

  // A texture for the renderer's own material copies that have the property; anything else
  // clears it.
  auto* picture = engine::Object::New<engine::Texture2D>(2, 2);
  Single("ui/fx/spark.png", picture->EncodeToPNG());
  engine::TemplateBuilder notTexture("Plain");
  Single("ui/fx/plain.prefab", notTexture.ToText());
  auto* renderer = fx->AddComponent<engine::ParticleSystemRenderer>();
  auto* shared = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  renderer->set_sharedMaterials({shared});
  // Fetched before the call so the test holds the renderer's copy itself; SetParticleTex must
  // write to this same copy and leave the shared material alone.
  engine::Material* own = renderer->materials()[0];
  UITools::SetParticleTex(fx, "_MainTex", "ui/fx/spark.png");
  ASSERT_TRUE(Settle());
  auto* loaded = dynamic_cast<engine::Texture2D*>(own->GetTexture("_MainTex"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width(), 2);
  EXPECT_EQ(shared->GetTexture("_MainTex"), nullptr) << "the shared material is untouched";
  EXPECT_EQ(UITools::Instance()->UIResCount.count("ui/fx/spark.png"), 0u) << "\"UIBattle\" is not open";
  // The copy still holds the spark texture from the previous call, so null afterwards means it was
  // cleared and not just never set.
  UITools::SetParticleTex(fx, "_MainTex", "ui/fx/plain.prefab");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(own->GetTexture("_MainTex"), nullptr);
  ASSERT_FALSE(own->HasProperty("_NoSuchTex"));
  UITools::SetParticleTex(fx, "_NoSuchTex", "ui/fx/spark.png");
  // Checked without Settle(), so it shows that the call itself left no load running.
  EXPECT_FALSE(rm->IsWorking()) << "no material has the property";
  EXPECT_THROW(UITools::SetParticleTex(Make("none", nullptr), "_MainTex", "ui/fx/spark.png"), std::invalid_argument);
}

TEST_F(UIToolsEffectsTest, ScriptsShowRedPointsByType) {
  host->luaState->DoString("function setWidget(w) target = w end");
  host->luaState->CallFunction("setWidget", engine::Variant(widget));
  // The static C++ function is reached from Lua with a colon on UITools.Instance, and the enum
  // through the UITools table. The widget goes through a global set by setWidget, because script
  // text cannot carry a C++ pointer.
  host->luaState->DoString("UITools.Instance:ShowRedPoint(target, UITools.RedPointType.LeftUp)");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(RedPoints(widget).size(), 1u);
  EXPECT_EQ(RedPoints(widget)[0]->transform()->localPosition(), Vector3(-35, 15, 0));
}

}  // namespace
