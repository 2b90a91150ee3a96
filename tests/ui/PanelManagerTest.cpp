/*
 * Exercises the panel manager from the table rows that describe panels to the Lua callbacks those
 * panels run. A test opens panels by name, steps simulated frames so that loads and pending closes
 * take effect, then compares the registry, depths, states and the log of callbacks in call order.
 * ClosePanel only marks a panel and a later frame tears it down, so an open before the next Step
 * meets the old panel, while ReOpenPanel replaces it within the call. Where Step and ClearCalls
 * stand therefore decides what a check sees.
 */
#include "UiTestSupport.h"
#include "resource/ResourcePorts.h"

using PanelManagerTestUi = uitest::UiTest;  // this file's tests, named after it

using uitest::UiTest;
using State = UIManager::PanelState;

using PanelManagerTest = UiTest;

TEST_F(PanelManagerTest, TheTableKeysRowsByNameAndFeedsTheResourceManager) {
  auto row = UIPanelConfig::Find("UIDeps");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Layer, 1);
  EXPECT_TRUE(row->LuaPanel);
  EXPECT_EQ(row->DependentList, (std::vector<std::string>{"ui/dep_a.prefab", "ui/not_indexed.prefab"}));
  EXPECT_TRUE(UIPanelConfig::Find("UIBag")->DependentList.empty());
  EXPECT_TRUE(UIPanelConfig::Find("UIGuildSys")->FullScreen);
  // The same rows are read here through the resource port: a known name gives its list, an unknown
  // one gives no list at all, which differs from the empty list of a row without dependents.
  EXPECT_EQ(ResourcePorts::PanelTable().DependentList("UIDeps")->size(), 2u);
  EXPECT_FALSE(ResourcePorts::PanelTable().DependentList("Nope"));

  // A later row of the same name wins; a reload makes a new table.
  std::shared_ptr<UIPanelConfig> before = UIPanelConfig::Instance;
  // Holding the old table in before keeps it alive, so the pointer comparison cannot be fooled by
  // a reused address. The new table replaces the old one whole: UIBag is gone afterwards, not
  // merged in.
  ResourcePorts::PanelTable().LoadPanelTable("ID\tName\tLayer\r\n1\tA\t1\r\n2\tA\t2\r\n");
  EXPECT_NE(UIPanelConfig::Instance, before);
  EXPECT_EQ(UIPanelConfig::Find("A")->Layer, 2);
  EXPECT_FALSE(UIPanelConfig::Find("UIBag"));
}

TEST_F(PanelManagerTest, DepthsComeFromPerLayerBandsAndOrderTheRegistry) {
  ui->OpenPanel("UIBag");
  ui->OpenPanel("UITips");
  ui->OpenPanel("UIShop");
  // A depth is the layer number times 10000 plus that layer's own counter, which grows by 50 an
  // open. UIBag and UIShop on layer 1 get 10000 + 50 and 10000 + 100; UITips on layer 2 starts its
  // own count at 20000 + 50.
  EXPECT_EQ(DepthOf("UIBag"), 10050);
  EXPECT_EQ(DepthOf("UITips"), 20050);
  EXPECT_EQ(DepthOf("UIShop"), 10100);
  // The registry follows depth, so UIShop stands before UITips though it opened later; st keeps
  // the order of the opens.
  EXPECT_EQ(Registry(), (std::vector<std::string>{"UIBag", "UIShop", "UITips"}));
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIBag", "UITips", "UIShop"}));
  // Outside the four layers: depth 0, no counter moves.
  ui->OpenPanel("UIOdd");
  EXPECT_EQ(DepthOf("UIOdd"), 0);
  EXPECT_EQ(ui->GetTopPanelCount(), 3);
  // No row, no panel.
  ui->OpenPanel("Nope");
  EXPECT_FALSE(ui->IsPanelOpen("Nope"));
}

