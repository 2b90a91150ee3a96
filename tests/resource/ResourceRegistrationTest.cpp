#include <gtest/gtest.h>

#include "engine/reflect/ClassInfo.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourceRegistration.h"

TEST(ResourceRegistrationTest, ScriptsReachTheManagerAndTheIndexByTheirNames) {
  RegisterResourceTypes();
  RegisterResourceTypes();  // a second call changes nothing
  const engine::ClassInfo& rm = ResourceManager::StaticClass();
  const auto* loads = rm.FindMethods("Load");
  ASSERT_NE(loads, nullptr);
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
