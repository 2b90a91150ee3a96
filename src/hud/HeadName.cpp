/*
 * Creates, shows, places and rebuilds the overhead display of one role. Setters store values and,
 * once the display has been shown for the first time, mark it dirty; the late step does the costly
 * work. Each frame that step settles visibility, then position and scale, then at most one rebuild
 * of its own, and last the updates of bars, timer, bubble and team mark. The rebuild allowance is
 * shared by the displays of one engine through a common counter. Create must run before the roots
 * exist, and OnDestroy takes the display out of the manager before giving its parts back.
 */
#include "hud/HudPorts.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/SystemSetting.h"
#include "hud/HeadName.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "hud/HeadNameManager.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// Distances below this count as this: a camera within the body radius would give factors of 0
// or below and a pull that divides by zero.
constexpr float kNearest = 0.01f;
// Crowd mode places other players this often, in seconds.
constexpr float kCrowdPlaceSeconds = 2;
constexpr float kBubbleRise = 0.4f;
// Multiplies the bubble's distance factor, so a factor of 1.2 with a field-of-view factor of 1
// gives a bubble scale of 1.8.
constexpr float kBubbleScale = 1.5f;

Transform* NewChild(const char* name, Transform* parent, int32_t layer) {
  GameObject* go = GameObject::Create(name);
  Transform* t = go->transform();
  t->SetParent(parent, false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  go->set_layer(layer);
  return t;
}

// The distance factor: below `near` the display shrinks with the distance, beyond `far` it grows.
float Factor(float m, float nearDistance, float farDistance) {
  // Scaling in proportion to distance holds the apparent size steady outside the band. With a band
  // of 7 to 15, a distance of 30 gives 2, 3.5 gives 0.5, and 10 gives 1.
  if (m > farDistance) return m / farDistance;
  if (m < nearDistance) return m / nearDistance;
  return 1;
}

struct SharedState {
  bool showAllPlayerHeadName = true;
  // LateUpdate only counts this up, so it has to return to 0 for each new frame; left at the
  // limit, it would stop dirty displays from rebuilding.
  int32_t createCountThisFrame = 0;
  float fovScale = 1;
};
engine::PerEngine<SharedState> shared;

}  // namespace

bool& HeadName::ShowAllPlayerHeadName() { return shared.value().showAllPlayerHeadName; }
int32_t& HeadName::CreateCountThisFrame() { return shared.value().createCountThisFrame; }
float& HeadName::FovScale() { return shared.value().fovScale; }

// This and the next four answers are virtual, and BubbleConent replaces them for an actor without
// a scene role. Placement code therefore asks through them instead of reading the role for these
// values.
int32_t HeadName::GetRoleObjectLayer() {
  RoleObject* role = roleObject.get();
  return role ? role->GetLayer() : 0;
}
float HeadName::GetBodyRadius() {
  RoleObject* role = roleObject.get();
  return role ? role->BodyRadius() : 0;
}
bool HeadName::CheckIsInScreen() {
  RoleObject* role = roleObject.get();
  return role && role->IsInScreen;
}
bool HeadName::checkMainPlayer() {
  RoleObject* role = roleObject.get();
  return role && role->IsMainPlayer;
}
Vector3 HeadName::GetHeadNamePos() {
  RoleObject* role = roleObject.get();
  return role ? role->GetHeadNamePos() : Vector3(0, 0, 0);
}

RoleObject* HeadName::ParentRole() const { return roleObject.get(); }
void HeadName::set_ParentRole(RoleObject* role) { roleObject = role; }

void HeadName::set_ShowCamera(engine::Camera* camera) { showCamera_ = camera; }

engine::Camera* HeadName::ShowCamera() const {
  if (engine::Camera* camera = showCamera_.get()) return camera;
  return engine::Camera::main();
}

