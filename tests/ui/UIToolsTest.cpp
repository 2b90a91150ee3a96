#include "DialogTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

using dialogtest::DialogTest;

namespace {
constexpr int32_t kYesNo = 2;
}

using UIToolsTest = DialogTest;

TEST_F(UIToolsTest, TwoPanelsHoldingOnePathCountTwiceAndReleaseOnceUnderTheLowerCasePath) {
  Single("ui/shared/icon.txt", "icon");
  OpenLoaded("UIBag");
  OpenLoaded("UIShop");
  restest::CallLog log;
  UITools::LoadRes("UIBag", "UI/Shared/Icon.txt", engine::Variant(std::string("bag")), log.Callback());
  UITools::LoadRes("UIBag", "ui/shared/icon.TXT", engine::Variant(std::string("bag2")), log.Callback());
  UITools::LoadRes("UIShop", "ui/shared/ICON.txt", engine::Variant(std::string("shop")), log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_TRUE(log.calls[2].hadAsset);
  auto& counts = UITools::Instance()->UIResCount;
  EXPECT_EQ(counts.at("ui/shared/icon.txt"), 2);  // one per panel
  // Scripts see a copy of the counts and may replace them.
  EXPECT_EQ(host->luaState->DoString("return UITools.Instance.UIResCount['ui/shared/icon.txt']")[0].ToInt32(), 2);
  host->luaState->DoString(
      "local t = UITools.Instance.UIResCount t['ui/extra.txt'] = 1 UITools.Instance.UIResCount = t");
  EXPECT_EQ(counts.at("ui/extra.txt"), 1);
  counts.erase("ui/extra.txt");

  ui->ClosePanel("UIBag");
  Step();
  EXPECT_EQ(counts.at("ui/shared/icon.txt"), 1);
  EXPECT_TRUE(rm->IsResInCache("ui/shared/icon.txt"));
  ui->ClosePanel("UIShop");
  Step();
  EXPECT_EQ(counts.count("ui/shared/icon.txt"), 0u);
  EXPECT_FALSE(rm->IsResInCache("ui/shared/icon.txt"));

  // A path never counted releases nothing.
  rm->Load("ui/shared/icon.txt", true, engine::Variant(), log.Callback());
  ASSERT_TRUE(Settle());
  UITools::Instance()->DeleteResCount("UI/Shared/Icon.txt");
  EXPECT_TRUE(rm->IsResInCache("ui/shared/icon.txt"));
}

TEST_F(UIToolsTest, LoadsForAPanelNotRegisteredAreCachedWithoutACount) {
  Single("ui/free.txt", "free");
  restest::CallLog log;
  UITools::LoadRes("NoSuchPanel", "ui/free.txt", engine::Variant(), log.Callback());
  UITools::LoadRes("NoSuchPanel", "", engine::Variant(), log.Callback());  // nothing
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_TRUE(rm->IsResInCache("ui/free.txt"));
  EXPECT_TRUE(UITools::Instance()->UIResCount.empty());
  EXPECT_EQ(UITools::GetPreLoadRes("NoSuchPanel", "ui/free.txt"), nullptr);

  // Instantiating what is not cached starts no load.
  Single("ui/thing.prefab", engine::TemplateBuilder("Thing").ToText());
  EXPECT_EQ(UITools::InstantiateRes("ui/thing.prefab"), nullptr);
  EXPECT_FALSE(rm->IsWorking());
  rm->Load("ui/thing.prefab", true, engine::Variant(), log.Callback());
  ASSERT_TRUE(Settle());
  engine::GameObject* made = UITools::InstantiateRes("ui/thing.prefab");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "Thing(Clone)");
}

TEST_F(UIToolsTest, LookupsByName) {
  // root > a > (x, b > target#1), c > target#2
  auto* root = engine::GameObject::Create("root");
  auto make = [](const char* name, engine::GameObject* parent) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  };
  auto* a = make("a", root);
  make("x", a);
  auto* b = make("b", a);
  auto* first = make("target", b);
  auto* c = make("c", root);
  make("target", c);
  c->SetActive(false);
  UITools& tools = *UITools::Instance();
  EXPECT_EQ(tools.FindGameObject(root, "root"), root);
  EXPECT_EQ(tools.FindGameObject(root, "target"), first);  // a child's descendant before the next child
  EXPECT_EQ(tools.FindGameObject(root, "c"), c);             // inactive ones too
  EXPECT_EQ(tools.FindGameObject(nullptr, "a"), nullptr);
  EXPECT_EQ(tools.FindGameObject(root, "nope"), nullptr);

  EXPECT_EQ(UITools::FinGameObjectInScene("root"), nullptr);  // never a root itself
  EXPECT_EQ(UITools::FinGameObjectInScene("a/b/target"), first);
  EXPECT_EQ(UITools::FinGameObjectInScene("a"), a);
  EXPECT_EQ(UITools::FinGameObjectInScene(""), nullptr);
}

