/*
 * Shows dialogs from the plain panel and its variants, ends them by click, countdown, close
 * request or back key, and checks which callbacks ran. A show call clones the hidden template and
 * adds an entry to PanelList; the plain panel also returns an id, which is the clone's name.
 * Script callbacks made with Cb add "name:argument" to one list that Calls() joins, so its text
 * grows through a test and proves order as well as arguments. Clicks take effect at once, while
 * countdowns and close requests wait for Step(). Countdown and automatic click are armed on the
 * panel before the show call or the run-out that uses them up.
 */
#include <stdexcept>

#include "DialogTestSupport.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectStore.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

using dialogtest::DialogTest;

namespace {
// The button type given to the show calls: 1 shows only the yes button, 2 shows yes and no.
constexpr int32_t kConfirm = 1;
constexpr int32_t kYesNo = 2;
}  // namespace

TEST_F(DialogTest, TheTemplateStaysHiddenAndEachDialogIsAClonedLayerAbove) {
  EXPECT_FALSE(UIDialog::Instance.get());
  UIDialog* d = OpenDialog();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->Root.get());
  EXPECT_FALSE(d->Root->activeSelf());

  int32_t first = d->ShowLua(kYesNo, true, Cb("yes1"), Cb("no1"), "First?", "Y", "N", "p1");
  int32_t second = d->ShowLua(kConfirm, false, Cb("yes2"), nullptr, "Second?", "OK", "", "p2");
  ASSERT_EQ(d->PanelList.size(), 2u);
  // Both clones are held by pointer because indexes shift: once a is answered, b's entry moves to
  // PanelList[0].
  engine::GameObject* a = d->PanelList[0].Root.get();
  engine::GameObject* b = d->PanelList[1].Root.get();
  EXPECT_EQ(a->name(), std::to_string(first));
  EXPECT_EQ(b->name(), std::to_string(second));
  // Each clone gets its own layer, PanelDepth + 1 and then + 2, so the newer dialog lies above the
  // older one.
  EXPECT_EQ(DepthOfClone(a), d->PanelDepth + 1);
  EXPECT_EQ(DepthOfClone(b), d->PanelDepth + 2);
  EXPECT_EQ(TextOf(a, "lb_text"), "First?");
  EXPECT_EQ(TextOf(b, "lb_yes"), "OK");
  EXPECT_TRUE(ActiveSelf(a, "sp_no"));
  EXPECT_FALSE(ActiveSelf(b, "sp_no"));  // Confirm: one button
  EXPECT_TRUE(ActiveSelf(a, "sp_bg"));   // modal
  EXPECT_FALSE(ActiveSelf(b, "sp_bg"));
  EXPECT_FALSE(ActiveSelf(a, "UIBattleGetTtile"));
  EXPECT_FALSE(ActiveSelf(a, "time"));
  // One layout request for each dialog shown, whether it has one button or two.
  EXPECT_EQ(std::count(widgets.calls.begin(), widgets.calls.end(), "request:tb_btn"), 2);

  // Answering the older one leaves the newer one with its own callbacks.
  Click(ChildOf(a, "sp_no"));
  EXPECT_EQ(Calls(), "no1:p1");
  ASSERT_EQ(d->PanelList.size(), 1u);
  Click(ChildOf(b, "sp_yes"));
  EXPECT_EQ(Calls(), "no1:p1 yes2:p2");
  EXPECT_TRUE(d->PanelList.empty());
  // The entries left PanelList at the clicks; the children are counted a step later, when clones
  // whose destruction waits for the end of the frame are gone too.
  Step();
  EXPECT_EQ(d->transform()->childCount(), 1);  // only the template is left
}