TEST_F(PanelManagerTest, TheOpenThatLiftsACounterTo10000RenumbersEveryPanel) {
  ui->OpenPanel("UITips");
  OpenLoaded("UIBag");
  // Cycles of UIShop on the Middle layer; UIBag holds the first 50.
  for (int n = 2; n < 200; ++n) {
    ui->OpenPanel("UIShop");
    ASSERT_LT(ui->PanelLayerMaxDepth[1], 10000);
    ui->ClosePanel("UIShop");
    // Lets the close finish. Without this frame the next open would bring the closed panel back
    // instead of opening a fresh one.
    Step();
  }
  // 198 cycles of UIShop plus the one open of UIBag make 199 opens, and 199 * 50 = 9950. One more
  // step would give 10000, where the band of the next layer begins.
  EXPECT_EQ(ui->PanelLayerMaxDepth[1], 9950);
  auto* bagPanel = ui->GetPanel("UIBag");
  ui->OpenPanel("UIShop");  // the 200th open on the layer
  EXPECT_EQ(Registry(), (std::vector<std::string>{"UIBag", "UIShop", "UITips"}));
  EXPECT_EQ(DepthOf("UIBag"), 10050);
  EXPECT_EQ(DepthOf("UIShop"), 10100);
  EXPECT_EQ(DepthOf("UITips"), 20050);
  EXPECT_EQ(bagPanel->lastPanelDepth, 10050);  // an active panel's widgets moved too
  // Renumbering restarts the counter and hands out 50 to UIBag and 100 to UIShop, keeping their
  // order, so the counter ends at 100 instead of 10000.
  EXPECT_EQ(ui->PanelLayerMaxDepth[1], 100);
}

TEST_F(PanelManagerTest, ACloseAndOpenInOneFrameReviveTheSamePanel) {
  OpenLoaded("UIShop", "first");
  UIPanelBase* before = ui->GetPanel("UIShop");
  ClearCalls();
  ui->ClosePanel("UIShop");
  EXPECT_TRUE(ui->IsOnRemove("UIShop"));
  ui->OpenPanel("UIShop", "second");
  Step(3);
  EXPECT_EQ(ui->GetPanel("UIShop"), before);
  // Reviving keeps the command of the first open; "second" is dropped.
  EXPECT_EQ(before->sCommand, "first");
  EXPECT_EQ(Calls(), "");  // no second OnOpen, no OnClose
  // The entry of the first open is gone from st by now, and the revival puts none back.
  EXPECT_TRUE(ui->st.empty());

  // Closed while still loading, then opened again: back to Loading.
  ui->OpenPanel("UIBag");
  ui->ClosePanel("UIBag");
  // A close during loading leads to a state of its own, apart from Remove: checkbRemovePanel
  // reports it and IsOnRemove does not.
  EXPECT_TRUE(ui->checkbRemovePanel("UIBag"));
  EXPECT_FALSE(ui->IsOnRemove("UIBag"));
  ui->OpenPanel("UIBag");
  EXPECT_TRUE(ui->checkBLoadingPanel("UIBag"));
}

TEST_F(PanelManagerTest, ReOpenClosesAtOnceAndOpensAFreshPanel) {
  ui->ReOpenPanel("UIShop");  // not registered: nothing
  EXPECT_FALSE(ui->IsPanelOpen("UIShop"));
  OpenLoaded("UIShop");
  UIPanelBase* before = ui->GetPanel("UIShop");
  ClearCalls();
  ui->ReOpenPanel("UIShop");
  // No Step lies between the call and this check, so the close callbacks and the new OnOpen all
  // ran inside ReOpenPanel.
  EXPECT_EQ(Calls(), "UIShop.OnClose Closed:UIShop UIShop.OnOpen(UIShop,)");
  EXPECT_NE(ui->GetPanel("UIShop"), before);
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIShop", "UIShop"}));
}

TEST_F(PanelManagerTest, TheLuaContractRunsInOrder) {
  ui->OpenPanel("UIShop", "cmd1");
  // OnOpen runs inside OpenPanel, before the template is in; the other opening callbacks wait for
  // the load.
  EXPECT_EQ(Calls(), "UIShop.OnOpen(UIShop,cmd1)");
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIShop"); }, 30));
  EXPECT_EQ(Calls(), "UIShop.OnOpen(UIShop,cmd1) BeforeOpen:UIShop UIShop.OnLoadFinish Open:UIShop");
  UIPanelBase* p = ui->GetPanel("UIShop");
  EXPECT_EQ(p->transform()->childCount(), 1);
  EXPECT_EQ(p->transform()->parent()->gameObject()->name(), "Camera");
  ClearCalls();
  ui->ShowHide("UIShop", false);
  ui->ShowHide("UIShop", true);
  ui->ClosePanel("UIShop");
  // Hiding and showing call Lua at once, but the close has logged nothing yet: OnClose comes with
  // the next frame.
  EXPECT_EQ(Calls(), "BeforeHide:UIShop UIShop.OnHide BeforeShow:UIShop UIShop.OnShow");
  Step();
  EXPECT_EQ(Calls(), "BeforeHide:UIShop UIShop.OnHide BeforeShow:UIShop UIShop.OnShow UIShop.OnClose Closed:UIShop");
  EXPECT_FALSE(ui->IsPanelOpen("UIShop"));
}