void HeadName::Create(RoleObject* role) {
  roleObject = role;
  const int32_t layer = GetRoleObjectLayer();
  Root = NewChild("HeadNameRoot", transform(), layer);
  // A sibling of Root, not a child, so a bubble can show while the name lines are switched off.
  BubbleRoot = NewChild("BubbleRoot", transform(), layer);
  GatherFlagParent = NewChild("GatherFlag", Root.get(), layer);
  GatherFlagParent->gameObject()->SetActive(false);
  m_bNpcUpdateNameStyle = false;
  m_iNPCNameType = 0;
  if (role && !role->IsPlayer && role->monsterTab) {
    const MonsterTab& row = *role->monsterTab;
    AlwaysShowHeadName = row.AlwaysShowName;
    ShowHeadName = row.ShowName;
    // Quality 2 gives icon 1, 3 and 4 both give 2, 5 gives 3, and other values give 0, for which a
    // rebuild makes no icon.
    BossIconType = row.Quality == 2 ? 1 : row.Quality == 3 || row.Quality == 4 ? 2 : row.Quality == 5 ? 3 : 0;
  }
  // The main player's combo or energy bar, chosen once.
  const SceneManager* scene = SceneManager::Instance.get();
  const int32_t combo = scene ? scene->MainPlayerComboType : 0;
  // Built here rather than in ReBuildHeadName, so these bars do not wait for the rebuild
  // allowance. A type above 3 builds neither bar.
  if (role && role->IsMainPlayer && combo > 0) {
    if (combo == 1 || combo == 2) {
      CreateComboMesh(combo);
    } else if (combo == 3) {
      CreateDKEenegyMesh();
      ShowDkEnergy = true;
    }
  }
  if (HeadNameManager* manager = HeadNameManager::Instance.get(); manager && role)
    manager->AddHeadName(role->GetInstanceID(), this);
}

void HeadName::OnDestroy() {
  if (HeadNameManager* manager = HeadNameManager::Instance.get(); manager && roleObject.get()) {
    // Only the display registered under the id goes.
    auto it = manager->allHeadName.find(roleObject->GetInstanceID());
    // Another display may since have been registered under the same role id; without the identity
    // check, this one's end would remove its successor.
    if (it != manager->allHeadName.end() && it->second.get() == this) manager->DeleteHeadName(it->first);
  }
  // Cleared only after the lookup above, which needs the role's id.
  roleObject = nullptr;
  ReleaseParts();
  DestoryBubble();
}

bool HeadName::IsHeadNameVisible() const {
  const RoleObject* role = roleObject.get();
  if (role && role->IsAllAlpha()) return false;
  // A team mark overrides range, the global switch and the name flags; only the role's IsAllAlpha
  // answer still hides the lines.
  if (m_bShowTeamTittle) return true;
  return InRangeVisible && ShowAllPlayerHeadName() && IsVisible && ShowHeadName &&
         (ForceShowName || ShowName || AlwaysShowHeadName);
}

namespace {

// Crowd mode: other players' titles hide and their displays move less often.
bool Crowded() {
  const RoleLowQuality* crowd = RoleLowQuality::Instance.get();
  return crowd && crowd->IsLowQuality;
}

}  // namespace

// Range, ShowName and the team mark play no part here, so a role out of name range can still
// speak.
bool HeadName::IsBubbleVisible() const { return ShowAllPlayerHeadName() && IsVisible && ShowHeadName; }

bool HeadName::CanShow(int32_t type) {
  const SystemSetting::State& settings = SystemSetting::S();
  const bool self = checkMainPlayer();
  switch (type) {
    // Only the player's own name has a setting; other roles' names pass this test regardless.
    case 1: return self ? settings.showSelfName : true;
    case 2: return self ? settings.showSelfGuildName : settings.showOtherGuildName;
    case 3: return self ? settings.showSelfTitle : settings.showOtherTitle;
    default: return true;
  }
}

Vector3 HeadName::GetRootPos() { return Root ? Root->position() : GetHeadNamePos(); }

void HeadName::SetActiveIfDiffers(GameObject* go, bool active) {
  // Compares the state in the hierarchy, so an object under an inactive parent counts as inactive
  // even if its own flag is on.
  if (go && go->activeInHierarchy() != active) go->SetActive(active);
}

