// The mini client's panel on the sample package's template: progress and the wait panel, the
// role showcase with its two styles, the swipe hint and the link buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "resource/GrayFix.h"
#include "startup/GameStartTestSupport.h"
#include "startup/RoleMicroConfig.h"
#include "startup/UICSRoleMicroPanel.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIToggle.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"

namespace starttest {
namespace {

// With 1048576 bytes to the megabyte, 50 of them show as "50.0" in the progress text.
constexpr int64_t kMegabyte = 1 << 20;

std::string ReadSample(const std::string& path) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Profession 3 in Q style gives the file q_body_3.png, in normal style body_3.png. The table and
// the served pictures both use this, so they cannot drift apart.
std::string BodyPicture(int profession, bool q) {
  return "GUIResource/UITexture/Micro/" + std::string(q ? "q_body_" : "body_") + std::to_string(profession) + ".png";
}

// Opens the panel template from the sample folder on made-up tables, so the paths and node names
// in the tests have to match that template.
class RoleMicroPanelTest : public StartupTest {
 protected:
  // The tables, prefabs, pictures and language rows are registered before any panel opens, because
  // opening reads them. A failed assertion here keeps the test body from running with a null
  // panel.
  void SetUp() override {
    StartupTest::SetUp();
    ResourcePorts::PanelTable().LoadPanelTable(
        "ID\tName\tPanelRes\tLayer\tFullScreen\tLuaPanel\tReconnectRefresh\tAutoClose\tBlur\tOpenType\tDependentList\r\n"
        "1\tUILoading\tGUIResource/UIPanel/UILoading.prefab\t3\t0\t0\t0\t0\t0\t0\t\r\n"
        "2\tUICSRoleMicro\tGUIResource/UIPanel/UICSRoleMicro.prefab\t2\t0\t0\t0\t0\t0\t0\t\r\n"
        "3\tUINetConnect\tGUIResource/UIPanel/UINetConnect.prefab\t3\t0\t0\t0\t0\t0\t0\t\r\n");
    Single("GUIResource/UIPanel/UICSRoleMicro.prefab", ReadSample("GUIResource/UIPanel/UICSRoleMicro.prefab"));
    Single("GUIResource/UIPanel/UINetConnect.prefab", ReadSample("GUIResource/UIPanel/UINetConnect.prefab"));
    std::string table = "ID\tname\tdescribe\tcareer_anchor\thead_icon\tbody_icon\tq_head_icon\tq_body_icon\r\n";
    for (int p = 1; p <= 8; ++p) {
      const std::string n = std::to_string(p);
      // The name and description cells are language keys, and name_3 alone has a row below; the
      // others show as the key itself.
      table += n + "\tname_" + n + "\tdescribe_" + n + "\tcareer_" + n + "\thead_" + n + "\t" + BodyPicture(p, false) +
               "\tq_head_" + n + "\t" + BodyPicture(p, true) + "\r\n";
      Single(BodyPicture(p, false), restest::TinyPng());
      Single(BodyPicture(p, true), restest::TinyPng());
    }
    res.texts[RoleMicroConfig::kFile] = table;
    // The strategy address has a file scheme and the game address an upper-case one, for the link
    // test.
    LanguageConfig::New()->LoadLanguageConfig(
        "ID\tKey\tText\tFontStyle\r\n"
        "1\tmini_download\tDownloading {0} MB of {1} MB\t0\r\n"
        "2\tmicro_zipping\tUnpacking...\t0\r\n"
        "3\tGameVersion\tNew version {0}\t0\r\n"
        "4\tname_3\tRanger\t0\r\n"
        "5\tmini_download_video\tVideos\t0\r\n"
        "6\tmini_download_video_url\thttp://site.test/video\t0\r\n"
        "7\tmini_download_cartoon_url\thttps://site.test/comic\t0\r\n"
        "8\tmini_download_game_url\tHTTP://site.test/game\t0\r\n"
        "9\tmini_download_strategy_url\tfile:///etc/passwd\t0\r\n");
    GrayFix::set_Instance(std::make_shared<GrayFix>());
    // The version line takes this value once the download reaches its total.
    GrayFix::Instance()->NextVersion = "1.0.0.2";
    // The loading screen is opened first so that the panel's opening has something to hide.
    loading = OpenLoading();
    ASSERT_NE(loading, nullptr);
    ui->OpenPanel(UICSRoleMicroPanel::kPanelName);
    ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish(UICSRoleMicroPanel::kPanelName); }, 30));
    panel = UICSRoleMicroPanel::Instance.get();
    ASSERT_NE(panel, nullptr);
    Settle();
  }
  void TearDown() override {
    GrayFix::set_Instance(nullptr);
    StartupTest::TearDown();
  }

  // Looks the path up below from, not in the whole scene. The callers use the result directly, so
  // a path has to exist in the template; the failed expectation names a missing one.
  engine::GameObject* At(engine::GameObject* from, const char* path) {
    engine::Transform* t = from->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  toolkit::UIToggle* Toggle(const std::string& path) {
    return At(panel->csRoleNode.get(), path.c_str())->GetComponent<toolkit::UIToggle>();
  }
  // The style not in use has its head tinted (0, 0, 0, 1).
  bool Grey(const char* head) {
    return At(panel->roleDescNode.get(), head)->GetComponent<toolkit::UISprite>()->color() ==
           engine::Color(0, 0, 0, 1);
  }
  std::string Picture() {
    engine::Texture* t = At(panel->csRoleNode.get(), "RolePic")->GetComponent<toolkit::UITexture>()->mainTexture();
    return t ? t->name() : "<none>";
  }
  std::string Text(const char* name) {
    return UITools::FindGameObject(panel->gameObject(), name)->GetComponent<toolkit::UILabel>()->text();
  }
  // A texture is named after its file.
  static std::string PictureName(int profession, bool q) {
    return (q ? "q_body_" : "body_") + std::to_string(profession);
  }

  LoadingPanel* loading = nullptr;
  UICSRoleMicroPanel* panel = nullptr;
};

