/*
 * Runs the per-frame geometry of the nine area-skill shapes against the main player. A typical
 * update first lets OutsideWindow decide whether to wait or finish, then requests the effect,
 * works out where the shape stands now, and tests the player's ground point, with DamageReady and
 * ReportHit spacing the hits. OnLoadEffect fits the effect to the shape once it arrives, so
 * drawing must cope with an effect that is not there yet. An update that returns true declares the
 * skill finished, and OnEnd gives back what a shape took beyond the pooled effect, such as copied
 * objects or the turn unlock.
 */
#include "skills/ClientAoeSkillShapes.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "animation/AnimationControllerBase.h"
#include "core/MyMath.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Random.h"
#include "engine/text/NumberFormat.h"
#include "roles/RoleObject.h"
#include "skills/ClientAoeSkillConfig.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Manager = ClientAoeSkillManager;

namespace {

// The y of a ground vector is the world's z, so (3, 4) on the ground becomes (3, 0, 4) in the
// world.
Vector3 Horizontal(Vector2 d) { return Vector3(d.x, 0, d.y); }

// An object turned to look along `dir`, left as it is for no direction.
void Face(engine::GameObject* go, Vector3 dir) {
  if (go && dir.sqrMagnitude() > 0) go->transform()->set_rotation(Quaternion::LookRotation(dir));
}

// Accepts a null object because updates move the effect even while it has not arrived.
void PlaceAt(engine::GameObject* go, Vector3 p) {
  if (go) go->transform()->set_position(p);
}

}  // namespace

// ---- 1 RotationRect ----

Manager::ClientAoeSkillRotationRect::ClientAoeSkillRotationRect(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                                uint32_t att, float time, Vector2 pos, Vector2 target)
    : ClientAoeSkillBase(std::move(tab), uid, att, time), StartPosition(pos), TargetPosition(target) {
  // Only the direction to the target counts; its distance has no influence, since the blade length
  // comes from Argu1.
  const Vector2 d = (target - pos).normalized();
  StartDirection = Horizontal(d).normalized();
}

// Sets the position only; the blades' point is fixed and TurnAndTest supplies the rotation on each
// active frame.
void Manager::ClientAoeSkillRotationRect::OnLoadEffect() { PlaceAt(Effect.get(), GroundUnder(StartPosition)); }

// Turns the effect before the player and interval checks, so the blades keep spinning on screen
// between two hits and while there is no player.
void Manager::ClientAoeSkillRotationRect::TurnAndTest(float now) {
  LoadEffect();
  // The angle comes from the whole time since the start, not from a sum of frame steps, so it does
  // not drift with the frame rate: at Speed 90, two seconds in, the first blade stands 180 degrees
  // from StartDirection.
  const Vector3 rot = Quaternion::Euler(0, (now - StartTime) * Tab->Speed, 0) * StartDirection;
  Face(Effect.get(), rot);
  const Vector2 v = Vector2(rot.x, rot.z).normalized();
  RoleObject* player = MainPlayer();
  if (!player || !DamageReady(now)) return;
  const Vector3 at = player->transform()->position();
  const Vector2 p = GroundPoint(at);
  const int32_t count = Tab->Count;
  for (int32_t i = 0; i < count; ++i) {
    // Blades share the full circle: with Count 4 they stand at 0, 90, 180 and 270 degrees from the
    // first. A Count of 0 never enters the loop, so the division is not reached.
    const Vector2 d = MyMath::Rotation(v, static_cast<float>(i) * (360.0f / static_cast<float>(count)));
    // The rectangle test wants a centre, so it lies half a blade out: with Argu1 6 the centre is 3
    // units from the point and the blade covers 0 to 6.
    const Vector2 centre = StartPosition + d * (Tab->Argu1 * 0.5f);
    if (MyMath::IsPointIntersectRect(p, centre, d, Tab->Argu1, Tab->Argu2) && IsMainPlayerHeightValid(at)) {
      ReportHit(now);
      // One hit is enough for a frame; without the return, a player standing where blades overlap
      // near the point would be reported once per blade.
      return;
    }
  }
}

bool Manager::ClientAoeSkillRotationRect::OnUpdate() {
  const float now = engine::Time::time();
  // Nothing below runs outside the window, so the effect is not even requested before the skill
  // starts.
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  TurnAndTest(now);
  return false;
}

// ---- 5 MoveRotationRect ----

