// The vehicle mover's driving side: boarding and leaving, the stick's direction zones, speed,
// the start-up and braking effects, turning, the blocking cast and the speed reports.

#include "control/CBusMove.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "control/ControlPorts.h"
#include "control/Joystick.h"
#include "control/KeyboardMsg.h"
#include "control/MainPlayerController.h"
#include "control/QZUIInput.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "lua/Function.h"
#include "net/NetWorkManager.h"
#include "resource/ResourceManager.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Zone = CBusMove::EMoveDirection;
using State = CBusMove::ESpeedState;

namespace {

// Speeds this small or smaller count as standing, so the slow-down ends and no move is made.
constexpr float kStill = 0.001f;
constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
constexpr const char* kStartSound = "qidong";
constexpr const char* kBrakeSound = "shache";

// The number also indexes the zone rectangles and corner points, so the enum values and the slots
// filled in the constructor must stay in step.
int Index(Zone z) { return static_cast<int>(z); }
bool IsForward(Zone z) { return z == Zone::TypeMoveForward || z == Zone::TypeMoveForwardAndRotateRight || z == Zone::TypeMoveForwardAndRotateLeft; }
bool IsBack(Zone z) { return z == Zone::TypeMoveBack || z == Zone::TypeMoveBackAndRotateRight || z == Zone::TypeMoveBackAndRotateLeft; }
// Relies on the four corner zones holding the values 5 to 8, the slots whose rectangles are
// squares of side h.
bool IsDiagonal(Zone z) { return Index(z) >= 5 && Index(z) <= 8; }

double ServerFrameTime() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  return net ? net->ServerFrameTime : 0;
}

// Seconds of travel for one step. The negated test turns a NaN into 0 too, and the cap keeps one
// long stall from carrying the vehicle further than a second's drive.
float ServerStep() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  const float dt = net ? net->ServerDeltaTimeLimit : 0;
  if (!(dt > 0)) return 0;
  return std::min(dt, 1.0f);
}

float ReportInterval() {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->SendMoveDataSpaceTime : 0.3f;
}

// Degrees in [0, 360).
float Wrap360(float a) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

// Moves `v` toward `target` by at most `delta`; an infinite delta lands at once.
float MoveToward(float v, float target, float delta) {
  // The distance test comes first so that a step larger than the gap ends on the target and does
  // not pass it: from 5 toward 8, a step of 2 gives 7 and a step of 4 gives 8.
  if (!std::isfinite(delta) || std::fabs(target - v) <= delta) return target;
  return v + (target > v ? delta : -delta);
}

}  // namespace

// Packs two values into one word: the state in the low 16 bits, the yaw in tenths of a degree
// above them. State 3 at 90 degrees gives 900 * 65536 + 3 = 58982403. Digits beyond the tenth are
// cut off, and a yaw below 360 stays under 3600, which fits the upper half.
int32_t BusSpeedWord::Make(int32_t state, float yaw) {
  return (state & 0xFFFF) | (static_cast<int32_t>(yaw * 10) << 16);
}

// Speed changes follow real time, so slow motion does not stretch them, but a time scale of
// practically zero freezes them.
float CBusMove::SpeedStep() {
  if (engine::Time::timeScale() <= 1e-6f) return 0;
  return engine::Time::unscaledDeltaTime();
}

// Lays the stick's plane out as a cross of four arms and four corner squares around a free centre
// square of side D. With D = 40 and R = 100, h is 80: the forward arm spans x -20 to 20 and y 20
// to 100, and the forward-right corner spans 20 to 100 both ways.
CBusMove::CBusMove(RoleObject& currentObject) : m_RoleObject(&currentObject) {
  m_ObjectCurrentPlayer = currentObject.transform();
  // The zones are built once from the defaults; a later direction size enters only the ratio.
  const float D = m_fDirectionSize, R = m_fRadius, h = R - D / 2;
  m_AllDiretionRect[1] = engine::Rect(-D / 2, D / 2, D, h);
  m_AllDiretionRect[2] = engine::Rect(-D / 2, -R, D, h);
  m_AllDiretionRect[3] = engine::Rect(D / 2, -D / 2, h, D);
  m_AllDiretionRect[4] = engine::Rect(-R, -D / 2, h, D);
  m_AllDiretionRect[5] = engine::Rect(D / 2, D / 2, h, h);
  m_AllDiretionRect[6] = engine::Rect(D / 2, -R, h, h);
  m_AllDiretionRect[7] = engine::Rect(-R, D / 2, h, h);
  m_AllDiretionRect[8] = engine::Rect(-R, -R, h, h);
  // The corners of the centre square, one for each diagonal zone; GetCurrentEuler measures the
  // stick's angle from them instead of from the middle.
  m_DirectionPoint[7] = Vector3(-D / 2, D / 2, 0);
  m_DirectionPoint[5] = Vector3(D / 2, D / 2, 0);
  m_DirectionPoint[8] = Vector3(-D / 2, -D / 2, 0);
  m_DirectionPoint[6] = Vector3(D / 2, -D / 2, 0);
  // Looked up once and kept; SendMoveSpeed tests it before calling, since there may be no host
  // here.
  if (LuaClient* host = LuaClient::Instance.get()) m_MoveReqFunction = host->GetFunction("GameData.BusMoveReq");
  // The handlers capture this weak token by value, so they can tell that the mover is gone without
  // reading a member of it.
  std::weak_ptr<bool> alive = alive_;
  onGetOn_ = engine::Delegate<void(uint32_t)>([this, alive](uint32_t id) {
    if (!alive.expired()) GetOnBus(id);
  });
  onGetOff_ = engine::Delegate<void(uint32_t)>([this, alive](uint32_t id) {
    if (!alive.expired()) GetOffBus(id);
  });
  currentObject.HandleGetOnBus += onGetOn_;
  currentObject.HandleGetOffBus += onGetOff_;
}