TEST_F(RoleMicroPanelTest, OpeningReadsTheTableHidesTheLoadingScreenAndShowsProfessionOneInQStyle) {
  EXPECT_EQ(res.LoadsOf(RoleMicroConfig::kFile), 1);
  // One load matched by one release: the table's text is let go after it is read.
  EXPECT_EQ(std::count(res.releases.begin(), res.releases.end(), RoleMicroConfig::kFile), 1);
  EXPECT_FALSE(loading->IsShow);
  ASSERT_TRUE(panel->downloadSpeedLabel && panel->downloadSlider && panel->versionLabel && panel->rightBtn &&
              panel->noticeBtn && panel->scrollNode && panel->bgPanelTrans && panel->roleDescNode);
  EXPECT_FALSE(panel->noticeBtn->activeSelf());
  EXPECT_EQ(panel->itemDic.size(), 8u);
  EXPECT_EQ(MicroRoleItem::SelectedIndex(), 1);
  EXPECT_TRUE(Toggle("AnchorB/Pro1")->value());
  EXPECT_EQ(Text("Jobname"), "name_1");  // a key without a row shows itself
  EXPECT_EQ(Text("DescribeTxt"), "describe_1");
  EXPECT_EQ(At(panel->roleDescNode.get(), "Head1/Sprite")->GetComponent<toolkit::UISprite>()->spriteName(), "q_head_1");
  EXPECT_EQ(At(panel->roleDescNode.get(), "Head2/Sprite")->GetComponent<toolkit::UISprite>()->spriteName(), "head_1");
  // Head1 belongs to the Q style and Head2 to the normal one, so the opening style leaves Head2
  // grey.
  EXPECT_FALSE(Grey("Head1/Sprite"));
  EXPECT_TRUE(Grey("Head2/Sprite"));
  EXPECT_EQ(Picture(), PictureName(1, true));
  EXPECT_EQ(At(panel->contentNode.get(), "Anchor/Video/Type2")->GetComponent<toolkit::UILabel>()->text(), "Videos");
  // No start-up object gives a version: the line stays hidden.
  EXPECT_FALSE(panel->versionLabel->gameObject()->activeSelf());
}