TEST_F(DialogTest, IdsAreNeverGivenTwiceSoACloseRequestMeetsOnlyItsOwnDialog) {
  UIDialog* d = OpenDialog();
  int32_t one = d->ShowLua(kYesNo, true, Cb("yes1"), nullptr, "1", "Y", "N", "");
  int32_t two = d->ShowLua(kYesNo, true, Cb("yes2"), nullptr, "2", "Y", "N", "");
  // Removes dialog one, so two moves to index 0 and three will land at index 1. An id taken from
  // the list size would now repeat: with ids 1 and 2 and one entry left, size + 1 gives 2 again,
  // and a close request for two could hit three.
  Click(d->PanelList[0].YesButton.get());
  int32_t three = d->ShowLua(kYesNo, true, Cb("yes3"), nullptr, "3", "Y", "N", "");
  EXPECT_NE(three, two);
  EXPECT_GT(three, two);
  EXPECT_GT(two, one);
  EXPECT_EQ(d->GetDialogByID(three), d->PanelList[1].Root.get());
  EXPECT_EQ(d->GetDialogByID(two), d->PanelList[0].Root.get());

  // The request is only stored in CloseDialogId. The step serves it and sets the field back to 0,
  // the value for no request.
  d->CloseDialog(two);
  EXPECT_EQ(d->PanelList.size(), 2u);  // not at once
  Step();
  EXPECT_EQ(Ids(*d), (std::vector<int32_t>{three}));
  EXPECT_EQ(d->CloseDialogId, 0);
  EXPECT_EQ(Calls(), "yes1:");  // no callbacks for closed dialogs
  EXPECT_TRUE(d->RefreshTime(three, 5));
  EXPECT_FALSE(d->RefreshTime(two, 5));
  EXPECT_EQ(d->GetDialogByID(two), nullptr);
}

