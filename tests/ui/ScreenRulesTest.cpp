#include "UiTestSupport.h"

using uitest::UiTest;

TEST_F(UiTest, BackClosesTheNewestPanelWithItsCompanion) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  OpenLoaded("UIMoney1");
  PressBack();
  EXPECT_FALSE(ui->IsPanelOpen("UIMoney1"));
  EXPECT_FALSE(ui->IsPanelOpen("UIGuildSys"));
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIBattle"}));
  EXPECT_EQ(dialogs.asked, 0);
}

TEST_F(UiTest, BackOnTheBattleScreenAloneAsksToQuit) {
  OpenLoaded("UIBattle");
  PressBack();
  EXPECT_EQ(dialogs.asked, 1);
  EXPECT_TRUE(ui->isQuitBoxMsgShow);
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  // Asked once while it shows.
  PressBack();
  EXPECT_EQ(dialogs.asked, 1);
  dialogs.no();
  EXPECT_FALSE(ui->isQuitBoxMsgShow);
  EXPECT_TRUE(ui->isSDKLogout);
}

TEST_F(UiTest, BackWaitsForTheFacadeAndTheLoadingScreen) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  facade.exists = false;
  PressBack();
  EXPECT_TRUE(ui->IsPanelOpen("UIGuildSys"));
}

TEST_F(UiTest, TheThirdHighFullScreenPopUpClosesTheLowest) {
  OpenLoaded("UIPopA");
  OpenLoaded("UIPopB");
  EXPECT_FALSE(ui->GetPanel("UIPopA")->gameObject()->activeSelf());  // covered by B
  ClearCalls();
  OpenLoaded("UIPopC");
  EXPECT_FALSE(ui->IsPanelOpen("UIPopA"));
  EXPECT_NE(Calls().find("UIPopA.OnClose"), std::string::npos);
  EXPECT_TRUE(ui->IsPanelOpen("UIPopB"));
  EXPECT_TRUE(ui->IsPanelOpen("UIPopC"));
  EXPECT_TRUE(ui->IsOpenedFullScreen);
  // The auto-close leaves the open order alone.
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIPopA", "UIPopB", "UIPopC"}));
}

TEST_F(UiTest, AFullScreenPanelHidesThoseBelowUntilItCloses) {
  OpenLoaded("UIShop");
  OpenLoaded("UIGuildSys");
  EXPECT_FALSE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_FALSE(ui->IsTopPanel("UIShop"));
  ClearCalls();
  ui->ClosePanel("UIGuildSys");
  EXPECT_TRUE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_EQ(Calls(), "BeforeShow:UIShop UIShop.OnShow");
  EXPECT_FALSE(ui->IsOpenedFullScreen);
  EXPECT_EQ(ui->GetAllOpenPanelName(), "|UIShop");  // a closing panel is no longer Active
}

TEST_F(UiTest, BulkClosesKeepTheRightPanels) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIShop");
  ClearCalls();
  ui->OnRefresh();
  Step();
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  EXPECT_FALSE(ui->IsPanelOpen("UIShop"));
  EXPECT_NE(Calls().find("UIBattle.OnRefresh"), std::string::npos);
  OpenLoaded("UITips");
  ui->ClosePanelWithOutMainPanel();
  Step();
  EXPECT_EQ(ui->GetAllOpenPanelName(), "|UIBattle");
}

TEST_F(UiTest, BlurFollowsTheTopmostAskingPanel) {
  ResourceSeams::PanelTable().LoadPanelTable(
      "ID\tName\tPanelRes\tLayer\tLuaPanel\tBlur\r\n1\tUIShop\tGUIResource/UIPanel/UIShop.prefab\t1\t1\t3\r\n"
      "2\tUIBag\tGUIResource/UIPanel/UIBag.prefab\t1\t1\t0\r\n");
  OpenLoaded("UIShop");
  blur.calls.clear();
  ui->AddBlur("UIShop", 77);
  EXPECT_EQ(blur.calls.front(), "Begin(77,3)");
  ui->AddBlur("UIBag", 1);
  EXPECT_TRUE(HasError("check uiPanel config"));
  blur.calls.clear();
  ui->ClosePanel("UIShop");
  Step();
  EXPECT_EQ(blur.calls.front(), "End(77)");
  EXPECT_TRUE(ui->MainCamBlurDic.empty());
}
