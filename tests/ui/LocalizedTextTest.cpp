// Language tables, their loads through the resource manager, and the localised-text members of
// UITools.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Prefs.h"
#include "engine/sys/DateTime.h"
#include "engine/text/Format.h"
#include "resource/ResourcePorts.h"
#include "resource/ResourceTestSupport.h"
#include "ui/LanguageConfig.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

using engine::Variant;
using engine::VariantArray;

std::string LanguageFixture(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/tests/fixtures/ui/language/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FakeMonsterNames : IMonsterNames {
  std::map<int32_t, std::string> names;
  std::optional<std::string> MonsterName(int32_t id) override {
    auto it = names.find(id);
    if (it == names.end()) return std::nullopt;
    return it->second;
  }
};

// A text source that finds nothing, as the resource manager's does for an asset that is not text.
struct NoTextSource : IResourceTextSource {
  int loads = 0;
  std::optional<std::string> LoadNow(std::string_view) override {
    ++loads;
    return std::nullopt;
  }
};

// The language files as single-asset bundles of a package, a real resource manager, and the
// language services installed as the UI module installs them.
class LocalizedTextTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    restest::ResourceTest::SetUp();
    LogManager::ResetForTests();
    LanguageManager::CurLanguage = "En";
    Single("Config/Language_En.txt", LanguageFixture("Language_En.txt"));
    Single("Config/Language_Ru.txt", LanguageFixture("Language_Ru.txt"));
  }
  void TearDown() override {
    LanguageManager::CurLanguage = "En";
    engine::DateTime::SetClock(nullptr);
    engine::DateTime::SetLocalOffset(engine::TimeSpan());
    restest::ResourceTest::TearDown();
    LogManager::ResetForTests();
  }

  void LoadEnglish() {
    LanguageManager::LoadLanguage();
    ASSERT_NE(LanguageConfig::Instance, nullptr);
  }
  // Time tags are read at 2024-05-10 12:00 UTC on a device whose local time is UTC + hours.
  static void DeviceAt(int hours) {
    const int64_t ms = engine::DateTime(2024, 5, 10, 12, 0, 0).ToUnixMilliseconds();
    engine::DateTime::SetClock([ms] { return ms; });
    engine::DateTime::SetLocalOffset(engine::TimeSpan::FromHours(hours));
  }
};

// ---- the table ----------------------------------------------------------------------------

TEST_F(LocalizedTextTest, TableRowsAreFoundByKeyHashOnly) {
  LoadEnglish();
  const LanguageConfig& table = *LanguageConfig::Instance.value();
  EXPECT_TRUE(table.GetAllTab().empty()) << "the id map stays empty";

  auto win = table.GetTab("win");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->Text, "Win {0} of {1}, 50%");
  EXPECT_EQ(win->ConfigStyle, 3);
  EXPECT_EQ(win->Key, "") << "the key is not kept with the row";
  EXPECT_EQ(table.GetTab("ten")->ConfigStyle, 0) << "an integer cell that does not parse reads 0";
  EXPECT_EQ(table.GetTab("lines")->Text, "First\nSecond");
  EXPECT_EQ(table.GetTab("absent"), nullptr);

  // "Aa" and "BB" share one hash: the later row holds the slot for both, and the load says so.
  EXPECT_EQ(ConfigBase::GetStringHash("Aa"), ConfigBase::GetStringHash("BB"));
  EXPECT_EQ(table.GetTab("Aa")->Text, "second of one hash");
  EXPECT_EQ(table.GetTab("BB")->ConfigStyle, 7);
  EXPECT_TRUE(HasError("\"Aa\" and \"BB\" have the same key"));

  // The empty key's row lives under hash 0.
  ASSERT_NE(table.GetTab(""), nullptr);
  EXPECT_EQ(table.GetTab("")->Text, "Text of the empty key");
}