TEST_F(DialogTest, CloseRequestsRunAtTheNextStep) {
  UIDialog* d = OpenDialog();
  d->ShowLua(kYesNo, true, nullptr, nullptr, "a", "Y", "N", "");
  // 0 means no request, so the open dialog stays.
  d->CloseDialog(0);
  Step();
  EXPECT_EQ(d->PanelList.size(), 1u);

  // -1 takes the dialogs shown after the request in the same frame too.
  d->CloseDialog(-1);
  d->ShowLua(kYesNo, true, nullptr, nullptr, "b", "Y", "N", "");
  EXPECT_EQ(d->PanelList.size(), 2u);
  Step();
  EXPECT_TRUE(d->PanelList.empty());

  // A yes callback that shows another dialog and asks to close it: the answered dialog goes
  // after its callback, the new one at the next step.
  host->luaState->DoString(R"(
    function chain(p)
      calls[#calls + 1] = 'chain'
      newId = UITools.Instance:ShowDialogWindow_Lua('quitgame', 2, true, nil, nil, 'ok', 'cancel')
      UITools.Instance:CloseDialog(newId)
    end)");
  int32_t first = d->ShowLua(kYesNo, true, LuaClient::Instance->GetFunction("chain"), nullptr, "c", "Y", "N", "");
  Click(d->PanelList[0].YesButton.get());
  // The callback runs inside the click, so newId is already set when Click returns.
  int32_t newId = std::stoi(Lua("newId"));
  EXPECT_GT(newId, first);
  // The callback added an entry while the first dialog was still being answered. Removal therefore
  // has to look for the answered dialog itself; taking the last entry would drop the new one.
  ASSERT_EQ(Ids(*d), (std::vector<int32_t>{newId}));
  EXPECT_EQ(TextOf(d->PanelList[0].Root.get(), "lb_text"), "Quit the game?");
  Step();
  EXPECT_TRUE(d->PanelList.empty());
}

TEST_F(DialogTest, ACountdownShowsWholeSecondsFromTheFirstFrame) {
  UIDialog* d = OpenDialog();
  d->setDialogShowTime(10, true);
  d->ShowLua(kYesNo, true, nullptr, nullptr, "timed", "Y", "N", "");
  d->ShowLua(kYesNo, true, nullptr, nullptr, "untimed", "Y", "N", "");  // the arming was one-shot
  engine::GameObject* timed = d->PanelList[0].Root.get();
  EXPECT_TRUE(ActiveSelf(timed, "time"));
  EXPECT_FALSE(ActiveSelf(d->PanelList[1].Root.get(), "time"));
  // -1 marks a dialog without a countdown.
  EXPECT_EQ(d->PanelList[1].Time, -1);
  // The fraction is cut off, so just under 10 s reads "9" after a single step. After 31 steps
  // between one and two seconds are gone, and the label reads "8".
  Step();
  EXPECT_EQ(TextOf(timed, "time"), "9");
  Step(30);
  EXPECT_EQ(TextOf(timed, "time"), "8");

  // 0 or a negative time never runs.
  for (float t : {0.0f, -3.0f}) {
    d->setDialogShowTime(t, false);
    d->ShowLua(kYesNo, true, nullptr, nullptr, "waits", "Y", "N", "");
  }
  // Long enough for the 10-second dialog to run out. The three left are the untimed one and the
  // two given 0 and -3.
  Step(400);
  EXPECT_EQ(d->PanelList.size(), 3u);
}

TEST_F(DialogTest, ARunOutCountdownCallsTheTimeoutThenTheArmedButtonOnce) {
  UIDialog* d = OpenDialog();
  // The first argument picks the button, true for yes, and the second arms the press. The arming
  // belongs to the panel, not to a dialog, so whichever countdown runs out first uses it up.
  d->setEndOnClick(true, true);
  d->setDialogShowTime(0.1f, false);
  d->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), Cb("timeout"), "armed", "Y", "N", "P1");
  d->setDialogShowTime(0.2f, false);
  d->ShowLua(kYesNo, true, Cb("yes2"), Cb("no2"), Cb("timeout2"), "silent", "Y", "N", "P2");
  d->ShowLua(kYesNo, true, Cb("yes3"), nullptr, "stays", "Y", "N", "P3");
  // Four steps pass 0.1 s but not 0.2 s, so only P1 ends here, with its timeout callback before
  // the yes press. The third dialog has no countdown, because each setDialogShowTime serves one
  // show call.
  Step(4);
  EXPECT_EQ(Calls(), "timeout:P1 yes:P1");
  EXPECT_FALSE(d->endOnClick);
  EXPECT_EQ(d->PanelList.size(), 2u);
  // Disarmed: the next one that runs out goes silently after its timeout callback.
  Step(4);
  EXPECT_EQ(Calls(), "timeout:P1 yes:P1 timeout2:P2");
  ASSERT_EQ(d->PanelList.size(), 1u);
  EXPECT_EQ(TextOf(d->PanelList[0].Root.get(), "lb_text"), "stays");

  // An armed "no" presses the no button.
  d->setEndOnClick(false, true);
  d->setDialogShowTime(0.05f, false);
  d->ShowLua(kYesNo, true, Cb("yes4"), Cb("no4"), nullptr, "no", "Y", "N", "P4");
  Step(3);
  EXPECT_EQ(Calls(), "timeout:P1 yes:P1 timeout2:P2 no4:P4");
}

TEST_F(DialogTest, NativeDialogsCallTheirNativeCallbacks) {
  UIDialog* d = OpenDialog();
  std::vector<std::string> got;
  d->ShowNaTil(kYesNo, true, [&] { got.push_back("yes"); }, [&] { got.push_back("no"); }, "Retry?", "Retry",
               "Quit");
  d->ShowNaTil(kConfirm, true, nullptr, nullptr, "No callbacks", "OK", "");
  // Answering the newer dialog first keeps the other one at index 0.
  Click(d->PanelList[1].YesButton.get());  // none set: just goes
  Click(d->PanelList[0].NoButton.get());
  EXPECT_EQ(got, (std::vector<std::string>{"no"}));
  EXPECT_TRUE(d->PanelList.empty());
}