TEST_F(RoleMicroPanelTest, ProgressShowsMegabytesAndTheSliderAndReachingTheTotalOpensTheWaitPanelOnce) {
  panel->downloadCallback(50 * kMegabyte, 100 * kMegabyte);
  EXPECT_EQ(panel->downloadSpeedLabel->text(), "Downloading 50.0 MB of 100.0 MB");
  EXPECT_FLOAT_EQ(panel->downloadSlider->value(), 0.5f);
  EXPECT_FALSE(panel->downloadFinishFlag);
  EXPECT_FALSE(ui->IsPanelOpen(UICSRoleMicroPanel::kWaitPanel));

  panel->downloadCallback(100 * kMegabyte, 100 * kMegabyte);
  EXPECT_TRUE(panel->downloadFinishFlag);
  EXPECT_FLOAT_EQ(panel->downloadSlider->value(), 1.0f);
  // Reaching the total fills the language text "New version {0}" with the next version and reveals
  // the line that was hidden at opening.
  EXPECT_EQ(panel->versionLabel->text(), "New version 1.0.0.2");
  EXPECT_TRUE(panel->versionLabel->gameObject()->activeSelf());
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish(UICSRoleMicroPanel::kWaitPanel); }, 30));
  UIPanelBase* wait = ui->GetPanel(UICSRoleMicroPanel::kWaitPanel);
  // The wait panel gets its language key through sCommand, and its label shows the translation.
  EXPECT_EQ(wait->sCommand, "micro_zipping");
  EXPECT_EQ(UITools::FindGameObject(wait->gameObject(), "lb_text")->GetComponent<toolkit::UILabel>()->text(),
            "Unpacking...");

  // The end of the unpack closes it; the total reached again does not bring it back.
  panel->unzipFinished();
  Step();
  EXPECT_FALSE(ui->IsPanelOpen(UICSRoleMicroPanel::kWaitPanel));
  panel->downloadCallback(100 * kMegabyte, 100 * kMegabyte);
  Step();
  EXPECT_FALSE(ui->IsPanelOpen(UICSRoleMicroPanel::kWaitPanel));
}

TEST_F(RoleMicroPanelTest, WithoutATotalTheLineNamesNoneTheSliderWaitsAndNoWaitPanelOpens) {
  // A total of 0 means unknown. Compared as a plain number, 5 MB would already be past it, so the
  // finish check and the slider's division have to leave it out.
  panel->downloadCallback(5 * kMegabyte, 0);
  EXPECT_EQ(panel->downloadSpeedLabel->text(), "Downloading 5.0 MB of ? MB");
  EXPECT_EQ(panel->downloadSlider->value(), 0.0f);
  EXPECT_FALSE(panel->downloadFinishFlag);
  Step();
  EXPECT_FALSE(ui->IsPanelOpen(UICSRoleMicroPanel::kWaitPanel));
}

TEST_F(RoleMicroPanelTest, TheNormalStyleShowsTheBodyPictureAndGreysTheQHeadAnotherProfessionGoesBackToQ) {
  Toggle("AnchorB/Pro3")->OnClick();
  EXPECT_EQ(MicroRoleItem::SelectedIndex(), 3);
  EXPECT_FALSE(Toggle("AnchorB/Pro1")->value()) << "the pickers are one group";
  EXPECT_EQ(Text("Jobname"), "Ranger");
  // Head2 is the normal style's toggle; the picture is loaded separately, so it is checked after
  // Settle.
  At(panel->roleDescNode.get(), "Head2")->GetComponent<toolkit::UIToggle>()->OnClick();
  Settle();
  EXPECT_EQ(Picture(), PictureName(3, false));
  EXPECT_TRUE(Grey("Head1/Sprite"));
  EXPECT_FALSE(Grey("Head2/Sprite"));

  // A new profession resets the style: both toggles, the picture and the greying go back to Q
  // although the normal style was chosen for profession 3.
  Toggle("AnchorB/Pro5")->OnClick();
  Settle();
  EXPECT_EQ(MicroRoleItem::SelectedIndex(), 5);
  EXPECT_TRUE(Toggle("AnchorRT/Describe/Head1")->value());
  EXPECT_FALSE(Toggle("AnchorRT/Describe/Head2")->value());
  EXPECT_EQ(Picture(), PictureName(5, true));
  EXPECT_FALSE(Grey("Head1/Sprite"));
  EXPECT_TRUE(Grey("Head2/Sprite"));
}

