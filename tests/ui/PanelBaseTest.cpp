#include "UiTestSupport.h"

#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "ui/UINetConnectPanel.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UITools.h"
#include "resource/ResourcePorts.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

using uitest::UiTest;

namespace {

using PanelBaseTestUi = uitest::UiTest;  // this file's tests, named after it
using Counts = std::map<std::string, int32_t>;  // UI resource counts by path

toolkit::UIPanel* TemplatePanel(UIPanelBase* p) {
  return p->transform()->GetChild(0)->gameObject()->GetComponent<toolkit::UIPanel>();
}

}  // namespace

class PanelBaseTestOpenAnimation : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UiPorts::SetSetting(&setting);
    UiPorts::SetTween(&tween);
    UiPorts::SetPanelEffect(&effect);
    engine->app.screenWidth = 1281;
    engine->app.screenHeight = 721;
  }
  uitest::FakeSetting setting;
  uitest::FakeTween tween;
  uitest::FakeEffect effect;
};

TEST_F(PanelBaseTestOpenAnimation, APanelWithAnOpenTypeFadesGrowsSlidesAndFlashes) {
  OpenLoaded("UIAnim");
  UIPanelBase* p = ui->GetPanel("UIAnim");
  EXPECT_FLOAT_EQ(TemplatePanel(p)->alpha(), 0);
  EXPECT_EQ(p->transform()->localScale(), engine::Vector3(0.9f, 0.9f, 1));
  ASSERT_EQ(tween.moves.size(), 1u);
  const uitest::FakeTween::Move& m = tween.moves[0];
  EXPECT_EQ(m.object, "UIAnimRoot(Clone)");
  EXPECT_NEAR(m.from.x, -128.1f, 1e-3);
  EXPECT_NEAR(m.from.y, 72.1f, 1e-3);
  EXPECT_EQ(m.from.z, 100);
  EXPECT_EQ(m.to, engine::Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(m.duration, 0.2f);
  EXPECT_EQ(m.delay, 0);
  EXPECT_FALSE(m.hasEnd);
  EXPECT_EQ(m.type, ITweenLite::eLocalLine);
  // Half the screen in whole pixels: 1281 and 721 give 640 and 360.
  EXPECT_EQ(effect.played,
            (std::vector<std::string>{"UIRoot:Prefab/Effect/UI_tongyong/eff_guangxiao.prefab:2:(-640,360,0)"}));
  // The toolkit's tweens bring it to full alpha and scale.
  Step(15);
  EXPECT_FLOAT_EQ(TemplatePanel(p)->alpha(), 1);
  EXPECT_EQ(p->transform()->localScale(), engine::Vector3(1, 1, 1));
}

struct NoAnimationCase {
  const char* panel;
  int32_t quality;
  bool effectOn;
  bool moved;
};

TEST_F(PanelBaseTestOpenAnimation, TheAnimationNeedsTheRowTheQualityAndForTheFlashTheEffectComponent) {
  const NoAnimationCase cases[] = {
      {"UIAnim", 2, true, false},   // quality other than 1: shown at once
      {"UIAnim", 0, true, false},
      {"UIShop", 1, true, false},   // OpenType 0
      {"UIAnim", 1, false, true},   // no LoadAndPlayEffect on the manager: no flash
  };
  for (const NoAnimationCase& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " quality " + std::to_string(c.quality));
    setting.quality = c.quality;
    effect.on = c.effectOn;
    tween.moves.clear();
    effect.played.clear();
    OpenLoaded(c.panel);
    UIPanelBase* p = ui->GetPanel(c.panel);
    EXPECT_EQ(tween.moves.size(), c.moved ? 1u : 0u);
    EXPECT_TRUE(effect.played.empty());
    if (!c.moved) {
      EXPECT_FLOAT_EQ(TemplatePanel(p)->alpha(), 1);
      EXPECT_EQ(p->transform()->localScale(), engine::Vector3(1, 1, 1));
    }
    ui->ClosePanel(c.panel);
    Step();
  }
}

TEST_F(PanelBaseTestOpenAnimation, AFailingLoadFinishSkipsTheAnimation) {
  ResourcePorts::PanelTable().LoadPanelTable(
      "ID\tName\tPanelRes\tLayer\tLuaPanel\tOpenType\r\n1\tUIBroken\tGUIResource/UIPanel/UIBroken.prefab\t1\t1\t1\r\n");
  host->luaState->DoString("failing = {OnLoadFinish = true}");
  ui->OpenPanel("UIBroken");
  Step(10);
  EXPECT_TRUE(HasError("UIBroken fails in OnLoadFinish"));
  EXPECT_TRUE(tween.moves.empty());
  EXPECT_FALSE(ui->IsPanelOpen("UIBroken"));
}

