/*
 * Keeps the player's graphics, display and volume choices in Prefs, mirrors the often-read ones in
 * the shared state S(), and passes them to the engine and the sound, scene and resource managers.
 * Start-up records the screen size and memory class, then applies what is stored and fills the
 * mirrors. A change goes the same way: the setters write Prefs first, re-read the mirrors from
 * there, and then apply the result. Some getters read Prefs afresh while others rely on the
 * mirrors, so code that writes a mirrored key must refresh the mirrors too. The last function
 * exposes the settings and the platform budgets to scripts.
 */
#include "presentation/SystemSetting.h"

#include <algorithm>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "platform/AndroidSDK.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/PlatformSettingConfig.h"
#include "presentation/SoundManager.h"
#include "resource/ResourceManager.h"
#include "scene/SceneManager.h"

using engine::Prefs;

namespace {

// The test against this is strict, so a device reporting exactly 2048 does not count as high
// memory.
constexpr int32_t kHighMemMb = 2048;
constexpr int32_t kDefaultPlayerCount = 20;
// An index into ConstValue::EffectCount, not a number of effects; EffectCap turns it into the cap.
constexpr int32_t kDefaultEffectIndex = 1;
constexpr int32_t kDefaultSceneView = 2;
constexpr int32_t kDefaultResolution = 2;
// Stands in for a cap from the table, and is far above what a scene would reach, so effects are in
// practice unlimited.
constexpr int32_t kEditorEffectCount = 100000;

int32_t OnOff(bool on) { return on ? 1 : 0; }

}  // namespace

// HasKey separates "never set" from "switched off": a missing key gives the caller's default,
// while a stored 0 gives false even where the default is true. Any stored value above 0 counts as
// on, and a negative one as off.
bool SystemSetting::StoredSwitch(const char* key, bool absent) {
  return Prefs::HasKey(key) ? Prefs::GetInt(key) > 0 : absent;
}

// Turns the stored choice into the number of effects allowed. The valid range follows the size of
// the table, so an index left in Prefs that no longer fits, such as -1 or 3 with three entries, is
// logged and replaced by 1 instead of reading outside the vector. The stored value itself is not
// corrected, so the warning returns at each refresh.
int32_t SystemSetting::EffectCap(int32_t index) {
  const std::vector<int32_t>& caps = ConstDefine::ConstValue::EffectCount;
  if (index < 0 || index >= static_cast<int32_t>(caps.size())) {
    LogManager::LogWarning("SystemSetting: stored EffectCount " + std::to_string(index) + " is not 0, 1 or 2; using 1");
    index = kDefaultEffectIndex;
  }
  return caps[static_cast<std::size_t>(index)];
}

// --- start-up ---

void SystemSetting::InitGame() {
  // Read before any stored resolution is applied below, so that these hold the size the screen had
  // at launch.
  S().MaxWidth = engine::Screen::width();
  S().MaxHeight = engine::Screen::height();
  CheckIsHighMem();
  // When RecommendSetting returns true, the stored settings are not applied from here;
  // InitGameFunction is the path for a false result.
  if (!RecommendSetting()) InitGameFunction();
}

void SystemSetting::InitGameFunction() {
  SetResolution();
  SetFPS();
  // Each level is set only if its key exists, so on a first run SoundManager keeps its own
  // defaults instead of taking the 0 that a missing float would give. The overall level goes first
  // and the separate ones after it, so the separately stored levels have the last word.
  if (const std::shared_ptr<SoundManager>& sound = SoundManager::Instance()) {
    if (Prefs::HasKey("AllVolume")) sound->set_AllVolume(Prefs::GetFloat("AllVolume"));
    if (Prefs::HasKey("BGMVolume")) sound->set_BGMVolume(Prefs::GetFloat("BGMVolume"));
    if (Prefs::HasKey("SFXVolume")) sound->set_SFXVolume(Prefs::GetFloat("SFXVolume"));
    if (Prefs::HasKey("UIVolume")) sound->set_UIVolume(Prefs::GetFloat("UIVolume"));
  }
  RefreshCaches();
  S().frameWhenAfterInit = engine::Time::frameCount();
  InitVisableConfig();
}

