#include <gtest/gtest.h>

#include "core/ConstDefine.h"
#include "core/CoreConfigTypes.h"
#include "core/TabBase.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/VariantArgs.h"

namespace {

TEST(ConstDefineTest, EveryMaskIsOneShiftedByItsLayer) {
  using namespace ConstDefine;
  const std::pair<int32_t, int32_t> pairs[] = {
      {Layer::Water, LayerMask::Water},           {Layer::UI, LayerMask::UI},
      {Layer::Terrain, LayerMask::Terrain},       {Layer::Collider, LayerMask::Collider},
      {Layer::Player, LayerMask::Player},         {Layer::Monster, LayerMask::Monster},
      {Layer::Npc, LayerMask::Npc},               {Layer::QuestBlur, LayerMask::QuestBlur},
      {Layer::FirstPersonBus, LayerMask::FirstPersonBus}};
  for (auto [layer, mask] : pairs) EXPECT_EQ(mask, 1 << layer) << layer;
  EXPECT_EQ(Layer::FirstPersonBus, 30);
  EXPECT_EQ(LayerMask::BoxStarEffect, 0x10000000);
  EXPECT_EQ(ConstValue::EffectCount[1], 30);
  EXPECT_EQ(ResourcePaht::NpcGear.size(), 8u);
  EXPECT_EQ(ResourcePaht::InkTexture[5], "GUIResource/UITexture/InkTex/ink6.png");
}

TEST(ConstDefineTest, ScriptsReadAndWriteTheLayerFields) {
  RegisterCoreConfigTypes();
  RegisterCoreConfigTypes();  // twice is harmless
  const engine::ClassInfo* layer = engine::Registry::Get().Find("ConstDefine.Layer");
  const engine::ClassInfo* mask = engine::Registry::Get().Find("ConstDefine.LayerMask");
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(mask, nullptr);
  const engine::FieldInfo* player = layer->FindField("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->flags & engine::LuaWrite);

  engine::VariantResultWriter out;
  player->get(nullptr, out);
  ASSERT_EQ(out.results.size(), 1u);
  EXPECT_EQ(out.results[0].ToInt32(), 14);

  const engine::Variant v(int32_t{21});
  engine::VariantArgReader in(std::span<const engine::Variant>(&v, 1));
  player->set(nullptr, in, 0);
  EXPECT_EQ(ConstDefine::Layer::Player, 21);
  ConstDefine::Layer::Player = 14;

  ASSERT_NE(mask->FindField("Monster"), nullptr);
  const engine::ClassInfo* paths = engine::Registry::Get().Find("ConstDefine.ResourcePaht");
  ASSERT_NE(paths, nullptr);
  const engine::FieldInfo* font = paths->FindField("UIFont1");
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->flags & engine::LuaWrite) << "fixed paths are constants";
  engine::VariantResultWriter fontOut;
  font->get(nullptr, fontOut);
  EXPECT_EQ(fontOut.results.at(0).ToString(), "GUIResource/UIFont/simhei.ttf");
  ASSERT_NE(paths->FindField("InkTexture"), nullptr);

  const engine::ClassInfo& tab = TabBase::StaticClass();
  EXPECT_FALSE(tab.constructors.empty());
  for (const char* m : {"LoadFromText", "LoadText", "DeleteTitle"}) EXPECT_NE(tab.FindMethods(m), nullptr) << m;
  EXPECT_NE(tab.FindField("Id"), nullptr);
  EXPECT_NE(tab.FindField("parentConfig"), nullptr);
}

}  // namespace