TEST_F(PanelBaseTestUi, TheReconnectNoticeShowsTheTextOfItsCommand) {
  LanguageConfig::New()->LoadLanguageConfig("ID\tKey\tText\tFontStyle\r\n1\tmicro_zipping\tUnpacking...\t0\r\n");
  OpenLoaded("UINetConnect", "micro_zipping");
  UIPanelBase* p = ui->GetPanel("UINetConnect");
  ASSERT_NE(dynamic_cast<UINetConnectPanel*>(p), nullptr);
  EXPECT_FALSE(p->LuaPanel);
  auto* label = UITools::FindGameObject(p->gameObject(), "lb_text")->GetComponent<toolkit::UILabel>();
  EXPECT_EQ(label->text(), "Unpacking...");
  EXPECT_EQ(Calls(), "");  // a native panel calls no Lua
  ui->ClosePanel("UINetConnect");
  Step();

  // Without a command the template's text stays.
  OpenLoaded("UINetConnect");
  p = ui->GetPanel("UINetConnect");
  label = UITools::FindGameObject(p->gameObject(), "lb_text")->GetComponent<toolkit::UILabel>();
  EXPECT_EQ(label->text(), "template text");
}

TEST_F(PanelBaseTestUi, TheFacadeFindsDescendantsInPreOrder) {
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b");
  auto* deep = engine::GameObject::Create("x");
  auto* later = engine::GameObject::Create("x");
  b->transform()->SetParent(a->transform(), false);
  deep->transform()->SetParent(b->transform(), false);
  later->transform()->SetParent(a->transform(), false);
  b->SetActive(false);
  EXPECT_EQ(UITools::FindGameObject(a, "a"), a);
  EXPECT_EQ(UITools::FindGameObject(a, "x"), deep);  // a child's descendant before the next child
  EXPECT_EQ(UITools::FindGameObject(a, "none"), nullptr);
  EXPECT_EQ(UITools::FindGameObject(nullptr, "a"), nullptr);
}

TEST_F(PanelBaseTestUi, UpdateFunctionsAreLookedUpOnceAtTheOpen) {
  OpenLoaded("UIFrameOnly");
  OpenLoaded("UIShop");
  host->luaState->DoString(
      "shopCalls = 0 UIShopPanel.OnFrameUpdate = function() shopCalls = shopCalls + 1 end "
      "UIShopPanel.OnUpdate = function() shopCalls = shopCalls + 1 end");
  int before = std::stoi(Lua("frameOnly"));
  Step(40);
  // Only per-frame calls for the panel without an update function.
  EXPECT_EQ(std::stoi(Lua("frameOnly")), before + 40);
  // Defined after the open: never called for that panel.
  EXPECT_EQ(Lua("shopCalls"), "0");
}

TEST_F(PanelBaseTestUi, DepthsMoveTheTemplatePanelsTogether) {
  OpenLoaded("UIShop");
  UIPanelBase* p = ui->GetPanel("UIShop");
  auto* inner = engine::GameObject::Create("Inner");
  auto* innerPanel = inner->AddComponent<toolkit::UIPanel>();
  inner->transform()->SetParent(p->transform()->GetChild(0), false);
  inner->SetActive(false);  // inactive ones move too
  p->SetDepth(1000);
  innerPanel->set_depth(1003);
  p->SetDepth(5000);
  EXPECT_EQ(TemplatePanel(p)->depth(), 5000);
  EXPECT_EQ(innerPanel->depth(), 5003);
  EXPECT_EQ(p->lastPanelDepth, 5000);

  // A bound control is lifted into the panel's depth.
  auto* control = engine::GameObject::Create("Control");
  auto* controlPanel = control->AddComponent<toolkit::UIPanel>();
  controlPanel->set_depth(2);
  p->BindControll(control, p->transform());
  EXPECT_EQ(controlPanel->depth(), 5002);
  EXPECT_EQ(control->transform()->parent(), p->transform());
  p->BindControll(engine::GameObject::Create("Loose"), nullptr);  // no parent: nothing
}