Manager::ClientAoeSkillMoveRotationRect::ClientAoeSkillMoveRotationRect(std::shared_ptr<ClientAoeSkillTab> tab,
                                                                        uint32_t uid, uint32_t att, float time,
                                                                        Vector2 pos, Vector2 target)
    : ClientAoeSkillRotationRect(std::move(tab), uid, att, time, pos, target) {
  m_AttackObject = RoleById(att);
}

void Manager::ClientAoeSkillMoveRotationRect::OnLoadEffect() {
  RoleObject* attacker = m_AttackObject.get();
  // With no attacker the effect goes to StartPosition, which OnUpdate keeps at the attacker's last
  // known ground point, or the announced point if it was never found.
  PlaceAt(Effect.get(), attacker ? attacker->transform()->position() : GroundUnder(StartPosition));
}

// Moves the centre first and then runs the fixed-point update, so this frame's test already uses
// the attacker's present position. Only the centre follows; the blades' angle still derives from
// the announced StartDirection, whichever way the attacker faces.
bool Manager::ClientAoeSkillMoveRotationRect::OnUpdate() {
  RoleObject* attacker = m_AttackObject.get();
  if (!attacker) {
    // A role found here is used from the next frame on; in this one the blades turn about the last
    // StartPosition.
    m_AttackObject = RoleById(AttackerUserID);
  } else {
    const Vector3 at = attacker->transform()->position();
    StartPosition = GroundPoint(at);
    PlaceAt(Effect.get(), at);
  }
  return ClientAoeSkillRotationRect::OnUpdate();
}

// ---- 2 RoleLine ----

Manager::ClientAoeSkillRoleLine::ClientAoeSkillRoleLine(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                        uint32_t att, float time, uint32_t role1, uint32_t role2)
    : ClientAoeSkillBase(std::move(tab), uid, att, time), m_userIDRole1(role1), m_userIDRole2(role2) {}

bool Manager::ClientAoeSkillRoleLine::OnUpdate() {
  const float now = engine::Time::time();
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  // A pooled role object taken over by another role is not the role of this line any more.
  if (RoleObject* r = Role1.get(); r && r->UserId != m_userIDRole1) Role1 = nullptr;
  if (RoleObject* r = Role2.get(); r && r->UserId != m_userIDRole2) Role2 = nullptr;
  // Looked up on each active frame while missing, so a role that appears after the start, or comes
  // back, joins the line again. Until both ends exist there is no test.
  if (!Role1.get()) Role1 = RoleById(m_userIDRole1);
  if (!Role2.get()) Role2 = RoleById(m_userIDRole2);
  RoleObject* a = Role1.get();
  RoleObject* b = Role2.get();
  RoleObject* player = MainPlayer();
  if (!a || !b || !player || !DamageReady(now)) return false;
  const Vector3 at = player->transform()->position();
  // This form of the test takes the two end points of the band instead of a centre and a
  // direction, so the band's length follows the roles as they move.
  if (MyMath::IsPointIntersectRect(GroundPoint(at), GroundPoint(a->transform()->position()),
                                   GroundPoint(b->transform()->position()), Tab->Argu2) &&
      IsMainPlayerHeightValid(at))
    ReportHit(now);
  return false;
}

// ---- 3 Back ----

Manager::ClientAoeSkillBack::ClientAoeSkillBack(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att,
                                                float time)
    : ClientAoeSkillBase(std::move(tab), uid, att, time) {
  AttackRole = RoleById(att);
  // A shared counter, not a flag, so several of these skills can overlap: the unlock lasts until
  // the last one has taken its own count back in OnEnd.
  ++AnimationControllerBase::UnLockAoeSkill();
  unlockHeld_ = true;
}

// Makes a single test, on the first update past the end, and then finishes. Where the player looks
// before that moment does not matter, and if the attacker or the player is missing the skill
// finishes without a hit.
bool Manager::ClientAoeSkillBack::OnUpdate() {
  const float now = engine::Time::time();
  if (now <= EndTime()) return false;
  RoleObject* attacker = AttackRole.get();
  RoleObject* player = MainPlayer();
  if (attacker && player) {
    const Vector3 self = player->transform()->position();
    Vector3 f = player->transform()->forward();
    // Both vectors are flattened, so looking up or down or a height difference between the two
    // does not change the result.
    f.y = 0;
    Vector3 a = attacker->transform()->position() - self;
    a.y = 0;
    const float dot = Vector3::Dot(f.normalized(), a.normalized());
    engine::Debug::Log("ClientAoeSkillBack dot " + engine::FormatGeneral(dot));
    // A positive dot means the attacker is in the front half: straight ahead gives 1 and hits,
    // directly behind gives -1 and does not. Exactly sideways gives 0, which counts as looking
    // away.
    if (dot > 0) ReportHit(now);
  }
  return true;
}

