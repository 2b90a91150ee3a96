/*
 * Publishes the shared constants to the scripts by filling three static class records. Layers,
 * masks and the two path lists become fields that read and write the C++ variables directly; the
 * single paths become read-only properties. ReflectConstDefine runs both registrations, and a
 * member that is not listed in them does not reach the scripts through this code.
 */
#include "core/ConstDefine.h"

#include "core/CoreModule.h"
#include "engine/core/Reflect.h"

namespace {

// Static fields go straight into the class record (the same record Reflect<T>::StaticField fills).
template <class V>
void AddStaticField(engine::ClassInfo& cls, const char* name, V* variable) {
  engine::FieldInfo f;
  f.name = name;
  f.type = engine::ArgTraits<V>::Desc();
  f.flags = engine::LuaRead | engine::LuaWrite | engine::MemberFlags::Static;
  // The accessors keep the variable's address, so it must have static storage. A read gives the
  // value at that moment, and a script's write is seen by C++ code at once. The object pointer is
  // unused because the field is static.
  f.get = [variable](void*, engine::ResultWriter& w) { engine::ArgTraits<V>::Write(w, *variable); };
  f.set = [variable](void*, engine::ArgReader& r, int i) { *variable = engine::ArgTraits<V>::Read(r, i); };
  cls.AddField(std::move(f));
}

// No setter is installed, which makes the entry read-only. The getter keeps the pointer and not a
// copy of the text, so the value must outlive the class record, as a string literal does.
void AddStaticConstant(engine::ClassInfo& cls, const char* name, const char* value) {
  engine::FieldInfo f;
  f.name = name;
  f.type = engine::ArgTraits<std::string>::Desc();
  f.flags = engine::LuaRead | engine::MemberFlags::Static | engine::IsProperty;
  f.get = [value](void*, engine::ResultWriter& w) { w.WriteString(value); };
  cls.AddField(std::move(f));
}

void RegisterLayers() {
  using ConstDefine::Layer;
  using ConstDefine::LayerMask;
  engine::ClassInfo& layer = engine::DeclareStaticClass("ConstDefine.Layer");
  engine::ClassInfo& mask = engine::DeclareStaticClass("ConstDefine.LayerMask");
// One line registers a layer and its mask under the same script name, and a name missing from
// either struct does not compile. They stay two variables: a script that sets Layer.Water to 6
// leaves LayerMask.Water at 16.
#define MM_LAYER(name)                           \
  AddStaticField(layer, #name, &Layer::name);    \
  AddStaticField(mask, #name, &LayerMask::name);
  MM_LAYER(Water)
  MM_LAYER(UI)
  MM_LAYER(Terrain)
  MM_LAYER(Collider)
  MM_LAYER(TreeFar)
  MM_LAYER(TreeNear)
  MM_LAYER(BuildFar)
  MM_LAYER(BuildNear)
  MM_LAYER(Player)
  MM_LAYER(EffectNear)
  MM_LAYER(EffectFar)
  MM_LAYER(Effect)
  MM_LAYER(Sky)
  MM_LAYER(Monster)
  MM_LAYER(TerrainBuilding)
  MM_LAYER(VolumeFog)
  MM_LAYER(TreasureFlag)
  MM_LAYER(EffectBlend)
  MM_LAYER(RealTimeLight)
  MM_LAYER(UIEffect)
  MM_LAYER(BuildVeryFar)
  MM_LAYER(Npc)
  MM_LAYER(BoxStarEffect)
  MM_LAYER(QuestBlur)
  MM_LAYER(FirstPersonBus)
#undef MM_LAYER
}

void RegisterResourcePaths() {
  using ConstDefine::ResourcePaht;
  engine::ClassInfo& paths = engine::DeclareStaticClass("ConstDefine.ResourcePaht");
  // Fixed paths are read-only; the two lists are fields.
#define MM_PATH(name) AddStaticConstant(paths, #name, ResourcePaht::name);
  // The member's own name becomes the script name, so renaming a member also renames it for the
  // scripts.
  MM_PATH(UIEmptyAtlas)
  MM_PATH(UIExpressionAtlas)
  MM_PATH(UIProfessionAtlas)
  MM_PATH(UICommonAtlas)
  MM_PATH(UIOverseasAtlas)
  MM_PATH(UIFont1)
  MM_PATH(UIFont2)
  MM_PATH(UIFont3)
  MM_PATH(UISinglePrefab)
  MM_PATH(UIDoublePrefab)
  MM_PATH(UIExpPrefab)
  MM_PATH(LoadingBaseBg)
  MM_PATH(LoadingEffect)
  MM_PATH(qwUIBattlePc)
  MM_PATH(HpFriendTexture)
  MM_PATH(HpEnemyTexture)
  MM_PATH(HpShieldTexture)
  MM_PATH(HpBackTexture)
  MM_PATH(ComboPointBackTexture)
  MM_PATH(ComboPointFrontTexture)
  MM_PATH(ComboPointEneryTexture)
  MM_PATH(DkEnergyPointTexture)
  MM_PATH(DkEnergyFullEffect)
  MM_PATH(ObjectNpcIcon)
  MM_PATH(QuestNpcIconAccept)
  MM_PATH(QuestNpcIconFinish)
  MM_PATH(QuestNpcIconFinishGrey)
  MM_PATH(QuestNpcIconAcceptRed)
  MM_PATH(BubbleRect)
  MM_PATH(CampTexture1)
  MM_PATH(CampTexture2)
  MM_PATH(HardMonsterIcon)
  MM_PATH(BossIcon)
  MM_PATH(WorldBossIcon)
  MM_PATH(TimerTexture)
  MM_PATH(BoxStarPointLightFolder)
  MM_PATH(BoxStarPrefab)
  MM_PATH(LowModelMaterialPath)
  MM_PATH(LowModelShader)
  MM_PATH(TreasureFlagPath)
  MM_PATH(BodyEffectPath)
  MM_PATH(PromptGatherFlag)
  MM_PATH(HorseEffect)
  MM_PATH(BitPlaneEffect)
  MM_PATH(FlyBombCircle)
  MM_PATH(OldPhotoMask)
#undef MM_PATH
  AddStaticField(paths, "InkTexture", &ResourcePaht::InkTexture);
  // The lists are passed as variables, so a script may assign a whole new list.
  AddStaticField(paths, "NpcGear", &ResourcePaht::NpcGear);
}

}  // namespace

// ConstDefine.Layer, ConstDefine.LayerMask and ConstDefine.ResourcePaht as scripts read them.
void ReflectConstDefine() {
  RegisterLayers();
  RegisterResourcePaths();
}
