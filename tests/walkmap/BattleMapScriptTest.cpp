// The facade as the scripts see it: the instance, overloads told apart by their arguments, and
// out values returned after the result.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lua/State.h"
#include "walkmap/BattleMapFixture.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using BattleMapScriptTest = walktest::BattleMapTest;  // this file's tests, named after it

using engine::Vector2;
using walktest::BattleMapTest;
using walktest::Flat;
using walktest::kTerrainLayer;
using walktest::MeshObject;
using walkgen::WalkMapWriter;

TEST_F(BattleMapScriptTest, ScriptsReachTheFacadeAndItsOutValues) {
  MeshObject("terrain", kTerrainLayer, {Flat(5)});
  WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  w.AddLine(Vector2(5, 30), Vector2(15, 30));
  ASSERT_TRUE(map->CurSceneData->LoadData(w.Bytes()));

  auto state = lua::State::Create();
  // The support chunk with the value types, from the sample package.
  state->SetLoader([](const std::string& name) -> std::optional<std::string> {
    std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/luasupport/" + name + ".bytes", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  });
  state->Bind();
  state->Start();
  auto results = state->DoString(R"(
    local m = BattleMapSupport.Instance
    local flat = m:GetHeight(Vector2.New(10, 10))
    local given = m:GetHeight(Vector3.New(10, 3, 10))
    local h, n = m:GetHeightAndNormal(Vector3.New(10, 0, 10), nil, nil)
    local hit, pos, normal = m:MoveNormal(Vector2.New(10, 25), Vector2.New(10, 35), 0.5, nil, nil)
    local route = m:FindPath(Vector2.New(10, 10), Vector2.New(30, 12))
    m:SetDoor(4, true)
    return flat.y, given.y, h, n.y, hit, pos.y, normal.y, #route, route[2].x,
           m.CurSceneData.Width, m:GetAreaType(Vector2.New(1, 1)) == SceneData.AreaTypeEnum.Move,
           m:GetPosPvpState(1, 1), m.m_fFlyDownHeightMaxOffset
  )");
  ASSERT_EQ(results.size(), 13u);
  EXPECT_FLOAT_EQ(results[0].ToFloat(), 5);
  EXPECT_FLOAT_EQ(results[1].ToFloat(), 5);  // 3 + 2.4 reaches the terrain at 5
  EXPECT_FLOAT_EQ(results[2].ToFloat(), 5);
  EXPECT_FLOAT_EQ(results[3].ToFloat(), 1);
  EXPECT_TRUE(results[4].ToBool());
  EXPECT_FLOAT_EQ(results[5].ToFloat(), 29.5f);
  EXPECT_FLOAT_EQ(results[6].ToFloat(), -1);
  EXPECT_EQ(results[7].ToInt32(), 2);
  EXPECT_FLOAT_EQ(results[8].ToFloat(), 30);
  EXPECT_EQ(results[9].ToInt32(), 60);
  EXPECT_TRUE(results[10].ToBool());
  EXPECT_EQ(results[11].ToInt32(), 0);
  EXPECT_FLOAT_EQ(results[12].ToFloat(), 10);
  EXPECT_TRUE(map->GetDoor(4));

  // A script may put a facade of its own in place; native code then uses it.
  state->DoString("BattleMapSupport.Instance = BattleMapSupport.New()");
  EXPECT_NE(BattleMapSupport::Instance().get(), map);
  EXPECT_FALSE(BattleMapSupport::Instance()->GetDoor(4));
}