TEST_F(LocalizedTextTest, KeysHoldingHanCharactersNeverHaveRows) {
  LoadEnglish();
  // The file has a row for this key; it is text already.
  EXPECT_EQ(LanguageConfig::Instance->GetTab("中文"), nullptr);
  EXPECT_EQ(UITools::GetString("中文"), "中文");
  EXPECT_EQ(UITools::GetNaTilString("中文"), "中文");
  EXPECT_EQ(UITools::GetString("拿到 {0}"), "拿到 %s");
  // The range ends at U+9FA5; U+9FA6 is looked up like any key.
  EXPECT_FALSE(LanguageConfig::HoldsHanCharacter("\xE9\xBE\xA6"));
  EXPECT_TRUE(LanguageConfig::HoldsHanCharacter("x\xE9\xBE\xA5"));
}

TEST_F(LocalizedTextTest, TableTextShapes) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<std::string> expected;  // the row's text, none for no row
  };
  const Case cases[] = {
      {"", "a", std::nullopt},
      {"Key\tText\r\n", "a", std::nullopt},
      {"Key\tText\r\n\r\n\r\na\tA\r\n", "a", "A"},
      // The first of two equal titles is the column.
      {"Key\tText\tText\r\na\tfirst\tsecond\r\n", "a", "first"},
      // An empty title is skipped; its column is still counted.
      {"Key\t\tText\r\na\tx\tA\r\n", "a", "A"},
      // A cell beyond the row's end reads as the empty text.
      {"Key\tText\r\na\r\n", "a", ""},
      // Only CR LF ends a row: a lone LF stays inside the cell.
      {"Key\tText\r\na\tone\ntwo\r\n", "a", "one\ntwo"},
  };
  for (const Case& c : cases) {
    LanguageConfig table;
    table.LoadLanguageConfig(c.text);
    auto row = table.GetTab(c.key);
    if (!c.expected) {
      EXPECT_EQ(row, nullptr) << c.text;
    } else {
      ASSERT_NE(row, nullptr) << c.text;
      EXPECT_EQ(row->Text, *c.expected) << c.text;
    }
  }
}

// ---- script and native text ---------------------------------------------------------------

TEST_F(LocalizedTextTest, GetStringTurnsOneDigitPlaceholdersIntoPercentS) {
  LoadEnglish();
  const std::pair<const char*, const char*> cases[] = {
      {"win", "Win %s of %s, 50%%"},
      {"rate", "Rate 5% %s"},
      {"ten", "Item {10} and %s"},
      {"lines", "First\nSecond"},
      {"no row {0}, 100%", "no row %s, 100%%"},
      {"no row {1}", "no row %s"},
      {"Aa", "second of one hash"},
      {"", ""},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(UITools::GetString(key), expected) << key;
}

TEST_F(LocalizedTextTest, GetNaTilStringKeepsPlaceholders) {
  LoadEnglish();
  EXPECT_EQ(UITools::GetNaTilString("win"), "Win {0} of {1}, 50%");
  EXPECT_EQ(UITools::GetNaTilString("no row {0}"), "no row {0}");
  EXPECT_EQ(UITools::GetNaTilString(""), "");
  EXPECT_EQ(UITools::FindRowText("greet"), "Hello {0}");
  EXPECT_EQ(UITools::FindRowText("no row"), std::nullopt);
}

TEST_F(LocalizedTextTest, BeforeTheTableExists) {
  ASSERT_EQ(LanguageConfig::Instance, nullptr);
  EXPECT_EQ(UITools::GetString("win"), "win");
  EXPECT_EQ(UITools::GetString("win {0} 5%"), "win %s 5%%");
  EXPECT_EQ(UITools::GetNaTilString("win"), "");
  EXPECT_EQ(UITools::FindRowText("win"), std::nullopt);

  // The argument localisation fails (logged), and so do the formatting members.
  const VariantArray args{Variant("apple")};
  EXPECT_EQ(UITools::TransformToDic(&args), std::nullopt);
  EXPECT_TRUE(HasError("UITools.TransformToDic"));
  EXPECT_THROW(UITools::FormatString("greet", args), std::runtime_error);
  EXPECT_THROW(UITools::FormatStringForMail("Dear {0}", args), std::runtime_error);
  // Without an array nothing is looked up.
  auto none = UITools::TransformToDic(nullptr);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, VariantArray{Variant(std::string())});
}