TEST_F(DialogTest, ToggleDialogsShowTheTextOfTheToggleStateAndAnswerWithIt) {
  UIDialog* d = OpenDialog();
  // The last argument is the toggle's starting state. With false the dialog opens on the second
  // text, "Off text", instead of the message.
  d->showToggleLua(kYesNo, true, Cb("yes"), Cb("no"), nullptr, "On text", "Y", "N", "Remember", "Off text", false);
  engine::GameObject* clone = d->PanelList[0].Root.get();
  auto* toggle = ChildOf(clone, "Toggle")->GetComponent<toolkit::UIToggle>();
  EXPECT_TRUE(ActiveSelf(clone, "toggleType"));
  EXPECT_FALSE(toggle->value());
  EXPECT_EQ(TextOf(clone, "lb_text"), "Off text");
  EXPECT_EQ(TextOf(clone, "Label"), "Remember");
  // Click runs the toggle's handler but leaves its value alone, so the value is set first; the
  // handler then picks the text that goes with it.
  toggle->Set(true);
  Click(toggle->gameObject());
  EXPECT_EQ(TextOf(clone, "lb_text"), "On text");
  Click(d->PanelList[0].YesButton.get());
  EXPECT_EQ(Calls(), "yes:true");

  // An empty second text always shows the first.
  d->showToggleLua(kYesNo, true, Cb("yes"), Cb("no"), nullptr, "Only", "Y", "N", "L", "", false);
  // The first clone went with its answer, so the pointer has to be taken again.
  clone = d->PanelList[0].Root.get();
  EXPECT_EQ(TextOf(clone, "lb_text"), "Only");
  Click(ChildOf(clone, "Toggle"));
  EXPECT_EQ(TextOf(clone, "lb_text"), "Only");

  // An automatic click goes through the plain handlers: the parameter text, not the state.
  d->Destriyself(clone);
  d->setEndOnClick(false, true);
  d->setDialogShowTime(0.05f, false);
  d->showToggleLua(kYesNo, true, Cb("yes"), Cb("no"), nullptr, "T", "Y", "N", "L", "", true);
  Step(3);
  // Nothing follows the colon. Had the press gone through the toggle handlers, this would read
  // "no:true".
  EXPECT_EQ(Calls(), "yes:true no:");
}

TEST_F(DialogTest, DestriyselfAndTheBackKeyRemoveDialogsWithoutCallbacks) {
  UIDialog* d = OpenDialog();
  d->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), Cb("timeout"), "a", "Y", "N", "");
  d->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), Cb("timeout"), "b", "Y", "N", "");
  // Takes the clone, not an id, and acts at once without waiting for a step.
  d->Destriyself(d->PanelList[0].Root.get());
  EXPECT_EQ(d->PanelList.size(), 1u);
  d->Destriyself(d->Root.get());  // the template is no dialog
  EXPECT_EQ(d->PanelList.size(), 1u);

  // The back key reaches the dialogs through the panel manager's dialog service.
  for (const char* family : {"UIDialogEx", "UIDialogSure", "UIDialogTab"}) OpenLoaded(family);
  // Login changes what the back key does. After it the key clears the open dialogs, and the script
  // records "ChangeOut"; without it, as in the next test, the key brings up the quit question.
  ui->LoginSuccess();
  PressBack();
  EXPECT_TRUE(d->PanelList.empty());
  EXPECT_EQ(Calls(), "ChangeOut");  // and none of the dialogs' callbacks
}

TEST_F(DialogTest, TheBackKeyAsksToQuitAboveEveryLayer) {
  UIDialog* d = OpenDialog();
  for (const char* family : {"UIDialogEx", "UIDialogSure", "UIDialogTab"}) OpenLoaded(family);
  d->setDialogShowTime(5, true);  // the quit question disarms it
  PressBack();
  ASSERT_EQ(d->PanelList.size(), 1u);
  engine::GameObject* clone = d->PanelList[0].Root.get();
  EXPECT_EQ(TextOf(clone, "lb_text"), "Quit the game?");
  EXPECT_EQ(TextOf(clone, "lb_yes"), "OK");
  EXPECT_EQ(TextOf(clone, "lb_no"), "Cancel it");
  // 1 for the first dialog of the panel, plus an extra 10000 that lifts the quit question over the
  // other layers.
  EXPECT_EQ(DepthOfClone(clone), d->PanelDepth + 1 + 10000);
  // Had the 5 seconds armed above reached this dialog, Time would be close to 5.
  EXPECT_LE(d->PanelList[0].Time, 0);
  Click(d->PanelList[0].YesButton.get());
  EXPECT_TRUE(engine->app.quitRequested);
}