CBusMove::~CBusMove() {
  // Dropping the token first makes the handlers inert, even where the role is already gone and
  // there is nothing left to unsubscribe from.
  alive_.reset();
  if (RoleObject* role = Role()) {
    role->HandleGetOnBus -= onGetOn_;
    role->HandleGetOffBus -= onGetOff_;
  }
}

// Null without a role, without a row, or when the row is of another type, so callers have to test
// the result.
const BusTab* CBusMove::Tab() const {
  RoleObject* role = Role();
  return role ? dynamic_cast<const BusTab*>(role->BusTab().get()) : nullptr;
}

float CBusMove::RiderYaw() const { return RiderEuler().y; }

// Keeps the last rotation and its angles and converts again only when the four floats differ bit
// by bit. The two cached values must be written together. Without a rider the result is zero and
// the cache is left alone.
Vector3 CBusMove::RiderEuler() const {
  static_assert(sizeof(Quaternion) == 4 * sizeof(float), "a rotation is compared by its four floats");
  engine::Transform* t = Rider();
  if (!t) return Vector3(0, 0, 0);
  const Quaternion q = t->rotation();
  if (std::memcmp(&q, &eulerOf_, sizeof q) != 0) {
    eulerOf_ = q;
    euler_ = q.eulerAngles();
  }
  return euler_;
}

// Automatic path movement switches free driving off for as long as it lasts, even if the vehicle's
// row allows it.
bool CBusMove::IsOpenOperationMode() {
  const BusTab* tab = Tab();
  if (!tab || !tab->IsOpenOperationMode()) return false;
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  return !(paths && paths->IsAutoMoveState());
}

// --- boarding ----------------------------------------------------------------------------------

void CBusMove::ResetDriving() {
  m_fCurrentSpeed = 0;
  m_bForceSpeedcut = false;
  m_fAngle = 0;
  m_vecMoveDir = Vector3(0, 0, 0);
  // Makes the next SetMovePosition take the heading from the rider again, so the 0 put into
  // m_fAngle is not driven on.
  m_bUpdateAngle = false;
  m_fRotateAngleChangeTime = 0;
  m_fRotateTime = 0;
}

void CBusMove::GetOnBus(uint32_t userID) {
  RoleObject* role = Role();
  // The event carries a user id; one that is not this role's own is ignored.
  if (!role || userID != role->UserId) return;
  // The row's first three values are the direction size, the stick travel for full speed and the
  // camera's follow rate. A shorter list leaves the current values in place.
  if (const BusTab* tab = Tab(); tab && tab->m_TouchAgru && tab->m_TouchAgru->size() > 2) {
    m_fDirectionSize = (*tab->m_TouchAgru)[0];
    m_fSpeedOffsetMaxDistance = (*tab->m_TouchAgru)[1];
    m_fCameraRotateRotio = (*tab->m_TouchAgru)[2];
  }
  ResetDriving();
  m_ActionDatas.clear();
  m_MoveTypeList.clear();
  m_MoveEndPositionList.clear();
  m_ListSpeed.clear();
  // A new ride measures its first replay speed from its own first point.
  m_vecLastPosition = Vector3(0, 0, 0);
  m_fLastPositonServerTime = -1;
  LoadEffectObject();
}

// Clears the driving state and destroys the effect copies, which were attached to the bones of the
// vehicle being left.
void CBusMove::GetOffBus(uint32_t userID) {
  RoleObject* role = Role();
  if (!role || userID != role->UserId) return;
  ResetDriving();
  ClearEffectObject();
}

// --- the effect objects ------------------------------------------------------------------------

