/*
 * Checks the layer, mask and path constants, first in C++ and then through Lua scripts that reach
 * the same variables. The script test registers the core types, binds a new Lua state and
 * evaluates expressions in it. A script's write changes C++ statics that outlive the state, so the
 * test puts each changed value back itself. It ends with the reflected members of TabBase.
 */
#include <gtest/gtest.h>

#include "core/ConstDefine.h"
#include "core/CoreModule.h"
#include "core/TabBase.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/VariantArgs.h"
#include "lua/State.h"

namespace {

TEST(ConstDefineTest, EveryMaskIsOneShiftedByItsLayer) {
  using namespace ConstDefine;
  const std::pair<int32_t, int32_t> pairs[] = {
      {Layer::Water, LayerMask::Water},           {Layer::UI, LayerMask::UI},
      {Layer::Terrain, LayerMask::Terrain},       {Layer::Collider, LayerMask::Collider},
      {Layer::Player, LayerMask::Player},         {Layer::Monster, LayerMask::Monster},
      {Layer::Npc, LayerMask::Npc},               {Layer::QuestBlur, LayerMask::QuestBlur},
      {Layer::FirstPersonBus, LayerMask::FirstPersonBus}};
  // Layer and mask are separate numbers, so changing one without the other fails here; Player, for
  // example, is layer 14 with mask 1 << 14.
  for (auto [layer, mask] : pairs) EXPECT_EQ(mask, 1 << layer) << layer;
  EXPECT_EQ(Layer::FirstPersonBus, 30);
  EXPECT_EQ(LayerMask::BoxStarEffect, 0x10000000);
  EXPECT_EQ(ConstValue::EffectCount[1], 30);
  EXPECT_EQ(ResourcePaht::NpcGear.size(), 8u);
  EXPECT_EQ(ResourcePaht::InkTexture[5], "GUIResource/UITexture/InkTex/ink6.png");
}

TEST(ConstDefineTest, ScriptsReadAndWriteTheLayerFieldsAsTheyWriteThem) {
  RegisterCoreTypes();
  RegisterCoreTypes();  // twice is harmless
  auto state = lua::State::Create();
  state->Bind();
  auto eval = [&](const std::string& expr) { return state->DoString("return " + expr)[0]; };
  EXPECT_EQ(eval("ConstDefine.Layer.Player").ToInt32(), 14);
  EXPECT_EQ(eval("ConstDefine.LayerMask.Monster").ToInt32(), 0x80000);
  EXPECT_EQ(eval("ConstDefine.ResourcePaht.UIFont1").ToString(), "GUIResource/UIFont/simhei.ttf");
  // Lua counts from 1, so InkTexture[1] is ink1, while index 5 in C++ is ink6.
  EXPECT_EQ(eval("ConstDefine.ResourcePaht.InkTexture[1]").ToString(), "GUIResource/UITexture/InkTex/ink1.png");
  EXPECT_EQ(eval("#ConstDefine.ResourcePaht.NpcGear").ToInt32(), 8);

  state->DoString("ConstDefine.Layer.Player = 21");
  EXPECT_EQ(ConstDefine::Layer::Player, 21);
  // Other tests in the same process see this static, so the old number must return.
  ConstDefine::Layer::Player = 14;
  // The script replaces the entire list, so a full copy is needed to restore it.
  const std::vector<std::string> saved = ConstDefine::ResourcePaht::InkTexture;
  state->DoString("ConstDefine.ResourcePaht.InkTexture = {'a.png'}");
  EXPECT_EQ(ConstDefine::ResourcePaht::InkTexture, std::vector<std::string>{"a.png"});
  ConstDefine::ResourcePaht::InkTexture = saved;
  // Fixed paths are constants.
  EXPECT_THROW(state->DoString("ConstDefine.ResourcePaht.UIFont1 = 'x.ttf'"), lua::LuaError);
  EXPECT_EQ(eval("ConstDefine.ResourcePaht.UIFont1").ToString(), "GUIResource/UIFont/simhei.ttf");

  const engine::ClassInfo& tab = TabBase::StaticClass();
  EXPECT_FALSE(tab.constructors.empty());
  for (const char* m : {"LoadFromText", "LoadText", "DeleteTitle"}) EXPECT_NE(tab.FindMethods(m), nullptr) << m;
  EXPECT_NE(tab.FindField("Id"), nullptr);
  EXPECT_NE(tab.FindField("parentConfig"), nullptr);
}

}  // namespace