void Manager::ClientAoeSkillBack::OnEnd() {
  ClientAoeSkillBase::OnEnd();
  // The flag lets the counter go down once per skill even if OnEnd is called again; a second
  // decrement would take away another skill's unlock.
  if (!unlockHeld_) return;
  unlockHeld_ = false;
  --AnimationControllerBase::UnLockAoeSkill();
}

// ---- 4 ColliderLine ----

Manager::ClientAoeSkillColliderLine::ClientAoeSkillColliderLine(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                                uint32_t att, float time, uint32_t role1,
                                                                uint32_t role2, uint32_t param)
    : ClientAoeSkillBase(std::move(tab), uid, att, time), AttackRoleId(role1), TargetRoleId(role2), CurRoleId(param) {}

// Finds the beam's parts under the effect's first child: the end markers p1 and p2, and the line
// renderer on that child itself. If one of them is missing the effect is hidden and Draw does
// nothing, while the hit test goes on without it.
void Manager::ClientAoeSkillColliderLine::OnLoadEffect() {
  engine::GameObject* effect = Effect.get();
  engine::Transform* first = effect->transform()->childCount() > 0 ? effect->transform()->GetChild(0) : nullptr;
  if (first) {
    LineP1 = first->Find("p1");
    LineP2 = first->Find("p2");
    Line = first->gameObject()->GetComponent<engine::LineRenderer>();
  }
  engine::LineRenderer* line = Line.get();
  const bool complete = line && LineP1.get() && LineP2.get();
  // The renderer needs its two points allotted before Draw sets positions 0 and 1.
  if (complete) line->set_positionCount(static_cast<int>(LinePosition.size()));
  effect->SetActive(complete);
}

void Manager::ClientAoeSkillColliderLine::Draw(RoleObject& attacker, RoleObject& target, RoleObject& end) {
  engine::LineRenderer* line = Line.get();
  engine::Transform* p1 = LineP1.get();
  engine::Transform* p2 = LineP2.get();
  if (!Effect.get() || !line || !p1 || !p2) return;
  const Vector3 a = attacker.transform()->position();
  const Vector2 dir = (GroundPoint(target.transform()->position()) - GroundPoint(a)).normalized();
  // Projects the end role onto the attacker-target line, so the beam stays straight and stops
  // level with that role. With the attacker at (0, 0), the target at (10, 0) and the end role at
  // (4, 3), dir is (1, 0), the dot is 4 and the beam stops at (4, 0). When the end role is the
  // target itself, this gives the target's own point.
  const Vector2 q = GroundPoint(a) + dir * Vector2::Dot(dir, GroundPoint(end.transform()->position()) - GroundPoint(a));
  p1->set_position(a);
  p2->set_position(GroundUnder(q) + Vector3(0, end.BodyHeight() * 0.5f, 0));
  // The drawn line starts at p1's first child if it has one, so the effect can offset the beam's
  // origin from the attacker's position.
  LinePosition[0] = p1->childCount() > 0 ? p1->GetChild(0)->position() : p1->position();
  LinePosition[1] = p2->position();
  line->SetPosition(0, LinePosition[0]);
  line->SetPosition(1, LinePosition[1]);
}

// Looks the three roles up by id on each active frame, so a ChangeCurRole takes effect at the next
// update. Reports changes only, by comparing with lastHit; DamageReady plays no part here.
bool Manager::ClientAoeSkillColliderLine::OnUpdate() {
  const float now = engine::Time::time();
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  LoadEffect();
  RoleObject* attacker = RoleById(AttackRoleId);
  RoleObject* target = RoleById(TargetRoleId);
  if (!attacker || !target) return false;
  RoleObject* current = RoleById(CurRoleId);
  // The current role stops the beam only while it exists and lives; otherwise the beam reaches
  // through to the target.
  RoleObject* end = current && !current->Dead ? current : target;
  Draw(*attacker, *target, *end);
  RoleObject* player = MainPlayer();
  if (!player) return false;
  // When the player is the current role, the beam's end is at the player's own position, so a test
  // against it would sit on the band's edge. The full line to the target is tested instead.
  RoleObject* tested = current && current == player ? target : end;
  const bool inside = MyMath::IsPointIntersectRect(GroundPoint(player->transform()->position()),
                                                   GroundPoint(attacker->transform()->position()),
                                                   GroundPoint(tested->transform()->position()), Tab->Argu2);
  if (inside != lastHit && !player->Dead) ReportInOut(inside);
  // Updated even when the player is dead, so a crossing made while dead is absorbed and is not
  // reported later.
  lastHit = inside;
  return false;
}