TEST_F(UIToolsTest, ScriptsReachTheFacadeAndItsDialogWrappers) {
  OpenLoaded("UIDialog");
  UIDialog* d = UIDialog::Instance.get();
  struct Case {
    std::string lua;
    std::string text;
  };
  const std::vector<Case> cases = {
      // No row: an empty message, not the key.
      {"UITools.Instance:ShowDialogWindow_Lua('no_such_key')", ""},
      // One comma and one bar: three plain pieces.
      {"UITools.Instance:ShowDialogWindow_Lua('split_three', 'a,b|c')", "a-b-c"},
      {"UITools.Instance:ShowDialogWindow_Lua('no_such_key', 'a,b')", ""},
      // Without a row the key itself is formatted; with one, the row.
      {"UITools.Instance:ShowDialogWindow('Win {0}!', {'ok'}, 2, true, nil, nil, 'ok', 'cancel', '')", "Win OK!"},
      {"UITools.Instance:ShowDialogWindow('buy_item', {'Sword', 30}, 2, true, nil, nil, 'ok', 'cancel', '')",
       "Buy Sword for 30 gold?"},
      // A key that is no valid format text still shows its row.
      {"UITools.Instance:ShowDialogWindow('{', {7}, 2, true, nil, nil, 'ok', 'cancel', '')", "Brace row 7"},
      {"UITools.Instance:ShowDialogWindow_Lua('quitgame', 2, true, nil, nil, 'ok', 'cancel')", "Quit the game?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    std::size_t before = d->PanelList.size();
    int32_t id = static_cast<int32_t>(host->luaState->DoString("return " + c.lua)[0].ToInt64());
    ASSERT_EQ(d->PanelList.size(), before + 1);
    EXPECT_EQ(id, d->PanelList.back().DialogId);
    EXPECT_EQ(TextOf(d->PanelList.back().Root.get(), "lb_text"), c.text);
  }
  EXPECT_FALSE(HasError("Brace row"));
  EXPECT_FALSE(HasError("Format: unmatched"));
  // The short forms take the "ok" and "cancel" rows for their buttons.
  EXPECT_EQ(TextOf(d->PanelList[0].Root.get(), "lb_yes"), "OK");
  EXPECT_EQ(TextOf(d->PanelList[0].Root.get(), "lb_no"), "Cancel it");

  // The toggle dialogs use "Cancel", a key of its own.
  host->luaState->DoString("UITools.Instance:ShowToggleDialog('Sure?', 'Remember', '', cb('t'), true)");
  EXPECT_EQ(TextOf(d->PanelList.back().Root.get(), "lb_no"), "Close");
  Click(d->PanelList.back().YesButton.get());
  EXPECT_EQ(Calls(), "t:true");

  // The pass-through members forward to the panel.
  host->luaState->DoString("UITools.Instance:setDialogShowTime(3, true) UITools.Instance:setEndOnClick(true, true)");
  EXPECT_EQ(d->time, 3);
  EXPECT_TRUE(d->isShowTime);
  EXPECT_TRUE(d->endOnClick);
  EXPECT_TRUE(host->luaState->DoString("return UITools.Instance:RefreshTime(" +
                                       std::to_string(d->PanelList[0].DialogId) + ", 4)")[0]
                  .ToBool());
  EXPECT_EQ(d->PanelList[0].Time, 4);
}

TEST_F(UIToolsTest, APlaceholderWithoutItsArgumentFailsTheDialog) {
  OpenLoaded("UIDialog");
  OpenLoaded("UIDialogSure");
  OpenLoaded("UIDialogTab");
  UIDialog* d = UIDialog::Instance.get();
  // The catching wrappers log the failure and show nothing.
  const std::vector<std::string> caught = {
      // No argument list gives one empty argument: "{1}" has none.
      "return UITools.Instance:ShowDialogWindow('buy_item', nil, 2, true, nil, nil, 'ok', 'cancel', '')",
      "return UITools.Instance:ShowDialogWindow('Win {1}!', {'a'}, 2, true, nil, nil, 'ok', 'cancel', '')",
      "UITools.Instance:ShowDialogSure_Lua('Sure?', nil, 2, true, nil, nil, 'ok', 'cancel', 'buy_item', {'x'}, '', "
      "nil, '', true)",
      "UITools.Instance:ShowDialogTab_Lua('buy_item', {'x'}, 2, true, nil, nil, 'ok', 'cancel', '', nil, '')",
  };
  for (const std::string& lua : caught) {
    SCOPED_TRACE(lua);
    std::size_t errorsBefore = errors.size();
    auto result = host->luaState->DoString(lua);
    if (!result.empty()) {
      EXPECT_EQ(result[0].ToInt64(-1), 0);
    }
    EXPECT_EQ(errors.size(), errorsBefore + 1);
  }
  EXPECT_TRUE(d->PanelList.empty());
  EXPECT_TRUE(UIDialogSure::Instance->PanelList.empty());
  EXPECT_TRUE(UIDialogTab::Instance->PanelList.empty());
  // The two-argument short form catches nothing: two pieces for three placeholders reach the
  // script as an error.
  EXPECT_THROW(host->luaState->DoString("UITools.Instance:ShowDialogWindow_Lua('split_three', 'a,b')"),
               std::exception);
  EXPECT_TRUE(d->PanelList.empty());
}

TEST_F(UIToolsTest, ScriptsCanConstructAFacadeWithoutReplacingTheInstance) {
  UITools* const instance = UITools::Instance().get();
  auto r = host->luaState->DoString(R"(
    local t = UITools.New()
    t.TimeArea = 8
    return t.UIScale, t.SERVER_TIME_ZONE, t.TimeArea, UITools.Instance.TimeArea, t == UITools.Instance)");
  ASSERT_EQ(r.size(), 5);
  EXPECT_EQ(r[0].ToDouble(), 1);
  EXPECT_EQ(r[1].ToInt64(), 1);
  EXPECT_EQ(r[2].ToInt64(), 8);
  EXPECT_EQ(r[3].ToInt64(), 0);
  EXPECT_FALSE(r[4].ToBool(true));
  // Neither the script's object nor its collection touches the run's facade.
  EXPECT_EQ(UITools::Current(), instance);
  host->luaState->DoString("collectgarbage() collectgarbage()");
  EXPECT_EQ(UITools::Current(), instance);
}

TEST_F(UIToolsTest, WrappersBeforeTheDialogPanelHasLoaded) {
  bool called = false;
  // The native wrapper shows nothing and reports nothing.
  UITools::ShowDialogWindow_Natil("quitgame", kYesNo, true, [&] { called = true; }, nullptr, "ok", "cancel");
  EXPECT_TRUE(errors.empty());
  // The catching wrappers log and give 0.
  const std::vector<engine::Variant> args = {engine::Variant(std::string("Sword")), engine::Variant(30)};
  EXPECT_EQ(UITools::ShowDialogWindow("buy_item", &args, kYesNo, true, nullptr, nullptr, "ok", "cancel", ""), 0);
  EXPECT_TRUE(HasError("UIDialog has not loaded"));
  // The pass-through members surface the failure to the script.
  EXPECT_THROW(host->luaState->DoString("UITools.Instance:CloseDialog(1)"), std::exception);
  EXPECT_THROW(UITools::ShowDialogWindow_Lua("quitgame"), std::runtime_error);
  EXPECT_FALSE(called);
}

TEST_F(UIToolsTest, PanelMembersForwardToThePanelManager) {
  host->luaState->DoString("UITools.Instance:OpenPanel('UIBag', 'cmd')");
  ASSERT_TRUE(ui->IsPanelOpen("UIBag"));
  EXPECT_EQ(ui->GetPanel("UIBag")->sCommand, "cmd");
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIBag"); }, 30));
  EXPECT_TRUE(UITools::IsTop("UIBag"));
  EXPECT_FALSE(UITools::IsTop("UIShop"));
  UITools::OpenServerList();
  EXPECT_TRUE(ui->isOpenServerList);
  UITools::ClosePanel("UIBag");
  EXPECT_TRUE(ui->IsOnRemove("UIBag"));
  EXPECT_EQ(UITools::GetRootSize(), engine::Vector2(0, 0));  // no UI root here
  EXPECT_EQ(UITools::GetUIScreenSize(), engine::Vector2(1334, 750));
}

TEST_F(UIToolsTest, ScriptsWriteTheFacadeAndItsClockEpochBack) {
  const std::shared_ptr<UITools> facade = UITools::Instance();
  host->luaState->DoString("UITools.Instance = UITools.Instance");
  EXPECT_EQ(UITools::Instance(), facade);

  // The epoch reads as a date that writes back unchanged, and a changed date is stored.
  EXPECT_EQ(Lua("(function() local d = UITools.Instance.UtcStart UITools.Instance.UtcStart = d "
                "return tostring(UITools.Instance.UtcStart == d and d.Year == 1970 and d.Month == 1 and d.Day == 1 "
                "and d.Hour == 0 and d.Second == 0) end)()"),
            "true");
  EXPECT_EQ(facade->UtcStart, engine::DateTime(1970, 1, 1));
  host->luaState->DoString("UITools.Instance.UtcStart = UITools.Instance.UtcStart:AddSeconds(90)");
  EXPECT_EQ(facade->UtcStart, engine::DateTime(1970, 1, 1, 0, 1, 30));
  EXPECT_THROW(host->luaState->DoString("UITools.Instance.UtcStart = 0"), lua::LuaError);
  EXPECT_EQ(facade->UtcStart, engine::DateTime(1970, 1, 1, 0, 1, 30));

  // Nil would lose the counts: it is refused and logged. Another facade takes over the service.
  engine::ResetLogCounts();
  host->luaState->DoString("UITools.Instance = nil");
  EXPECT_EQ(UITools::Instance(), facade);
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  host->luaState->DoString("UITools.Instance = UITools.New()");
  EXPECT_NE(UITools::Instance(), facade);
}