TEST_F(PanelBaseTestUi, PreloadsAskedBeforeTheTemplateLoadHoldItBack) {
  Index({"1\tui/pre.prefab\t", "2\tui/late.prefab\t"});
  Single("ui/pre.prefab", engine::TemplateBuilder("Pre").ToText());
  Single("ui/late.prefab", engine::TemplateBuilder("Late").ToText());
  ui->OpenPanel("UIShop");
  UIPanelBase* p = ui->GetPanel("UIShop");
  p->PreLoadRes("UI/Pre.prefab");
  EXPECT_EQ(p->NeedLoad, 1);
  UITools* tools = UITools::Instance().get();
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/pre.prefab", 1}}));
  ASSERT_TRUE(player->StepUntil([&] { return p->IsLoadPanel; }, 30));
  EXPECT_TRUE(rm->IsResInCache("ui/pre.prefab"));  // in before the template was asked for
  // After the template request it only preloads.
  p->PreLoadRes("ui/late.prefab");
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIShop"); }, 30));
  EXPECT_EQ(p->NeedLoad, 2);
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/late.prefab", 1}, {"ui/pre.prefab", 1}}));

  // A cached path neither counts nor delays; an empty one is ignored.
  OpenLoaded("UIBag");
  UIPanelBase* bag = ui->GetPanel("UIBag");
  bag->PreLoadRes("ui/pre.prefab");
  bag->PreLoadRes("");
  EXPECT_EQ(bag->NeedLoad, 0);
  EXPECT_TRUE(bag->PreLoadPath.empty());
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/late.prefab", 1}, {"ui/pre.prefab", 1}}));
  EXPECT_NE(bag->GetPreLoadRes("UI/PRE.prefab"), nullptr);
  EXPECT_EQ(bag->GetPreLoadRes("ui/absent.prefab"), nullptr);

  // Counts are given up by DeleteRes and at the close.
  p->DeleteRes("ui/late.prefab");
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/pre.prefab", 1}}));
  ui->ClosePanel("UIShop");
  Step();
  EXPECT_TRUE(tools->UIResCount.empty());
}

TEST_F(PanelBaseTestUi, AFullScreenPanelArrivingUnderACoverHidesBeforeItsLoadFinish) {
  OpenLoaded("UIPopA");
  ClearCalls();
  OpenLoaded("UIGuildSys");  // Middle: below the High cover
  EXPECT_EQ(Calls(),
            "UIGuildSys.OnOpen(UIGuildSys,) BeforeHide:UIGuildSys UIGuildSys.OnHide BeforeOpen:UIGuildSys "
            "UIGuildSys.OnLoadFinish Open:UIGuildSys");
  EXPECT_FALSE(ui->GetPanel("UIGuildSys")->gameObject()->activeSelf());
}

TEST_F(PanelBaseTestUi, UiResourceCountsAreGivenUpExactlyOnce) {
  Single("ui/dep_a.prefab", engine::TemplateBuilder("Dep").ToText());
  // Held elsewhere as well: a second give-up by the panel would show as a missing count.
  UITools* tools = UITools::Instance().get();
  tools->AddResCount("ui/dep_a.prefab");

  // Renewed by another load reporting back just before the panel's bundle: the bundle reaches
  // the closed panel while its object still waits for the end of the frame.
  Index({"1\tui/dep_a.prefab\t", "2\tui/trigger.prefab\t"});
  Single("ui/trigger.prefab", engine::TemplateBuilder("Trigger").ToText());
  ui->OpenPanel("UIDeps");
  engine::Ref<UIPanelBase> first(ui->GetPanel("UIDeps"));
  rm->Load("ui/trigger.prefab", LoadCachType::AssetBundle, LoadModelType::UI, true, engine::Variant(),
           AsyncLoadCallBack([&](engine::Variant, engine::Object*) {
             ASSERT_EQ(first->DependentLoaded, 1);  // its bundle not in yet
             ui->ReOpenPanel("UIDeps");
           }));
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIDeps"); }, 30));
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/dep_a.prefab", 2}}));  // the renewed panel's only
  EXPECT_EQ(first.get(), nullptr);  // renewed and gone

  // Closed by a script, then by the manager: the count goes once.
  host->luaState->DoString("UIManager.Instance:GetPanel('UIDeps'):OnClose()");
  ui->ClosePanel("UIDeps");
  Step();
  EXPECT_EQ(tools->UIResCount, (Counts{{"ui/dep_a.prefab", 1}}));
}

TEST_F(PanelBaseTestUi, PanelsOpenWhenTheLuaStateIsRebuiltGoOnWithoutErrors) {
  OpenLoaded("UIBag");
  OpenLoaded("UIBattle");
  errors.clear();
  host->ReInit();
  Step(40);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(ui->IsPanelOpen("UIBag"));
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  // The new state never saw these panels open: no per-frame calls reach it.
  EXPECT_EQ(Lua("frames"), "0");
}