// ---- 6 BulletBarrage ----

Manager::ClientAoeSkillBulletBarrage::ClientAoeSkillBulletBarrage(std::shared_ptr<ClientAoeSkillTab> tab,
                                                                  uint32_t uid, uint32_t att, float time, Vector2 pos,
                                                                  Vector2 target)
    : ClientAoeSkillBase(std::move(tab), uid, att, time) {
  const Vector2 v = (target - pos).normalized();
  // A negative Count is treated as none. The five lists filled below run in parallel: index i is
  // the same bullet in each, so they must grow together.
  const int32_t count = std::max(Tab->Count, 0);
  for (int32_t i = 0; i < count; ++i) {
    // One bullet flies along the aim: the fan's spacing would divide by zero.
    const Vector2 dir =
        count == 1 ? v
                   : MyMath::Rotation(v, static_cast<float>(i) * (Tab->Argu1 / static_cast<float>(count - 1)) -
                                             Tab->Argu1 * 0.5f)
                         .normalized();
    EffectPos.push_back(pos);
    EffectDir.push_back(dir);
    EffectActive.push_back(true);
    // The lowest float lets each bullet's first hit pass the time check at once.
    LastDamageTimeList.push_back(std::numeric_limits<float>::lowest());
    EffectList.emplace_back();
  }
  // Requested after the lists are filled, because OnLoadEffect walks EffectList and reads the
  // other lists by the same index.
  LoadEffect();
}

// The pooled effect serves only as a hidden template. Each copy takes its bullet's present state,
// so an effect that arrives in mid-flight shows the bullets where they are and leaves stopped ones
// hidden.
void Manager::ClientAoeSkillBulletBarrage::OnLoadEffect() {
  engine::GameObject* templ = Effect.get();
  templ->SetActive(false);
  for (std::size_t i = 0; i < EffectList.size(); ++i) {
    engine::GameObject* copy = engine::Instantiate(templ);
    EffectList[i] = copy;
    Show(i, EffectActive[i]);
    Draw(i);
  }
}

void Manager::ClientAoeSkillBulletBarrage::Show(std::size_t i, bool show) {
  if (engine::GameObject* copy = EffectList[i].get()) copy->SetActive(show);
}

// Advances one bullet, with Argu2 as its radius against the walls. Without a map or a wall in the
// way it takes the full step; otherwise it bounces or is switched off.
void Manager::ClientAoeSkillBulletBarrage::Move(std::size_t i, float step, BattleMapSupport* map) {
  const Vector2 pos = EffectPos[i];
  const Vector2 dir = EffectDir[i];
  const Vector2 end = pos + dir * step;
  Vector2 contact, normal;
  if (!map || !map->MoveNormal(pos, end, Tab->Argu2, contact, normal)) {
    EffectPos[i] = end;
    return;
  }
  if (Tab->Argu3 > 0.5f) {
    // The bullet stays at the contact point for this frame; what was left of the step is dropped.
    EffectPos[i] = contact;
    // Mirrors the direction at the wall: with dir (0.6, -0.8) and normal (0, 1) the dot is 0.8, so
    // 1.6 times the normal is added and the result is (0.6, 0.8).
    EffectDir[i] = (dir + normal * (2 * Vector2::Dot(normal, dir * -1.0f))).normalized();
    return;
  }
  // An inactive bullet is neither moved nor tested again, yet it keeps its place in the lists so
  // that the indexes of the others stay valid.
  EffectActive[i] = false;
  Show(i, false);
}

void Manager::ClientAoeSkillBulletBarrage::Draw(std::size_t i) {
  engine::GameObject* copy = EffectList[i].get();
  if (!copy) return;
  PlaceAt(copy, GroundUnder(EffectPos[i]));
  Face(copy, Horizontal(EffectDir[i]));
}