void CBusMove::LoadEffectObject() {
  const BusTab* tab = Tab();
  if (!tab || !tab->IsOpenOperationMode()) return;
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  // Numbers this boarding. A load that finishes after a later boarding carries an old number and
  // is dropped, so it cannot add its copies to the new ride's lists.
  const int32_t boarding = ++boarding_;
  for (const bool speedup : {true, false}) {
    const std::optional<std::vector<std::string>>& list = speedup ? tab->m_SpeedupEffect : tab->m_SpeedcutEffect;
    // The first entry names the asset and the rest name bones, so a list of one has nowhere to
    // attach a copy and is not loaded.
    if (!list || list->size() <= 1) continue;
    std::weak_ptr<bool> alive = alive_;
    // The callback may run later, so it holds its own copy of the names and not a reference into
    // the table row.
    const std::vector<std::string> entries = *list;
    resources->Load(entries[0], false, engine::Variant(),
                    AsyncLoadCallBack([this, alive, boarding, entries, speedup](engine::Variant, engine::Object* asset) {
                      // The token has to be tested first: boarding_ is a member and may be read
                      // only while the mover lives.
                      if (alive.expired() || boarding != boarding_) return;
                      OnLoadEffect(entries, dynamic_cast<engine::GameObject*>(asset), speedup);
                    }));
  }
}

// Makes one copy of the loaded template for each named bone the vehicle has. The names start at
// index 1, so an asset followed by two bones gives at most two copies. They stay inactive until
// SetPlayEffect turns them on, and the role may have lost its vehicle by the time the load ends.
void CBusMove::OnLoadEffect(const std::vector<std::string>& list, engine::GameObject* templ, bool speedup) {
  RoleObject* role = Role();
  RoleObject* bus = role ? role->BusRole.get() : nullptr;
  if (!templ || !bus) return;
  std::vector<engine::Ref<engine::GameObject>>& effects = speedup ? m_ListAllSpeedupEffect : m_ListAllSpeedcutEffect;
  for (std::size_t i = 1; i < list.size(); ++i) {
    engine::Transform* bone = bus->FindBone(list[i]);
    if (!bone) continue;
    engine::GameObject* copy = engine::Instantiate(templ, bone, false);
    // With no offset or turn of its own, the copy sits exactly on its bone and follows it.
    copy->transform()->set_localPosition(Vector3(0, 0, 0));
    copy->transform()->set_localRotation(Quaternion::identity());
    copy->set_layer(ConstDefine::Layer::Effect);
    copy->SetActive(false);
    effects.emplace_back(copy);
  }
}

// A reference can be empty once its object has been destroyed elsewhere, for example along with
// its parent, so each one is tested.
void CBusMove::SetPlayEffect(std::vector<engine::Ref<engine::GameObject>>& listEffect, bool bState) {
  for (const engine::Ref<engine::GameObject>& effect : listEffect)
    if (engine::GameObject* go = effect.get()) go->SetActive(bState);
}

void CBusMove::ClosePlayEffect() {
  SetPlayEffect(m_ListAllSpeedupEffect, false);
  SetPlayEffect(m_ListAllSpeedcutEffect, false);
}

void CBusMove::ClearEffectObject() {
  for (auto* list : {&m_ListAllSpeedupEffect, &m_ListAllSpeedcutEffect}) {
    for (const engine::Ref<engine::GameObject>& effect : *list)
      if (engine::GameObject* go = effect.get()) engine::Object::Destroy(go);
    list->clear();
  }
}

void CBusMove::SetPlayAudio(const std::string& name) {
  if (RoleObject* role = Role()) role->PlayRoleAudio(name, false);
}

// --- the driver's step -------------------------------------------------------------------------

void CBusMove::UpdateSpeedcutState() {
  const std::shared_ptr<QZUIInput>& input = QZUIInput::Instance();
  // A missing input object counts as a released stick, which lets the vehicle roll to a stop.
  m_bForceSpeedcut = !(input && input->MoveData()->IsPressed);
}

// Lets the vehicle coast after the stick is released: while some speed is left, it asks the
// controller to move along the direction ApplyHeading last stored. Once the speed has fallen to
// kStill the requests end.
void CBusMove::UpdateCurrentSpeed(engine::Component& controller) {
  UpdateSpeedcutState();
  if (!m_bForceSpeedcut || std::fabs(m_fCurrentSpeed) <= kStill) return;
  if (auto* main = dynamic_cast<MainPlayerController*>(&controller)) main->Move(m_vecMoveDir, this);
}

// The return value tells whether to move. bNormalMove is false when this class has worked out
// vecPos itself, and true when ordinary movement applies and vecPos is untouched. For a role that
// is not the main player, both outputs stay as the caller set them.
bool CBusMove::GetMovePosition(Vector3 vecMoveDirection, Vector3 worldDir, Vector3& vecPos, bool& bNormalMove) {
  (void)worldDir;
  RoleObject* role = Role();
  if (!role || !Rider() || !role->IsMainPlayer) return true;
  // Free operation needs the role's vehicle row.
  if (IsOpenOperationMode() && role->BusRole && role->BusMainControll) {
    bNormalMove = false;
    bool move = true;
    SetMovePosition(vecMoveDirection, vecPos, move);
    return move;
  }
  bNormalMove = true;
  return true;
}

