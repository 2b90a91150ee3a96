// The skill action table: rows read by cell position through the configuration loader's factory,
// the derived flags, the argument reads, the editor's text form and copies, malformed rows, and the
// editor's file operations on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigTableFactory.h"
#include "engine/log/Log.h"
#include "skills/SkillActionConfig.h"

namespace {

// Titles for one event are enough for rows with more, since the cells of later events are found by
// counting and not by title.
constexpr const char* kTitles = "ID\tEndTime\tEventCount\tEventType1\tEventTarget1\tResPath1\tEventTime1\tKeys1\tTexts1\tValues1\r\n";

class SkillActionConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogSink([this](engine::LogType type, std::string_view message, std::string_view) {
      if (type == engine::LogType::Error) errors.emplace_back(message);
    });
  }
  void TearDown() override { engine::SetLogSink({}); }
  // The table as the configuration loader builds it, from a text with its title line.
  std::shared_ptr<SkillActionConfig> Load(const std::string& rows) {
    // The table is made by name, as a ConfigBase, so the cast back also checks that the registered
    // factory builds the right type.
    std::shared_ptr<ConfigBase> made = ConfigTableFactory::MakeTable("SkillActionConfig");
    auto table = std::dynamic_pointer_cast<SkillActionConfig>(made);
    // ASSERT_NE needs a function returning void, so this only records the failure; the null is
    // handed back and the caller has to check it.
    EXPECT_NE(table, nullptr) << "the skill module installs the table's factory";
    if (table) table->LoadConfig(std::string(kTitles) + rows);
    return table;
  }
  std::vector<std::string> errors;
};

using Type = SkillActionEventType;
using Time = SkillActionEventTime;