// Moves all active bullets, then draws, then tests, so hits are judged at the positions shown in
// this frame. There is no height check, since Argu3 is the bounce switch here. Without a main
// player the skill finishes at once.
bool Manager::ClientAoeSkillBulletBarrage::OnUpdate() {
  const float now = engine::Time::time();
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  RoleObject* player = MainPlayer();
  if (!player) return true;
  const float step = engine::Time::deltaTime() * Tab->Speed;
  BattleMapSupport* map = BattleMapSupport::Instance().get();
  for (std::size_t i = 0; i < EffectPos.size(); ++i)
    if (EffectActive[i]) Move(i, step, map);
  for (std::size_t i = 0; i < EffectPos.size(); ++i) Draw(i);
  const Vector2 p = GroundPoint(player->transform()->position());
  for (std::size_t i = 0; i < EffectPos.size(); ++i) {
    if (!(now > LastDamageTimeList[i]) || !EffectActive[i]) continue;
    if (!MyMath::IsPointIntersectRound(p, EffectPos[i], Tab->Argu2) || player->Dead) continue;
    // Despite its name the list holds the time after which the bullet may hit again: a hit at 10
    // with DamageTime 0.5 blocks this bullet through 10.5, while the others can still hit.
    LastDamageTimeList[i] = now + Tab->DamageTime;
    // A bullet that cannot hit again before the skill ends no longer shows.
    if (Tab->Time < Tab->DamageTime) Show(i, false);
    ReportHit(now);
  }
  return false;
}

// The copies belong to this skill and are destroyed here; the template goes back through the base.
// Copies that were never made are null and skipped.
void Manager::ClientAoeSkillBulletBarrage::OnEnd() {
  ClientAoeSkillBase::OnEnd();
  for (engine::Ref<engine::GameObject>& copy : EffectList) {
    if (engine::GameObject* go = copy.get()) engine::Object::DestroyImmediate(go);
    copy = nullptr;
  }
}

// ---- 7 ColliderMove ----

Manager::ClientAoeSkillColliderMove::ClientAoeSkillColliderMove(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                                uint32_t att, float time, Vector2 pos, Vector2 target)
    : ClientAoeSkillBase(std::move(tab), uid, att, time),
      StartPosition(pos),
      TargetPosition(target),
      StartDirection(Horizontal((target - pos).normalized()).normalized()),
      m_RaycastHitResult(kResults) {
  m_AttackObject = RoleById(att);
}

// Does nothing when the attacker or its collider is gone, so callers need not check first.
void Manager::ClientAoeSkillColliderMove::SetBoxColliderState(bool bState) {
  RoleObject* attacker = m_AttackObject.get();
  engine::BoxCollider* box = attacker ? attacker->BoxCollider.get() : nullptr;
  if (!box) return;
  box->set_enabled(bState);
  if (bState) attacker->UpateBoxColliderSize();
}

void Manager::ClientAoeSkillColliderMove::OnLoadEffect() {
  RoleObject* attacker = m_AttackObject.get();
  PlaceAt(Effect.get(), attacker ? attacker->transform()->position() : GroundUnder(StartPosition));
}

// Casts the player's body box over zero distance, which makes it an overlap test, and looks for
// the attacker among the colliders found.
void Manager::ClientAoeSkillColliderMove::Test(float now) {
  RoleObject* player = MainPlayer();
  if (!player || !DamageReady(now)) return;
  engine::Transform* t = player->transform();
  const Vector3 size = player->BodySize();
  // The role's position is at its feet, so the box centre is raised by half the body height.
  const Vector3 centre = t->position() + Vector3(0, size.y * 0.5f, 0);
  const int n = engine::Physics::BoxCastNonAlloc(centre, size * 0.5f, t->forward(), m_RaycastHitResult, t->rotation(),
                                                 0, engine::Physics::AllLayers);
  for (int i = 0; i < n; ++i) {
    engine::Transform* hit = m_RaycastHitResult[static_cast<std::size_t>(i)].transform();
    // The RoleObject is looked for on the parent of the collider's transform, so a collider whose
    // parent carries none is ignored.
    engine::Transform* parent = hit ? hit->parent() : nullptr;
    RoleObject* role = parent ? parent->gameObject()->GetComponent<RoleObject>() : nullptr;
    if (role && role->UserId == AttackerUserID) ReportHit(now);
  }
}

