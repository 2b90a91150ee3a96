/*
 * Checks how ResourceManager turns shader names into shaders: a name table leads to an asset in a
 * bundle the tests write, and the engine's own lookup answers for the rest. InitShader comes
 * before FindShader, as it loads the bundle and its variant collection and fills the name and
 * texture tables; running it again drops the cached shaders. The last tests check the static
 * tables and what Lua scripts receive from them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/assets/Bundle.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderVariantCollection.h"
#include "lua/State.h"
#include "resource/ResourceTestSupport.h"
#include "resource/ShaderTables.h"

using engine::Shader;
using restest::ResourceTest;

namespace {

using ShaderLookupTestResource = restest::ResourceTest;  // this file's tests, named after it

// Leaving out the variants makes the bundle incomplete for InitShader. A failing ASSERT_TRUE
// returns from this helper only, so the calling test carries on.
void WriteShaderBundle(const std::string& folder, bool withVariants, const char* blurName) {
  engine::BundleWriter w("shaders.bytes");
  w.AddAsset("ShadersAB/ImageEffect/Blur.shader", std::string(R"({"name": ")") + blurName + R"("})");
  if (withVariants) w.AddAsset("ShadersAB/DefaultShaderVariants.shadervariants", R"({"shaders": []})");
  std::string error;
  ASSERT_TRUE(w.WriteFile(folder + "/shaders.bytes", error)) << error;
}

}  // namespace

TEST_F(ShaderLookupTestResource, ShadersComeFromTheShaderBundleOnceAndOthersFromTheEngine) {
  WriteShaderBundle(PackagePath(""), true, "Hidden/Blur");
  rm->InitShader();
  ASSERT_NE(rm->shaderCache, nullptr);
  ASSERT_NE(rm->defaultShaderVariantCollection, nullptr);
  EXPECT_TRUE(rm->defaultShaderVariantCollection->isWarmedUp());
  EXPECT_EQ(rm->shaderNameCache.size(), 82u);
  EXPECT_EQ(rm->shaderTextureNames.size(), 48u);

  Shader* blur = ResourceManager::FindShader("Hidden/Blur");
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->name(), "Hidden/Blur");
  EXPECT_EQ(ResourceManager::FindShader("Hidden/Blur"), blur);
  // The second lookup came from the cache and did not touch the bundle.
  EXPECT_EQ(rm->shaderBundleLoads, 1);

  // In neither table: the engine answers, every time, and nothing is cached.
  for (int i = 0; i < 2; ++i) {
    Shader* unlit = ResourceManager::FindShader("Unlit/Texture");
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(unlit, Shader::Find("Unlit/Texture"));
  }
  // Listed but not in this bundle: the engine's answer as well.
  EXPECT_EQ(ResourceManager::FindShader("Hidden/Dof"), Shader::Find("Hidden/Dof"));
  // The first lookup of Hidden/Blur and the attempt at Hidden/Dof make 2. The unlisted name never
  // reaches the bundle, and the miss is not cached, which leaves one entry below.
  EXPECT_EQ(rm->shaderBundleLoads, 2);
  EXPECT_EQ(rm->shadersCache.size(), 1u);

  // A new bundle replaces the old one and every cached shader.
  engine::Ref<Shader> old(blur);
  rm->InitShader();
  // The Ref reads as null once its shader is destroyed. The raw `blur` pointer must not be used
  // from here on.
  EXPECT_EQ(old, nullptr);
  Shader* again = ResourceManager::FindShader("Hidden/Blur");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(rm->shaderBundleLoads, 3);
}

TEST_F(ShaderLookupTestResource, AShaderBundleThatIsMissingOrIncompleteIsReported) {
  rm->InitShader();  // no shaders.bytes
  EXPECT_EQ(rm->shaderCache, nullptr);
  EXPECT_TRUE(HasError("shaders.bytes"));
  // A missing bundle does not stop the tables from being filled, unlike the incomplete one below.
  EXPECT_EQ(rm->shaderNameCache.size(), 82u);
  EXPECT_EQ(ResourceManager::FindShader("Hidden/Blur"), nullptr);

  errors.clear();
  WriteShaderBundle(PackagePath(""), false, "Hidden/Blur");
  // The tables still hold the 82 names of the first run, so finding them empty afterwards shows
  // that this run cleared them before it stopped.
  rm->InitShader();
  EXPECT_TRUE(HasError("DefaultShaderVariants"));
  EXPECT_TRUE(rm->shaderNameCache.empty());  // stopped before the tables

  errors.clear();
  rm->AddShaderName("My/Shader", "Assets/ShadersAB/Effect/Mine.shader");
  // The first asset registered for a name wins; the second is refused with an error that names the
  // shader.
  rm->AddShaderName("My/Shader", "Assets/ShadersAB/Effect/Other.shader");
  EXPECT_EQ(rm->shaderNameCache.at("My/Shader"), "Assets/ShadersAB/Effect/Mine.shader");
  EXPECT_TRUE(HasError("My/Shader"));
}

TEST(ShaderLookupTest, EveryNameIsListedOnceWithAnAssetInTheShaderFolder) {
  std::set<std::string> names;
  for (const auto& row : ShaderTables::Names()) {
    EXPECT_TRUE(names.insert(row.shader).second) << row.shader;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the path has this prefix.
    EXPECT_EQ(row.asset.rfind("Assets/ShadersAB/", 0), 0u) << row.shader;
    EXPECT_TRUE(engine::EndsWith(row.asset, ".shader")) << row.shader;
  }
  EXPECT_EQ(names.size(), 82u);
  std::map<std::string, std::vector<std::string>> textures;
  ResourceManager::GetAllShaderTextureNames(textures);
  EXPECT_EQ(textures.size(), 48u);
  EXPECT_EQ(textures.at("Brasko/NST"), (std::vector<std::string>{"_MainTex", "_BumpTex", "_SpecTex"}));
}

TEST(ShaderLookupTest, ScriptsGetTheTextureTableFilledIntoTheOneTheyPass) {
  auto state = lua::State::Create();
  state->Bind();
  // The 48 listed names plus the script's own key make 49, so entries are added to the table
  // passed in without clearing it. Lua counts from 1, which makes nst[3] the third texture.
  EXPECT_TRUE(state->DoString(R"(
    local t = ResourceManager.GetAllShaderTextureNames({ ['My/Shader'] = { '_MainTex' } })
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    local nst = t['Brasko/NST']
    return n == 49 and t['My/Shader'][1] == '_MainTex' and #nst == 3 and nst[3] == '_SpecTex'
  )")[0].ToBool());
  // Without an argument the call supplies a table of its own.
  EXPECT_TRUE(state->DoString("return #ResourceManager.GetAllShaderTextureNames()['Standard'] == 1")[0].ToBool());
}
