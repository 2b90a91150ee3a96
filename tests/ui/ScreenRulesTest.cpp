/*
 * Drives the panel manager through whole screens and checks which panels stay open, which of them
 * show, and what the back key and the blur do. A test opens panels by name, clears the call log
 * where just the next action matters, acts, and compares the manager's state with the logged
 * calls. Closing spans frames: a closed panel stops covering others at once, while Step lets the
 * removal finish, so the place of a check before or after Step matters. The back-key tests that
 * need real dialogs use a second fixture, which merges two panel tables.
 */
#include "DialogTestSupport.h"
#include "UiTestSupport.h"

#include <sstream>

#include "engine/camera/Camera.h"
#include "toolkit/UIEventCamera.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "resource/ResourcePorts.h"

using uitest::UiTest;

using ScreenRulesTest = UiTest;



// After ResetInstance the back key must leave the panels alone: UIGuildSys is the newest panel,
// which an ordinary press would close, and it is still open afterwards.
TEST_F(ScreenRulesTest, BackWaitsForTheFacadeAndTheLoadingScreen) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  UITools::ResetInstance();
  PressBack();
  EXPECT_TRUE(ui->IsPanelOpen("UIGuildSys"));
}

// Two of these pop-ups may be open together. With A and B open, B hides A but both still count as
// open; opening C makes three, so A is closed and its OnClose runs, while B remains open
// underneath C.
TEST_F(ScreenRulesTest, TheThirdHighFullScreenPopUpClosesTheLowest) {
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

TEST_F(ScreenRulesTest, AFullScreenPanelHidesThoseBelowUntilItCloses) {
  OpenLoaded("UIShop");
  OpenLoaded("UIGuildSys");
  EXPECT_FALSE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_FALSE(ui->IsTopPanel("UIShop"));
  ClearCalls();
  // There is no Step between this close and the checks: the covered panel must be shown again,
  // with its BeforeShow event ahead of its OnShow, while the cover is still on its way out.
  ui->ClosePanel("UIGuildSys");
  EXPECT_TRUE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_EQ(Calls(), "BeforeShow:UIShop UIShop.OnShow");
  EXPECT_FALSE(ui->IsOpenedFullScreen);
  EXPECT_EQ(ui->GetAllOpenPanelName(), "|UIShop");  // a closing panel is no longer Active
}

TEST_F(ScreenRulesTest, BulkClosesKeepTheRightPanels) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIShop");
  ClearCalls();
  // OnRefresh closes UIShop but keeps UIBattle, which gets its own OnRefresh call instead; the
  // Step that follows lets the close finish.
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

TEST_F(ScreenRulesTest, BlurFollowsTheTopmostAskingPanel) {
  // The Blur column decides what AddBlur does. UIShop has 3, which comes back as the second number
  // of Begin(77,3); UIBag has 0, so asking a blur for it is reported as a configuration error.
  ResourcePorts::PanelTable().LoadPanelTable(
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




TEST_F(ScreenRulesTest, BackOnTheLoginScreenStepsBackOnceThenFallsThrough) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  engine::GameObject::Create("Login");
  ui->OpenServerList();
  ClearCalls();
  PressBack();
  EXPECT_EQ(Calls(), "onClickReturn");
  EXPECT_FALSE(ui->isOpenServerList);
  EXPECT_TRUE(ui->IsPanelOpen("UIGuildSys"));
  PressBack();
  EXPECT_FALSE(ui->IsPanelOpen("UIGuildSys"));
  // The log was not cleared between the two presses, so the first onClickReturn still stands at
  // position 0. Searching from position 1 finds just a second one, which the second press must not
  // have added.
  EXPECT_EQ(Calls().find("onClickReturn", 1), std::string::npos);
}

// Covering depends on showing, not on being open. Once UIGuildSys is hidden, UIShop shows and
// counts as top again, yet GetAllFullScreenPanel still lists UIGuildSys because it has not been
// closed.
TEST_F(ScreenRulesTest, AFullScreenPanelShownHiddenCoversNothing) {
  OpenLoaded("UIShop");
  OpenLoaded("UIGuildSys");
  ui->ShowHide("UIGuildSys", false);
  EXPECT_TRUE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_FALSE(ui->IsOpenedFullScreen);
  EXPECT_TRUE(ui->IsTopPanel("UIShop"));
  EXPECT_EQ(ui->GetAllFullScreenPanel(), "|UIGuildSys");
}

// Hiding what lies below and setting IsOpenedFullScreen are separate rules. UIDead hides UIShop
// without setting the flag; UIGuildSys, opened later but still placed beneath UIDead, is hidden
// too and does set it.
TEST_F(ScreenRulesTest, TheDeathScreenCoversButLeavesTheWorldItsTouches) {
  OpenLoaded("UIShop");
  OpenLoaded("UIDead");
  EXPECT_FALSE(ui->GetPanel("UIShop")->gameObject()->activeSelf());
  EXPECT_FALSE(ui->IsOpenedFullScreen);
  // A covered non-exempt full-screen panel below still counts.
  OpenLoaded("UIGuildSys");
  EXPECT_FALSE(ui->GetPanel("UIGuildSys")->gameObject()->activeSelf());
  EXPECT_TRUE(ui->IsOpenedFullScreen);
}

TEST_F(ScreenRulesTest, MiddleFullScreenPopUpsAreNeverClosedByStacking) {
  OpenLoaded("UIGuildSys");
  OpenLoaded("UIMidPopA");
  OpenLoaded("UIMidPopB");
  Step();
  EXPECT_TRUE(ui->IsPanelOpen("UIGuildSys"));
  EXPECT_EQ(ui->GetAllOpenPanelName(), "|UIGuildSys|UIMidPopA|UIMidPopB");
}

TEST_F(ScreenRulesTest, TopPanelQueriesLookOnlyAtFullScreenCovers) {
  EXPECT_FALSE(ui->IsTopPanel("UIShop"));  // not registered
  OpenLoaded("UIShop");
  OpenLoaded("UITips");
  EXPECT_TRUE(ui->IsTopPanel("UIShop"));  // under a pop-up that is not full-screen
  OpenLoaded("UIGuildSys");
  OpenLoaded("UINetConnect");
  EXPECT_TRUE(ui->IsTopPanel("UINetConnect"));  // the Top layer is never covered
  EXPECT_FALSE(ui->IsTopPanel("UIShop"));
  // A cover closing this frame covers nothing any more, though it still shows.
  ui->ClosePanel("UIGuildSys");
  EXPECT_TRUE(ui->IsTopPanel("UIShop"));
  EXPECT_TRUE(ui->OpenContainPanel("UIShop"));
  // OpenContainPanel is not a plain test for being open: UINetConnect is open here and still gives
  // false.
  EXPECT_FALSE(ui->OpenContainPanel("UINetConnect"));
}

TEST_F(ScreenRulesTest, HideAllSwitchesTheUiCameraAndRechecksTheBlur) {
  auto* uiCamera = engine::GameObject::Create("UICamera");
  auto* camera = uiCamera->AddComponent<engine::Camera>();
  uiCamera->AddComponent<toolkit::UIEventCamera>();
  blur.calls.clear();
  ui->HideAll(true);
  EXPECT_FALSE(camera->enabled());
  EXPECT_EQ(blur.calls, (std::vector<std::string>{"End(0)"}));
  // Shown again from outside any UI event: the same camera comes back.
  ui->HideAll(false);
  EXPECT_TRUE(camera->enabled());
}

TEST_F(ScreenRulesTest, TheManagerAddsTheComponentsOfLaterServicesOnceInstalled) {
  std::vector<std::string> added;
  // The names are registered out of alphabetical order on purpose for the check below, which
  // expects the new manager to run the callbacks sorted by name, not in the order of registration.
  for (const char* name : {"UIShare", "GameNotification", "LoadAndPlayEffect", "ItemFlyEffectManager"})
    UiPorts::SetManagerComponent(name, [&added, name](engine::GameObject& go) { added.push_back(go.name() + ":" + name); });
  auto* root = engine::GameObject::Create("UIRoot2");
  auto* second = root->AddComponent<UIManager>();
  EXPECT_EQ(added, (std::vector<std::string>{"UIRoot2:GameNotification", "UIRoot2:ItemFlyEffectManager",
                                             "UIRoot2:LoadAndPlayEffect", "UIRoot2:UIShare"}));
  EXPECT_EQ(UIManager::Instance.get(), second);
  EXPECT_EQ(second->UIRoot.get(), root->transform());
}

namespace {

constexpr int32_t kYesNo = 2;

// The screen rules' panels together with the real dialog panels, for what the back key asks of
// the dialogs: the quit question and the removal of open dialogs.
class ScreenRulesTestDialogs : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    dialogtest::DialogTest::SetUp();
    std::string table = uitest::ReadFixture("dialogs/UIPanel.txt");
    std::istringstream rules(uitest::ReadFixture("UIPanel.txt"));
    std::string row;
    std::getline(rules, row);  // the header
    while (std::getline(rules, row)) {
      // The name is the second column, between the first two tabs. For a row starting
      // "5\tUIShop\t" it begins at 2 and the search is for "\tUIShop\t"; the tabs keep UIDialog
      // from matching inside UIDialogEx. A name already in the dialogs' table is skipped, so that
      // row wins, and an added row's id 5 becomes 105.
      const std::size_t name = row.find('\t') + 1;
      if (table.find("\t" + row.substr(name, row.find('\t', name) - name) + "\t") == std::string::npos)
        table += "10" + row + "\n";  // ids apart from the dialogs'
    }
    ResourcePorts::PanelTable().LoadPanelTable(table);
    // The dialog panel is opened after the merged table is loaded and before a test opens
    // anything, so UIDialog comes first in every open order expected below.
    dialog = OpenDialog();
  }
  UIDialog* dialog = nullptr;
};

}  // namespace