TEST_F(DialogTest, TheTitleDialogLoadsItsEffectOntoTheTitleSprite) {
  engine::TemplateBuilder effect("Glow");
  Single("Effect/TitleGlow.prefab", effect.ToText());
  UIDialog* d = OpenDialog();
  d->showTitleLua(kConfirm, true, Cb("yes"), nullptr, nullptr, "Effect/TitleGlow.prefab", "Got it", "top", "x");
  engine::GameObject* clone = d->PanelList[0].Root.get();
  EXPECT_FALSE(ActiveSelf(clone, "dialog"));
  EXPECT_TRUE(ActiveSelf(clone, "UIBattleGetTtile"));
  // The title given is a resource path, so the title text stays blank and the loaded effect takes
  // its place.
  EXPECT_EQ(TextOf(clone, "TitleName"), "");
  // The common step still fills the message; only the no caption stays empty.
  EXPECT_EQ(TextOf(clone, "lb_text"), "Effect/TitleGlow.prefab");
  EXPECT_EQ(TextOf(clone, "lb_no"), "");
  // The effect arrives in a later frame, so the test steps until the clone hangs under the title
  // sprite. The wait is bounded, so a failed load ends the test instead of blocking it.
  ASSERT_TRUE(player->StepUntil([&] { return ChildOf(ChildOf(clone, "TitleName_bg"), "Glow(Clone)") != nullptr; }, 30));
  engine::GameObject* glow = ChildOf(clone, "Glow(Clone)");
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_EQ(glow->transform()->localScale(), engine::Vector3(160, 160, 0));
  // Drawn right after the title sprite.
  EXPECT_EQ(UiPorts::EffectBinder().CurParentWidget(glow), ChildOf(clone, "TitleName_bg")->GetComponent<toolkit::UIWidget>());
  // The title is held by the dialog panel.
  EXPECT_EQ(UITools::Instance()->UIResCount.count("effect/titleglow.prefab"), 1u);
  // The usual body with its yes button is hidden in a title dialog; this button gives the yes
  // answer instead.
  Click(ChildOf(clone, "checkbtn"));
  EXPECT_EQ(Calls(), "yes:");
}

TEST_F(DialogTest, ATitleResourceThatIsNoSceneObjectLeavesNoCopyBehind) {
  Single("Effect/NotAnEffect.txt", "plain text");
  UIDialog* d = OpenDialog();
  d->showTitleLua(kConfirm, true, Cb("yes"), nullptr, nullptr, "Effect/NotAnEffect.txt", "Got it", "top", "");
  ASSERT_TRUE(Settle());
  Step();
  EXPECT_TRUE(HasError("not a scene object"));
  int copies = 0;
  // A copy made before the type check would hang under no dialog, so the whole object store is
  // searched for a text asset with the clone suffix.
  engine::ObjectStore::Current()->ForEach([&](engine::Object* o) {
    if (o->Is<engine::TextAsset>() && o->name().ends_with("(Clone)")) ++copies;
  });
  EXPECT_EQ(copies, 0);
  // The dialog itself still answers through its check button.
  Click(ChildOf(d->PanelList[0].Root.get(), "checkbtn"));
  EXPECT_EQ(Calls(), "yes:");
}

