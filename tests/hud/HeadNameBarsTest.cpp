// The bars, icons and marks of head displays: HP shares, the countdown, the energy refill on the
// server clock, late texture and effect arrivals.
#include <gtest/gtest.h>

#include "HudTextWorld.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/assets/Template.h"
#include "engine/render/ParticleSystem.h"
#include "presentation/EffectManager.h"
#include "hud/HudPorts.h"
#include "core/ConstDefine.h"

using engine::Vector3;
using namespace hudtest;

namespace {

// Wide enough for the expected shares written to three decimals: 800 / 1300 is 0.61538, checked
// against 0.615.
constexpr float kEps = 1e-3f;

class HeadNameBarsTest : public HudTextWorld {
 protected:
  // Makes a named role and hands back its display, already switched to visible in range, so a test
  // can set bars on it at once.
  HeadName* Player(uint32_t id) {
    HeadName* d = DisplayOf(NamedPlayer(id, "ab"));
    d->SetRangeVisible(true);
    return d;
  }
};

// The two digits the countdown's UVs show.
std::string Digits(const HeadName& d) {
  // Each digit is a quad of four vertices, so uv[0] and uv[4] are the first corners of the tens
  // and the units. The digits lie in ten equal columns: a u of 0.9 gives 9. Adding 0.5 before the
  // cast rounds, so a u stored slightly low does not read as the digit before.
  const std::vector<engine::Vector2>& uv = d.Timer.mesh->uv();
  const auto digit = [](float u) { return static_cast<char>('0' + static_cast<int>(u * 10 + 0.5f)); };
  return {digit(uv[0].x), digit(uv[4].x)};
}

}  // namespace

TEST_F(HeadNameBarsTest, HealthAndShieldShareTheBarWithoutOverflow) {
  HeadName* d = Player(2);
  d->SetShowHp(true);
  struct Case {
    int32_t hp, max, shield;
    float hpShare, shieldShare;
  };
  // In the first case 800 + 500 passes the maximum of 1000, so both are shares of their sum: 800 /
  // 1300 and 500 / 1300. In the second 500 + 200 fits, so both are shares of the maximum and part
  // of the bar stays empty.
  for (const Case& c : {Case{800, 1000, 500, 0.615f, 0.385f}, Case{500, 1000, 200, 0.5f, 0.2f}}) {
    // The values go straight into the role; the display has to pick them up in its own updates
    // during the wait. The second case reuses the display, so the shares must also follow a
    // change.
    d->roleObject->Hp = c.hp;
    d->roleObject->MaxHp = c.max;
    d->roleObject->ShieldHp = c.shield;
    Seconds(0.25f);
    ASSERT_TRUE(d->HpBar.material);
    EXPECT_NEAR(d->HpBar.material->GetFloat("_Hp"), c.hpShare, kEps);
    EXPECT_NEAR(d->HpBar.material->GetFloat("_Shield"), c.shieldShare, kEps);
  }
}

TEST_F(HeadNameBarsTest, TheCountdownShowsWholeSecondsAndAtMost99) {
  HeadName* d = Player(2);
  // Seconds are rounded up: about 9.15 left shows 10, about 8.95 shows 09 with its leading zero.
  // After some 9.75 s in all the time is used up and the object is off.
  d->SetTimer(9.2f);
  Seconds(0.05f);
  ASSERT_TRUE(d->Timer.obj);
  std::vector<std::string> shown{Digits(*d)};
  Seconds(0.2f);
  shown.push_back(Digits(*d));
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "09"}));
  Seconds(9.5f);
  EXPECT_FALSE(d->Timer.obj->activeSelf());

  // Setting a new time switches the expired countdown on again. Uncapped, 150 would need a tens
  // digit of 15, a u of 1.5 outside the digit texture, which the last check rules out.
  d->SetTimer(150);
  Seconds(0.25f);
  EXPECT_TRUE(d->Timer.obj->activeSelf());
  EXPECT_EQ(Digits(*d), "99");
  for (const engine::Vector2& uv : d->Timer.mesh->uv()) EXPECT_LE(uv.x, 1.0f + kEps);
}