// Re-reads the mirrored quality settings from Prefs. It must follow every write to these keys, or
// S() keeps the old values. playerCount holds the stored number as it is, while effectCount holds
// the cap looked up from the stored index.
void SystemSetting::RefreshCaches() {
  State& s = S();
  s.playerQulity = StoredSwitch("PlayerQulity", true);
  s.effectQulity = StoredSwitch("EffectQulity", true);
  s.UIeffectQulity = StoredSwitch("UIEffectQulity", true);
  s.playerCount = Prefs::GetInt("PlayerCount", kDefaultPlayerCount);
  s.effectCount = EffectCap(Prefs::GetInt("EffectCount", kDefaultEffectIndex));
  s.sceneView = Prefs::GetInt("SceneView", kDefaultSceneView);
}

// Refills the display switches, each on unless stored as off. Some keys and fields differ in name:
// "SelfHeadName" feeds showSelfTitle, "OtherHeadName" feeds showOtherTitle and "SelfGuardBubble"
// feeds showGuardBubble. The defaults here must match those in the getters below, or the mirror
// and the getter would disagree while a key is absent.
void SystemSetting::InitVisableConfig() {
  State& s = S();
  s.showSelfName = StoredSwitch("SelfName", true);
  s.showSelfGuildName = StoredSwitch("SelfGuildName", true);
  s.showSelfTitle = StoredSwitch("SelfHeadName", true);
  s.showSelfGuardModel = StoredSwitch("SelfGuardModel", true);
  s.showSelfGuardName = StoredSwitch("SelfGuardName", true);
  s.showGuardBubble = StoredSwitch("SelfGuardBubble", true);
  s.showOtherGuildName = StoredSwitch("OtherGuildName", true);
  s.showOtherTitle = StoredSwitch("OtherHeadName", true);
  s.showOtherGuardModel = StoredSwitch("OtherGuardModel", true);
  s.showOtherGuardName = StoredSwitch("OtherGuardName", true);
  s.cameraAutoFollow = StoredSwitch("AutoCameraFollow", true);
  s.showWatchModel = StoredSwitch("WatchModel", true);
  s.openPlayerVoice = StoredSwitch("PlayerVoice", true);
  s.openTeamInvite = StoredSwitch("TeamInvite", true);
}

void SystemSetting::CheckIsHighMem() {
  // Only an Android phone has the Java side that knows the memory; elsewhere the engine does.
  const int32_t mb = AndroidSDK::OnAndroid() ? AndroidSDK::Instance().GetAndroidRAM() : engine::SystemInfo::systemMemorySize();
  S().IsHighMem = mb > kHighMemMb;
  LogManager::Log(std::string("IsHighMem: ") + (S().IsHighMem ? "True" : "False"));
}

// Picks the budget row for this device. It reads IsHighMem, so CheckIsHighMem has to run first.
// Without a loaded config the built-in row for the same memory class is used, so the later steps
// still have a row.
void SystemSetting::InitPlatformSetting() {
  const PlatformSettingConfig* config = PlatformSettingConfig::Instance.get();
  if (config) {
    S().CurPlatformSettingTab = config->GetCurPlatformSetting(S().IsHighMem);
  } else {
    LogManager::LogError(std::string(PlatformSettingConfig::kFile) + " is not loaded; using the built-in budgets");
    S().CurPlatformSettingTab = PlatformSettingTab::BuiltIn(S().IsHighMem);
  }
  // The loading limit is copied into the manager once, here; changing the row afterwards does not
  // alter it. If the manager does not exist yet, the copy is skipped.
  if (ResourceManager* resources = ResourceManager::Instance.get())
    resources->MaxLoadingCount = S().CurPlatformSettingTab->LoadingCount;
}

// Uses the high-memory row whatever the machine reports, and leaves S().IsHighMem as it was. The
// raised effect cap lives in the mirror alone, so a later RefreshCaches puts the stored one back.
void SystemSetting::InitEditor() {
  S().effectCount = kEditorEffectCount;
  const PlatformSettingConfig* config = PlatformSettingConfig::Instance.get();
  S().CurPlatformSettingTab = config ? config->GetCurPlatformSetting(true) : PlatformSettingTab::BuiltIn(true);
}

// --- changing settings ---