TEST_F(PanelManagerTest, UpdatesComeAfterMoreThanASecondFrameUpdatesEveryFrame) {
  OpenLoaded("UIBag");
  int framesAtLoad = std::stoi(Lua("frames"));
  EXPECT_GT(framesAtLoad, 0);
  Step(15);
  EXPECT_EQ(Lua("#updates"), "0");
  ASSERT_TRUE(player->StepUntil([&] { return Lua("#updates") == "1"; }, 30));
  // Everything since the open, which was more than a second ago.
  EXPECT_GT(std::stod(Lua("updates[1]")), 1.0);
  int f = std::stoi(Lua("frames"));
  Step(29);
  EXPECT_EQ(Lua("#updates"), "1");
  EXPECT_EQ(std::stoi(Lua("frames")), f + 29);
  // Frames last 1/30 s. Thirty of them make one second, which is not yet more than a second, so
  // the second update falls on frame 31 and receives 31/30.
  Step(2);
  ASSERT_EQ(Lua("#updates"), "2");
  EXPECT_NEAR(std::stod(Lua("updates[2]")), 31.0 / 30, 0.01);
  f = std::stoi(Lua("frames"));
  // Hidden panels get no per-frame calls.
  ui->ShowHide("UIBag", false);
  Step(3);
  EXPECT_EQ(std::stoi(Lua("frames")), f);
}

// One callback made to fail. The step is both the key set in the Lua table failing and the name
// expected in the error text; survives tells whether the panel is still registered afterwards.
struct FailCase {
  const char* panel;
  const char* step;
  bool survives;
};

TEST_F(PanelManagerTest, AFailingCallbackClosesThePanelExceptTheBattleScreen) {
  // The battle screen is not spared everywhere: it outlives failures in OnOpen, OnLoadFinish,
  // OnUpdate and OnRefresh, but a failing OnShow or OnHide closes it like the other panel.
  const FailCase cases[] = {
      {"UIBroken", "OnOpen", false},      {"UIBroken", "OnLoadFinish", false}, {"UIBroken", "OnUpdate", false},
      {"UIBroken", "OnShow", false},      {"UIBattle", "OnOpen", true},        {"UIBattle", "OnLoadFinish", true},
      {"UIBattle", "OnUpdate", true},     {"UIBattle", "OnRefresh", true},     {"UIBattle", "OnShow", false},
      {"UIBattle", "OnHide", false},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " " + c.step);
    host->luaState->DoString(std::string("failing = {") + c.step + " = true}");
    errors.clear();
    ui->OpenPanel(c.panel);
    // Waits for either outcome, since a panel closed by a failing OnOpen or OnLoadFinish would
    // never report its load as finished.
    player->StepUntil([&] { return !ui->IsPanelOpen(c.panel) || ui->IsPanelLoadFinish(c.panel); }, 30);
    std::string step = c.step;
    // 40 frames are about 1.33 s, enough to pass the one-second threshold of OnUpdate.
    if (step == "OnUpdate") Step(40);
    if (step == "OnShow" || step == "OnHide") {
      ui->ShowHide(c.panel, false);
      if (step == "OnShow") ui->ShowHide(c.panel, true);
    }
    if (step == "OnRefresh") ui->OnRefresh();
    Step(2);
    EXPECT_TRUE(HasError(std::string(c.panel) + " fails in " + c.step));
    EXPECT_EQ(ui->IsPanelOpen(c.panel), c.survives);
    // The failure is switched off before the cleanup, and the Step after the close completes it,
    // so the next case opens a new panel and not the marked one.
    host->luaState->DoString("failing = {}");
    ui->ClosePanel(c.panel);
    Step();
  }
}