void CBusMove::SetMovePosition(Vector3 mPressDir, Vector3& pos, bool& bMove) {
  // The heading is read from the rider once and then accumulated in m_fAngle from step to step.
  // The straight zones clear the flag, so the next turn starts from the rider's actual yaw.
  if (!m_bUpdateAngle) {
    m_fAngle = RiderYaw();
    m_bUpdateAngle = true;
  }
  Vector3 euler(0, 0, 0);
  if (mPressDir.sqrMagnitude() > 0) {
    const Vector3 n = mPressDir.normalized();
    // Passing x before y measures clockwise from straight up: (1, 0) gives 90, and (-1, 0) gives
    // -90, wrapped to 270.
    euler.y = Wrap360(std::atan2(n.x, n.y) / kDeg2Rad);
  }
  Joystick* stick = Joystick::m_Instance.get();
  // Has to run before the calls below. It sets the speed ratio that SetCurrentSpeed uses and, for
  // a diagonal zone, replaces euler with the angle measured from that zone's corner.
  const Zone zone = GetMoveDirection(stick ? stick->mBottom.get() : nullptr, stick ? stick->mTop.get() : nullptr, euler);
  SetCurrentSpeed(zone);
  SetRotateChange(zone);
  SetCameraRotateY();
  switch (zone) {
    case Zone::TypeNone:
      bMove = false;
      return;
    case Zone::TypeRotateRight:
    case Zone::TypeRotateLeft:
      // Sideways steering turns the vehicle only from the row's minimum speed upward. Below that
      // it rolls straight on along the heading it has.
      if (const BusTab* tab = Tab();
          tab && std::fabs(m_fCurrentSpeed) >= static_cast<float>(tab->m_OpenRotateMinMoveSpeed))
        UpdateRotateMove(zone, euler.y, pos);
      else
        UpdateMove(pos);
      break;
    case Zone::TypeMoveForwardAndRotateRight:
    case Zone::TypeMoveBackAndRotateRight:
    case Zone::TypeMoveForwardAndRotateLeft:
    case Zone::TypeMoveBackAndRotateLeft:
      UpdateRotateMove(zone, euler.y, pos);
      // Returns before the low-speed test at the end, so a diagonal zone leaves bMove true even at
      // a speed near 0.
      return;
    default:
      // Forward, back, centre and slow-down zones hold the rider's present yaw, which UpdateMove
      // then applies again.
      m_fAngle = RiderYaw();
      m_bUpdateAngle = false;
      UpdateMove(pos);
      break;
  }
  if (std::fabs(m_fCurrentSpeed) < 0.01f) bMove = false;
}

Zone CBusMove::GetMoveDirection(engine::GameObject* CurrentBackgroundObject, engine::GameObject* CurrentDirectionObject,
                                Vector3& CurrentEuler) {
  const std::shared_ptr<QZUIInput>& input = QZUIInput::Instance();
  const bool pressed = input && input->MoveData()->IsPressed;
  // With the stick released, its position no longer matters: the zone is the slow-down and the
  // ratio keeps its last value.
  if (m_bForceSpeedcut && !pressed) return Zone::TypeSpeedcut;
  if (!CurrentBackgroundObject || !CurrentDirectionObject) return Zone::TypeNone;
  const Vector3 v =
      CurrentDirectionObject->transform()->localPosition() - CurrentBackgroundObject->transform()->localPosition();
  const float S = m_fSpeedOffsetMaxDistance;
  // Height on the stick becomes a share of full speed, with zero at the lower edge of the centre
  // band. With a direction size of 40 and S = 100, a height of 60 gives 0.8, -20 gives 0 and -70
  // gives -0.5. An S of 0 gives 0 instead of a division by zero.
  m_fCurrentSpeedRatio = S != 0 ? std::clamp((v.y + m_fDirectionSize / 2) / S, -1.0f, 1.0f) : 0;
  static constexpr Zone kOrder[] = {Zone::TypeMoveForward,           Zone::TypeMoveForwardAndRotateRight,
                                    Zone::TypeRotateRight,           Zone::TypeMoveBackAndRotateRight,
                                    Zone::TypeMoveBack,              Zone::TypeMoveBackAndRotateLeft,
                                    Zone::TypeRotateLeft,            Zone::TypeMoveForwardAndRotateLeft};
  // The first match wins, so this order settles a point on an edge that two zones might both
  // contain.
  for (const Zone zone : kOrder) {
    if (!m_AllDiretionRect[static_cast<std::size_t>(Index(zone))].Contains(Vector2(v.x, v.y))) continue;
    if (IsDiagonal(zone)) CurrentEuler = GetCurrentEuler(zone, v);
    return zone;
  }
  // Reached from the centre square and also from a point beyond the outer edge; SetCurrentSpeed
  // treats both as a slow-down.
  return Zone::TypeCenterZone;
}