TEST_F(DialogTest, AToggleDialogWithoutItsToggleAnswersWithoutCallingTheScript) {
  engine::TemplateBuilder b("UIDialog");
  b.Component("UIPanel").Field("depth", 0);
  auto& body = b.Child("dialog");
  Common(b, body, "tb_btn");
  // The row exists but holds no "Toggle" child, so the dialog can be shown yet has no state to
  // answer with.
  body.Child("toggleType");
  // Has to be registered before OpenDialog loads the panel, or the dialogs would be cloned from
  // another template.
  Single("GUIResource/UIPanel/UIDialog.prefab", b.ToText());
  UIDialog* d = OpenDialog();
  // Yes and no each have a handler of their own, so both must cope with the missing toggle. The
  // list is empty again after each round, which keeps index 0 right for the second one.
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    int32_t id = d->showToggleLua(kYesNo, true, Cb("yes"), Cb("no"), nullptr, "Ask?", "Y", "N", "L", "", true);
    EXPECT_NE(id, 0);
    ASSERT_EQ(d->PanelList.size(), 1u);
    Click(yes ? d->PanelList[0].YesButton.get() : d->PanelList[0].NoButton.get());
    // No toggle state to give: no call, rather than the parameter text read as "on".
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(d->PanelList.empty());
  }
  EXPECT_TRUE(HasError("\"Toggle\""));
}

TEST_F(DialogTest, AnArmedClickIsSpentEvenWhenTheTimeoutRemovedItsDialog) {
  UIDialog* d = OpenDialog();
  // The timeout callback destroys its own dialog immediately, while the panel is still handling
  // that dialog's countdown.
  host->luaState->DoString(R"(
    function dropSelf()
      calls[#calls + 1] = 'drop'
      Object.DestroyImmediate(UITools.Instance:GetDialogByID(dropId))
    end)");
  d->setEndOnClick(true, true);
  d->setDialogShowTime(0.05f, false);
  int32_t id = d->ShowLua(kYesNo, true, Cb("yes1"), nullptr, LuaClient::Instance->GetFunction("dropSelf"), "gone",
                          "Y", "N", "");
  // The id is known only after the show call, and the script needs it before the countdown ends,
  // so it is set before any step.
  host->luaState->DoString("dropId = " + std::to_string(id));
  Step(3);
  // No "yes1" follows: the button to press went away with the dialog.
  EXPECT_EQ(Calls(), "drop");
  EXPECT_FALSE(d->endOnClick);

  // The next countdown to run out is not pressed by the first dialog's arming.
  d->setDialogShowTime(0.05f, false);
  int32_t later = d->ShowLua(kYesNo, true, Cb("yes2"), Cb("no2"), "later", "Y", "N", "");
  Step(3);
  // If the arming had survived the first dialog, "yes2" would be called here. This countdown has
  // no timeout callback either, so the dialog goes without adding anything.
  EXPECT_EQ(Calls(), "drop");
  EXPECT_EQ(d->GetDialogByID(later), nullptr);
}

TEST_F(DialogTest, AFailingCallbackStillEndsItsDialog) {
  UIDialog* d = OpenDialog();
  host->luaState->DoString("function boom(p) error('boom from the script') end");
  UIDialog::LuaCallback boom = LuaClient::Instance->GetFunction("boom");

  // A failed answer: the modal dialog goes, so the failing callback cannot run again.
  d->ShowLua(kYesNo, true, boom, nullptr, "a", "Y", "N", "");
  engine::GameObject* yes = d->PanelList[0].YesButton.get();
  Click(yes);
  EXPECT_TRUE(d->PanelList.empty());
  EXPECT_TRUE(HasError("boom from the script"));
  // The panel has to catch the exception itself. If it got out of the click, it would end this
  // test before the checks below.
  d->ShowNaTil(kConfirm, true, [] { throw std::runtime_error("native boom"); }, nullptr, "b", "OK", "");
  Click(d->PanelList[0].YesButton.get());
  EXPECT_TRUE(d->PanelList.empty());
  EXPECT_TRUE(HasError("native boom"));

  // A failed timeout: its dialog goes, and the other countdowns and the close request of that
  // step still run.
  int32_t closed = d->ShowLua(kYesNo, true, Cb("closedYes"), nullptr, "closed", "Y", "N", "");
  d->setDialogShowTime(0.05f, false);
  d->ShowLua(kYesNo, true, nullptr, nullptr, Cb("older"), "older", "Y", "N", "o");
  d->setDialogShowTime(0.05f, false);
  // Same time as the older one, so both fall due in one step. An error that left the step would
  // skip whatever was still to be handled in it, be it the other countdown or the close request.
  d->ShowLua(kYesNo, true, nullptr, nullptr, boom, "newer", "Y", "N", "n");
  d->CloseDialog(closed);
  // The two failures above are logged already, so the new error is counted as a difference:
  // exactly one, from the newer dialog's timeout.
  std::size_t errorsBefore = errors.size();
  Step(2);  // both countdowns run out in this step
  EXPECT_EQ(Calls(), "older:o");
  EXPECT_TRUE(d->PanelList.empty());
  EXPECT_EQ(errors.size(), errorsBefore + 1);
}

TEST_F(DialogTest, AMissingTemplateOrButtonShowsNothing) {
  OpenLoaded("UIDialog");
  UIDialog* d = UIDialog::Instance.get();
  engine::Object::DestroyImmediate(d->Root.get());
  // 0 tells the caller that nothing was shown. No dialog has that id, and passing it on to
  // CloseDialog closes nothing.
  EXPECT_EQ(d->ShowLua(kYesNo, true, Cb("yes"), nullptr, "x", "Y", "N", ""), 0);
  EXPECT_TRUE(d->PanelList.empty());
}

// ---- the three variants ------------------------------------------------------------------------

TEST_F(DialogTest, ItemDialogsShowTheirOwnItem) {
  OpenLoaded("UIDialogEx");
  UIDialogEx* ex = UIDialogEx::Instance.get();
  ex->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), "Use it?", "Y", "N", "icon_sword", "Sword", "x2", "s");
  ex->ShowLua(kConfirm, false, Cb("yes"), nullptr, "", "Y", "", "icon_shield", "Shield", "x1", "h");
  ASSERT_EQ(ex->PanelList.size(), 2u);
  engine::GameObject* a = ex->PanelList[0].Root.get();
  engine::GameObject* b = ex->PanelList[1].Root.get();
  // Each clone's own children must be filled. Writing through references into the shared template
  // or the first clone would leave both dialogs with the wrong item.
  EXPECT_EQ(ChildOf(a, "texSprite")->GetComponent<toolkit::UISprite>()->spriteName(), "icon_sword");
  EXPECT_EQ(ChildOf(b, "texSprite")->GetComponent<toolkit::UISprite>()->spriteName(), "icon_shield");
  EXPECT_EQ(TextOf(a, "cz_text"), "Sword");
  EXPECT_EQ(TextOf(b, "cz_num"), "x1");
  EXPECT_TRUE(ActiveSelf(a, "lb_text"));
  EXPECT_FALSE(ActiveSelf(b, "lb_text"));  // no message line
  EXPECT_FALSE(ActiveSelf(b, "sp_no"));
  EXPECT_LT(DepthOfClone(a), DepthOfClone(b));
  // Only b is answered, and the argument "h" proves that it kept its own parameter beside a's "s".
  Click(b->transform()->Find("tb_content/btn_row/sp_yes")->gameObject());
  EXPECT_EQ(Calls(), "yes:h");
}