TEST_F(PanelManagerTest, DependentBundlesGateTheTemplateAndAreCountedUntilClose) {
  Index({"1\tui/dep_a.prefab\t"});
  engine::TemplateBuilder dep("Dep");
  Single("ui/dep_a.prefab", dep.ToText());
  ui->OpenPanel("UIDeps");
  UIPanelBase* p = ui->GetPanel("UIDeps");
  // The two dependents in the UIDeps row. The template is requested only when DependentLoaded has
  // caught up with this number, hence IsLoadPanel is still false below.
  EXPECT_EQ(p->NeedLoad, 2);
  EXPECT_EQ(p->DependentLoaded, 1);  // the path without an index row counts at once
  EXPECT_FALSE(p->IsLoadPanel);
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIDeps"); }, 30));
  // Only the indexed bundle holds a count; the path without an index row helps the gate along but
  // leaves nothing to give up at the close.
  const std::map<std::string, int32_t> counted{{"ui/dep_a.prefab", 1}};
  EXPECT_EQ(UITools::Instance()->UIResCount, counted);
  ui->ClosePanel("UIDeps");
  Step();
  EXPECT_TRUE(UITools::Instance()->UIResCount.empty());
}

TEST_F(PanelManagerTest, ANonLuaRowWithoutANativeClassIsRefusedWhole) {
  ui->OpenPanel("UINative");
  EXPECT_FALSE(ui->IsPanelOpen("UINative"));
  // The refusal comes without leftovers: no registry entry, no entry in st and no object in the
  // scene.
  EXPECT_TRUE(ui->st.empty());
  EXPECT_TRUE(HasError("UINative"));
  EXPECT_EQ(engine::GameObject::Find("UINative"), nullptr);
}

TEST_F(PanelManagerTest, SetPanelToTopAndSetMoreDepthReorder) {
  ui->OpenPanel("UIBag");
  ui->OpenPanel("UIShop");
  ui->OpenPanel("UITips");
  ui->SetPanelToTop("UIBag");
  EXPECT_EQ(Registry(), (std::vector<std::string>{"UIShop", "UIBag", "UITips"}));
  // UIBag takes the next step of its layer, 100 + 50, and its old slot at 10050 stays empty. The
  // later SetMoreDepth closes such gaps by numbering the layer afresh from 50.
  EXPECT_EQ(DepthOf("UIBag"), 10150);
  // Tips onto Bag's layer, directly above it; the table row changes too.
  ui->SetMoreDepth("UIShop", "UITips");
  EXPECT_EQ(Registry(), (std::vector<std::string>{"UIShop", "UITips", "UIBag"}));
  EXPECT_EQ(UIPanelConfig::Find("UITips")->Layer, 1);
  EXPECT_EQ(DepthOf("UIShop"), 10050);
  EXPECT_EQ(DepthOf("UITips"), 10100);
  EXPECT_EQ(DepthOf("UIBag"), 10150);
}

TEST_F(PanelManagerTest, APanelClosedTwiceWhileLoadingAndOpenedAgainStillGetsItsTemplate) {
  ui->OpenPanel("UIShop");
  ui->ClosePanel("UIShop");
  ui->ClosePanelAtReLogin();  // closes whatever the state: the loading panel is now Remove
  ASSERT_TRUE(ui->IsOnRemove("UIShop"));
  ui->OpenPanel("UIShop");
  // Reviving from Remove must not make the panel active here, as its template is still on the way.
  // It returns to Loading, and the single child checked below shows the template was attached
  // once.
  EXPECT_TRUE(ui->checkBLoadingPanel("UIShop"));
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIShop"); }, 30));
  EXPECT_EQ(Calls(), "UIShop.OnOpen(UIShop,) BeforeOpen:UIShop UIShop.OnLoadFinish Open:UIShop");
  EXPECT_EQ(ui->GetPanel("UIShop")->transform()->childCount(), 1);
}

TEST_F(PanelManagerTest, AReopenedPanelIsTheOneFoundByName) {
  OpenLoaded("UIShop");
  engine::GameObject* old = ui->GetPanel("UIShop")->gameObject();
  ui->ReOpenPanel("UIShop");
  // The old object lives to the end of the frame, but no longer as the panel.
  EXPECT_FALSE(old->activeSelf());
  EXPECT_EQ(engine::GameObject::Find("UIShop"), ui->GetPanel("UIShop")->gameObject());
}