void SystemSetting::SetSettingValue(int32_t resolution, int32_t playercount, int32_t effectcount, bool player, bool effect,
                                    bool fps, bool shadow, bool grass, bool godray, bool dof, bool hdr, bool effectbloom,
                                    bool UIeffect) {
  // These lines write Prefs and nothing else: the mirrors and the engine keep the old values until
  // the caller refreshes and applies them. playercount is a real number of players, but
  // effectcount is an index for EffectCap. The ten switches arrive as neighbouring bools, so a
  // swapped pair at a call site still compiles.
  Prefs::SetInt("Resolution", resolution);
  Prefs::SetInt("PlayerCount", playercount);
  Prefs::SetInt("EffectCount", effectcount);
  Prefs::SetInt("PlayerQulity", OnOff(player));
  Prefs::SetInt("EffectQulity", OnOff(effect));
  Prefs::SetInt("FPS", OnOff(fps));
  Prefs::SetInt("Shadow", OnOff(shadow));
  Prefs::SetInt("Grass", OnOff(grass));
  Prefs::SetInt("GodRay", OnOff(godray));
  Prefs::SetInt("Dof", OnOff(dof));
  Prefs::SetInt("Hdr", OnOff(hdr));
  Prefs::SetInt("EffectBloom", OnOff(effectbloom));
  Prefs::SetInt("UIEffectQulity", OnOff(UIeffect));
}

// Stores one of three presets without applying it. Level 1 is the lowest, 2 the middle, and any
// other number gets the highest. Resolution and effect index are level - 1 for levels 1 to 3, and
// RoleCount must hold at least three entries. The scene view is left alone.
void SystemSetting::SetPresetOfLevel(int32_t level) {
  const std::vector<int32_t>& roles = ConstDefine::ConstValue::RoleCount;
  if (level == 1) SetSettingValue(0, roles[0], 0, false, false, false, false, false, false, false, false, false, false);
  else if (level == 2) SetSettingValue(1, roles[1], 1, true, true, false, true, false, false, false, false, false, false);
  else SetSettingValue(2, roles[2], 2, true, true, true, true, true, false, false, false, false, false);
}

void SystemSetting::SetSystemSetting(int32_t resolution, int32_t playercount, int32_t effectcount, int32_t sceneview,
                                     bool player, bool effect, bool fps, bool shadow, bool grass, bool godray, bool dof,
                                     bool hdr, bool effectbloom, bool UIeffect) {
  // Must be read before the writes below, since afterwards Prefs already holds the new value and
  // no change could be detected.
  const bool playerBefore = StoredSwitch("PlayerQulity", true);
  SetSettingValue(resolution, playercount, effectcount, player, effect, fps, shadow, grass, godray, dof, hdr, effectbloom,
                  UIeffect);
  Prefs::SetInt("SceneView", sceneview);
  // Comes after the last write and before the apply steps, so that anything reading S() from here
  // on sees the new choices.
  RefreshCaches();
  SetResolution();
  SetFPS();
  SetShadow();
  SetGrass();
  SetCameraView();
  SetImageEffect();
  // The models of all players are switched only when the choice really changed. The argument is
  // inverted: quality going from on to off passes true, which asks for the low models.
  if (playerBefore != S().playerQulity)
    if (SceneManager* scene = SceneManager::Instance.get()) scene->ChangeAllPlayerLowModel(!S().playerQulity);
  if (AutoSystemSetting* watchdog = AutoSystemSetting::Instance.get()) watchdog->OnSystemSetting();
}

// Drops the resolution by one step and everything else to its lowest. A stored 2 becomes 1, then 0
// on the next call, and max keeps it there. The scene view is passed through from the mirror, so
// RefreshCaches must have run before, or the unfilled value would be stored.
void SystemSetting::SetLowSystemSetting() {
  const int32_t r = GetCurResolution();
  Prefs::SetInt("SelectType", 1);
  SetSystemSetting(std::max(r - 1, 0), ConstDefine::ConstValue::RoleCount[0], 0, S().sceneView, false, false, false, false,
                   false, false, false, false, false, false);
}

void SystemSetting::SetScreenResolution(int32_t qulity) {
  Prefs::SetInt("Resolution", qulity);
  SetResolution();
}

