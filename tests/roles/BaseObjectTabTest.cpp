/*
 * Checks how a role description record is read from a tab-separated line, written back, cloned,
 * saved, and asked for a random move sound. Line builds input with only the columns a case is
 * about, while kBody and kDead fill the vector columns that longer valid lines carry. FullRecord
 * supplies the round-trip, clone and save tests with one richly filled record, and those tests
 * compare whole records through the text of TabToString. Each test creates its engine before its
 * first record.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "roles/BaseObjectTab.h"

using engine::Vector3;
using Policy = BaseObjectTab::AnimLoadType;

namespace {

// A line of `n` columns, the given ones filled.
std::string Line(std::size_t n, std::initializer_list<std::pair<std::size_t, std::string>> cells) {
  // Starts with `n` empty columns; each index given must be below `n`, as the assignment does not
  // check it.
  std::vector<std::string> cols(n);
  for (const auto& [i, text] : cells) cols[i] = text;
  std::string out;
  // Tabs stand between columns only, so `n` columns give n - 1 tabs: Line(3, {{1, "x"}}) is a tab,
  // x, and a tab.
  for (std::size_t i = 0; i < n; ++i) out += (i ? "\t" : "") + cols[i];
  return out;
}

// An empty column 7 makes a line fail, so the readable lines that reach it include kBody; those
// that also reach column 16 include kDead.
const std::pair<std::size_t, std::string> kBody{7, "1|1|1"}, kDead{16, "1|1|1"};

TEST(BaseObjectTabTest, SixColumnsGiveTheListsAndCreationValuesElsewhere) {
  engine::Engine engine;
  BaseObjectTab tab;
  ASSERT_TRUE(tab.ReadText("hero\tbone.prefab\troot\tnormalstand|run\ta.clip|b.clip\tbody.txt"));
  EXPECT_EQ(tab.Name, "hero");
  EXPECT_EQ(*tab.AnimNameList, (std::vector<std::string>{"normalstand", "run"}));
  EXPECT_EQ(*tab.AnimResPathList, (std::vector<std::string>{"a.clip", "b.clip"}));
  EXPECT_EQ(*tab.ModelConfigPathList, (std::vector<std::string>{"body.txt"}));
  // Without a policy column each clip gets Load, so the policy list still has one entry per clip
  // name.
  EXPECT_EQ(*tab.AnimNeedLoad, (std::vector<Policy>{Policy::Load, Policy::Load}));
  // Compared with an untouched record instead of a number, so the check follows the creation value
  // if that changes.
  const BaseObjectTab fresh;
  EXPECT_EQ(tab.BodyRadius, fresh.BodyRadius);
  EXPECT_EQ(tab.Scale, 1);
  EXPECT_EQ(tab.MoveAnimSpeed, 4);
  EXPECT_FALSE(tab.AudioNameList);
  EXPECT_EQ(tab.m_vecScaleBone[3], Vector3(1, 1, 1));

  BaseObjectTab shortLine;
  // Five columns are too few to fill anything, yet the read reports success. True therefore does
  // not promise that the lists exist; a caller has to test them.
  EXPECT_TRUE(shortLine.ReadText("a\tb\tc\td\te"));
  EXPECT_FALSE(shortLine.Name);
  EXPECT_FALSE(shortLine.AnimNeedLoad);
  EXPECT_FALSE(shortLine.ModelConfigPathList);
}

TEST(BaseObjectTabTest, ColumnRules) {
  engine::Engine engine;
  struct Case {
    const char* what;
    std::string line;
    std::function<void(const BaseObjectTab&)> check;
  };
  const std::vector<Case> cases = {
      {"policies True|False|3|x", Line(14, {{3, "a|b|c|d"}, {4, "1|2|3|4"}, kBody, {13, "True|False|3|x"}}),
       [](const BaseObjectTab& t) {
         // Words and numbers may be mixed: True is Load, False is NotLoad, 3 is Movie, and the
         // unknown x falls back to Load.
         EXPECT_EQ(*t.AnimNeedLoad, (std::vector<Policy>{Policy::Load, Policy::NotLoad, Policy::Movie, Policy::Load}));
       }},
      {"scale abc gives 0", Line(9, {kBody, {8, "abc"}}), [](const BaseObjectTab& t) { EXPECT_EQ(t.Scale, 0); }},
      {"empty scale keeps 1", Line(9, {kBody}), [](const BaseObjectTab& t) { EXPECT_EQ(t.Scale, 1); }},
      {"empty actions give 0, empty speed keeps 4", Line(32, {kBody, kDead, {14, ""}, {31, ""}}),
       [](const BaseObjectTab& t) {
         EXPECT_EQ(t.BeginAction, 0);
         EXPECT_EQ(t.EndAction, 0);
         EXPECT_EQ(t.MoveAnimSpeed, 4);
       }},
      {"foot scale 1,1,1|2", Line(53, {kBody, kDead, {52, "1,1,1|2"}}),
       [](const BaseObjectTab& t) {
         EXPECT_EQ(t.m_vecScaleBone[0], Vector3(1, 1, 1));
         // Entry 1 has one number where three are needed, and entries 2 and 3 are absent. Once the
         // column is filled, all of these become zero and do not keep the creation value (1, 1,
         // 1).
         for (int i = 1; i < 4; ++i) EXPECT_EQ(t.m_vecScaleBone[static_cast<std::size_t>(i)], Vector3(0, 0, 0));
       }},
      {"footstep times", Line(24, {kBody, kDead, {23, "run|0.1|0.6,walk|0.2|0.7"}}),
       [](const BaseObjectTab& t) {
         // Commas separate clips, and bars separate a clip's name from its two times; the second
         // time lands in y. The size is asserted first because at() throws for a name that was not
         // read.
         ASSERT_EQ(t.MoveSoundTime.size(), 2u);
         EXPECT_FLOAT_EQ(t.MoveSoundTime.at("walk").y, 0.7f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseObjectTab tab;
    ASSERT_TRUE(tab.ReadText(c.line));
    c.check(tab);
  }
}

TEST(BaseObjectTabTest, MalformedLinesAreRefusedWithAReason) {
  engine::Engine engine;
  // Apart from the one broken rule, each line is filled as far as its length demands, so a refusal
  // can be put down to the fault named beside it.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"fewer clip paths than names", Line(8, {{3, "a|b"}, {4, "a.clip"}, kBody})},
      {"empty body radius", Line(8, {})},
      {"two numbers for a vector", Line(8, {{7, "1|2"}})},
      {"more policies than clips", Line(14, {{3, "a"}, {4, "a.clip"}, kBody, {13, "0|0"}})},
      {"boolean not True or False", Line(27, {kBody, kDead, {26, "yes"}})},
      {"footstep time without numbers", Line(24, {kBody, kDead, {23, "run|x|1"}})},
      {"footstep clip named twice", Line(24, {kBody, kDead, {23, "run|1|2,run|1|2"}})},
      {"five foot bones", Line(50, {kBody, kDead, {49, "a|b|c|d|e"}})},
      {"a fifth foot vector", Line(51, {kBody, kDead, {50, "1,1,1|1,1,1|1,1,1|1,1,1|1,1,1"}})},
  };
  for (const auto& [what, line] : cases) {
    SCOPED_TRACE(what);
    // The counter is shared by all cases, so it is reset for each; exactly one error must then be
    // logged, neither a silent refusal nor a chain of messages.
    engine::ResetLogCounts();
    BaseObjectTab tab;
    EXPECT_FALSE(tab.ReadText(line));
    EXPECT_EQ(engine::GetLogCounts().errors, 1);
  }
}

BaseObjectTab FullRecord() {
  BaseObjectTab t;
  const std::string line = Line(54, {{0, "hero"}, {1, "Assets/Role/hero_bone.prefab"}, {2, "Bip01"},
                                     {3, "normalstand|relax"}, {4, "Assets/a.clip|b.clip"}, {5, "body.txt|head.txt"},
                                     {6, "spine"}, {7, "1|2.5|3"}, {8, "1.25"}, {9, "2.5"}, {10, "3"}, {11, "0.5"},
                                     {12, "18"}, {13, "0|2"}, {14, "7"}, {15, "0|2|0"}, {16, "2|1|2"}, {17, "90"},
                                     {18, "1.5"}, {19, "5"}, {21, "awake|always"}, {22, "s1.wav|s2.wav"},
                                     {23, "normalstand|0.1|0.6"}, {24, "0|0.5|0"}, {25, "1|1|1"}, {26, "True"},
                                     {27, "false"}, {28, "True"}, {29, "9.5"}, {30, "True"}, {31, "3"},
                                     {32, "r1.wav|r2.wav"}, {33, "4"}, {34, "1.5"}, {35, "2.5"}, {36, "2"},
                                     {37, "a,30|b,100"}, {38, "1"}, {39, "True"}, {40, "True"}, {41, "True"},
                                     {42, "0.5"}, {43, "12"}, {44, "3"}, {45, "True"}, {46, "cloud.prefab"},
                                     {47, "True"}, {48, "print.prefab"}, {49, "lf|rf"}, {50, "1,2,3|4,5,6"},
                                     {51, "0,90,0"}, {52, "2,2,2|1,1,1|1,1,1|1,1,1"}, {53, "11"}});
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
  // in a function that returns a record.
  EXPECT_TRUE(t.ReadText(line));
  return t;
}

TEST(BaseObjectTabTest, WrittenLineReadsBackWithoutAssetsPrefix) {
  engine::Engine engine;
  BaseObjectTab original = FullRecord();
  const std::string line = original.TabToString();
  // Writing strips the prefix from the bone path and from the clip path, so Assets/a.clip becomes
  // a.clip. These two fields alone differ after the round trip.
  EXPECT_EQ(line.find("Assets/"), std::string::npos);
  EXPECT_EQ(line.back(), '\t');
  BaseObjectTab back;
  ASSERT_TRUE(back.ReadText(line));
  EXPECT_EQ(back.BonePath, "Role/hero_bone.prefab");
  EXPECT_EQ(*back.AnimResPathList, (std::vector<std::string>{"a.clip", "b.clip"}));
  // Everything else as it was.
  BaseObjectTab expected = original;
  // The two shortened fields are levelled first, so that the text comparison covers the remaining
  // written columns.
  expected.BonePath = back.BonePath;
  expected.AnimResPathList = back.AnimResPathList;
  EXPECT_EQ(back.TabToString(), expected.TabToString());
  // Single values are checked as well, because a column dropped in writing would be missing from
  // both texts and the comparison above would not notice.
  EXPECT_EQ(*back.AnimNeedLoad, (std::vector<Policy>{Policy::Load, Policy::NotLoad}));
  EXPECT_EQ(back.MoveAudioType, BaseObjectTab::MoveAudioTypeEnum::Loop);
  EXPECT_EQ(back.m_vecOffsetBone[1], Vector3(4, 5, 6));
  EXPECT_EQ(back.strFootBoneName[1], "rf");
  EXPECT_TRUE(back.IsBoss);
  EXPECT_EQ(back.RelaxAction, 11);

  BaseObjectTab unnamed;
  EXPECT_TRUE(unnamed.TabToString().starts_with("NewRole\t\t\t"));
  // Writing is not a pure read: a record without a name is given this one, and it stays in the
  // record afterwards.
  EXPECT_EQ(unnamed.Name, "NewRole");
}

TEST(BaseObjectTabTest, CloneCopiesAllButTheMixBone) {
  engine::Engine engine;
  const BaseObjectTab original = FullRecord();
  BaseObjectTab copy;
  // Set beforehand, so that the check can tell a bone left alone from one that was copied or
  // emptied.
  copy.MixBone = "neck";
  copy.Clone(original);
  EXPECT_EQ(copy.MixBone, "neck");
  // The comparison works on copies because MixBone has to be levelled and the original is const.
  BaseObjectTab a = original, b = copy;
  b.MixBone = a.MixBone;
  EXPECT_EQ(a.TabToString(), b.TabToString());
}

TEST(BaseObjectTabTest, SaveReplacesTheFileWhole) {
  engine::Engine engine;
  namespace fs = std::filesystem;
  // A folder of this process's own: the suite runs in several processes at once.
  const fs::path dir = fs::temp_directory_path() / ("mm_roletab_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "hero.txt";
  // Longer than the record's line, so a write that did not truncate or replace the file would
  // leave a tail of x behind.
  std::ofstream(file) << std::string(5000, 'x');
  BaseObjectTab tab = FullRecord();
  ASSERT_TRUE(tab.SaveToFile(file.string()));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), tab.TabToString());
  // After a successful save no temporary file may remain beside the target.
  EXPECT_FALSE(fs::exists(dir / "hero.txt.tmp"));

  // A folder that does not exist: refused, logged, nothing left behind.
  engine::ResetLogCounts();
  EXPECT_FALSE(tab.SaveToFile((dir / "missing" / "hero.txt").string()));
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  fs::remove_all(dir);
}

TEST(BaseObjectTabTest, RandomMoveSoundFollowsCumulativeThresholds) {
  engine::Engine engine;
  BaseObjectTab none;
  EXPECT_EQ(none.GetRandomMoveSound(), "move");
  BaseObjectTab zero;
  // The numbers are cumulative limits for one draw, not separate weights: a,30|b,100 gives a up to
  // 30 and b for the rest. A limit of 0 is not reached by any draw, so the default name comes
  // back.
  ASSERT_TRUE(zero.ReadText(Line(38, {kBody, kDead, {37, "a,0"}})));
  BaseObjectTab always;
  ASSERT_TRUE(always.ReadText(Line(38, {kBody, kDead, {37, "a,0|b,100"}})));
  // The draw is random, so it is repeated; with limits of 0 and 100 the outcome must not depend on
  // it.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(zero.GetRandomMoveSound(), "move");
    EXPECT_EQ(always.GetRandomMoveSound(), "b");
  }
}

}  // namespace