// ---- formatting ---------------------------------------------------------------------------

TEST_F(LocalizedTextTest, TransformToDicLocalisesKeysAndKeepsOtherValues) {
  LoadEnglish();
  const VariantArray args{Variant("apple"), Variant(), Variant(2.5), Variant(int32_t{7}), Variant("plain")};
  auto out = UITools::TransformToDic(&args);
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->size(), 5u);
  EXPECT_EQ((*out)[0], Variant("Apple"));
  EXPECT_EQ((*out)[1], Variant("null"));
  EXPECT_EQ((*out)[2].kind(), engine::VariantKind::Double) << "numbers stay numbers";
  EXPECT_EQ((*out)[3].kind(), engine::VariantKind::Int32);
  EXPECT_EQ((*out)[4], Variant("plain"));
  // An empty text is looked up too, and finds the empty key's row.
  const VariantArray empty{Variant(std::string())};
  EXPECT_EQ(UITools::TransformToDic(&empty)->at(0), Variant("Text of the empty key"));
}

TEST_F(LocalizedTextTest, FormatStringFormatsRowsAndConcatenatesOtherTexts) {
  LoadEnglish();
  EXPECT_EQ(UITools::FormatString("greet", {Variant("apple")}), "Hello Apple");
  EXPECT_EQ(UITools::FormatString("greet", {Variant("a"), Variant("surplus")}), "Hello a");
  EXPECT_EQ(UITools::FormatString("source", {Variant(int32_t{1}), Variant("x")}), "source1x");
  EXPECT_EQ(UITools::FormatString("source", {Variant(), Variant(1.5)}), "source1.5");
  // The row's placeholders outnumber the arguments: the failure is the caller's.
  EXPECT_THROW(UITools::FormatString("win", {Variant(int32_t{3})}), engine::FormatError);

  EXPECT_EQ(UITools::FormatStringForMail("Dear {0}, {1}", {Variant("apple"), Variant()}), "Dear Apple, null");
  EXPECT_THROW(UITools::FormatStringForMail("Dear {0}, {1}", {Variant("a")}), engine::FormatError);
  EXPECT_THROW(UITools::FormatStringForMail("Dear {", {Variant("a")}), engine::FormatError);
}

// ---- time tags ----------------------------------------------------------------------------