void SystemSetting::SetGamePlayValue(bool selfname, bool selfguildname, bool selfheadname, bool selfguardmodel,
                                     bool selfguardname, bool selfguardbubble, bool autocamerafollow, bool duplicationdanmu,
                                     bool otherguildname, bool otherheadname, bool otherguardmodel, bool otherguardname,
                                     bool watchModel, bool playerVoice, bool teamInvite) {
  Prefs::SetInt("SelfName", OnOff(selfname));
  Prefs::SetInt("SelfGuildName", OnOff(selfguildname));
  Prefs::SetInt("SelfHeadName", OnOff(selfheadname));
  Prefs::SetInt("SelfGuardModel", OnOff(selfguardmodel));
  Prefs::SetInt("SelfGuardName", OnOff(selfguardname));
  Prefs::SetInt("SelfGuardBubble", OnOff(selfguardbubble));
  Prefs::SetInt("AutoCameraFollow", OnOff(autocamerafollow));
  Prefs::SetInt("DuplicationDanmu", OnOff(duplicationdanmu));
  Prefs::SetInt("OtherGuildName", OnOff(otherguildname));
  Prefs::SetInt("OtherHeadName", OnOff(otherheadname));
  Prefs::SetInt("OtherGuardModel", OnOff(otherguardmodel));
  Prefs::SetInt("OtherGuardName", OnOff(otherguardname));
  Prefs::SetInt("WatchModel", OnOff(watchModel));
  Prefs::SetInt("PlayerVoice", OnOff(playerVoice));
  Prefs::SetInt("TeamInvite", OnOff(teamInvite));
  // Brings the mirrors in line with the keys just written. "DuplicationDanmu" has no mirror, and
  // its getter reads Prefs directly.
  InitVisableConfig();
}

void SystemSetting::SetDuplicateDanmu(bool state) { Prefs::SetInt("DuplicationDanmu", OnOff(state)); }

// Stores what the getters of SoundManager return, which is the scale InitGameFunction hands back
// to the setters. For the interface sounds this differs from the inner field: a level of 0.4 is
// stored as 0.4 / 0.8 = 0.5.
void SystemSetting::SaveVolume() {
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  if (!sound) return;
  Prefs::SetFloat("AllVolume", sound->AllVolume());
  Prefs::SetFloat("BGMVolume", sound->BGMVolume());
  Prefs::SetFloat("SFXVolume", sound->SFXVolume());
  Prefs::SetFloat("UIVolume", sound->UIVolume());
}

// --- getters ---

int32_t SystemSetting::GetCurResolution() { return Prefs::GetInt("Resolution", kDefaultResolution); }
// This switch and the five after it default to off when never stored, unlike the quality and
// display switches, which default to on.
bool SystemSetting::GetCurFPS() { return StoredSwitch("FPS", false); }
bool SystemSetting::GetCurShadow() { return StoredSwitch("Shadow", false); }
bool SystemSetting::GetCurGodray() { return StoredSwitch("GodRay", false); }
bool SystemSetting::GetCurDof() { return StoredSwitch("Dof", false); }
bool SystemSetting::GetCurHdr() { return StoredSwitch("Hdr", false); }
bool SystemSetting::GetCurEffectBloom() { return StoredSwitch("EffectBloom", false); }

// The platform row can overrule the player: with DeleteModel set, grass is reported off even when
// stored as on. With no row chosen yet, the stored switch decides alone.
bool SystemSetting::GetCurGrass() {
  const PlatformSettingTab* row = GetCurPlatformSetting();
  return StoredSwitch("Grass", true) && !(row && row->DeleteModel);
}

// Also updates the mirror, so a read here repairs a playerCount that no longer matches Prefs.
int32_t SystemSetting::GetCurPlayerCount() {
  S().playerCount = Prefs::GetInt("PlayerCount", kDefaultPlayerCount);
  return S().playerCount;
}