// Chooses the zone from an angle alone, for input without a stick position, so the speed ratio
// comes in fixed steps: 1 ahead, 0.5 on a forward diagonal, 0 sideways, -0.5 on a back diagonal
// and -1 straight back.
Zone CBusMove::GetMoveDirection(Vector3 euler) {
  const std::shared_ptr<QZUIInput>& input = QZUIInput::Instance();
  const bool pressed = input && input->MoveData()->IsPressed;
  if (m_bForceSpeedcut && !pressed) {
    const std::shared_ptr<KeyboardMsg>& keys = KeyboardMsg::Instance();
    // A held movement key counts as driving even though the stick is not pressed; the slow-down
    // applies only when neither is active.
    bool held = false;
    for (PlayerCtlKey k : {PlayerCtlKey::MoveUp, PlayerCtlKey::MoveDown, PlayerCtlKey::MoveLeft, PlayerCtlKey::MoveRight})
      held = held || (keys && keys->CheckPlayerKey(static_cast<int32_t>(k)));
    if (!held) return Zone::TypeSpeedcut;
  }
  struct Band {
    float upTo;
    Zone zone;
    float ratio;
  };
  // Each band starts where the one before it ends, so the rows must stay in rising order. An angle
  // of 45 falls in the first row, 90 in the second and 180 in the fourth.
  static constexpr Band kBands[] = {
      {82.5f, Zone::TypeMoveForwardAndRotateRight, 0.5f}, {97.5f, Zone::TypeRotateRight, 0},
      {172.5f, Zone::TypeMoveBackAndRotateRight, -0.5f},  {187.5f, Zone::TypeMoveBack, -1},
      {262.5f, Zone::TypeMoveBackAndRotateLeft, -0.5f},   {277.5f, Zone::TypeRotateLeft, 0},
      {352.5f, Zone::TypeMoveForwardAndRotateLeft, 0.5f},
  };
  const float y = euler.y;
  if (y <= 7.5f || (y > 352.5f && y <= 360.0f)) {
    m_fCurrentSpeedRatio = 1;
    return Zone::TypeMoveForward;
  }
  float from = 7.5f;
  for (const Band& band : kBands) {
    if (y > from && y <= band.upTo) {
      m_fCurrentSpeedRatio = band.ratio;
      return band.zone;
    }
    from = band.upTo;
  }
  return Zone::TypeNone;
}

// Gives the clockwise angle from straight up, measured from the zone's inner corner.
// Vector2::Angle has no sign, so each quadrant measures from its own starting axis and adds that
// axis's angle. An offset of (30, -30) from the back-right corner is 45 from the right-hand axis,
// plus 90 gives 135.
Vector3 CBusMove::GetCurrentEuler(Zone eType, Vector3 CurrentPosition) const {
  const Vector3 d = CurrentPosition - m_DirectionPoint[static_cast<std::size_t>(Index(eType))];
  const Vector2 u = Vector2(d.x, d.y).normalized();
  Vector2 axis(0, 1);
  float offset = 0;
  switch (eType) {
    case Zone::TypeMoveBackAndRotateRight: axis = Vector2(1, 0), offset = 90; break;
    case Zone::TypeMoveBackAndRotateLeft: axis = Vector2(0, -1), offset = 180; break;
    case Zone::TypeMoveForwardAndRotateLeft: axis = Vector2(-1, 0), offset = 270; break;
    default: break;
  }
  return Vector3(0, Vector2::Angle(u, axis) + offset, 0);
}

// --- speed -------------------------------------------------------------------------------------

void CBusMove::SetCurrentSpeed(Zone zone) {
  // TypeNone leaves the speed and the state as they are and sends no report.
  if (zone == Zone::TypeNone) return;
  RoleObject* role = Role();
  const BusTab* tab = Tab();
  if (!role || !tab) return;
  const float M = role->MoveSpeed();
  if (IsBack(zone)) {
    // GetCurrentSpeedCutRatio gives the reverse limit as a positive speed. Until that is reached
    // the speed keeps falling, so a vehicle still rolling forward brakes through zero and then
    // backs up.
    if (m_fCurrentSpeed > -tab->GetCurrentSpeedCutRatio(M)) {
      SetStandardSpeed(zone);
      m_ESpeedState = State::TypeSpeedcut;
    } else {
      m_ESpeedState = State::TypeConstSpeedBack;
    }
  } else if (zone == Zone::TypeRotateRight || zone == Zone::TypeRotateLeft) {
    if (std::fabs(m_fCurrentSpeed) > kStill) {
      SetStandardSpeed(zone);
      m_ESpeedState = State::TypeSpeedStop;
    }
  } else if (zone == Zone::TypeSpeedcut || zone == Zone::TypeCenterZone) {
    if (std::fabs(m_fCurrentSpeed) > kStill) {
      const float next = MoveToward(m_fCurrentSpeed, 0, tab->GetSpeedcutChangeValue(M) * SpeedStep());
      // Arriving at zero ends the move once: on the next step the speed fails the test above, so
      // StopMove is not called again.
      if (next == 0 || (next > 0) != (m_fCurrentSpeed > 0)) {
        m_fCurrentSpeed = 0;
        role->StopMove();
      } else {
        m_fCurrentSpeed = next;
      }
      m_ESpeedState = State::TypeSpeedStop;
    }
    ClosePlayEffect();
  } else if (IsForward(zone)) {
    // The speed is changed first because the state below is chosen from the new value.
    SetStandardSpeed(zone);
    m_ESpeedState = m_fCurrentSpeed < M ? State::TypeSpeedup : State::TypeConstSpeedForword;
  }
  SendMoveSpeed();
}