// Switches the collider on, aligns it with the attacker's root bone, tests, and switches it off
// again. Each return comes after the switch-off; a new exit must do the same, or the box would
// stay enabled for other physics queries.
bool Manager::ClientAoeSkillColliderMove::OnUpdate() {
  RoleObject* attacker = m_AttackObject.get();
  if (!attacker) {
    m_AttackObject = RoleById(AttackerUserID);
    attacker = m_AttackObject.get();
  }
  if (attacker && attacker->BoxCollider.get() && attacker->BoneRootTransform.get()) {
    SetBoxColliderState(true);
    engine::Transform* bone = attacker->BoneRootTransform.get();
    engine::Transform* box = attacker->BoxCollider->transform();
    // The box follows the animated bone, so a body carried away from the role's own position by
    // its animation is hit where it is seen.
    box->set_position(bone->position());
    box->set_rotation(bone->rotation());
  }
  const float now = engine::Time::time();
  const Window window = TimeWindow(now);
  if (window == Window::Finished) {
    SetBoxColliderState(false);
    return true;
  }
  if (window == Window::Active) Test(now);
  SetBoxColliderState(false);
  return false;
}

// ---- 8 SpaceRect ----

Manager::ClientAoeSkillSpaceRect::ClientAoeSkillSpaceRect(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                          uint32_t att, float time, uint32_t seed, Vector2 pos,
                                                          Vector2 target)
    : ClientAoeSkillBase(std::move(tab), uid, att, time), StartPosition(pos), TargetPosition(target), RandomSeed(seed) {
  StartDirection = (target - pos).normalized();
  StartRight = MyMath::Right(StartDirection).normalized();
}

// Keeps at least Argu4 solid cells on both sides of the gap. With Count 10, Argu3 2 and Argu4 1
// the bounds are 1 and 8: a start of 7 opens cells 7 and 8 and still leaves cell 9 solid.
int32_t Manager::ClientAoeSkillSpaceRect::DrawSpaceStart(uint32_t seed, const ClientAoeSkillTab& tab) {
  engine::RandomGenerator gap(static_cast<int32_t>(seed));
  const int lo = static_cast<int>(tab.Argu4);
  const int hi = static_cast<int>(static_cast<float>(tab.Count) - tab.Argu3 - tab.Argu4) + 1;
  return gap.Range(lo, hi);
}

// Builds the wall as copies under one parent, so OnUpdate moves the whole wall by moving the
// parent, and the cells keep their local places.
void Manager::ClientAoeSkillSpaceRect::OnLoadEffect() {
  engine::GameObject* templ = Effect.get();
  engine::GameObject* parent = engine::GameObject::Create("SpaceRect");
  EffectParent = parent;
  parent->transform()->set_position(GroundUnder(StartPosition));
  parent->transform()->set_localScale(Vector3(1, 1, 1));
  Face(parent, Horizontal(StartDirection));
  SpaceStart = DrawSpaceStart(RandomSeed, *Tab);
  const int32_t gap = static_cast<int32_t>(Tab->Argu3);
  EffectList.clear();
  for (int32_t i = 0; i < Tab->Count; ++i) {
    if (SpaceStart <= i && i < SpaceStart + gap) {
      // A gap cell gets an empty entry, so an index in EffectList remains the cell's number.
      EffectList.emplace_back();
      continue;
    }
    engine::GameObject* copy = engine::Instantiate(templ, parent->transform(), false);
    engine::Transform* t = copy->transform();
    t->set_localRotation(Quaternion::identity());
    t->set_localScale(Vector3(1, 1, 1));
    // Centres the row on the parent: with 4 cells of width 2 the local x values are -3, -1, 1 and
    // 3.
    t->set_localPosition(Vector3(Tab->Argu1 * (static_cast<float>(i) + 0.5f) -
                                     Tab->Argu1 * static_cast<float>(Tab->Count) * 0.5f,
                                 0, 0));
    EffectList.emplace_back(copy);
  }
  // Hidden only after the copying, because the loop never activates its copies and they must not
  // start from a hidden template.
  templ->SetActive(false);
}