TEST_F(DialogTest, SureDialogsAnswerWithTheToggleStateAndTheParameter) {
  OpenLoaded("UIDialogSure");
  UIDialogSure* sure = UIDialogSure::Instance.get();
  sure->ShowLua(kYesNo, true, Cb("yes"), Cb("no"), "Sure?", "Y", "N", "Don't ask", "today", "param", false);
  engine::GameObject* clone = sure->PanelList[0].Root.get();
  EXPECT_EQ(TextOf(clone, "Label"), "Don't ask");
  EXPECT_EQ(TextOf(clone, "LabelTip"), "today");
  // The panel's own toggle field refers to the toggle of the dialog just shown.
  EXPECT_EQ(sure->toggle.get(), sure->PanelList[0].toggle.get());
  EXPECT_FALSE(ActiveSelf(clone, "lb_time"));
  // Both tables must appear with both kinds of layout call. The search covers the whole record, so
  // neither order nor number is checked.
  for (const char* call : {"request:btn_table", "now:btn_table", "request:ToggleTable", "now:ToggleTable"})
    EXPECT_NE(std::find(widgets.calls.begin(), widgets.calls.end(), call), widgets.calls.end()) << call;
  Click(sure->PanelList[0].YesButton.get());
  // The state comes first, false as passed in the last argument, then the parameter text.
  EXPECT_EQ(Calls(), "yes:false:param");
}

