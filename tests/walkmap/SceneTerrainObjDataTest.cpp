/*
 * Exercises the placement text of SceneTerrainObjData from both sides: Text() writes five lists
 * under one line of counts, and LoadData() parses such bytes back. The tests pin which fields each
 * kind of block keeps, how a monster line with missing trailing fields is filled in, which line
 * endings and count lines are accepted, and what a rejected text leaves behind. Obj() supplies one
 * fully populated record, so a field that a block drops shows up as a changed value after
 * reloading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/CapturedLog.h"
#include "walkmap/tools/SceneTerrainObjData.h"

using engine::Vector3;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// BattleId is tied to the id so a reloaded record can be checked without its source. The tiny z
// angle forces the exponent form in the text, 1E-05.
TerrainSceneObj Obj(int32_t id, float scale = 1) {
  TerrainSceneObj o;
  o.Id = id;
  o.BattleId = id + 1;
  o.Pos = Vector3(1.5f, 2, -3.25f);
  o.eulerAngle = Vector3(0, 90, 0.00001f);
  o.hateGroupId = 4;
  o.revange = 5;
  o.aiId = 6;
  o.pathId = 7;
  o.Scale = scale;
  return o;
}

}  // namespace

TEST(SceneTerrainObjDataTest, EmptyListsGiveTheSingleCountLine) {
  EXPECT_EQ(SceneTerrainObjData().Text(), "0,0,0,0,0\n");
}

TEST(SceneTerrainObjDataTest, SavedTextReadsBackWithEachBlocksFields) {
  SceneTerrainObjData data;
  data.monsterObjs = {Obj(1, 1.5f)};
  data.sceneItemObjs = {Obj(2)};
  data.funcObjs = {Obj(3)};
  data.teleportObjs = {Obj(4)};
  data.mineObjs = {Obj(5)};
  const std::string text = data.Text();
  // The count line takes 10 characters with its newline, so searching from index 10 finds the end
  // of the first object line and the substring holds both.
  EXPECT_EQ(text.substr(0, text.find('\n', 10) + 1), "1,1,1,1,1\n1,2,1.5,2,-3.25,0,90,1E-05,4,5,6,7,1.5\n");
  SceneTerrainObjData back;
  ASSERT_TRUE(back.LoadData(Bytes(text)));
  const struct {
    const char* block;
    const TerrainSceneObj& o;
    int32_t hate, revange, ai, path;
  } cases[] = {{"monster", back.monsterObjs.at(0), 4, 5, 6, 7},
               {"scene item", back.sceneItemObjs.at(0), -1, 1, -1, -1},
               {"function object", back.funcObjs.at(0), 0, 0, 6, 7},
               {"teleport", back.teleportObjs.at(0), 0, 0, 0, 0},
               {"mine", back.mineObjs.at(0), 0, 0, 6, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.o.BattleId, c.o.Id + 1) << c.block;
    EXPECT_EQ(c.o.Pos, Vector3(1.5f, 2, -3.25f)) << c.block;
    EXPECT_FLOAT_EQ(c.o.eulerAngle.z, 0.00001f) << c.block;
    EXPECT_EQ(c.o.hateGroupId, c.hate) << c.block;
    EXPECT_EQ(c.o.revange, c.revange) << c.block;
    EXPECT_EQ(c.o.aiId, c.ai) << c.block;
    EXPECT_EQ(c.o.pathId, c.path) << c.block;
  }
  EXPECT_FLOAT_EQ(back.monsterObjs[0].Scale, 1.5f);
  // Saving again gives the same text although reloading reset some fields, so the blocks write
  // only what they read back.
  EXPECT_EQ(back.Text(), text);
}

// Optional fields count in pairs: eleven fields still leave the ai at -1, because its partner, the
// path, is absent. Scale is the thirteenth field.
TEST(SceneTerrainObjDataTest, ShortLinesTakeTheBlocksDefaults) {
  const struct {
    const char* line;
    int32_t hate, revange, ai, path;
    float scale;
  } cases[] = {
      {"9,1,0,0,0,0,0,0", -1, 1, -1, -1, 1},
      {"9,1,0,0,0,0,0,0,3,0", 3, 0, -1, -1, 1},
      {"9,1,0,0,0,0,0,0,3,0,8", 3, 0, -1, -1, 1},
      {"9,1,0,0,0,0,0,0,3,0,8,2", 3, 0, 8, 2, 1},
      {"9,1,0,0,0,0,0,0,3,0,8,2,0.5", 3, 0, 8, 2, 0.5f},
  };
  for (const auto& c : cases) {
    SceneTerrainObjData data;
    ASSERT_TRUE(data.LoadData(Bytes(std::string("1,0,0,0,0\r\n") + c.line + "\r\n"))) << c.line;
    const TerrainSceneObj& o = data.monsterObjs.at(0);
    EXPECT_EQ(o.Id, 9) << c.line;
    EXPECT_EQ(o.hateGroupId, c.hate) << c.line;
    EXPECT_EQ(o.revange, c.revange) << c.line;
    EXPECT_EQ(o.aiId, c.ai) << c.line;
    EXPECT_EQ(o.pathId, c.path) << c.line;
    EXPECT_FLOAT_EQ(o.Scale, c.scale) << c.line;
  }
}

TEST(SceneTerrainObjDataTest, AFourFieldCountLineLoadsNoMines) {
  SceneTerrainObjData data;
  data.mineObjs = {Obj(1)};
  // The literal is split after the byte order mark because a following 0 would otherwise extend
  // the last hex escape. Lines end in a bare carriage return, and the fifth line stays unread
  // since no count asks for it.
  ASSERT_TRUE(data.LoadData(Bytes("\xEF\xBB\xBF" "0,0,0,1\r2,0,1,1,1,0,0,0,-1,0,-1,-1,1\r5,0,0,0,0,0,0,0,-1,0,3,4,1\r")));
  EXPECT_EQ(data.teleportObjs.size(), 1u);
  EXPECT_TRUE(data.mineObjs.empty());
}

TEST(SceneTerrainObjDataTest, BadTextIsReportedAndLeavesThePlacement) {
  logtest::CapturedLog log;
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"1,0,0,0,0\n", "the file ends before"},
      {"1,0,0,0,0\n1,2,x,0,0,0,0,0\n", "field 2 \"x\" is not a number"},
      {"1,0,0,0,0\n1,2,0,0,0,0,0\n", "fewer than 8"},
      {"a,0,0,0,0\n", "count \"a\""},
      {"", "no count line"},
  };
  for (const auto& c : cases) {
    SceneTerrainObjData data;
    data.monsterObjs = {Obj(1)};
    EXPECT_FALSE(data.LoadData(Bytes(c.text))) << c.text;
    // The old monster survives, so lists may be replaced only once the whole text has parsed.
    EXPECT_EQ(data.monsterObjs.size(), 1u) << c.text;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.reason), 1) << c.text;
  }
}