bool Manager::ClientAoeSkillSpaceRect::HitsWall(Vector2 p, Vector2 c) const {
  const float width = Tab->Argu1 * static_cast<float>(Tab->Count);
  if (!MyMath::IsPointIntersectRect(p, c, StartDirection, Tab->Argu2, width)) return false;
  if (Tab->Argu3 <= 0) return true;  // no gap
  // The gap's centre is counted from the wall's left edge. With Argu1 2, Count 10, SpaceStart 3
  // and Argu3 2 the width is 20, so the offset along StartRight is -10 + 6 + 2 = -2, and the gap
  // spans -4 to 0, which is cells 3 and 4.
  const Vector2 g = c - StartRight * (width * 0.5f) + StartRight * (static_cast<float>(SpaceStart) * Tab->Argu1) +
                    StartRight * (Tab->Argu1 * Tab->Argu3 * 0.5f);
  return !MyMath::IsPointIntersectRect(p, g, StartDirection, Tab->Argu2, Tab->Argu1 * Tab->Argu3);
}

bool Manager::ClientAoeSkillSpaceRect::OnUpdate() {
  const float now = engine::Time::time();
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  LoadEffect();
  // Computed from the time since the start, so a client that begins late still has the wall in the
  // right place: at Speed 4, 1.5 seconds in, it is 6 units forward.
  const Vector2 c = StartPosition + StartDirection * ((now - StartTime) * Tab->Speed);
  if (engine::GameObject* parent = EffectParent.get()) PlaceAt(parent, GroundUnder(c));
  RoleObject* player = MainPlayer();
  if (Tab->Count == 0 || !player || !DamageReady(now)) return false;
  // Tested without the height check, because Argu3 counts gap cells in this shape.
  if (HitsWall(GroundPoint(player->transform()->position()), c)) ReportHit(now);
  return false;
}

void Manager::ClientAoeSkillSpaceRect::OnEnd() {
  for (engine::Ref<engine::GameObject>& copy : EffectList)
    if (engine::GameObject* go = copy.get()) engine::Object::DestroyImmediate(go);
  EffectList.clear();
  if (engine::GameObject* parent = EffectParent.get()) engine::Object::DestroyImmediate(parent);
  EffectParent = nullptr;
  ClientAoeSkillBase::OnEnd();
}

// ---- 9 HighRing ----

Manager::ClientAoeSkillHighRing::ClientAoeSkillHighRing(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid,
                                                        uint32_t att, float time, Vector2 pos)
    : ClientAoeSkillBase(std::move(tab), uid, att, time), StartPosition(pos) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  // Read once, so the band's height stays fixed while the ring grows; without a map it is 0.
  High = map ? map->GetHeightLowest(pos).y : 0.0f;
}

void Manager::ClientAoeSkillHighRing::OnLoadEffect() {
  engine::GameObject* effect = Effect.get();
  effect->SetActive(true);
  effect->transform()->set_position(Vector3(StartPosition.x, High, StartPosition.y));
  effect->transform()->set_rotation(Quaternion::identity());
}

bool Manager::ClientAoeSkillHighRing::Hits(Vector2 p, float y, float h, float t) const {
  const float outer = std::max(0.0f, t * Tab->Speed);
  // Clamped at 0 while the ring is narrower than its thickness. With Speed 5 and Argu1 2, after
  // 0.2 seconds it is a disc of radius 1, and after 1 second it lies between 3 and 5.
  const float inner = std::max(0.0f, t * Tab->Speed - Tab->Argu1);
  if (!MyMath::IsPointIntersectRound(p, StartPosition, outer) || MyMath::IsPointIntersectRound(p, StartPosition, inner))
    return false;
  // Two height ranges overlap when their centres are closer than half their summed heights. With
  // High 0, Argu2 1.5 and a body of 2, feet at 1 give 1.25 < 1.75 and hit; feet at 1.5 give
  // exactly 1.75 and clear the ring, so a jump can avoid it.
  return std::fabs((y + h * 0.5f) - (High + Tab->Argu2 * 0.5f)) < (h + Tab->Argu2) * 0.5f;
}

bool Manager::ClientAoeSkillHighRing::OnUpdate() {
  const float now = engine::Time::time();
  if (const std::optional<bool> outside = OutsideWindow(now)) return *outside;
  LoadEffect();
  RoleObject* player = MainPlayer();
  if (!player || !DamageReady(now)) return false;
  const Vector3 at = player->transform()->position();
  if (Hits(GroundPoint(at), at.y, player->BodyHeight(), now - StartTime)) ReportHit(now);
  return false;
}

void Manager::ClientAoeSkillHighRing::OnEnd() { ClientAoeSkillBase::OnEnd(); }