TEST_F(ScreenRulesTestDialogs, BackClosesTheNewestPanelWithItsCompanion) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  OpenLoaded("UIMoney1");
  PressBack();
  EXPECT_FALSE(ui->IsPanelOpen("UIMoney1"));
  EXPECT_FALSE(ui->IsPanelOpen("UIGuildSys"));
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIDialog", "UIBattle"}));  // the dialog panel came first
  EXPECT_TRUE(dialog->PanelList.empty());  // no quit question
  EXPECT_FALSE(ui->isQuitBoxMsgShow);
}

TEST_F(ScreenRulesTestDialogs, BackOnTheBattleScreenAloneAsksToQuit) {
  OpenLoaded("UIBattle");
  PressBack();
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_EQ(TextOf(dialog->PanelList[0].Root.get(), "lb_text"), "Quit the game?");
  EXPECT_TRUE(ui->isQuitBoxMsgShow);
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  // Asked once while it shows.
  PressBack();
  EXPECT_EQ(dialog->PanelList.size(), 1u);
  Click(dialog->PanelList[0].NoButton.get());
  EXPECT_TRUE(dialog->PanelList.empty());
  EXPECT_FALSE(ui->isQuitBoxMsgShow);
  EXPECT_TRUE(ui->isSDKLogout);
  EXPECT_FALSE(engine->app.quitRequested);
}