// Returns the stored index as it is, without the range check; the checked cap is in
// S().effectCount.
int32_t SystemSetting::GetCurEffectCountSetting() { return Prefs::GetInt("EffectCount", kDefaultEffectIndex); }
bool SystemSetting::GetCurBattleAlert() { return StoredSwitch("BattleAlert", true); }
bool SystemSetting::GetDuplicationDanmu() { return StoredSwitch("DuplicationDanmu", true); }
bool SystemSetting::GetCurSelfName() { return StoredSwitch("SelfName", true); }
bool SystemSetting::GetCurSelfGuildName() { return StoredSwitch("SelfGuildName", true); }
bool SystemSetting::GetSelfHeadName() { return StoredSwitch("SelfHeadName", true); }
bool SystemSetting::GetSelfGuardModel() { return StoredSwitch("SelfGuardModel", true); }
bool SystemSetting::GetSelfGuardName() { return StoredSwitch("SelfGuardName", true); }
bool SystemSetting::GetSelfGuardBubble() { return StoredSwitch("SelfGuardBubble", true); }
bool SystemSetting::GetAutoCameraFollow() { return StoredSwitch("AutoCameraFollow", true); }
bool SystemSetting::GetOtherGuildName() { return StoredSwitch("OtherGuildName", true); }
bool SystemSetting::GetOtherHeadName() { return StoredSwitch("OtherHeadName", true); }
bool SystemSetting::GetOtherGuardModel() { return StoredSwitch("OtherGuardModel", true); }
bool SystemSetting::GetOtherGuardName() { return StoredSwitch("OtherGuardName", true); }
bool SystemSetting::GetWatchModel() { return StoredSwitch("WatchModel", true); }
bool SystemSetting::GetPlayerVoice() { return StoredSwitch("PlayerVoice", true); }
bool SystemSetting::GetTeamInvite() { return StoredSwitch("TeamInvite", true); }

// True only when every listed setting is at its lowest; resolution and scene view are not
// considered. The three quality switches come from the mirrors and the rest from Prefs, so after
// SetPresetOfLevel(1) alone the result can still be false until RefreshCaches runs. Grass counts
// as off when the platform row deletes models.
bool SystemSetting::IsLowSetting() {
  return GetCurPlayerCount() <= ConstDefine::ConstValue::RoleCount[0] && GetCurEffectCountSetting() <= 0 &&
         !S().playerQulity && !S().effectQulity && !GetCurFPS() && !GetCurShadow() && !GetCurGrass() && !GetCurGodray() &&
         !GetCurDof() && !GetCurHdr() && !GetCurEffectBloom() && !S().UIeffectQulity;
}

#include "engine/core/Reflect.h"

