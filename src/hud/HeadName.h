#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine
class RoleObject;

// The overhead display of one role, on the role's "HeadName" child: name, guild and title lines,
// bars, icons and marks under `Root`, the speech bubble under `BubbleRoot`. Setters only store a
// value and mark the display dirty; its late step syncs visibility, places and scales it facing
// the camera and rebuilds it when dirty, at most two displays a frame across the scene.
class HeadName : public engine::Behaviour {
  MM_OBJECT(HeadName, engine::Behaviour)

 public:
  // The role kinds of the head-name style table (its row ids).
  enum class HeadType : int32_t {
    playerSelf = 0, playerEnemy = 1, playerTeamer = 2, guildMember = 3, playerNormal = 4, monsterNormal = 5,
    monsterFriend = 6, monsterEnemy = 7, monsterUnactive = 8, teleport = 9, gatherObj = 10, playerDeadBody = 11,
    monsterDeadBody = 12,
  };

  // World units.
  static constexpr float FontSizeWorld = 0.17f, LineSpace = 0.04f, ComboHeightWorld = 0.1f, ComboAsp = 11.1f,
                         DkEnergyHeightWorld = 0.45f, DkEnergyAsp = 3.85f, HpHeightWorld = 0.1f, HpAsp = 11.1f,
                         IconSizeWorld = 0.4f, TimerWidthWorld = 0.4f, TimerHeightWorld = 0.4f, CampIconSize = 0.25f,
                         BossIconSize = 0.3f, MaxDistance = 10, MinDistance = 8.5f, MaxDistance_OTHER = 15,
                         MinDistance_OTHER = 7, Bubble_MaxDistance_OTHER = 10, Bubble_MinDistance_OTHER = 7,
                         BubbleSpace = 0, BubbleRect = 0.1f, BubbleTriWidth = 0.2f, BubbleTriHeight = 0.25f,
                         BubbleTextMinWidth = 0.1f, BubbleTextMaxWidth = 2, MilitaryRankIconSize = 0.45f;

  // Shared by every display of the engine: all lines on or off, the rebuilds done this frame,
  // the field-of-view factor of every scale.
  static bool& ShowAllPlayerHeadName();
  static int32_t& CreateCountThisFrame();
  static float& FovScale();
  // Rebuilds allowed in one frame.
  static constexpr int32_t kRebuildsPerFrame = 2;

  engine::Ref<RoleObject> roleObject;
  engine::Ref<engine::Transform> Root;
  engine::Ref<engine::Transform> BubbleRoot;
  engine::Ref<engine::Transform> GatherFlagParent;
  engine::Ref<engine::Transform> TitleParent;
  bool LastInScreen = true;
  bool IsCreateHeadName = false;
  bool IsDirty = false;
  bool AlwaysShowHeadName = false;
  bool ShowHeadName = true;
  bool ShowName = true;
  bool ShowNameText = true;
  bool ForceShowName = false;
  bool ShowGuild = false;
  bool ShowTitle = false;
  bool ShowHp = false;
  bool IsTeamMember = false;
  bool IsGuildMember = false;
  float lastUpdatePosTime = -std::numeric_limits<float>::max();
  bool InRangeVisible = false;
  bool IsVisible = true;
  // Scratch lists of the quad builders, reused.
  std::vector<engine::Vector3> vertex;
  std::vector<int32_t> triangle;
  std::vector<engine::Vector2> uvList;
  std::vector<engine::Vector2> uvList2;
  std::vector<engine::Color> color;

  // Name-style override of an NPC.
  bool m_bNpcUpdateNameStyle = false;
  int32_t m_iNPCNameType = 0;
  int32_t BossIconType = 0;
  bool ShowCombo = false;
  bool ShowDkEnergy = false;
  int32_t GatherFlagType = 0;
  int32_t ShowCampFlagObj = 0;
  float TimerEnd = 0;
  int32_t LastTimerCount = -1;
  std::string TitlePath;
  std::string TitleText;
  int32_t TitleTextStyle = 0;
  bool IsTitleForce = false;
  std::string MilitaryRankIconPath;
  std::string LastMilitaryRankIconPath;
  std::string TeamMarkPath;
  bool m_bShowTeamTittle = false;
  // The quest type the quest icon shows (the role's, as of the last SetQuestState).
  int32_t QuestIconType = 0;
  // Game time until which a bubble shows.
  float bubbleEndTime = 0;
  // Rebuilds this display has done.
  int32_t BuildCount = 0;

  // The role's answers; a display without a role answers 0, false or zero.
  virtual int32_t GetRoleObjectLayer();
  virtual float GetBodyRadius();
  virtual bool CheckIsInScreen();
  virtual bool checkMainPlayer();
  virtual engine::Vector3 GetHeadNamePos();

  // Builds the roots and registers the display with the manager.
  void Create(RoleObject* role);
  RoleObject* ParentRole() const;
  void set_ParentRole(RoleObject* role);
  // The camera to face: the one set, else the main camera.
  engine::Camera* ShowCamera() const;
  void set_ShowCamera(engine::Camera* camera);
  bool IsNeedInScreen() const { return isNeedInScreen_; }
  void set_IsNeedInScreen(bool v) { isNeedInScreen_ = v; }

  bool IsHeadNameVisible() const;
  bool IsBubbleVisible() const;
  // The player's display settings for a line kind: 1 name, 2 guild, 3 title.
  bool CanShow(int32_t type);
  engine::Vector3 GetRootPos();
  void UpdatePositionScale();

  void SetRangeVisible(bool show);
  void ForceSetShowName(bool show);
  void SetHideVisible(bool show);
  void SetShowName(bool show);
  void SetShowNameText(bool show);
  void SetShowHp(bool show);
  void SetShowCombo(bool show);
  void SetShowDkEnergy(bool show);
  void SetTeamMember(bool team);
  void SetGuildMember(bool guild);
  void ChangeName() { MarkDirty(); }
  void SetRelation() { MarkDirty(); }
  void SetTitle(const std::string& path, const std::string& text, int32_t style, bool force);
  void SetMilitaryRankIconPath(const std::string& path);
  void SetTeamMark(const std::string& path);
  void SetTimer(float seconds);
  void SetShowGatherFlag(int32_t type);
  void SetShowCampFlag(int32_t side) { ShowCampFlagObj = side; }
  // Takes the role's quest type for the quest icon.
  void SetQuestState();
  void SetDirty() { IsDirty = true; }
  void RefreshNPCNameFont(int32_t style, bool updateState);

  void ReBuildHeadName();

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void MarkDirty() {
    if (IsCreateHeadName) IsDirty = true;
  }
  void Sync();
  static void SetActiveIfDiffers(engine::GameObject* go, bool active);
  // Builds, activates or hides what the display's state asks for.
  void ApplyActivity();
  void UpdateTitleActivity();

  engine::Ref<engine::Camera> showCamera_;
  bool isNeedInScreen_ = false;
};