void CBusMove::SetStandardSpeed(Zone zone) {
  RoleObject* role = Role();
  const BusTab* tab = Tab();
  if (!role || !tab) return;
  const float M = role->MoveSpeed();
  const float ratio = m_fCurrentSpeedRatio;
  // A positive ratio scales the full speed and a negative one the reverse limit. With M = 10, a
  // ratio of 0.8 aims at 8; with a reverse limit of 4, a ratio of -0.5 aims at -2.
  const float target = ratio >= 0 ? M * ratio : ratio * tab->GetCurrentSpeedCutRatio(M);
  const float rate = ratio >= 0 ? tab->GetSpeedupChangeValue(M) : tab->GetSpeedcutChangeValue(M);
  // Must come before the speed changes, because the effect is chosen from the speed the vehicle
  // had on entering this step.
  SetMoveEffect(zone);
  // An infinite rate is passed on unmultiplied, since infinity times a zero step would be NaN;
  // MoveToward then lands on the target at once.
  m_fCurrentSpeed = MoveToward(m_fCurrentSpeed, target, std::isfinite(rate) ? rate * SpeedStep() : rate);
}

// Starts the pull-away effect between standstill and a tenth of full speed, or the braking effect
// when the stick eases off at full speed. With M = 10 that means a speed above 0 and below 1, or
// within 0.02 of 10 with a ratio under 0.99. At exactly 0 neither starts.
void CBusMove::SetMoveEffect(Zone zone) {
  RoleObject* role = Role();
  const BusTab* tab = Tab();
  if (!role || !tab || !(m_fCurrentSpeed > 0)) return;
  const float M = role->MoveSpeed();
  const float now = engine::Time::time();
  if (IsForward(zone) && m_fCurrentSpeed < 0.1f * M && m_fCDSpeedup < now) {
    SetPlayEffect(m_ListAllSpeedupEffect, true);
    SetPlayAudio(kStartSound);
    m_EAudioSpeedState = State::TypeSpeedup;
    // Resets the clock and records the camera's start values and the scale, all of which
    // UpdateRotate needs on its first call.
    ClearSpeedChangeData(zone, true);
    m_bRotateDirection = true;
    const std::vector<float>* args = tab->m_SpeedupCameraArgument ? &*tab->m_SpeedupCameraArgument : nullptr;
    UpdateRotate(args, true);
    // A seventh value, where the row has one, is the number of seconds before this effect may
    // start again.
    if (args && args->size() > 6) m_fCDSpeedup = now + (*args)[6];
  } else if (std::fabs(m_fCurrentSpeed - M) < 0.02f && m_fCurrentSpeedRatio < 0.99f && m_fCDSpeedcut < now) {
    SetPlayEffect(m_ListAllSpeedcutEffect, true);
    SetPlayAudio(kBrakeSound);
    m_EAudioSpeedState = State::TypeSpeedcut;
    ClearSpeedChangeData(zone, false);
    m_bRotateDirection = false;
    const std::vector<float>* args = tab->m_SpeedcutCameraArgument ? &*tab->m_SpeedcutCameraArgument : nullptr;
    UpdateRotate(args, false);
    if (args && args->size() > 6) m_fCDSpeedcut = now + (*args)[6];
  }
}

void CBusMove::ClearSpeedChangeData(Zone zone, bool forward) {
  if (m_fCurrentSpeed < 0) return;
  m_ESpeedChangeState = zone;
  IControlCamera& camera = ControlPorts::Camera();
  // x holds the distance and y the pitch; SetCameraChange adds its offsets to this pair.
  m_vecCameraStartValue = Vector2(camera.CameraDistance(), camera.CameraAngleX());
  m_fRotateAngleChangeTime = 0;
  m_fRotateTime = 0;
  RoleObject* role = Role();
  const float M = role ? role->MoveSpeed() : 0;
  m_fRotateRatio = forward ? 1 : (M > 0 ? m_fCurrentSpeed / M : 0);
}

// --- the start-up and braking effect ------------------------------------------------------------