TEST_F(HeadNameBarsTest, AnEnergyPointRefillsOnTheServerClockAndPlaysItsEffectOnce) {
  // The refill effect: particles that play from the start whenever it is switched on.
  engine::TemplateBuilder refill("Refill");
  refill.Component("ParticleSystem").Field("loop", false).Field("duration", 5);
  Single(ConstDefine::ResourcePaht::DkEnergyFullEffect, refill.ToText());
  // Set before the main player is made: with type 3 its display comes with the energy bar, while
  // the test of late arrivals uses type 1 for the combo bar.
  sm->MainPlayerComboType = 3;
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  HeadName* d = DisplayOf(main);
  ASSERT_TRUE(d && d->DkEnergy.obj && d->ShowDkEnergy);
  d->SetRangeVisible(true);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(d->DKEnergyEffect);
  std::vector<engine::GameObject*> effects;
  for (const auto& fx : *d->DKEnergyEffect) {
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(fx->transform()->parent(), d->DkEnergy.obj->transform());
    effects.push_back(fx.get());
  }
  EXPECT_NEAR(effects[2]->transform()->localPosition().x, 0.45f, kEps);

  const double now = net->SeverTime();
  // The first point holds 4000 of 10000 now and is full in 10 s, so after 5 s it reads 0.4 + 0.6 *
  // 5 / 10 = 0.7. The other two are full from the start and must play no effect.
  sm->MainPlayerDkEnergyPoint = {4000, 10000, 10000};
  sm->MainPlayerDkEnergyPointUpdateTime = {static_cast<float>(now), 0, 0};
  sm->MainPlayerDkEnergyPointFullTime = {static_cast<float>(now + 10), 0, 0};
  d->UpdateDkEnergyPoint();
  EXPECT_NEAR(d->DkEnergy.material->GetVector("_Energy").x, 0.4f, kEps);
  AdvanceServer(5);
  d->UpdateDkEnergyPoint();
  EXPECT_NEAR(d->DkEnergy.material->GetVector("_Energy").x, 0.7f, kEps);
  EXPECT_NEAR(d->DkEnergy.material->GetVector("_Energy").y, 1, kEps);
  EXPECT_FALSE(effects[0]->activeSelf());

  // Full at 110: marked done, its effect played once and left to run.
  AdvanceServer(5);
  // A whole frame this time, so that the display's own update notices the full point, not a direct
  // call.
  Step();
  EXPECT_NEAR(d->DkEnergy.material->GetVector("_Energy").x, 1, kEps);
  // The done mark is an update time 0.01 past the full time.
  EXPECT_NEAR(sm->MainPlayerDkEnergyPointUpdateTime[0], static_cast<float>(now + 10) + 0.01f, 1e-2f);
  ASSERT_TRUE(effects[0]->activeInHierarchy());
  EXPECT_FALSE(effects[1]->activeSelf());
  Step(6);
  AdvanceServer(3);
  Step();
  EXPECT_NEAR(d->DkEnergy.material->GetVector("_Energy").x, 1, kEps);
  auto* particles = effects[0]->GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(particles);
  // Seven frames of 1/30 s have run since the effect came on. Had a later frame switched it on
  // again, its time would have started over and stayed below 6.5 frames.
  EXPECT_GT(particles->time(), 6.5f / 30);
}

// A title changed while the first title's effect was still loading: the late instance goes back
// to the pool and the display keeps the second; each use is counted off once.
TEST_F(HeadNameBarsTest, ATitleEffectThatArrivesAfterTheTitleChangedGoesBack) {
  constexpr const char* kFirst = "Prefab/Effect/title_first.prefab";
  constexpr const char* kSecond = "Prefab/Effect/title_second.prefab";
  Single(kFirst, engine::TemplateBuilder("First").ToText());
  Single(kSecond, engine::TemplateBuilder("Second").ToText());
  HeadName* d = Player(2);
  d->SetTitle(kFirst, "", 0, false);
  Step();
  // Makes sure the first load is still under way; otherwise the change of title below would not
  // produce a late arrival.
  ASSERT_TRUE(d->TitleEffect.loading());
  d->SetTitle(kSecond, "", 0, false);
  Step();
  ASSERT_TRUE(Settle());
  EffectManager* pool = EffectManager::Instance.get();
  ASSERT_TRUE(pool);
  ASSERT_TRUE(d->TitleEffectGo());
  EXPECT_EQ(d->TitleEffectGo()->name(), "Second(Clone)");
  EXPECT_EQ(d->TitleEffectGo()->transform()->parent(), d->TitleParent.get());
  ASSERT_EQ(pool->EffectCloseList.size(), 1u);
  engine::GameObject* late = pool->EffectCloseList.begin()->second.go.get();
  ASSERT_TRUE(late);
  EXPECT_EQ(late->name(), "First(Clone)");
  EXPECT_FALSE(late->activeSelf());
  EXPECT_EQ(late->transform()->parent(), nullptr);
  Seconds(6);
  // The pool keys its counts by the lower-case path. count() is used because operator[] would
  // insert the missing entry.
  EXPECT_EQ(pool->EffectCountDic.count("prefab/effect/title_first.prefab"), 0u);
  EXPECT_EQ(pool->EffectCountDic["prefab/effect/title_second.prefab"], 1);

  // The display gone, its title goes back too.
  engine::Object::DestroyImmediate(d->gameObject());
  // The list held the late first instance before the wait. A size of 1 now means that one has left
  // it and the entry is the second title.
  EXPECT_EQ(pool->EffectCloseList.size(), 1u);
}

