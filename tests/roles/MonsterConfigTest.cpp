// The monster table on a real Lua host: rows asked of the scripts on every lookup, the own store
// without a host, rows by kind, a script's wrong answers, and the row's columns read from text.
#include <gtest/gtest.h>

#include "core/ConfigTableFactory.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "engine/core/GameObject.h"
#include "roles/MonsterConfig.h"

namespace {

// Fixture for the monster table. Each test starts with a fresh table and no Lua host, and the host
// exists only from the call to StartHost on, so lookups before that call are answered by the own
// store and later ones by the scripts. The engine is declared first and so is destroyed last,
// after the table and the script texts.
class MonsterConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    // The cast gives null if the factory makes nothing or another type of table; the first test
    // asserts on it.
    table = std::dynamic_pointer_cast<MonsterConfig>(ConfigTableFactory::MakeTable("MonsterConfig"));
  }
  void TearDown() override { LogManager::ResetForTests(); }

  // A row of the own store.
  std::shared_ptr<MonsterTab> Store(int32_t id, int32_t type) {
    auto row = std::make_shared<MonsterTab>();
    // Both ids get the same number: lookups go by it, and the script checks recognise a row by its
    // TabId.
    row->Id = row->TabId = id;
    row->type = type;
    table->AddTab(row);
    return row;
  }
  // The Lua host with these scripts, "Main" included.
  void StartHost(const std::string& scripts) {
    // The given scripts run ahead of an empty Main in the same chunk. The text and both ports have
    // to be in place before the component is added, since tests use the Lua state straight after
    // this call without stepping a frame.
    lua.texts["ulua/lua/Main.bytes"] = scripts + " function Main() end";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  }
  // Reads just the first result, as an integer, which is why yes-or-no expressions in the tests
  // end in "and 1 or 0".
  int64_t Lua(const std::string& expression) { return host->luaState->DoString("return " + expression)[0].ToInt64(); }
  static bool Logged(const std::string& part) {
    for (const std::string& text : LogManager::ErrorData())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  engine::Engine engine;
  std::shared_ptr<MonsterConfig> table;
  coretest::FakeResources lua;
  LuaManager* host = nullptr;
};

TEST_F(MonsterConfigTest, TheConfigurationLoaderMakesTheTableAndWithoutAHostItsOwnStoreAnswers) {
  ASSERT_TRUE(table);
  EXPECT_EQ(MonsterConfig::Instance.value(), table);
  EXPECT_TRUE(table->allTabs.empty());
  const auto wolf = Store(101, 2);
  EXPECT_EQ(table->GetTab(101), wolf);
  EXPECT_FALSE(table->GetTab(102));
}

TEST_F(MonsterConfigTest, WithTheHostEveryLookupAsksTheScriptsAndNeverTheOwnStore) {
  Store(7, 2);
  StartHost(R"(
    asked = 0
    local wolf = MonsterTab.New()
    wolf.TabId = 101
    wolf.Name = 'wolf'
    function GetMonsterTab(id)
      asked = asked + 1
      if id == 101 then return wolf end
      if id == 8 then return nil end
    end)");
  // Id 7 is in the own store but unknown to the script, and 101 is known to the script alone, so
  // each answer shows which side was asked.
  const std::shared_ptr<MonsterTab> wolf = table->GetTab(101);
  ASSERT_TRUE(wolf);
  EXPECT_EQ(wolf->Name, "wolf");
  EXPECT_EQ(table->GetTab(101), wolf);  // the scripts' own object, asked again
  // Two lookups of the same id raise the counter twice, so a row already answered is not
  // remembered. Ids 7 and 8 then bring it to 4.
  EXPECT_EQ(Lua("asked"), 2);
  EXPECT_FALSE(table->GetTab(7));  // the script returns nothing; the stored row is not read
  EXPECT_FALSE(table->GetTab(8));  // a nil answer
  EXPECT_EQ(Lua("asked"), 4);
  EXPECT_TRUE(LogManager::ErrorData().empty());
}

TEST_F(MonsterConfigTest, AnAnswerThatIsNoMonsterRowIsNullAndLoggedOncePerId) {
  StartHost(R"(
    function GetMonsterTab(id)
      if id == 1 then return 'wolf' end
      if id == 2 then return {TabId = 2} end
      if id == 3 then return TabBase.New() end
      error('no rows yet')
    end)");
  // Three kinds of wrong answer: a string, a plain table that merely has a TabId, and an object of
  // the base row type. The ids go round twice, so six failed lookups must leave three log entries.
  for (int32_t id : {1, 2, 3, 1, 2, 3}) EXPECT_FALSE(table->GetTab(id)) << id;
  EXPECT_EQ(LogManager::ErrorData().size(), 3u);
  EXPECT_TRUE(Logged("GetMonsterTab(1) answered a"));
  EXPECT_TRUE(Logged("GetMonsterTab(3) answered a"));
  // An error raised inside the script also ends in null, and its message reaches the log.
  EXPECT_FALSE(table->GetTab(4));
  EXPECT_TRUE(Logged("no rows yet"));
}