TEST_F(ScreenRulesTestDialogs, ConfirmingTheQuitQuestionQuitsTheGame) {
  OpenLoaded("UIBattle");
  PressBack();
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  // The flag is still false while the question is showing. It is the No answer that sets it, as
  // the test before this one checks.
  EXPECT_FALSE(ui->isSDKLogout);
  ClearCalls();
  Click(dialog->PanelList[0].YesButton.get());
  EXPECT_EQ(Calls(), "KD707QuitGame");
  EXPECT_FALSE(ui->isQuitBoxMsgShow);
  EXPECT_TRUE(engine->app.quitRequested);
}

// Each press does one thing. The first removes the tab dialog, the second, after LoginSuccess, the
// main dialog, and the third closes UIGuildSys. Removing a dialog this way must not run its yes,
// no or timeout callback.
TEST_F(ScreenRulesTestDialogs, BackRemovesOpenDialogsAndOnlyAfterLoginTheMainDialogs) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIGuildSys");
  for (const char* family : {"UIDialogEx", "UIDialogSure", "UIDialogTab"}) OpenLoaded(family);
  UIDialogTab* tab = UIDialogTab::Instance.get();
  dialog->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), Cb("timeout"), "quit", "Y", "N", "");
  tab->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), "tab1", "Y", "N", "", "");
  ASSERT_EQ(tab->PanelList.size(), 1u);
  ClearCalls();
  PressBack();
  EXPECT_TRUE(tab->PanelList.empty());
  EXPECT_EQ(dialog->PanelList.size(), 1u);  // the main dialogs wait for the login
  EXPECT_EQ(Calls(), "ChangeOut");          // and no dialog callback ran
  EXPECT_TRUE(ui->isSDKLogout);
  EXPECT_TRUE(ui->IsPanelOpen("UIGuildSys"));  // the dialogs took the key

  ui->LoginSuccess();
  PressBack();
  EXPECT_TRUE(dialog->PanelList.empty());
  EXPECT_FALSE(ui->isSDKLogout);
  EXPECT_FALSE(ui->isQuitBoxMsgShow);
  // Only the templates left: the panel rule again.
  PressBack();
  EXPECT_FALSE(ui->IsPanelOpen("UIGuildSys"));
}

// The open order starts as UIDialog, UIBattle, UIPopA, UIPopB, UIPopC with UIPopA already closed.
// Two presses take off C and B. The third meets the dead name UIPopA, drops it and still acts in
// the same press, so the player never has a press that does nothing.
TEST_F(ScreenRulesTestDialogs, BackSkipsNamesOfPanelsThatAreGone) {
  OpenLoaded("UIBattle");
  OpenLoaded("UIPopA");
  OpenLoaded("UIPopB");
  OpenLoaded("UIPopC");  // auto-closes UIPopA; its name stays in the open order
  Step();
  ASSERT_FALSE(ui->IsPanelOpen("UIPopA"));
  PressBack();
  PressBack();
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIDialog", "UIBattle", "UIPopA"}));
  // The dead name is dropped and the key goes on: the battle screen alone asks to quit.
  PressBack();
  EXPECT_EQ(ui->st, (std::vector<std::string>{"UIDialog", "UIBattle"}));
  EXPECT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_TRUE(ui->isQuitBoxMsgShow);
}