void CBusMove::UpdateRotate(const std::vector<float>* args, bool forward) {
  if (args) {
    // Scaled once, when the effect starts: the running effect keeps its own copy.
    if (args->size() < 6) return;
    m_fRotateArgument.assign(args->begin(), args->end());
    // The scale applies to the whole list, so the three durations shrink along with the angles and
    // the distance.
    for (float& v : m_fRotateArgument) v *= m_fRotateRatio;
  }
  if (m_fRotateArgument.size() < 6) return;
  const std::vector<float>& a = m_fRotateArgument;
  const float X = a[0], Dc = a[1], A = a[2], T1 = a[3], T2 = a[4], T3 = a[5];
  const float step = SpeedStep();
  m_fRotateTime += step;
  m_fRotateAllTime = T1 + T2 + T3;
  const float t = m_fRotateTime;
  float& mark = m_fRotateAngleChangeTime;
  if (T1 > 0 && t <= T1) {
    mark = t;
    SetObjectPosition(t * A / T1, forward);
    SetCameraChange(Dc / T1 * t, X / T1 * t, forward);
  } else if (t > T1 && t <= T1 + T2) {
    // The rise leaves the mark short of T1, so the full pose is set once; moving the mark to the
    // end of the hold keeps later frames from setting it again.
    if (T1 - mark > 0) {
      SetObjectPosition(A, forward);
      SetCameraChange(Dc, X, forward);
    }
    mark = T1 + T2;
  } else if (T3 > 0 && t >= T1 + T2 && t <= m_fRotateAllTime) {
    // The time left is read before the mark advances, so the return begins from the full pose: 1.1
    // - 0.7 = 0.4 gives a tilt of 6, and a 0.1 s step later 0.3 gives 4.5.
    const float r = m_fRotateAllTime - mark;
    mark += step;
    SetObjectPosition(A / T3 * r, forward);
    SetCameraChange(Dc / T3 * r, X / T3 * r, forward);
  } else if (t > m_fRotateAllTime && m_fRotateAllTime - mark > 0) {
    // The first frame past the end puts the vehicle and camera exactly back and turns the effect
    // objects off. Moving the mark to the total time keeps this from repeating.
    mark = m_fRotateAllTime;
    SetObjectPosition(0, forward);
    SetCameraChange(0, 0, forward);
    ClosePlayEffect();
  }
}

// Advances the running effect by one step, using the arguments stored when it started. After its
// full time has passed, only the zone is noted.
void CBusMove::SetRotateChange(Zone zone) {
  if (m_fRotateTime > m_fRotateAllTime) {
    m_ESpeedChangeState = zone;
    return;
  }
  RoleObject* role = Role();
  if (role && m_fCurrentSpeed <= role->MoveSpeed() && m_fRotateArgument.size() >= 6) UpdateRotate(nullptr, m_bRotateDirection);
}

void CBusMove::SetObjectPosition(float angle, bool forward) {
  RoleObject* role = Role();
  RoleObject* bus = role ? role->BusRole.get() : nullptr;
  engine::BoxCollider* box = bus ? bus->BoxCollider.get() : nullptr;
  engine::Transform* root = bus ? bus->BoneRootTransform.get() : nullptr;
  if (!box || !root) return;
  const float theta = forward ? -angle : angle;
  const float L = box->size.z;
  // Tilts about one end of the box instead of the root: the rear end when pulling away, the front
  // when braking. The position below cancels the shift the rotation gives that end. For L = 10 and
  // a forward tilt of 6 degrees, the root rises by about 0.52 and moves back by about 0.03.
  const float a = forward ? -L / 2 : L / 2;
  const float rad = theta * kDeg2Rad;
  root->set_localRotation(Quaternion::Euler(theta, 0, 0));
  root->set_localPosition(Vector3(0, a * std::sin(rad), a - a * std::cos(rad)));
}

void CBusMove::SetCameraChange(float distance, float pitch, bool forward) {
  IControlCamera& camera = ControlPorts::Camera();
  if (!camera.Exists()) return;
  const float sign = forward ? 1.0f : -1.0f;
  // Offsets are added to the recorded start and not to the current value, so repeated calls do not
  // build up and an offset of 0 restores the start.
  camera.set_CameraAngleX(m_vecCameraStartValue.y + sign * pitch);
  camera.set_CameraDistance(m_vecCameraStartValue.x + sign * distance);
}

// Swings the camera toward the rider's yaw by a share of the remaining gap each frame, the shorter
// way round. From 350 to a rider at 10 the raw difference is -340, so it turns forward through the
// other 20; a share of 0.1 gives 352.
void CBusMove::SetCameraRotateY() {
  RoleObject* role = Role();
  RoleObject* bus = role ? role->BusRole.get() : nullptr;
  IControlCamera& camera = ControlPorts::Camera();
  if ((bus && bus->Dead) || !camera.Exists()) return;
  const float rider = RiderYaw();
  float cam = camera.CameraAngleY();
  const float diff = rider - cam;
  const float g = std::fabs(diff);
  const float turn = engine::Time::deltaTime() * m_fCameraRotateRotio;
  if (g <= 180) cam += (diff > 0 ? 1 : -1) * g * turn;
  else cam += (diff < 0 ? 1 : -1) * (360 - g) * turn;
  cam = std::fmod(cam, 360.0f);
  // Keeps the angle above 0 and at most 360, so a result of exactly 0 is stored as 360.
  if (cam <= 0) cam += 360;
  camera.set_CameraAngleY(cam);
}

// --- turning and moving ------------------------------------------------------------------------