TEST_F(DialogTest, SureAndTabCountdownsShowTheTimeTextAndKeepTheirOwnArming) {
  OpenLoaded("UIDialogSure");
  OpenLoaded("UIDialogTab");
  UIDialogSure* sure = UIDialogSure::Instance.get();
  UIDialogTab* tab = UIDialogTab::Instance.get();
  sure->setDialogShowTime(5, true);
  sure->ShowLua(kYesNo, true, Cb("sure"), nullptr, "S", "Y", "N", "", "", "sp", true);
  // Shown without a new setDialogShowTime, so it has no countdown and is the one that remains at
  // the end.
  sure->ShowLua(kYesNo, true, Cb("other"), nullptr, "O", "Y", "N", "", "", "op", true);
  EXPECT_TRUE(ActiveSelf(sure->PanelList[0].Root.get(), "lb_time"));
  Step();
  // Seconds are cut off as in the plain dialog, but here the label adds a unit.
  EXPECT_EQ(TextOf(sure->PanelList[0].Root.get(), "lb_time"), "4 s");

  // Arming the sure panel leaves the tab panel's countdown silent.
  sure->setEndOnClick(true, true);
  tab->setDialogShowTime(0.05f, false);
  tab->ShowLua(kYesNo, true, Cb("tab"), nullptr, "T", "Y", "N", "tip", "tp");
  EXPECT_EQ(TextOf(tab->PanelList[0].Root.get(), "LabelTip"), "tip");
  // The tab countdown runs out while the sure panel is armed. With a shared flag the press would
  // land here and give "tab:tp", and the sure dialog would later go unanswered.
  Step(3);
  EXPECT_TRUE(tab->PanelList.empty());
  EXPECT_EQ(Calls(), "");

  // The sure one presses yes once and only it goes.
  Step(160);
  EXPECT_EQ(Calls(), "sure:true:sp");
  ASSERT_EQ(sure->PanelList.size(), 1u);
  EXPECT_EQ(TextOf(sure->PanelList[0].Root.get(), "lb_text"), "O");
  EXPECT_FALSE(sure->endOnClick);
}

TEST_F(DialogTest, VariantsRefuseTemplatesWithoutTheirChildren) {
  // A sure template without its toggle row.
  engine::TemplateBuilder b("UIDialogSure");
  b.Component("UIPanel").Field("depth", 0);
  // Adds the common parts straight to the root, without the toggle row that the sure dialog needs.
  Common(b, b, "btn_table");
  Single("GUIResource/UIPanel/UIDialogSure.prefab", b.ToText());
  OpenLoaded("UIDialogSure");
  UIDialogSure* sure = UIDialogSure::Instance.get();
  // Called directly, the panel lets the error out to its caller, but only after removing the clone
  // it had begun, so the template is the one child left.
  EXPECT_THROW(sure->ShowLua(kYesNo, true, nullptr, nullptr, "S", "Y", "N", "", "", "", true), std::runtime_error);
  EXPECT_TRUE(sure->PanelList.empty());
  EXPECT_EQ(sure->transform()->childCount(), 1);  // no half-built clone is left
  // The facade catches and logs it.
  UITools::ShowDialogSure_Lua("sure_label", nullptr, kYesNo, true, nullptr, nullptr, "ok", "cancel", "", nullptr, "",
                              nullptr, "", true);
  // Both the row and its toggle are absent, so the logged name may be either, depending on which
  // is looked up first.
  EXPECT_TRUE(HasError("ToggleTable") || HasError("Toggle"));
}