TEST_F(HeadNameBarsTest, LateArrivalsApplyOnlyWhatIsStillWanted) {
  sm->MainPlayerComboType = 1;
  HeadName* d = DisplayOf(MainPlayerAt(Vector3(0, 0, 0)));
  ASSERT_TRUE(d && d->Combo.render);
  auto* texture = engine::Object::New<engine::Texture2D>(2, 2);
  // The combo bar shows once its third texture is set, in any order.
  d->OnComboTexture("_EneryTex", texture);
  // Two of the three textures are not enough, so the renderer stays off until the front one comes.
  d->OnComboTexture("_BackTex", texture);
  EXPECT_FALSE(d->Combo.render->enabled());
  d->OnComboTexture("_FrontTex", texture);
  EXPECT_TRUE(d->Combo.render->enabled());

  // A rank icon asked for A, then B before A arrived: only B is applied.
  d->MilitaryRankIconPath = "A";
  d->CreateMilitaryRankIconMesh();
  auto* a = engine::Object::New<engine::Texture2D>(2, 2);
  auto* b = engine::Object::New<engine::Texture2D>(2, 2);
  // Only the wanted path changes here. Each arrival carries the path it was asked for, and one
  // that differs from the wanted path is dropped, leaving the material without a texture.
  d->MilitaryRankIconPath = "B";
  d->OnMilitaryRankTexture("A", a);
  EXPECT_EQ(d->MilitaryRankIcon.material->mainTexture(), nullptr);
  d->OnMilitaryRankTexture("B", b);
  EXPECT_EQ(d->MilitaryRankIcon.material->mainTexture(), b);
}

TEST_F(HeadNameBarsTest, GatherFlagsShowTheGearForTypeOneOnly) {
  const std::string gear = ConstDefine::ResourcePaht::NpcGear[0];
  Single(gear, engine::TemplateBuilder("Gear").ToText());
  // The gather-flag component's installer (the gameplay's), as a record of what it was given.
  struct Flags : IGatherFlags {
    std::vector<std::pair<engine::GameObject*, uint32_t>> added;
    void Add(engine::GameObject& effect, uint32_t uniqueId) override { added.emplace_back(&effect, uniqueId); }
  } flags;
  HudPorts::SetGatherFlags(&flags);
  HeadName* d = Player(2);
  d->SetShowGatherFlag(1);
  ASSERT_TRUE(Settle());
  engine::GameObject* flag = d->GatherFlagObj();
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->transform()->parent(), d->GatherFlagParent.get());
  ASSERT_EQ(flags.added.size(), 1u);
  EXPECT_EQ(flags.added[0].first, flag);
  EXPECT_EQ(flags.added[0].second, d->roleObject->UserId);
  EXPECT_EQ(flag->layer(), d->roleObject->GetLayer());

  // Type 2 has no effect; the gear went back.
  engine::Ref<engine::GameObject> given(flag);
  // The reference taken above lets the test look at the gear after the display has let go of it:
  // switched off and without a parent.
  d->SetShowGatherFlag(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(d->GatherFlagObj(), nullptr);
  EXPECT_FALSE(given->activeSelf());
  EXPECT_EQ(given->transform()->parent(), nullptr);
  d->SetShowGatherFlag(0);
  EXPECT_EQ(d->GatherFlagType, 0);
  EXPECT_EQ(d->GatherFlagObj(), nullptr);
  // The recorder is local to this test, so the port must not keep its address afterwards.
  HudPorts::SetGatherFlags(nullptr);
}