void CBusMove::UpdateAgnle(Zone zone, float angle) {
  const BusTab* tab = Tab();
  const float maxRate = tab ? static_cast<float>(tab->m_RotateMaxSpeed) : 0;
  // Turning is fastest with the stick straight to the side and falls evenly to nothing 90 degrees
  // away from it. With a maximum of 60, an angle of 45 against the right side at 90 gives 30
  // degrees a second.
  const auto rate = [&](float side) { return maxRate * (90 - std::fabs(angle - side)) / 90; };
  const float dt = engine::Time::deltaTime();
  // Steering takes effect only when the zone agrees with the actual motion. A back diagonal chosen
  // while still rolling forward leaves the heading alone until the speed is negative, and then
  // turns it the opposite way from the forward diagonal on the same side.
  const bool ahead = m_fCurrentSpeed >= 0;
  if ((zone == Zone::TypeRotateRight || zone == Zone::TypeMoveForwardAndRotateRight) && ahead) m_fAngle += dt * rate(90);
  else if ((zone == Zone::TypeRotateLeft || zone == Zone::TypeMoveForwardAndRotateLeft) && ahead) m_fAngle -= dt * rate(270);
  else if (zone == Zone::TypeMoveBackAndRotateRight && !ahead) m_fAngle -= dt * rate(90);
  else if (zone == Zone::TypeMoveBackAndRotateLeft && !ahead) m_fAngle += dt * rate(270);
  m_fAngle = Wrap360(m_fAngle);
  ApplyHeading();
}

void CBusMove::ApplyHeading() {
  RoleObject* role = Role();
  engine::Transform* rider = Rider();
  if (!role || !rider) return;
  // The pitch and roll are carried over from the present rotation; only the yaw is replaced by
  // m_fAngle.
  const Vector3 e = RiderEuler();
  const Quaternion q = Quaternion::Euler(e.x, m_fAngle, e.z);
  rider->set_rotation(q);
  role->set_TargetRotation(q);
  // Read after the rotation is set, so the move request and the stored coasting direction both use
  // the new heading.
  const Vector3 forward = rider->forward();
  role->Move(forward);
  m_vecMoveDir = forward;
}

void CBusMove::UpdateRotateMove(Zone zone, float angle, Vector3& pos) {
  // The turn comes first, so the cast below looks along the new heading. A blocked vehicle keeps
  // its place but can still turn.
  UpdateAgnle(zone, angle);
  engine::Transform* rider = Rider();
  if (!rider) return;
  if (CheckMoveForword()) {
    pos = rider->position();
    return;
  }
  const float rad = m_fAngle * kDeg2Rad;
  // Yaw 0 points along z and yaw 90 along x. At speed 5 with a step of 0.1 and yaw 90 the move is
  // (0.5, 0, 0); a negative speed reverses it.
  pos = rider->position() + Vector3(std::sin(rad), 0, std::cos(rad)) * (m_fCurrentSpeed * ServerStep());
}

void CBusMove::UpdateMove(Vector3& pos) {
  engine::Transform* rider = Rider();
  // At standstill pos keeps the caller's value and no heading is applied.
  if (std::fabs(m_fCurrentSpeed) <= kStill || !rider) return;
  pos = CheckMoveForword() ? rider->position() : rider->position() + rider->forward() * (m_fCurrentSpeed * ServerStep());
  ApplyHeading();
}

bool CBusMove::CheckMoveForword() {
  RoleObject* role = Role();
  engine::Transform* rider = Rider();
  if (!role || !rider) return false;
  // The cast runs the way the vehicle moves, reversing included, over this frame's travel.
  const Vector3 along = rider->forward() * (m_fCurrentSpeed < 0 ? -1.0f : 1.0f);
  // Half a unit beyond this step's travel is checked too: speed 10 with a step of 0.1 looks 1.5
  // ahead.
  const float length = std::fabs(m_fCurrentSpeed) * ServerStep() + 0.5f;
  const Vector3 from = rider->position() + Vector3(0, 1, 0) * (1.5f * role->BodyHeight());
  // BoxCast takes half extents, hence the halved body size. Only the number of hits is used, and
  // any terrain or terrain building in the way counts as blocked.
  const int hits = engine::Physics::BoxCastNonAlloc(from, role->BodySize() * 0.5f, along.normalized(), m_HitArray,
                                                    rider->rotation(), length,
                                                    ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding);
  return hits > 0;
}

void CBusMove::SendMoveSpeed() {
  const double now = ServerFrameTime();
  // Reports are spaced by server time, so the calls that come on every driving step send at most
  // one per interval. Nothing goes out before a speed state has been set.
  if (!(now > m_fLastSendTime + ReportInterval()) || m_ESpeedState == State::TypeNone) return;
  m_fLastSendTime = now;
  RoleObject* role = Role();
  const float M = role ? role->MoveSpeed() : 0;
  // The limit also applies to the driving speed itself: if the role's move speed has dropped below
  // it, the vehicle is brought down to the new maximum here.
  if (m_fCurrentSpeed > M) m_fCurrentSpeed = M;
  if (!m_MoveReqFunction) return;
  const int32_t word = BusSpeedWord::Make(static_cast<int32_t>(m_ESpeedState), RiderYaw());
  m_MoveReqFunction->CallR<void>(now, m_fCurrentSpeed, word, M);
}