void HeadName::Sync() {
  if (Root) Root->gameObject()->SetActive(IsHeadNameVisible());
  if (BubbleRoot) BubbleRoot->gameObject()->SetActive(IsBubbleVisible());
}

void HeadName::SetRangeVisible(bool show) {
  InRangeVisible = show;
  Sync();
  // The first showing arms IsCreateHeadName. Until then MarkDirty does nothing, and values set
  // earlier are simply picked up by the first rebuild.
  if (show) IsCreateHeadName = IsDirty = true;
}
void HeadName::ForceSetShowName(bool show) {
  ForceShowName = show;
  Sync();
  // Forcing arms the first build too, but the lines stay hidden until the display is also in range
  // or has a team mark.
  if (show) IsCreateHeadName = IsDirty = true;
}
void HeadName::SetHideVisible(bool show) {
  IsVisible = show;
  Sync();
  MarkDirty();
}
void HeadName::SetShowName(bool show) {
  ShowName = show;
  Sync();
  MarkDirty();
}
void HeadName::SetShowNameText(bool show) {
  ShowNameText = show;
  MarkDirty();
}
void HeadName::SetShowHp(bool show) {
  ShowHp = show;
  MarkDirty();
}
void HeadName::SetShowCombo(bool show) {
  ShowCombo = show;
  MarkDirty();
}
void HeadName::SetShowDkEnergy(bool show) {
  ShowDkEnergy = show;
  MarkDirty();
}
void HeadName::SetTeamMember(bool team) {
  IsTeamMember = team;
  MarkDirty();
}
void HeadName::SetGuildMember(bool guild) {
  IsGuildMember = guild;
  MarkDirty();
}
void HeadName::SetTitle(const std::string& path, const std::string& text, int32_t style, bool force) {
  TitlePath = path;
  TitleText = text;
  TitleTextStyle = style;
  IsTitleForce = force;
  MarkDirty();
}
void HeadName::SetMilitaryRankIconPath(const std::string& path) {
  MilitaryRankIconPath = path;
  MarkDirty();
}
void HeadName::SetTeamMark(const std::string& path) {
  TeamMarkPath = path;
  // Besides keeping the lines visible, a mark hides the title in UpdateTitleActivity; an empty
  // path undoes both.
  m_bShowTeamTittle = !path.empty();
  MarkDirty();
}
void HeadName::SetTimer(float seconds) {
  // Kept as an absolute game time: 5 seconds asked for at time 100 run until 105, and zero or less
  // leaves nothing to show.
  TimerEnd = engine::Time::time() + seconds;
  LastTimerCount = -1;
  MarkDirty();
}
void HeadName::SetQuestState() {
  RoleObject* role = roleObject.get();
  QuestIconType = role ? role->NpcQuestType : 0;
  // Refreshes the icon at once without marking the display dirty. The rebuild decides from the
  // role's own NpcQuestType whether the quad is made and active.
  SetQuestIcon();
}
void HeadName::RefreshNPCNameFont(int32_t style, bool updateState) {
  m_iNPCNameType = style;
  m_bNpcUpdateNameStyle = updateState;
  // Set directly, not through MarkDirty, so a request made before the first showing is kept until
  // building is armed.
  IsDirty = true;
}

void HeadName::UpdateTitleActivity() {
  if (!TitleParent) return;
  const bool wanted = CanShow(3) && !TitlePath.empty() && !m_bShowTeamTittle;
  const bool own = IsTitleForce || checkMainPlayer();
  // The main player's title and a forced one ignore crowd mode.
  TitleParent->gameObject()->SetActive(own ? wanted : wanted && !Crowded());
}

void HeadName::ApplyActivity() {
  if (GatherFlagParent) GatherFlagParent->gameObject()->SetActive(GatherFlagType > 0);
}