TEST_F(PanelManagerTest, APanelReplacedDuringItsLoadFinishRefreshDoesNotFinishLoading) {
  OpenLoaded("UIShop");
  // Hidden by the full-screen panel as it arrives, the shop renews that panel once.
  host->luaState->DoString(
      "renewed = false "
      "UIShopPanel.OnHide = function() calls[#calls + 1] = 'UIShop.OnHide' "
      "  if not renewed then renewed = true UIManager.Instance:ReOpenPanel('UIGuildSys') end end");
  ClearCalls();
  ui->OpenPanel("UIGuildSys");
  ASSERT_TRUE(player->StepUntil([&] { return Lua("renewed") == "True" && ui->IsPanelLoadFinish("UIGuildSys"); }, 60));
  // The first UIGuildSys is closed in the middle of its own arrival, which shows the shop again.
  // Its BeforeOpen and OnLoadFinish must not follow; the single pair at the end belongs to the
  // replacement, after it has hidden the shop a second time.
  EXPECT_EQ(Calls(),
            "UIGuildSys.OnOpen(UIGuildSys,) BeforeHide:UIShop UIShop.OnHide UIGuildSys.OnClose Closed:UIGuildSys "
            "BeforeShow:UIShop UIShop.OnShow UIGuildSys.OnOpen(UIGuildSys,) BeforeHide:UIShop UIShop.OnHide "
            "BeforeOpen:UIGuildSys UIGuildSys.OnLoadFinish Open:UIGuildSys");
}

TEST_F(PanelManagerTest, AnEntryWhosePanelWasDestroyedElsewhereLeavesTheRegistry) {
  ResourcePorts::PanelTable().LoadPanelTable(
      "ID\tName\tPanelRes\tLayer\tLuaPanel\tBlur\r\n1\tUIShop\tGUIResource/UIPanel/UIShop.prefab\t1\t1\t3\r\n"
      "2\tUIBag\tGUIResource/UIPanel/UIBag.prefab\t1\t1\t0\r\n");
  OpenLoaded("UIShop");
  ui->AddBlur("UIShop", 77);
  // Destroys the object behind the manager's back, so the registry still holds an entry for it.
  // The manager drops that entry during the next frames, ends the blur added under 77 and reports
  // an error naming the panel.
  engine::Object::Destroy(ui->GetPanel("UIShop")->gameObject());
  blur.calls.clear();
  Step(2);
  EXPECT_TRUE(ui->AllPanel.empty());
  EXPECT_TRUE(ui->MainCamBlurDic.empty());
  EXPECT_NE(std::find(blur.calls.begin(), blur.calls.end(), "End(77)"), blur.calls.end());
  EXPECT_TRUE(HasError("UIShop"));
  OpenLoaded("UIShop");  // the name opens again

  // Without a UI root no panel opens.
  errors.clear();
  ui->UIRoot = nullptr;
  ui->OpenPanel("UIBag");
  EXPECT_FALSE(ui->IsPanelOpen("UIBag"));
  EXPECT_EQ(engine::GameObject::Find("UIBag"), nullptr);
  EXPECT_TRUE(HasError("no UI root"));
}

TEST_F(PanelManagerTestUi, ScriptsReachTheEnumerationsOfTheirClasses) {
  // The numbers are written out rather than taken from the C++ enumerations, so renumbering an
  // enumerator there fails here before scripts see other values.
  const std::pair<const char*, const char*> cases[] = {
      {"UIManager.PanelState.Loading", "1"},           {"UIManager.PanelState.Active", "2"},
      {"UIManager.PanelState.Remove", "3"},            {"UIManager.PanelState.LoadingRemove", "4"},
      {"UIManager.PanelLayer.BackGround", "0"},        {"UIManager.PanelLayer.Middle", "1"},
      {"UIManager.PanelLayer.High", "2"},              {"UIManager.PanelLayer.Top", "3"},
      {"UIDialogSure.TypeofDialogSure.Confirm", "1"},  {"UIDialogSure.TypeofDialogSure.yesNo", "2"},
      {"UIDialogTab.TypeofDialogTab.Confirm", "1"},    {"UIDialogTab.TypeofDialogTab.yesNo", "2"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Lua(expr), expected) << expr;
}
