/*
 * Checks that scripts can reach the resource classes: first the registered names of methods,
 * fields and enums, then real Lua code run against the manager. A renamed or dropped registration
 * fails here by its name instead of later in a script.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/ClassInfo.h"
#include "lua/State.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourceTestSupport.h"

using ResourceRegistrationTestResource = restest::ResourceTest;  // this file's tests, named after it

using restest::ResourceTest;

TEST(ResourceRegistrationTest, ScriptsReachTheManagerAndTheIndexByTheirNames) {
  const engine::ClassInfo& rm = ResourceManager::StaticClass();
  const auto* loads = rm.FindMethods("Load");
  ASSERT_NE(loads, nullptr);
  // Load is registered once per overload, so adding or dropping one changes this 4.
  EXPECT_EQ(loads->size(), 4u);
  for (const char* m : {"LoadNow", "ReleaseRes", "ReleaseAll", "OnFixReleaseAll", "PreLoadRes", "PreCacheBundle",
                        "FindShader", "InitShader", "GetResoucePath", "IsResInCache", "LoadFromCache", "IsWorking"})
    EXPECT_NE(rm.FindMethods(m), nullptr) << m;
  for (const char* f : {"Instance", "IsInGame", "ResVersion", "ChangeScene", "CutScenePreLoad", "IsLoadingLevel",
                        "MaxLoadingCount"})
    EXPECT_NE(rm.FindField(f), nullptr) << f;
  EXPECT_NE(ResourceTab::StaticClass().FindField("AssetBundlePath"), nullptr);
  EXPECT_NE(ResourceConfig::StaticClass().FindMethods("GetTab"), nullptr);
  EXPECT_NE(engine::Registry::Get().FindEnum("LoadCachType"), nullptr);
  EXPECT_NE(engine::Registry::Get().FindEnum("LoadModelType"), nullptr);
}

TEST_F(ResourceRegistrationTestResource, ScriptsReadAndWriteTheModelMemoryTable) {
  auto state = lua::State::Create();
  state->Bind();
  rm->modelMemPath["role/hero"] = LoadModelType::RoleForce;
  // next(t, next(t)) asks for the key after the first; nil means the table holds exactly one
  // entry.
  EXPECT_TRUE(state->DoString(R"(
    local t = ResourceManager.Instance.modelMemPath
    return t['role/hero'] == LoadModelType.RoleForce and next(t, next(t)) == nil
  )")[0].ToBool());
  // Assigning a Lua table replaces the whole map, so role/hero is gone afterwards; the plain
  // number 4 is accepted for the enum and reads back as Other.
  state->DoString("ResourceManager.Instance.modelMemPath = { ['ui/bag'] = LoadModelType.UI, ['fx/hit'] = 4 }");
  EXPECT_EQ(rm->modelMemPath,
            (std::map<std::string, LoadModelType>{{"ui/bag", LoadModelType::UI}, {"fx/hit", LoadModelType::Other}}));
}

TEST_F(ResourceRegistrationTestResource, ScriptsAskAResourcesFileOnTheInstanceAndOnTheClass) {
  auto state = lua::State::Create();
  state->Bind();
  const std::string expected = ResourceManager::GetResoucePath("ui/bag.bytes");
  ASSERT_FALSE(expected.empty());
  // The colon form passes the instance as an extra first argument and the dot form does not; both
  // must give the path that C++ gets.
  lua::Results r = state->DoString(R"(
    return ResourceManager.Instance:GetResoucePath('ui/bag.bytes'), ResourceManager.GetResoucePath('ui/bag.bytes')
  )");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].ToString(), expected);
  EXPECT_EQ(r[1].ToString(), expected);
}