void HeadName::ApplyPartActivity() {
  // Switches only quads that already exist. The boss and camp icons follow the name text, while
  // the health bar, quest icon and timer do not.
  RoleObject* role = roleObject.get();
  const int32_t quest = role ? role->NpcQuestType : 0;
  const bool timing = engine::Time::time() < TimerEnd;
  if (TextObj) TextObj->SetActive(ShowNameText);
  if (HpBar.obj) HpBar.obj->SetActive(ShowHp);
  if (BossIcon.obj) BossIcon.obj->SetActive(BossIconType >= 1 && ShowNameText);
  if (Quest.obj) Quest.obj->SetActive(quest > 0);
  if (Camp.obj) Camp.obj->SetActive(ShowCampFlagObj >= 1 && ShowNameText);
  if (Timer.obj) Timer.obj->SetActive(timing);
}

void HeadName::ReBuildHeadName() {
  ++BuildCount;
  // With no reason to show a name, nothing new is built; existing parts only get their activity
  // updated. SetShowName and ForceSetShowName ask for a new rebuild when that changes.
  if (!AlwaysShowHeadName && !ForceShowName && !ShowName) {
    ApplyPartActivity();
    ApplyActivity();
    return;
  }
  RoleObject* role = roleObject.get();
  // Parts are created on first need and then kept, being switched off when not wanted.
  if (ShowNameText && !TextObj) CreateTextMesh();
  if (ShowHp) {
    if (!HpBar.obj) CreateHpMesh();
    SetHpTexture();
  }
  if (BossIconType > 0 && ShowNameText) {
    if (!BossIcon.obj) CreateBossIconMesh();
    SetBossIcon();
  }
  if (!MilitaryRankIconPath.empty() && ShowNameText && !MilitaryRankIcon.obj) CreateMilitaryRankIconMesh();
  // Unlike the other icons, the rank icon is destroyed when its path is empty or the name text is
  // hidden, and made anew later.
  if (MilitaryRankIcon.obj && (MilitaryRankIconPath.empty() || !ShowNameText)) DestroyMilitaryRankIcon();
  if (LastMilitaryRankIconPath != MilitaryRankIconPath) SetMilitaryRankIcon();
  if (ShowCampFlagObj > 0 && ShowNameText) {
    if (!Camp.obj) CreateCampMesh();
    SetCampIcon();
  }
  if (role && role->NpcQuestType > 0) {
    if (!Quest.obj) CreateQuestMesh();
    SetQuestIcon();
  }
  if (engine::Time::time() < TimerEnd && !Timer.obj) CreateTimerMesh();
  // Takes Root's present layer, which may be 0 while the role is off screen, so the new child
  // matches its siblings.
  if (!TitleParent && !TitlePath.empty() && Root) TitleParent = NewChild("title", Root.get(), Root->gameObject()->layer());
  ApplyPartActivity();
  UpdateTitleActivity();
  if (TitleParent && CanShow(3)) LoadTitle();
  ApplyActivity();
  RefreshNameFont();
  ReBuildTextMesh();
}

void HeadName::LateUpdate() {
  const bool lines = IsHeadNameVisible();
  // Root goes first because the text's check below reads its state in the hierarchy, which depends
  // on Root being active.
  if (Root) SetActiveIfDiffers(Root->gameObject(), lines);
  if (TextObj) SetActiveIfDiffers(TextObj.get(), lines && ShowNameText);
  // A bubble that is not showing is hidden again by UpdateBubble below: it stays off rather
  // than going on and off in every frame.
  if (BubbleRoot) SetActiveIfDiffers(BubbleRoot->gameObject(), IsBubbleVisible() && IsBubbleShowing());
  if (TitleParent && !checkMainPlayer() && !IsTitleForce) {
    const bool want = ShowTitle && !Crowded();
    if (TitleParent->gameObject()->activeSelf() != want) TitleParent->gameObject()->SetActive(want);
  }
  if (roleObject.get()) UpdatePositionScale();
  // A display refused by the limit stays dirty and tries again next frame: five dirty displays
  // take three frames, as 2, 2 and 1.
  if (IsCreateHeadName && IsDirty && CreateCountThisFrame() < kRebuildsPerFrame) {
    ++CreateCountThisFrame();
    // Cleared before the rebuild, so a change that marks the display dirty while it is being built
    // is not lost.
    IsDirty = false;
    ReBuildHeadName();
  }
  UpdateHp();
  UpdateTimer();
  UpdateComboPoint();
  UpdateDkEnergyPoint();
  UpdateBubble();
  UpdateTeamMarkState();
}

