#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/font/CharacterInfo.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "hud/HeadEffectSlot.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine
class RoleObject;
class FontstyleTab;
class HeadNameManager;
namespace engine {
class Texture;
}  // namespace engine

// One hand-built quad of a head display: its object under `Root`, renderer, filter, mesh and
// material (a mesh and a material of its own per display).
struct HeadQuad {
  engine::Ref<engine::GameObject> obj;
  engine::Ref<engine::MeshRenderer> render;
  engine::Ref<engine::MeshFilter> filter;
  engine::Ref<engine::Mesh> mesh;
  engine::Ref<engine::Material> material;
};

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
  // Game time until which a bubble shows; the lowest float while none does.
  float bubbleEndTime = std::numeric_limits<float>::lowest();
  // Rebuilds this display has done.
  int32_t BuildCount = 0;

  // The text block: line styles chosen by the relation, the glyph object "Text" and its lists.
  bool IsShowEnemyHp = false;
  int32_t NameStyle = 0, TitleStyle = 0, GuildStyle = 0;
  engine::Ref<engine::GameObject> TextObj;
  engine::Ref<engine::MeshRenderer> TextRender;
  engine::Ref<engine::MeshFilter> TextFilter;
  engine::Ref<engine::Mesh> TextMesh;
  engine::Ref<engine::Material> TextMaterial;
  // Width of the last name line built, in local units of `Root`.
  float NameWidth = 0;
  std::vector<engine::Vector3> textVertex;
  std::vector<int32_t> textTriangle;
  std::vector<engine::Vector2> textUvList, textUvList2;
  std::vector<engine::Color> textColorList;
  // Set while this display's build requests its characters.
  bool LockBuildText = false;
  // Name, guild and title: the text and the style of each line, empty when it is left out.
  std::array<std::string, 3> textList;
  std::array<std::shared_ptr<const FontstyleTab>, 3> tabList;

  // The colour spans of a line: two colours (bottom, top) and two positions (first, past the
  // end) per span, in the text without its markup.
  struct ColorSpans {
    std::vector<engine::Color> colors;
    std::vector<int32_t> positions;
  };

  // One emoticon of the bubble text: its three characters after "#" as written, the corners of
  // its quad in the text layout, its size in local units and the position of its "#" in
  // `bubbleText`.
  struct SEmotionData {
    std::string name;
    engine::Vector3 v1, v2, v3, v4;
    engine::Vector2 size;
    int32_t index = 0;
  };
  // The speech bubble: the frame "bubble", the glyphs "bubbletext" and the emoticons
  // "bubbleemotion" under `BubbleRoot`.
  HeadQuad BubbleFrame, BubbleGlyphs, BubbleEmotion;
  // The shown text with each emoticon code reduced to its "#", and the line feeds of the wrap.
  std::u32string bubbleText;
  std::vector<SEmotionData> emotionDatas;
  float bubbleTextWidth = 0, bubbleTextHeight = 0;
  // The emoticon animation: seconds gathered since its last step, and its frame counter.
  float mDelta = 0;
  int32_t mIndex = 0;
  // An inline colour code of the bubble text in force over the main glyphs.
  engine::Color textColor{1, 1, 1, 1};
  bool useTextColor = false;
  // Set while this display builds its bubble text.
  bool LockBuildBubble = false;

  // The bars, icons and marks.
  HeadQuad HpBar, Camp, BossIcon, MilitaryRankIcon, Quest, Timer, Combo, DkEnergy;
  bool HasCombo = false, HasDkEnergy = false;
  // One refill effect per energy point, once the energy bar is built.
  std::optional<std::array<engine::Ref<engine::GameObject>, 3>> DKEnergyEffect;
  // The title effect and the gather flag, borrowed from the effect pool.
  HeadEffectSlot TitleEffect, GatherFlagEffect;
  std::string LastTitlePath;
  engine::Ref<engine::GameObject> TeamMarkObj;
  std::string m_strLastTeamMarkPath;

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
  // Gives back the shown flag and asks for the effect of `type` (0 none).
  void SetShowGatherFlag(int32_t type);
  void SetShowCampFlag(int32_t side) { ShowCampFlagObj = side; }
  // Takes the role's quest type for the quest icon.
  void SetQuestState();
  void SetDirty() { IsDirty = true; }
  void RefreshNPCNameFont(int32_t style, bool updateState);

  // The text block.
  void RefreshNameFont();
  void ReBuildTextMesh();
  void ReBuildMeshUV();
  void StaticObjReTextBuildMesh(const std::string& name, int32_t nameStyle);
  engine::GameObject* CreateTextMesh();
  // Lays out one line and its outline copies at `height`, which moves to the next line; the
  // line's width.
  float AddMesh(const FontstyleTab& tab, std::string_view text, float& height, int32_t& allCount, float left);
  // Cuts the colour span markup out of `text`; the spans go to `spans`.
  static void SetTextColor(std::u32string& text, ColorSpans& spans);

  // The bars, icons and marks.
  engine::GameObject* CreateHpMesh();
  engine::GameObject* CreateCampMesh();
  engine::GameObject* CreateBossIconMesh();
  engine::GameObject* CreateMilitaryRankIconMesh();
  engine::GameObject* CreateQuestMesh();
  engine::GameObject* CreateTimerMesh();
  engine::GameObject* CreateComboMesh(int32_t type);
  engine::GameObject* CreateDKEenegyMesh();
  void SetHpTexture();
  void SetCampIcon();
  void SetBossIcon();
  void SetQuestIcon();
  void SetMilitaryRankIcon();
  void DestroyMilitaryRankIcon();
  void LoadTitle();
  void UpdateTeamMarkState();
  void LoadTeamMark();
  void UpdateHp();
  void UpdateTimer();
  void UpdateComboPoint();
  void UpdateDkEnergyPoint();
  // Late arrivals: a combo texture for its property, a rank texture for the path it was asked for.
  void OnComboTexture(const std::string& property, engine::Texture* texture);
  void OnMilitaryRankTexture(const std::string& path, engine::Texture* texture);
  engine::GameObject* TitleEffectGo() const { return TitleEffect.instance(); }
  engine::GameObject* GatherFlagObj() const { return GatherFlagEffect.instance(); }
  // The two digits the countdown shows, empty before it first showed.
  std::string TimerText() const;

  void ReBuildHeadName();

  // The speech bubble.
  virtual void CheckAndCreateBubble();
  virtual void UpdateBubbleTextEmotion();
  virtual float GetBuddleObjHegiht();
  virtual void CheckBubbleInScrenn();
  virtual void HideBubbleTextEmotion();
  // Shows `text` as the bubble for `time` seconds of game time.
  void ShowBubbleTextEmotion(const std::string& text, float time);
  // Cuts the emoticon codes out of `text` into `bubbleText` and `emotionDatas`.
  void ExplainBubbleText(const std::string& text);
  // Wraps, measures and builds the glyph and emoticon meshes of a bubble still showing.
  void ReBuildBubbleTextEmotion();
  void UpdateBubble();
  void DestoryBubble();
  bool IsBubbleShowing() const;
  // The lines of the last bubble build, top to bottom.
  const std::vector<std::u32string>& BubbleLines() const { return bubbleLines_; }
  std::string BubbleTextUtf8() const;

  // The bubble's line builders.
  void AddTextEmotionMesh(const FontstyleTab& tab, std::u32string_view text, float& height, int32_t& allCount,
                          int32_t& emotionIndex, int32_t& textIndex, float left);
  void AddTextBorderMesh(std::u32string_view text, engine::Color color1, engine::Color color2, float size, float width,
                         float height, int32_t minY, int32_t& allCount, int32_t& emotionIndex, int32_t& iText,
                         const engine::Vector3& offset);
  void AddNormalTextMesh(std::u32string_view text, engine::Color color1, engine::Color color2, float size, float width,
                         float height, int32_t minY, int32_t& allCount, int32_t& emotionIndex, int32_t& iText,
                         const engine::Vector3& offset, bool bCullSharp, bool bRecordEmotionCoord);
  void AddEmotionMesh(std::u32string_view text, int32_t& emotionIndex, int32_t& textIndex);
  bool CheckIndexInEmotionDatas(int32_t index) const;
  void RefreshEmotionUV();
  static bool IsSpace(int32_t ch);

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
  // The quads' activity rules of a rebuild.
  void ApplyPartActivity();
  void UpdateTitleActivity();
  // The three lines as the display's state asks for them.
  void FillSlots();
  void RequestSlotCharacters(HeadNameManager& manager);
  void UploadText(const HeadNameManager& manager);
  void AddTextMesh(std::u32string_view t, engine::Color bottom, engine::Color top, const ColorSpans* spans, float size,
                   float x, float y, int32_t miny, int32_t& allCount, const engine::Vector3& offset);
  void AddMeshUV(const FontstyleTab& tab, std::string_view text);
  void AddTextMeshUV(std::u32string_view t, float size);
  engine::GameObject* BuildQuad(HeadQuad& q, const char* name, const char* shader);
  void UploadRectangle(HeadQuad& q, float width, float height, float z, bool secondUv);
  using TextureArrival = std::function<void(HeadName&, engine::Texture*)>;
  void LoadTexture(const std::string& path, bool cache, TextureArrival arrival);
  // The quad stack around the text block of height `h`.
  void LayoutParts(float h);
  // What the display built, given back when it goes.
  void ReleaseParts();

  engine::GameObject* CreateBubbleRectMesh();
  engine::GameObject* CreateBubbleTextMesh();
  engine::GameObject* CreateBubbleEmotionMesh();
  engine::GameObject* BuildBubbleQuad(HeadQuad& q, const char* name);
  void ReBuildBubbleRect();
  // One build of the bubble text; false when nothing was built.
  bool BuildBubbleText();
  void WrapBubbleText(const HeadNameManager& manager, float u);
  void CutBubbleLines(const HeadNameManager& manager, float u);
  // The record whose "#" stands at `index`, or null.
  const SEmotionData* EmotionAt(int32_t index) const;
  // One character's cell with its left edge at `x`, or a degenerate quad for a character the font
  // lacks; answers the pen's advance.
  float AddCharacterCell(const HeadNameManager& manager, char32_t ch, float x, float y, float size, int32_t minY,
                         const engine::Vector3& offset, engine::Color bottom, engine::Color top, int32_t& allCount);
  void AddDegenerateQuad(engine::Color bottom, engine::Color top, int32_t& allCount);

  engine::Ref<engine::Camera> showCamera_;
  // A rebuild asked for while this display built its bubble text.
  bool bubbleRebuildAsked_ = false;
  std::vector<std::u32string> bubbleLines_;
  std::u32string bubbleScratch_;
  std::string bubbleUtf8_;
  bool isNeedInScreen_ = false;
  // The line being laid out, as characters without its markup, and its spans; reused.
  std::u32string lineGlyphs_;
  ColorSpans lineSpans_;
};