TEST_F(MonsterConfigTest, RowsByKindShareTheStoredRowsAndKindFiveHasNone) {
  // A kind without rows gives an empty dictionary, unlike kind 5 below, which gives null even
  // though row 301 is stored with it.
  EXPECT_TRUE(table->GetNPCByType(2).has_value());
  EXPECT_TRUE(table->GetNPCByType(2)->empty());
  const auto wolf = Store(101, 2);
  const auto bear = Store(103, 2);
  Store(201, 1);
  Store(301, 5);
  const auto monsters = table->GetNPCByType(2);
  ASSERT_TRUE(monsters);
  ASSERT_EQ(monsters->size(), 2u);
  EXPECT_EQ(monsters->at(101), wolf);
  EXPECT_EQ(monsters->at(103), bear);
  EXPECT_FALSE(table->GetNPCByType(5));  // null, not an empty dictionary

  // Scripts get a table keyed by row id, or nil.
  StartHost("");
  // The rows were stored before the host started, so scripts see the same table through Instance.
  EXPECT_EQ(Lua("MonsterConfig.Instance:GetNPCByType(2)[103].TabId"), 103);
  // Counted with pairs because the keys are the row ids 101 and 103, not a sequence from 1.
  EXPECT_EQ(Lua("(function() local n = 0 for _ in pairs(MonsterConfig.Instance:GetNPCByType(2)) do n = n + 1 end "
                "return n end)()"),
            2);
  EXPECT_EQ(Lua("MonsterConfig.Instance:GetNPCByType(5) == nil and 1 or 0"), 1);
}

TEST_F(MonsterConfigTest, ARowReadsItsColumnsByTitle) {
  // Columns are found by the titles in the first line, and some fill fields of another name: model
  // fills Equips and name_action fills AlwaysShowName. Flags are written as 1 or True and as 0 or
  // false.
  table->LoadConfig(
      "ID\tSurface\tname\tmodel\tSummonSurface\talert_range\tname_action\tshow_name\thit_show_name\tquality\ttype\t"
      "select_radius\tcan_select\thide_effect\tlow_hide\tignore_collider\r\n"
      "101\trole/wolf.txt\twolf_name\ta.txt|b.txt\t\t3\t1\tTrue\t1\t4\t2\t1.5\t1\t0\tfalse\t1\r\n"
      "102\trole/boar.txt\tboar_name\t\tx.txt||z.txt\tbad\t\t\t\t\t\t\t\t\t\t\r\n");
  const auto wolf = table->GetTab(101);
  ASSERT_TRUE(wolf);
  EXPECT_EQ(wolf->TabId, 101);
  EXPECT_EQ(wolf->Surface, "role/wolf.txt");
  EXPECT_EQ(wolf->Name, "wolf_name");
  EXPECT_EQ(wolf->Equips, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(wolf->SummonSurface);
  EXPECT_EQ(wolf->Alert_Range, 3);
  EXPECT_TRUE(wolf->AlwaysShowName && wolf->ShowName && wolf->HitShowName && wolf->CanSelect && wolf->IgnoreCollider);
  EXPECT_FALSE(wolf->HideGatherEffect || wolf->LowHide);
  EXPECT_EQ(wolf->Quality, 4);
  EXPECT_EQ(wolf->type, 2);
  EXPECT_FLOAT_EQ(wolf->SelectRadius, 1.5f);
  const auto boar = table->GetTab(102);
  ASSERT_TRUE(boar);
  EXPECT_FALSE(boar->Equips);  // an empty cell: no list at all
  // Splitting at the bars keeps the empty middle part, so "x.txt||z.txt" gives three entries.
  EXPECT_EQ(boar->SummonSurface, (std::vector<std::string>{"x.txt", "", "z.txt"}));
  // The cell holds "bad", and text that is no number reads as 0.
  EXPECT_EQ(boar->Alert_Range, 0);
}

TEST_F(MonsterConfigTest, OnlyTheFourteenListedTitlesAreNeeded) {
  const std::pair<const char*, bool> cases[] = {
      {"ID", true},         {"SummonSurface", true}, {"model", true},        {"name", true},
      {"alert_range", true}, {"ignore_collider", true}, {"low_hide", true},   {"Surface", false},
      {"hit_show_name", false}, {"Name", false},     {"id", false},          {"", false},
  };
  // Titles match by exact case: "ID" and "name" are needed, "id" and "Name" are not. Surface and
  // hit_show_name are not needed either, although the row test above reads both columns.
  for (const auto& [title, needed] : cases) EXPECT_EQ(MonsterTab::IsNeedTtile(title), needed) << title;
  // Scripts reach it on the class.
  StartHost("");
  EXPECT_EQ(Lua("(MonsterTab.IsNeedTtile('model') and not MonsterTab.IsNeedTtile('Surface')) and 1 or 0"), 1);
}

}  // namespace