TEST_F(SkillActionConfigTest, ADamageRowAtFireBallHitSetsBothDamageFlagsAndOneEmptyArgument) {
  // After ID, end time and count come the seven cells of one event: type 6, timing 5, an empty
  // path, time 0.2 and three empty argument columns. An empty key column still splits into one
  // piece, which is why the row ends up with one argument under the empty key.
  auto table = Load("7\t1.5\t1\t6\t5\t\t0.2\t\t\t\t\r\n");
  ASSERT_TRUE(table);
  // Loading a table also makes it the shared instance, so each Load in a test replaces the one
  // before.
  EXPECT_EQ(SkillActionConfig::Instance.value(), table);
  std::shared_ptr<SkillActionTab> row = table->GetTab(7);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Id, 7);
  EXPECT_EQ(row->ID, 7);
  EXPECT_FLOAT_EQ(row->EndTime, 1.5f);
  ASSERT_EQ(row->EventTabs.size(), 1u);
  const SkillActionEventTab& e = row->EventTabs[0];
  EXPECT_EQ(e.EventType, Type::ShowDamage);
  EXPECT_EQ(e.EventTarget, Time::FireBallHit);
  EXPECT_EQ(e.ResPath, "");
  EXPECT_FLOAT_EQ(e.EventTime, 0.2f);
  EXPECT_TRUE(row->ShowDamage);
  EXPECT_TRUE(row->ShowDelayDamage);
  EXPECT_FALSE(row->ShowBuffLink);
  ASSERT_EQ(e.EventArgumentTabs.size(), 1u);
  const SkillActionEventArgumentTab* empty = e.EventArgumentTabs.Find("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Text, "");
  EXPECT_EQ(empty->Argu, "");
  EXPECT_EQ(table->GetTab(8), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SkillActionConfigTest, FlagsFollowTheEventTypesAndTimings) {
  // The cells start at the event count. Damage follows from type 6 at any timing tried here,
  // delayed damage from type 6 at timing 5 or 25 but not 4, and the link from timing 10 whatever
  // the type. The last case spreads them over two events: the first gives the link, the second
  // both damage flags, so the row's flags add up over its events.
  struct Case {
    std::string cells;
    bool damage, delay, link;
  } cases[] = {
      {"0", false, false, false},
      {"1\t6\t4\t\t0\t\t\t", true, false, false},   // ShowDamage at SkillHit
      {"1\t6\t25\t\t0\t\t\t", true, true, false},   // ShowDamage at ChargeHit
      {"1\t2\t10\tfx\t0\t\t\t", false, false, true},  // any type at BuffLink
      {"2\t1\t10\ta\t0\t\t\t\t6\t5\t\t0\t\t\t", true, true, true},
  };
  for (const Case& c : cases) {
    auto table = Load("3\t1\t" + c.cells + "\r\n");
    std::shared_ptr<SkillActionTab> row = table->GetTab(3);
    ASSERT_TRUE(row) << c.cells;
    EXPECT_EQ(row->ShowDamage, c.damage) << c.cells;
    EXPECT_EQ(row->ShowDelayDamage, c.delay) << c.cells;
    EXPECT_EQ(row->ShowBuffLink, c.link) << c.cells;
  }
}

TEST_F(SkillActionConfigTest, ArgumentsComeInRowOrderWithTheirTextsAndValues) {
  // The three columns are split at '|' and paired by position. The texts "|Bip001 Spine|" give "",
  // "Bip001 Spine" and "", and the values "||1.5" give "", "" and "1.5", so only the third
  // argument has a number.
  auto table = Load("9\t2\t1\t1\t2\ta,b,c\t0.5\trandom|mix|speed\t|Bip001 Spine|\t||1.5\t\r\n");
  const SkillActionEventTab& e = table->GetTab(9)->EventTabs.at(0);
  ASSERT_EQ(e.EventArgumentTabs.size(), 3u);
  EXPECT_EQ(e.EventArgumentTabs.entries()[0].first, "random");
  EXPECT_EQ(e.EventArgumentTabs.Find("mix")->Text, "Bip001 Spine");
  EXPECT_FLOAT_EQ(e.EventArgumentTabs.Find("speed")->GetFloat(), 1.5f);
  EXPECT_FALSE(e.EventArgumentTabs.Has("Speed")) << "keys are case-sensitive";
}

TEST_F(SkillActionConfigTest, ArgumentReadsOfEmptyAndFilledValues) {
  const SkillActionEventArgumentTab empty;
  EXPECT_EQ(empty.GetFloat(), 0);
  EXPECT_EQ(empty.GetVector3(), engine::Vector3(0, 0, 0));
  // An empty value reads as opaque white, not as transparent black, while an empty vector is zero.
  EXPECT_EQ(empty.GetColor(), engine::Color(1, 1, 1, 1));
  const SkillActionEventArgumentTab filled{"", "0.5,2,-3,0.25"};
  // One value serves both reads: the vector takes the first three numbers and the colour all four.
  // Nothing is clamped, so 2 and -3 stay as colour channels.
  EXPECT_EQ(filled.GetVector3(), engine::Vector3(0.5f, 2, -3));
  EXPECT_EQ(filled.GetColor(), engine::Color(0.5f, 2, -3, 0.25f));
  // Fewer entries than a vector needs read as zero instead of failing.
  EXPECT_EQ((SkillActionEventArgumentTab{"", "1,2"}).GetVector3(), engine::Vector3(1, 2, 0));
  EXPECT_EQ((SkillActionEventArgumentTab{"", "fast"}).GetFloat(), 0);
  EXPECT_EQ(SkillActionEventArgumentTab::Vector3ToString({1, 2.5f, -3}), "1,2.5,-3");
  EXPECT_EQ(SkillActionEventArgumentTab::ColorToString({1, 0.5f, 0, 1}), "1,0.5,0,1");
  EXPECT_TRUE(filled.Same(filled.Clone()));
  // The value is equal and only the text differs, so Same has to compare both.
  EXPECT_FALSE(filled.Same(SkillActionEventArgumentTab{"x", filled.Argu}));
}

TEST_F(SkillActionConfigTest, SaveToStringReadsBackAsTheSameRow) {
  // Row 12 carries what a text form could lose: an end time with many digits, arguments with empty
  // texts, and a second event.
  auto table = Load(
      "7\t1.5\t1\t6\t5\t\t0.2\t\t\t\t\r\n"
      "12\t0.3333333\t2\t1\t2\tattack\t0.1\tloop|speed\t|\t|1.25\t4\t5\tfx/ball.prefab\t0\tspeed\t\t12\t\r\n");
  for (int32_t id : {7, 12}) {
    std::shared_ptr<SkillActionTab> row = table->GetTab(id);
    const std::string text = row->SaveToString();
    EXPECT_EQ(text.back(), '\t') << "every cell, the last included, is followed by a TAB";
    auto again = std::make_shared<SkillActionTab>();
    // The reader answers with a fault text, and an empty one means the row was taken.
    EXPECT_EQ(again->LoadFromTextSkillAction(text, nullptr), "");
    again->DeleteTitle();
    // Same leaves the derived flags out, as the clone below shows, so the damage flag is compared
    // on its own.
    EXPECT_TRUE(row->Same(*again)) << text;
    EXPECT_EQ(again->ShowDamage, row->ShowDamage);
  }
  EXPECT_EQ(table->GetTab(7)->SaveToString(), "7\t1.5\t1\t6\t5\t\t0.2\t\t\t\t");
  // A clone is deep: changing it leaves the row alone; the flags are not copied.
  std::shared_ptr<SkillActionTab> copy = table->GetTab(7)->Clone();
  EXPECT_TRUE(copy->Same(*table->GetTab(7)));
  EXPECT_FALSE(copy->ShowDamage);
  copy->EventTabs[0].EventTime = 3;
  EXPECT_FALSE(copy->Same(*table->GetTab(7)));
}

TEST_F(SkillActionConfigTest, FireBallSpeedSkipsAnEventWithoutSpeedAndDefaultsTo30) {
  // In row 1 both events are of type 4, but the first has only a bone argument, so the search goes
  // on to the second and finds 22. Row 2 has a speed of 50 on an event of type 2, which does not
  // count, so the default is returned.
  auto table = Load(
      "1\t1\t2\t4\t2\ta\t0\tbone\tBip001\t\t4\t2\tb\t0\tbone|speed\t|\t|22\t\r\n"
      "2\t1\t1\t2\t2\tfx\t0\tspeed\t\t50\t\r\n");
  EXPECT_FLOAT_EQ(table->GetTab(1)->GetFireBallMoveSpeed(), 22);
  EXPECT_FLOAT_EQ(table->GetTab(2)->GetFireBallMoveSpeed(), 30) << "only fire-ball events count";
  // Read through the base type, the row must still give its own speed and not a default of the
  // interface.
  const RoleActionRow& asRolesSeeIt = *table->GetTab(1);
  EXPECT_FLOAT_EQ(asRolesSeeIt.GetFireBallMoveSpeed(), 22);
}

TEST_F(SkillActionConfigTest, SetDamageTimeMovesOnlyChainDamageAndEffectEvents) {
  // The events are type 2 at timing 27, type 3 at timing 27 and type 6 at timing 4. Only the first
  // has both a type and a timing that the call moves.
  auto table = Load("5\t2\t3\t2\t27\tfx\t0\t\t\t\t3\t27\tsnd\t0\t\t\t\t6\t4\t\t0.1\t\t\t\r\n");
  std::shared_ptr<SkillActionTab> row = table->GetTab(5);
  row->SetDamageTime(0.8f);
  EXPECT_FLOAT_EQ(row->EventTabs[0].EventTime, 0.8f);
  EXPECT_FLOAT_EQ(row->EventTabs[1].EventTime, 0) << "a chain sound keeps its time";
  EXPECT_FLOAT_EQ(row->EventTabs[2].EventTime, 0.1f) << "a hit's damage keeps its time";
}

TEST_F(SkillActionConfigTest, MalformedRowsAreReportedAndSkippedAndTheRestLoads) {
  // Each row breaks one rule, and its fault is a piece of the message expected for it. An event
  // needs seven cells: row 20 announces two but has cells for one, and row 21 is one cell short of
  // its only event, so it counts as holding none.
  struct Case {
    std::string row, fault;
  } cases[] = {
      {"20\t1\t2\t6\t4\t\t0\t\t\t", "announces 2 events but holds cells for 1"},
      {"21\t1\t1\t6\t4\t\t0\t\t", "announces 1 events but holds cells for 0"},
      {"22\t1\t-1", "no count"},
      {"23\tslow\t0", "end time"},
      {"24\t1\t1\tsix\t4\t\t0\t\t\t", "type or timing"},
      {"25\t1\t1\t6\t4\t\tsoon\t\t\t", "no number"},
      {"26\t1\t1\t6\t4\t\t0\ta|b\tx\t1|2", "fewer argument texts or values"},
      {"27\t1\t1\t6\t4\t\t0\ta|a\t|\t|", "repeats the argument key"},
      {"x\t1\t0", "row ID"},
      {"28\t1", "three leading cells"},
  };
  std::string text;
  for (const Case& c : cases) text += c.row + "\r\n";
  // The one good row stands last, so it is only reached if none of the faults before it stops the
  // load.
  text += "30\t1\t0\r\n";
  auto table = Load(text);
  ASSERT_EQ(errors.size(), std::size(cases));
  // Errors are matched to cases by index, which works because each bad row reports once and in row
  // order.
  for (std::size_t i = 0; i < errors.size(); ++i)
    EXPECT_NE(errors[i].find(cases[i].fault), std::string::npos) << errors[i];
  EXPECT_EQ(table->allTabs.size(), 1u);
  EXPECT_TRUE(table->GetTab(30));
  EXPECT_EQ(table->RowsRefused, static_cast<int32_t>(std::size(cases)));
}

TEST_F(SkillActionConfigTest, TheEditorsReaderTakesEveryLineAsARowAndKeepsOthers) {
  auto table = Load("1\t1\t0\r\n");
  // There is no title line here, so the first line must already be stored as row 2. The blank line
  // adds nothing, and row 1 replaces the one loaded before.
  table->LoadSkillActionConfig("2\t0.5\t0\r\n\r\n1\t3\t0\r\n");
  EXPECT_EQ(table->allTabs.size(), 2u);
  EXPECT_FLOAT_EQ(table->GetTab(1)->EndTime, 3) << "a later row replaces the stored one";
  EXPECT_FLOAT_EQ(table->GetTab(2)->EndTime, 0.5f);
}

// The editor's file: a real file in a folder of the test's own.
class SkillActionFileTest : public SkillActionConfigTest {
 protected:
  void SetUp() override {
    SkillActionConfigTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("skill_action_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "SkillAction.txt").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    SkillActionConfigTest::TearDown();
  }
  // Binary mode keeps the line ends as given, which the exact comparisons need. The stream is a
  // temporary, closed at the end of the statement, so the file is complete before the next read.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // This table is made directly and not through the factory. It only knows its path; nothing is
  // read until LoadAllTab is called.
  std::shared_ptr<SkillActionConfig> Editor() {
    auto table = std::make_shared<SkillActionConfig>();
    table->configPath = path;
    return table;
  }
  std::filesystem::path dir;
  std::string path;
};

// Both rows are in the form the writer produces, with a TAB after the last cell and no line end,
// so that a saved file can be compared with them byte for byte.
constexpr const char* kCast = "3011\t1.2\t2\t1\t1\tattack01\t0\t\t\t\t3\t1\t\t0.25\thor|ver\t|\t0.5|0.2\t";
constexpr const char* kHit = "3031\t0.8\t1\t6\t4\t\t0.1\t\t\t\t";

TEST_F(SkillActionFileTest, ARoundTripThroughTheFileKeepsEveryRowInItsFirstPlace) {
  // Row 3031 stands before 3011, so a writer that sorted by ID would fail the comparison.
  const std::string file = std::string(kTitles) + kHit + "\r\n" + kCast + "\r\n";
  Write(file);
  auto table = Editor();
  ASSERT_TRUE(table->LoadAllTab());
  ASSERT_EQ(table->allTabs.size(), 2u);
  EXPECT_TRUE(table->GetTab(3031)->ShowDamage);
  ASSERT_TRUE(table->SaveAllTab());
  EXPECT_EQ(Read(), file) << "the writer's form is the file's, title line and row order included";

  // Saving one row rewrites the whole file; a changed row keeps its place, a new one comes last.
  auto changed = table->GetTab(3031)->Clone();
  changed->EndTime = 2.5f;
  ASSERT_TRUE(table->SaveTab(changed));
  auto added = table->GetTab(3011)->Clone();
  // Both ID fields are set, as loading does; a clone with only one changed would carry two
  // different IDs. ID 10 is the lowest, yet the row has to come last because it is new.
  added->Id = added->ID = 10;
  ASSERT_TRUE(table->SaveTab(added));
  EXPECT_FALSE(table->SaveTab(nullptr));

  const std::string saved = Read();
  EXPECT_EQ(saved.rfind(kTitles, 0), 0u) << "the title line stays first for the game's loader";
  EXPECT_NE(saved.find("3031\t2.5\t1\t"), std::string::npos);
  EXPECT_LT(saved.find("3031\t"), saved.find("3011\t"));
  EXPECT_LT(saved.find("3011\t"), saved.find("10\t1.2\t"));
  // No file of this name may be left beside the real one after a save.
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

  // Read back, by the editor and by the game's loader, every row is the same.
  auto again = Editor();
  ASSERT_TRUE(again->LoadAllTab());
  // Load puts the title line in front itself, so the saved one is cut off first.
  auto game = Load(saved.substr(std::string(kTitles).size()));
  for (int32_t id : {3031, 3011, 10}) {
    ASSERT_TRUE(again->GetTab(id)) << id;
    EXPECT_TRUE(again->GetTab(id)->Same(*table->GetTab(id))) << id;
    ASSERT_TRUE(game->GetTab(id)) << id;
    EXPECT_TRUE(game->GetTab(id)->Same(*table->GetTab(id))) << id;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SkillActionFileTest, MalformedLinesAreReportedAndWrittenBackAsTheyStand) {
  // The row announces two events but holds the cells of one, so it cannot become a row and has to
  // be kept as plain text.
  const std::string bad = "3032\t1\t2\t6\t4\t\t0\t\t\t";
  Write(std::string("3031\t0.8\t0\n") + bad + "\n\n" + kCast);  // no title line, LF ends, no final end
  auto table = Editor();
  ASSERT_TRUE(table->LoadAllTab());
  EXPECT_EQ(table->allTabs.size(), 2u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"3032\" skipped"), std::string::npos) << errors[0];
  // Reading again must not gather the refused line a second time, or the save below would write it
  // twice.
  ASSERT_TRUE(table->LoadAllTab()) << "a second read keeps one copy of the line";

  ASSERT_TRUE(table->SaveAllTab());
  // The save brings everything into the writer's form: a title line is added, line ends become
  // CRLF, row 3031 gains its closing TAB and the blank line is gone. The refused line keeps its
  // text but moves behind the good rows.
  EXPECT_EQ(Read(), std::string(SkillActionConfig::kTitleLine) + "\r\n3031\t0.8\t0\t\r\n" + kCast + "\r\n" + bad +
                        "\r\n");
}

TEST_F(SkillActionFileTest, AFileThatCannotBeReadOrWrittenChangesNothing) {
  auto table = Editor();
  EXPECT_FALSE(table->LoadAllTab());
  // This call reads the file before it rewrites it, so a missing file has to stop it before
  // anything is created.
  EXPECT_FALSE(table->ChangeAllSkillContentTab());
  EXPECT_FALSE(std::filesystem::exists(path)) << "a failed read writes nothing";
  EXPECT_FALSE(errors.empty());

  Write(std::string(kTitles) + kHit + "\r\n");
  ASSERT_TRUE(table->LoadAllTab());
  const std::string before = Read();
  // The folder does not exist, so the save cannot create its file. The old file at the first path
  // must stay as it was, and the rows remain in memory.
  table->configPath = (dir / "missing" / "SkillAction.txt").string();
  errors.clear();
  EXPECT_FALSE(table->SaveAllTab());
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(Read(), before);
}

TEST_F(SkillActionFileTest, ChangingAllContentStoresCopiesAndRewritesTheFile) {
  Write(std::string(kTitles) + kCast + "\r\n" + kHit + "\r\n");
  auto table = Editor();
  ASSERT_TRUE(table->LoadAllTab());
  // Holding the old row keeps it alive, so the address comparison below cannot be fooled by a new
  // row placed in the same memory.
  const std::shared_ptr<SkillActionTab> loaded = table->GetTab(3011);
  // The file gains row 7 behind the table's back. Three rows afterwards show that the change
  // starts from a fresh read of the file and not from the two rows in memory.
  Write(std::string(kTitles) + kCast + "\r\n" + kHit + "\r\n" + "7\t1.5\t1\t6\t5\t\t0.2\t\t\t\t\r\n");
  ASSERT_TRUE(table->ChangeAllSkillContentTab());
  ASSERT_EQ(table->allTabs.size(), 3u);
  EXPECT_NE(table->GetTab(3011), loaded) << "the stored row is a copy";
  EXPECT_TRUE(table->GetTab(3011)->Same(*loaded));
  EXPECT_EQ(Read(), std::string(kTitles) + kCast + "\r\n" + kHit + "\r\n" + "7\t1.5\t1\t6\t5\t\t0.2\t\t\t\t\r\n");
}

}  // namespace
