/*
 * Checks the language choice panel in its two modes, told apart by inGame, which is true in the
 * tests that open SystemSetting first. Outside the game a choice is stored at once and the
 * start-up continues; in the game another language first raises a prompt on UIDialog, and the
 * answer decides whether it is stored. UIDialog therefore has to be open before a choice is tapped
 * in the game. The results are read from the stored preference, the start-up's loading count and
 * the quit request.
 */
#include "DialogTestSupport.h"
#include "engine/core/Prefs.h"

using dialogtest::DialogTest;

class SetDefLanguageTest : public DialogTest {
 protected:
  UISetDefLanguage* OpenLanguagePanel() {
    OpenLoaded("UISetDefLanguage");
    return UISetDefLanguage::Instance.get();
  }
  // A tap on a choice; one tapped a moment ago waits until its click guard has opened again.
  void ClickChoice(UISetDefLanguage* panel, const char* name) {
    engine::GameObject* choice = ChildOf(panel->Root.get(), name);
    auto* widget = choice ? choice->GetComponent<toolkit::UIWidget>() : nullptr;
    // The wait ends after at most 60 frames, so a guard that stays shut shows up as a failed
    // expectation rather than a hang. A choice without a widget is clicked straight away.
    for (int i = 0; widget && !widget->bCanClick && i < 60; ++i) Step();
    Click(choice);
  }
  std::string Stored() { return engine::Prefs::GetString("Language"); }
};

TEST_F(SetDefLanguageTest, TheFirstChoiceIsStoredAndTheStartUpGoesOn) {
  startup.running = true;
  OpenLoaded("UIDialog");
  UISetDefLanguage* panel = OpenLanguagePanel();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->inGame);
  EXPECT_TRUE(panel->Root->activeSelf());

  // With nothing chosen yet, tapping the background must not even begin a removal, hence the check
  // of IsOnRemove beside IsPanelOpen.
  ClickChoice(panel, "sp_bg");  // a language must be picked
  EXPECT_TRUE(ui->IsPanelOpen("UISetDefLanguage"));
  EXPECT_FALSE(ui->IsOnRemove("UISetDefLanguage"));

  ClickChoice(panel, "Simple_Text");
  EXPECT_EQ(Stored(), "Chinese");
  EXPECT_EQ(startup.loadings, 1);
  EXPECT_TRUE(UIDialog::Instance->PanelList.empty());  // no prompt
  Step();
  EXPECT_FALSE(ui->IsPanelOpen("UISetDefLanguage"));
  EXPECT_FALSE(engine->app.quitRequested);
}

TEST_F(SetDefLanguageTest, InTheGameAnotherLanguageAsksInThatLanguageToQuit) {
  engine::Prefs::SetString("Language", "En");
  OpenLoaded("UIDialog");
  OpenLoaded("SystemSetting");
  UISetDefLanguage* panel = OpenLanguagePanel();
  ASSERT_TRUE(panel->inGame);
  UIDialog* dialog = UIDialog::Instance.get();

  // The stored language is En, but the prompt comes in the language just tapped, so its text and
  // both button labels are expected in Russian.
  ClickChoice(panel, "Russian_Text");
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  engine::GameObject* prompt = dialog->PanelList[0].Root.get();
  EXPECT_EQ(TextOf(prompt, "lb_text"), "Язык можно сменить лишь при повторном входе в игру, нажмите Ок для выхода.");
  EXPECT_EQ(TextOf(prompt, "lb_yes"), "Ок ");
  EXPECT_EQ(TextOf(prompt, "lb_no"), "Отмена");
  EXPECT_TRUE(ActiveSelf(prompt, "sp_no"));
  EXPECT_TRUE(ActiveSelf(prompt, "sp_bg"));  // modal

  // No: the dialog panel hides again, nothing is stored, the language panel stays.
  Click(dialog->PanelList[0].NoButton.get());
  EXPECT_FALSE(dialog->IsShow);
  EXPECT_EQ(Stored(), "En");
  Step();
  EXPECT_TRUE(ui->IsPanelOpen("UISetDefLanguage"));
  EXPECT_EQ(startup.loadings, 0);

  // Yes: stored and the game quits.
  ClickChoice(panel, "Russian_Text");
  EXPECT_TRUE(dialog->IsShow);
  Click(dialog->PanelList[0].YesButton.get());
  EXPECT_EQ(Stored(), "Ru");
  EXPECT_TRUE(engine->app.quitRequested);
}

TEST_F(SetDefLanguageTest, InTheGameTheCurrentLanguageOrTheBackgroundCloseThePanel) {
  engine::Prefs::SetString("Language", "Ru");
  OpenLoaded("UIDialog");
  OpenLoaded("SystemSetting");
  UISetDefLanguage* panel = OpenLanguagePanel();
  ClickChoice(panel, "Eng_Text");
  ASSERT_EQ(UIDialog::Instance->PanelList.size(), 1u);
  engine::GameObject* prompt = UIDialog::Instance->PanelList[0].Root.get();
  EXPECT_EQ(TextOf(prompt, "lb_yes"), "Confirm ");
  EXPECT_EQ(TextOf(prompt, "lb_no"), "Cancel ");
  EXPECT_EQ(TextOf(prompt, "lb_text"),
            "You need to quit and restart the game to see the language changes reflected. Press Confirm to quit.");

  ClickChoice(panel, "Russian_Text");  // the stored one
  EXPECT_TRUE(ui->IsOnRemove("UISetDefLanguage"));
  EXPECT_EQ(UIDialog::Instance->PanelList.size(), 1u);  // no second prompt
  Step();
  // Step has removed the earlier panel, so the pointer has to be fetched again before the next
  // tap.
  panel = OpenLanguagePanel();
  ClickChoice(panel, "sp_bg");
  EXPECT_TRUE(ui->IsOnRemove("UISetDefLanguage"));
  EXPECT_EQ(Stored(), "Ru");

  // A prompt is one string of message, confirm label and cancel label joined by '|'. A language
  // without a prompt gives an empty string.
  EXPECT_EQ(UISetDefLanguage::RestartPrompt("Chinese"), "切换语言需要退出游戏，重新进入后才会生效，点击确定退出游戏。|确定|取消");
  EXPECT_EQ(UISetDefLanguage::RestartPrompt("Fr"), "");
}

// The language tapped is the one already stored. In the game that would merely close the panel;
// here it must also start the loading, or the start-up would stop at this screen.
TEST_F(SetDefLanguageTest, AfterStartUpWithoutTheSettingsPanelItActsAsAtTheFirstStart) {
  engine::Prefs::SetString("Language", "En");
  OpenLoaded("UIDialog");
  UISetDefLanguage* panel = OpenLanguagePanel();
  EXPECT_FALSE(panel->inGame);
  ClickChoice(panel, "Eng_Text");
  EXPECT_EQ(Stored(), "En");
  EXPECT_EQ(startup.loadings, 1);
  EXPECT_TRUE(ui->IsOnRemove("UISetDefLanguage"));
  EXPECT_TRUE(UIDialog::Instance->PanelList.empty());
}