TEST_F(RoleMicroPanelTest, APictureAskedBeforeTheOneInForceDoesNotReplaceIt) {
  // Two asks in one frame: the later one is what shows, whichever arrives last.
  At(panel->roleDescNode.get(), "Head2")->GetComponent<toolkit::UIToggle>()->OnClick();
  At(panel->roleDescNode.get(), "Head1")->GetComponent<toolkit::UIToggle>()->OnClick();
  // Checked once both pictures have had time to arrive; a body_1 that came late and was still
  // applied would show here.
  Settle();
  EXPECT_EQ(Picture(), PictureName(1, true));
}

TEST_F(RoleMicroPanelTest, DraggingThePagesMovesTheBackgroundAtHalfSpeedAndHidesTheSwipeHintForGood) {
  toolkit::UIScrollView* pages = panel->scrollNode.get();
  engine::Transform* bg = panel->bgPanelTrans.get();
  const float bgY = bg->localPosition().y;
  pages->Press(true);
  // The position is read back after each drag, so the checks hold however much of the 30 the view
  // applies. An x of -60, for example, puts the background at -30 with y unchanged.
  for (int i = 0; i < 4; ++i) {
    pages->Drag(engine::Vector2(-30, 0));
    Step();
    const float x = pages->transform()->localPosition().x;
    EXPECT_TRUE(panel->moveFlag);
    EXPECT_FLOAT_EQ(bg->localPosition().x, x * 0.5f);
    EXPECT_EQ(bg->localPosition().y, bgY);
    // At exactly -100 the hint is already hidden, since it shows only above that.
    EXPECT_EQ(panel->rightBtn->activeSelf(), x > -100) << "x " << x;
  }
  pages->Drag(engine::Vector2(80, 0));  // back above -100
  Step();
  EXPECT_GT(pages->transform()->localPosition().x, -100);
  // The position alone would show the hint again, so this proves that the hiding is remembered.
  EXPECT_FALSE(panel->rightBtn->activeSelf());
  pages->Press(false);
  EXPECT_FALSE(panel->moveFlag);
  Step();
  EXPECT_FALSE(panel->rightBtn->activeSelf());
}

TEST_F(RoleMicroPanelTest, EachLinkButtonOpensItsLocalisedWebAddressAndNothingElseLeavesTheGame) {
  // Six buttons but five opened addresses: the picture and the sprite of the video lead to one
  // address, likewise those of the comic, and the strategy button opens nothing.
  for (const char* button : {"Anchor/Video/Texture", "Anchor/Video/Sprite", "Anchor/Comic/Texture",
                             "Anchor/Comic/Sprite (1)", "AnchorRT/AnchorR/RecommonBtn", "AnchorRT/AnchorR/StrategyBtn"})
    At(panel->contentNode.get(), button)->SendMessage("OnClick");
  // The upper-case scheme is accepted and passed on as written.
  EXPECT_EQ(engine->app.openedUrls,
            (std::vector<std::string>{"http://site.test/video", "http://site.test/video", "https://site.test/comic",
                                      "https://site.test/comic", "HTTP://site.test/game"}));
  EXPECT_TRUE(HasError("\"mini_download_strategy_url\" gives no web address"));
}

TEST_F(RoleMicroPanelTest, EveryOpeningBuildsANewTableAndAProfessionWithoutARowShowsNothing) {
  // Holding the old table keeps its memory in use, so the new one cannot get the same address and
  // the pointer comparison below is reliable.
  const std::shared_ptr<RoleMicroConfig> first = RoleMicroConfig::Instance;
  ui->ClosePanel(UICSRoleMicroPanel::kPanelName);
  Step();
  res.texts[RoleMicroConfig::kFile] = "ID\tname\tdescribe\tcareer_anchor\thead_icon\tbody_icon\tq_head_icon\tq_body_icon\r\n";
  ui->OpenPanel(UICSRoleMicroPanel::kPanelName);
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish(UICSRoleMicroPanel::kPanelName); }, 30));
  panel = UICSRoleMicroPanel::Instance.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(RoleMicroConfig::Instance.get(), first.get());
  // Still 8 with an empty table, so the items come from the panel's template and not from the
  // rows.
  EXPECT_EQ(panel->itemDic.size(), 8u);
  EXPECT_EQ(panel->itemDic[1]->tab, nullptr);
  EXPECT_EQ(Picture(), "<none>");
  EXPECT_EQ(Text("Jobname"), "");
}

}  // namespace
}  // namespace starttest