void ReflectSystemSetting() {
  using C = SystemSetting;
  // Scripts look these members up by the strings given here, so renaming a C++ member must leave
  // its string unchanged or the scripts break.
  engine::Reflect<SystemSetting> r(engine::DeclareStaticClass("SystemSetting"));
// Builds a property whose script name is the field name itself, with the setter's type taken from
// the field. Both lambdas go through S() at each access, so scripts see the current value. A
// script's write changes the mirror and not Prefs, so the next refresh of that field discards it.
#define MM_SETTING_FIELD(name) \
  r.StaticProp(#name, [] { return C::S().name; }, [](decltype(C::State::name) v) { C::S().name = v; });
  MM_SETTING_FIELD(MaxWidth)
  MM_SETTING_FIELD(MaxHeight)
  MM_SETTING_FIELD(IsHighMem)
  MM_SETTING_FIELD(IsLowQulity)
  MM_SETTING_FIELD(frameWhenAfterInit)
  MM_SETTING_FIELD(showSelfName)
  MM_SETTING_FIELD(showSelfGuildName)
  MM_SETTING_FIELD(showSelfTitle)
  MM_SETTING_FIELD(showSelfGuardModel)
  MM_SETTING_FIELD(showSelfGuardName)
  MM_SETTING_FIELD(showGuardBubble)
  MM_SETTING_FIELD(showOtherGuildName)
  MM_SETTING_FIELD(showOtherTitle)
  MM_SETTING_FIELD(showOtherGuardModel)
  MM_SETTING_FIELD(showOtherGuardName)
  MM_SETTING_FIELD(cameraAutoFollow)
  MM_SETTING_FIELD(showWatchModel)
  MM_SETTING_FIELD(openPlayerVoice)
  MM_SETTING_FIELD(openTeamInvite)
#undef MM_SETTING_FIELD
  r.Static("InitGame", &C::InitGame)
      .Static("InitGameFunction", &C::InitGameFunction)
      .Static("InitVisableConfig", &C::InitVisableConfig)
      .Static("CheckIsHighMem", &C::CheckIsHighMem)
      .Static("InitPlatformSetting", &C::InitPlatformSetting)
      .Static("InitEditor", &C::InitEditor)
      .Static("GetCurPlatformSetting", [] { return C::S().CurPlatformSettingTab; })
      .Static("InitScene", &C::InitScene)
      .Static("SetCameraView", &C::SetCameraView)
      .Static("SetSystemSetting", &C::SetSystemSetting)
      .Static("SetLowSystemSetting", &C::SetLowSystemSetting)
      .Static("SetScreenResolution", &C::SetScreenResolution)
      .Static("SetGamePlayValue", &C::SetGamePlayValue)
      .Static("SetDuplicateDanmu", &C::SetDuplicateDanmu)
      .Static("SaveVolume", &C::SaveVolume)
      .Static("GetCurResolution", &C::GetCurResolution)
      .Static("GetCurFPS", &C::GetCurFPS)
      .Static("GetCurShadow", &C::GetCurShadow)
      .Static("GetCurGodray", &C::GetCurGodray)
      .Static("GetCurDof", &C::GetCurDof)
      .Static("GetCurHdr", &C::GetCurHdr)
      .Static("GetCurEffectBloom", &C::GetCurEffectBloom)
      .Static("GetCurGrass", &C::GetCurGrass)
      .Static("GetCurPlayerQulity", &C::GetCurPlayerQulity)
      .Static("GetCurEffectQulity", &C::GetCurEffectQulity)
      .Static("GetCurUIEffectQulity", &C::GetCurUIEffectQulity)
      .Static("GetCurPlayerCount", &C::GetCurPlayerCount)
      .Static("GetCurEffectCount", &C::GetCurEffectCount)
      .Static("GetCurEffectCountSetting", &C::GetCurEffectCountSetting)
      .Static("GetCurSceneView", &C::GetCurSceneView)
      .Static("GetCurBattleAlert", &C::GetCurBattleAlert)
      .Static("GetDuplicationDanmu", &C::GetDuplicationDanmu)
      .Static("GetCurSelfName", &C::GetCurSelfName)
      .Static("GetCurSelfGuildName", &C::GetCurSelfGuildName)
      .Static("GetSelfHeadName", &C::GetSelfHeadName)
      .Static("GetSelfGuardModel", &C::GetSelfGuardModel)
      .Static("GetSelfGuardName", &C::GetSelfGuardName)
      .Static("GetSelfGuardBubble", &C::GetSelfGuardBubble)
      .Static("GetAutoCameraFollow", &C::GetAutoCameraFollow)
      .Static("GetOtherGuildName", &C::GetOtherGuildName)
      .Static("GetOtherHeadName", &C::GetOtherHeadName)
      .Static("GetOtherGuardModel", &C::GetOtherGuardModel)
      .Static("GetOtherGuardName", &C::GetOtherGuardName)
      .Static("GetWatchModel", &C::GetWatchModel)
      .Static("GetPlayerVoice", &C::GetPlayerVoice)
      .Static("GetTeamInvite", &C::GetTeamInvite)
      .Static("IsLowSetting", &C::IsLowSetting)
      .Static("StartBroadcasting", &C::StartBroadcasting)
      .Static("StopBroadcasting", &C::StopBroadcasting)
      .Static("StartRecording", &C::StartRecording)
      .Static("StopRecording", &C::StopRecording);
  // The budget fields are registered with LuaRead, whereas the settings above come with a setter.
  engine::Reflect<PlatformSettingTab>()
      .Field("RoleMemSize", &PlatformSettingTab::RoleMemSize, engine::LuaRead)
      .Field("AnimationCacheTime", &PlatformSettingTab::AnimationCacheTime, engine::LuaRead)
      .Field("ResourceCacheTime", &PlatformSettingTab::ResourceCacheTime, engine::LuaRead)
      .Field("EffectReleaseTime", &PlatformSettingTab::EffectReleaseTime, engine::LuaRead)
      .Field("IsReleaseActionRes", &PlatformSettingTab::IsReleaseActionRes, engine::LuaRead)
      .Field("DeleteModel", &PlatformSettingTab::DeleteModel, engine::LuaRead)
      .Field("ModelQulity", &PlatformSettingTab::ModelQulity, engine::LuaRead)
      .Field("ModelEffectCount", &PlatformSettingTab::ModelEffectCount, engine::LuaRead)
      .Field("LoadingCount", &PlatformSettingTab::LoadingCount, engine::LuaRead)
      .Method("IsNeedCacheUIPanel", [](PlatformSettingTab& t, const std::string& name) { return t.IsNeedCacheUIPanel(name); });
}
