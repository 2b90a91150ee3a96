/*
 * Holds shared numbers, layer tables, resource paths, text keys and enums, with no logic of its
 * own. The constexpr members are fixed when the program is built. The static inline ones are
 * single variables shared by every source file that includes this header, so a write in one place
 * is seen in all of them. Nothing here guards such writes against other threads. ConstDefine.cpp
 * registers Layer, LayerMask and ResourcePaht for the scripts, by member name.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Constants that several subsystems share. The layers, masks, counts and the two path lists
// are static fields (scripts may overwrite the layers, masks and paths); the rest is fixed.
namespace ConstDefine {

// The engine layer of each kind of scene object.
struct Layer {
  // A layer number is a bit position, to be shifted into a mask before it is used as one: layer 4
  // is mask 16, while the number 4 taken as a mask would mean layer 2.
  static inline int32_t Water = 4;
  static inline int32_t UI = 5;
  // The numbers 6 and 7 are not named here; from 8 to 30 they run without a gap.
  static inline int32_t Terrain = 8;
  static inline int32_t Collider = 9;
  static inline int32_t TreeFar = 10;
  static inline int32_t TreeNear = 11;
  static inline int32_t BuildFar = 12;
  static inline int32_t BuildNear = 13;
  static inline int32_t Player = 14;
  static inline int32_t EffectNear = 15;
  static inline int32_t EffectFar = 16;
  static inline int32_t Effect = 17;
  static inline int32_t Sky = 18;
  static inline int32_t Monster = 19;
  static inline int32_t TerrainBuilding = 20;
  static inline int32_t VolumeFog = 21;
  static inline int32_t TreasureFlag = 22;
  static inline int32_t EffectBlend = 23;
  static inline int32_t RealTimeLight = 24;
  static inline int32_t UIEffect = 25;
  static inline int32_t BuildVeryFar = 26;
  static inline int32_t Npc = 27;
  static inline int32_t BoxStarEffect = 28;
  static inline int32_t QuestBlur = 29;
  // The highest number whose mask is still positive in an int32_t; bit 31 is the sign bit.
  static inline int32_t FirstPersonBus = 30;
};

// 1 << layer for each layer above; rays and shape casts use these.
struct LayerMask {
  // The shifts are written out and not computed from Layer, so a changed layer number has to be
  // changed here as well. Because these are variables, overwriting a Layer field at run time does
  // not update its mask either.
  static inline int32_t Water = 1 << 4;
  static inline int32_t UI = 1 << 5;
  // Masks are joined with a bitwise or: Terrain | Collider is 256 + 512 = 768 and covers both
  // layers. Adding a mask that is already included would carry into another bit, which the bitwise
  // or avoids.
  static inline int32_t Terrain = 1 << 8;
  static inline int32_t Collider = 1 << 9;
  static inline int32_t TreeFar = 1 << 10;
  static inline int32_t TreeNear = 1 << 11;
  static inline int32_t BuildFar = 1 << 12;
  static inline int32_t BuildNear = 1 << 13;
  static inline int32_t Player = 1 << 14;
  static inline int32_t EffectNear = 1 << 15;
  static inline int32_t EffectFar = 1 << 16;
  static inline int32_t Effect = 1 << 17;
  static inline int32_t Sky = 1 << 18;
  static inline int32_t Monster = 1 << 19;
  static inline int32_t TerrainBuilding = 1 << 20;
  static inline int32_t VolumeFog = 1 << 21;
  static inline int32_t TreasureFlag = 1 << 22;
  static inline int32_t EffectBlend = 1 << 23;
  static inline int32_t RealTimeLight = 1 << 24;
  static inline int32_t UIEffect = 1 << 25;
  static inline int32_t BuildVeryFar = 1 << 26;
  static inline int32_t Npc = 1 << 27;
  static inline int32_t BoxStarEffect = 1 << 28;
  static inline int32_t QuestBlur = 1 << 29;
  // 1 << 30 is 1073741824, so even all the masks above joined together stay a positive int32_t.
  static inline int32_t FirstPersonBus = 1 << 30;
};

// Fixed tuning numbers, followed by two lists and a count that can be changed at run time. The
// types carry no units, so code that mixes these values has to keep the units consistent itself.
struct ConstValue {
  static constexpr float SendMoveDataSpaceTime = 0.3f;
  // Equal to SendMoveDataSpaceTime but independent of it: changing one leaves the other at 0.3.
  static constexpr float SetMoveDataSpaceTime = 0.3f;
  static constexpr float TeleportMoveDataSpaceTime = 1.0f;
  static constexpr float DropStepOffset = 1.2f;
  static constexpr float FlyStepOffset = 0.3f;
  // About the cosine of 45 degrees (0.7071). A cosine grows as the angle shrinks, so raising this
  // number describes a narrower angle: 0.866 would be about 30 degrees.
  static constexpr float MoveAngleCos = 0.707f;
  // Negative, while DropStartSpeed and GravitationalAcceleration are positive, so the three only
  // fit together in one sign convention. Adding 15 * t to -7 reaches zero at t = 7 / 15, about
  // 0.47.
  static constexpr float JumpStartSpeed = -7.0f;
  static constexpr float DropStartSpeed = 5.0f;
  static constexpr float GravitationalAcceleration = 15.0f;
  static constexpr float RotationMinAngle = 10.0f;
  static constexpr float FlyMaxRadius = 6.0f;
  static constexpr float FlyToGroundHeight = 5.0f;
  static constexpr float BusAngleOffset = 15.0f;
  static constexpr float LandFlyRideOffsetGround = 1.0f;
  static constexpr float LandFlyRideOpenFlyStateTime = 0.25f;
  // Both fly speeds are positive, so unlike JumpStartSpeed they do not carry a direction; the code
  // using them has to supply it. A height of 3 takes 3 / 5 = 0.6 at this speed and 3 / 8 = 0.375
  // at flyDownSpeed.
  static constexpr float flyUpSpeed = 5.0f;
  static constexpr float flyDownSpeed = 8.0f;
  static constexpr float flyHeight = 3.0f;
  // Being constexpr, it can serve as an array bound or a template argument.
  static constexpr int32_t ComboTypeCount = 2;
  static constexpr int32_t SpeedBuffId = 2000;
  static constexpr float AudioMinDistance = 30.0f;
  static constexpr float AudioMaxDistance = 50.0f;
  static constexpr int32_t BubbleFontStyle = 9;
  static constexpr float BubbleEmotionInterval = 0.2f;

  // Other players shown at the low, middle and high quality steps.
  static inline std::vector<int32_t> RoleCount = {11, 21, 31};
  // Effect budgets of the three effect-quality steps, indexed by the stored "EffectCount".
  static inline std::vector<int32_t> EffectCount = {15, 30, 70};
  // A variable, unlike the constexpr numbers above: it cannot size a plain array, and a copy taken
  // earlier does not follow a later change.
  static inline int32_t profressionCount = 99;
};

// The single paths are string literals, which live as long as the program; the script getters in
// ConstDefine.cpp rely on that because they keep only the pointer. A path added here reaches the
// scripts only when it is also listed there.
struct ResourcePaht {
  static constexpr const char* UIEmptyAtlas = "GUIResource/UIAtlas/empty.prefab";
  static constexpr const char* UIExpressionAtlas = "GUIResource/UIAtlas/expression.prefab";
  static constexpr const char* UIProfessionAtlas = "GUIResource/UIAtlas/UIJobicon/JobiconAtlas.prefab";
  static constexpr const char* UICommonAtlas = "GUIResource/UIAtlas/UICommon/CommonAtlas.prefab";
  static constexpr const char* UIOverseasAtlas = "GUIResource/UIAtlas/UIOverseas/UIOverseas.prefab";
  static constexpr const char* UIFont1 = "GUIResource/UIFont/simhei.ttf";
  static constexpr const char* UIFont2 = "GUIResource/UIFont/HYA0GJM_0.TTF";
  static constexpr const char* UIFont3 = "GUIResource/UIFont/hurt.ttf";
  static constexpr const char* UISinglePrefab = "GUIResource/UIPrefab/singleLabel.prefab";
  static constexpr const char* UIDoublePrefab = "GUIResource/UIPrefab/doubleLabel.prefab";
  static constexpr const char* UIExpPrefab = "GUIResource/UIPrefab/ExpLabel.prefab";
  static constexpr const char* LoadingBaseBg = "GUIResource/UITexture/Loading/loading_base.png";
  static constexpr const char* LoadingEffect = "Prefab/Effect/UI_tongyong_2/loading_eff.prefab";
  // The battle panel of the PC assistant.
  static constexpr const char* qwUIBattlePc = "GUIResource/UIPanel/UIBattle/UIBattlePC.prefab";
  // Entry i is ink(i + 1), so the valid indexes are 0 to 5. Scripts may assign another list, so
  // code that picks an entry should go by the current size and not by six.
  static inline std::vector<std::string> InkTexture = {
      "GUIResource/UITexture/InkTex/ink1.png", "GUIResource/UITexture/InkTex/ink2.png",
      "GUIResource/UITexture/InkTex/ink3.png", "GUIResource/UITexture/InkTex/ink4.png",
      "GUIResource/UITexture/InkTex/ink5.png", "GUIResource/UITexture/InkTex/ink6.png",
  };
  // Indexed by a gather-flag type minus 1.
  static inline std::vector<std::string> NpcGear = {
      "Prefab/Effect/effect_gongneng/ui_chilun.prefab", "", "", "", "", "", "", "",
  };
  static constexpr const char* HpFriendTexture = "GUIResource/UITexture/HeadName/hpfriend.png";
  static constexpr const char* HpEnemyTexture = "GUIResource/UITexture/HeadName/hp.png";
  static constexpr const char* HpShieldTexture = "GUIResource/UITexture/HeadName/hpshield.png";
  static constexpr const char* HpBackTexture = "GUIResource/UITexture/HeadName/hp_bg.png";
  static constexpr const char* ComboPointBackTexture = "GUIResource/UITexture/HeadName/combo_back.png";
  static constexpr const char* ComboPointFrontTexture = "GUIResource/UITexture/HeadName/combo_front.png";
  static constexpr const char* ComboPointEneryTexture = "GUIResource/UITexture/HeadName/combo_enery.png";
  static constexpr const char* DkEnergyPointTexture = "GUIResource/UITexture/HeadName/icon_engrave.png";
  static constexpr const char* DkEnergyFullEffect = "Prefab/Effect/C_siqi/siqi_ui_shuaxin.prefab";
  static constexpr const char* ObjectNpcIcon = "GUIResource/UITexture/HeadName/obj.png";
  static constexpr const char* QuestNpcIconAccept = "GUIResource/UITexture/HeadName/accept.png";
  static constexpr const char* QuestNpcIconFinish = "GUIResource/UITexture/HeadName/finish.png";
  static constexpr const char* QuestNpcIconFinishGrey = "GUIResource/UITexture/HeadName/finishgrey.png";
  static constexpr const char* QuestNpcIconAcceptRed = "GUIResource/UITexture/HeadName/accept_red.png";
  static constexpr const char* BubbleRect = "GUIResource/UITexture/HeadName/bubble.png";
  static constexpr const char* CampTexture1 = "GUIResource/UITexture/HeadName/redflag.png";
  static constexpr const char* CampTexture2 = "GUIResource/UITexture/HeadName/blueflag.png";
  static constexpr const char* HardMonsterIcon = "GUIResource/UITexture/Head/Icon_normal.png";
  static constexpr const char* BossIcon = "GUIResource/UITexture/Head/Icon_hard.png";
  static constexpr const char* WorldBossIcon = "GUIResource/UITexture/Head/Icon_Boss.png";
  static constexpr const char* TimerTexture = "GUIResource/UITexture/HeadName/timer.png";
  // A folder with no slash at its end: a caller has to add the slash and the file name.
  static constexpr const char* BoxStarPointLightFolder = "GUIResource/UITexture/BoxStar";
  static constexpr const char* BoxStarPrefab = "Prefab/Effect/UI_tongyong/liumangxing/ZC_kaibaoxiang01.prefab";
  static constexpr const char* LowModelMaterialPath = "Material/low.mat";
  static constexpr const char* LowModelShader = "Brasko/Monster";  // a shader name
  static constexpr const char* TreasureFlagPath = "Prefab/Effect/tongyong/qizi.prefab";
  static constexpr const char* BodyEffectPath = "Prefab/Effect/tongyong/Effect_wuti_tx.prefab";
  static constexpr const char* PromptGatherFlag = "Prefab/Effect/tongyong/Effect_cj_xinshouzhiyin_green.prefab";
  static constexpr const char* HorseEffect = "Prefab/Effect/effect_gongneng/zuoqi_shangxia.prefab";
  static constexpr const char* BitPlaneEffect = "Prefab/Effect/tongyong/sence/Effect_screen.prefab";
  // The same prefab as BitPlaneEffect, kept as its own constant so that either path can change
  // alone.
  static constexpr const char* FlyBombCircle = "Prefab/Effect/tongyong/sence/Effect_screen.prefab";
  static constexpr const char* OldPhotoMask = "GUIResource/UITexture/ImageEffect/OldphotoMask.png";
};

// Text keys of the start-up and patch screens.
struct LanguageKeys {
  // Each value repeats its member's name. It is a key and not the displayed wording, so a changed
  // value needs an entry of the same name in the texts it is looked up in.
  static constexpr const char* FixCopy = "FixCopy";
  static constexpr const char* FixDownLoad = "FixDownLoad";
  static constexpr const char* GameVersion = "GameVersion";
  static constexpr const char* CurGameVersion = "CurGameVersion";
  static constexpr const char* DownLoad = "DownLoad";
  static constexpr const char* GameStarting = "GameStarting";
  static constexpr const char* GameCopying = "GameCopying";
  static constexpr const char* GameLoadingLevel = "GameLoadingLevel";
  static constexpr const char* CheckingNewVersion = "CheckingNewVersion";
  static constexpr const char* Downloading = "Downloading";
};

struct Net {
  static constexpr int32_t SOCK_SELECT_TIMEOUT = 30000;
  static constexpr int32_t SOCK_THREAD_TIMER = 30;
  // 32768 is 2 to the power 15, one more than an int16_t can hold, so a length that may reach it
  // needs an unsigned or wider type.
  static constexpr int32_t PACKET_MAX_LEN = 32768;
  // One 128th of PACKET_MAX_LEN: a buffer of this size reaches the maximum after seven doublings.
  static constexpr int32_t PACKET_DEFAULT_LEN = 256;
  static constexpr int32_t PACKET_PERFRAME_COUNT = 32;
};

// The numbers are written out, so inserting a name does not shift the others. A cast from any
// int32_t is well defined, even for a number without a name, so a switch over it needs a default
// case.
enum class NpcType : int32_t { None = 0, Npc = 1, Monster = 2, Object = 3, Teleport = 4 };

// Value-initialised variables hold eMap_None, as its number is 0.
enum class eMapType : int32_t { eMap_None = 0, eMap_World = 1, eMap_Duplicate = 2 };

}  // namespace ConstDefine