void HeadName::UpdatePositionScale() {
  engine::Camera* camera = ShowCamera();
  RoleObject* role = roleObject.get();
  if (!camera || !role) return;
  const float now = engine::Time::time();
  // Nothing to place when the lines are hidden and the bubble has run out. With no bubble the end
  // time is the lowest float, so this test then rests on the lines alone.
  if (!IsHeadNameVisible() && now > bubbleEndTime) return;
  Transform* self = transform();
  Transform* cam = camera->transform();
  if (role->IsPlayer) {
    if (!checkMainPlayer() && Crowded() && now < lastUpdatePosTime + kCrowdPlaceSeconds) {
      // Between crowd placements the display still turns to the camera every frame; only its
      // position and scale wait. The first pass is never held back, as lastUpdatePosTime starts at
      // the lowest float.
      self->set_forward(cam->forward());
      return;
    }
    lastUpdatePosTime = now;
  }
  const bool inScreen = CheckIsInScreen();
  if (inScreen != LastInScreen) {
    // Off screen the display moves to layer 0, and back to the role's layer on return. It is done
    // only on a change, not every frame.
    BaseObject::SetLayer(self, inScreen ? GetRoleObjectLayer() : 0);
    LastInScreen = inScreen;
  }
  if (!inScreen) return;
  self->set_forward(cam->forward());
  // Must come before the distance is measured, which starts from the new position.
  self->set_localPosition(GetHeadNamePos());

  const Vector3 d = cam->position() - self->position();
  const float r = GetBodyRadius() + 0.1f;
  // The distance left beyond the body: with a body radius of 0.4, r is 0.5 and a camera 10.5 away
  // gives 10.
  const float m = std::max(d.magnitude() - r, kNearest);
  float t = 0, o = 0;
  if (checkMainPlayer()) {
    t = o = Factor(m, MinDistance, MaxDistance);
  } else {
    // Lines and bubble use different bands for other roles: at 12 the lines keep factor 1, while
    // the bubble, whose band ends at 10, gets 1.2.
    t = Factor(m, MinDistance_OTHER, MaxDistance_OTHER);
    o = Factor(m, Bubble_MinDistance_OTHER, Bubble_MaxDistance_OTHER);
  }
  // The anchor pulled r toward the camera.
  const Vector3 pulled = self->position() + d * (r / (r + m));
  // Both roots hang under the display's own transform, so one inverse of it places both.
  const engine::Matrix4x4 toLocal = self->worldToLocalMatrix();
  // The matrix is taken after the turn and move above, since both change it. A root moved under
  // another parent is converted through that parent, and one without a parent uses the world
  // point.
  const auto localOf = [&](const Transform* child) {
    return child->parent() == self ? toLocal.MultiplyPoint3x4(pulled) : child->parent() ?
                                     child->parent()->InverseTransformPoint(pulled) : pulled;
  };
  if (Root) {
    Root->set_localPosition(localOf(Root.get()));
    Root->set_localScale(Vector3(1, 1, 1) * (t * FovScale()));
  }
  if (BubbleRoot) {
    // The rise is added after the conversion, so it is measured in the parent's local units and
    // does not grow with the bubble's own scale.
    BubbleRoot->set_localPosition(localOf(BubbleRoot.get()) + Vector3(0, kBubbleRise, 0));
    BubbleRoot->set_localScale(Vector3(1, 1, 1) * (o * FovScale() * kBubbleScale));
  }
  if (GatherFlagType >= 1 && GatherFlagParent) {
    Vector3 flat = cam->forward();
    // Dropping the height keeps the flag upright: it turns with the camera but does not tilt with
    // it.
    flat.y = 0;
    GatherFlagParent->set_forward(flat);
  }
}