TEST_F(LocalizedTextTest, TimeTagsShowTheServerTimeInTheDevicesZone) {
  DeviceAt(3);  // the server zone is 1
  const std::pair<const char*, const char*> cases[] = {
      {"Time#20:30#", "22:30"},
      {"Time#20:55#", "23:00"},
      {"Time#21:55#", "24:00"},
      {"Time#20:50#", "22:50"},
      {"Time#23:30#", "01:30"},
      {"Time#20:30:59#", "22:30"},
      {"Time#8:30 PM#", "22:30"},
      {"Opens Time#20:30# and Time#06:05# daily", "Opens 22:30 and 08:05 daily"},
      {"no tags at all", "no tags at all"},
      {"", ""},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(UITools::ReplaceTimeWithUtc(raw), expected) << raw;

  DeviceAt(-5);
  EXPECT_EQ(UITools::ReplaceTimeWithUtc("Time#20:30#"), "14:30");

  // The scripts may move the zone the tags are written in.
  DeviceAt(3);
  UITools::Instance()->SERVER_TIME_ZONE = 0;
  EXPECT_EQ(UITools::ReplaceTimeWithUtc("Time#20:30#"), "23:30");
}

TEST_F(LocalizedTextTest, ABrokenTimeTagEmptiesTheWholeText) {
  DeviceAt(3);
  for (const char* raw : {"Starts Time#20:30", "Time#soon#", "Time#25:00#", "Time#20:30# then Time#21:00"}) {
    errors.clear();
    EXPECT_EQ(UITools::ReplaceTimeWithUtc(raw), "") << raw;
    EXPECT_TRUE(HasError("UITools.ReplaceTimeWithUtc")) << raw;
  }
}

TEST_F(LocalizedTextTest, LookupsConvertTimeTags) {
  DeviceAt(3);
  LoadEnglish();
  EXPECT_EQ(UITools::GetString("time"), "Opens at 22:30 daily");
  EXPECT_EQ(UITools::GetNaTilString("time"), "Opens at 22:30 daily");
  EXPECT_EQ(UITools::GetString("Time#20:30"), "");
  EXPECT_EQ(UITools::GetNaTilString("Time#20:30"), "");
}

// ---- id tags ------------------------------------------------------------------------------

TEST_F(LocalizedTextTest, IdTagsAreRead) {
  EXPECT_EQ(UITools::GetNpcID("Kill 12_Name and 7_Name"), "12|7|");
  EXPECT_EQ(UITools::GetNpcID("Kill 12 wolves"), "");
  EXPECT_EQ(UITools::GetCameraTransId("go CamTrans_15 then CamTrans_16"), 15);
  EXPECT_EQ(UITools::GetCameraTransId("no camera move"), 0);
  EXPECT_EQ(UITools::GeTaskEventId("TaskEvent_3"), 3);
  EXPECT_EQ(UITools::GeTaskEventId("CamTrans_3"), 0);

  EXPECT_EQ(UITools::GetCameraTransId("CamTrans_99999999999"), 0);
  EXPECT_TRUE(HasError("UITools.GetCameraTransId"));
}

TEST_F(LocalizedTextTest, NpcTagsAreReplacedWholeByLocalisedNames) {
  LoadEnglish();
  FakeMonsterNames monsters;
  monsters.names = {{1, "boss_name"}, {2, "raw monster"}};
  UiPorts::SetMonsterNames(&monsters);
  const std::pair<const char*, const char*> cases[] = {
      // Other numbers of the text keep their digits.
      {"Kill 10 of 1_Name", "Kill 10 of Great Wolf"},
      {"1_Name meets 2_Name", "Great Wolf meets raw monster"},
      // An id without a row keeps its digits, and never takes the name of the tag before it.
      {"1_Name and 5_Name", "Great Wolf and 5"},
      {"5_Name before 1_Name", "5 before Great Wolf"},
      {"stray _Name mark", "stray  mark"},
      {"nothing to do", "nothing to do"},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(UITools::ReplaceFuncNpcIdByName(raw), expected) << raw;

  EXPECT_EQ(UITools::ReplaceFuncNpcIdByName("Kill 99999999999_Name"), "");
  EXPECT_TRUE(HasError("UITools.ReplaceFuncNpcIdByName"));
}

TEST_F(LocalizedTextTest, NpcTagsWithoutAMonsterTableFail) {
  EXPECT_EQ(UITools::ReplaceFuncNpcIdByName("Kill 1_Name"), "");
  EXPECT_TRUE(HasError("MonsterConfig"));
  EXPECT_EQ(UITools::ReplaceFuncNpcIdByName("no tags"), "no tags");
}

// ---- loading ------------------------------------------------------------------------------

TEST_F(LocalizedTextTest, TheComponentLoadsTheStoredLanguageAndRemovesItself) {
  engine::Prefs::SetString("Language", "Ru");
  auto* component = engine::GameObject::Create("GameEnter")->AddComponent<LanguageManager>();
  EXPECT_EQ(LanguageManager::CurLanguage, "Ru");
  EXPECT_EQ(LanguageConfig::Instance, nullptr) << "the table arrives in a later frame";
  engine::Ref<LanguageManager> ref(component);
  ASSERT_TRUE(player->StepUntil([] { return LanguageConfig::Instance != nullptr; }, 30));
  Step();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(UITools::GetString("win"), "Победа %s");
  EXPECT_FALSE(rm->IsResInCache("Config/Language_Ru.txt"));
}

TEST_F(LocalizedTextTest, AMissingFileAtStartUpLeavesNoTableAndTheComponent) {
  engine::Prefs::SetString("Language", "Chinese");
  auto* component = engine::GameObject::Create("GameEnter")->AddComponent<LanguageManager>();
  engine::Ref<LanguageManager> ref(component);
  Settle();
  Step(3);
  EXPECT_EQ(LanguageConfig::Instance, nullptr);
  EXPECT_NE(ref.get(), nullptr);
  EXPECT_TRUE(HasError("Config/Language_Chinese.txt"));
  EXPECT_EQ(UITools::GetString("win"), "win");
  EXPECT_EQ(UITools::GetNaTilString("win"), "");
}

TEST_F(LocalizedTextTest, AFailedReloadKeepsTheTableInForce) {
  LoadEnglish();
  const std::shared_ptr<LanguageConfig> english = LanguageConfig::Instance;

  // No file for the language.
  LanguageManager::CurLanguage = "Chinese";
  LanguageManager::LoadLanguage();
  EXPECT_EQ(LanguageConfig::Instance, english);
  EXPECT_TRUE(HasError("Config/Language_Chinese.txt"));

  // An asset that comes back without text.
  NoTextSource noText;
  CorePorts::SetTextSource(&noText);
  LanguageManager::CurLanguage = "Ru";
  LanguageManager::LoadLanguage();
  EXPECT_EQ(noText.loads, 1);
  EXPECT_EQ(LanguageConfig::Instance, english);
  EXPECT_EQ(UITools::GetString("win"), "Win %s of %s, 50%%");
}

TEST_F(LocalizedTextTest, TheCoreReachesTheLanguageServices) {
  // The configuration reload after a patch reloads the table through the core's seam.
  CorePorts::LanguageReload().LoadLanguage();
  ASSERT_NE(LanguageConfig::Instance, nullptr);
  const std::shared_ptr<LanguageConfig> first = LanguageConfig::Instance;
  CorePorts::LanguageReload().LoadLanguage();
  EXPECT_NE(LanguageConfig::Instance, first) << "every reload builds a new table";

  EXPECT_EQ(CorePorts::LocalizedText().GetString("win"), "Win %s of %s, 50%%");
  EXPECT_EQ(ResourcePorts::Language().CurLanguage(), "En");
  LanguageManager::CurLanguage = "Ru";
  EXPECT_EQ(ResourcePorts::Language().CurLanguage(), "Ru");
}

TEST_F(LocalizedTextTest, ChangeLanguageStoresTheLanguageFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"English", "En"},         {"Russian", "Ru"},  {"Chinese", "Chinese"}, {"ChineseSimplified", "Chinese"},
      {"ChineseTraditional", "Chinese"}, {"German", "En"}, {"Unknown", "En"},
  };
  for (const auto& [system, stored] : cases) EXPECT_EQ(LanguageManager::FileLanguageOf(system), stored) << system;

  LoadEnglish();
  LanguageManager::ChangeLanguage("Russian");
  EXPECT_EQ(LanguageManager::CurLanguage, "Ru");
  EXPECT_EQ(engine::Prefs::GetString("Language"), "Ru");
  EXPECT_EQ(LanguageManager::GetLanguageStr(), "_ru");
  EXPECT_EQ(UITools::GetNaTilString("greet"), "Привет {0}");

  // A language without a file keeps the table in force but is stored all the same.
  LanguageManager::ChangeLanguage("ChineseSimplified");
  EXPECT_EQ(engine::Prefs::GetString("Language"), "Chinese");
  EXPECT_EQ(LanguageManager::GetLanguageStr(), "");
  EXPECT_EQ(UITools::GetNaTilString("greet"), "Привет {0}");

  LanguageManager::ChangeLanguage("English");
  EXPECT_EQ(LanguageManager::GetLanguageStr(), "_en");
  EXPECT_EQ(UITools::GetNaTilString("greet"), "Hello {0}");
}

}  // namespace
