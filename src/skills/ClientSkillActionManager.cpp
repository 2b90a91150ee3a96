/*
 * Turns weapon skill stages into what is seen: each stage looks up the skill's row and its action,
 * then plays the matching events on the attacker or starts a projectile effect. A Bullet stage
 * adds an entry to the effect list, and a later Target or Hit stage from the same attacker removes
 * it. Between the two, the per-frame update moves each loaded effect to its flight's position.
 * Effect and flight are tied by a callback holding a raw pointer to the effect, so the effect's
 * end and its destructor both clear it.
 */
#include "skills/ClientSkillActionManager.h"

#include <utility>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "presentation/CameraManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillFlights.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionPlayer.h"

using engine::Vector3;
using Stage = ClientSkillActionManager::ActionType;

namespace {

void Play(RoleObject& role, const std::shared_ptr<SkillActionTab>& action, SkillActionEventTime timing,
          RoleObject* target, Vector3 pos) {
  if (role.ActionPlayer) role.ActionPlayer->PlayAction(action, static_cast<int32_t>(timing), target, pos);
}

// The resource path of the action's last projectile event, empty without one.
std::string BulletPath(const SkillActionTab& action) {
  std::string path;
  // No break here, so with several projectile events the last one in table order wins.
  for (const SkillActionEventTab& e : action.EventTabs)
    if (e.EventTarget == SkillActionEventTime::ClientSkillBullet) path = e.ResPath;
  return path;
}

}  // namespace

// ---- the manager ----

ClientSkillActionManager::ClientSkillActionManager() = default;
ClientSkillActionManager::~ClientSkillActionManager() = default;

void ClientSkillActionManager::Awake() { Instance = this; }

void ClientSkillActionManager::OnDestroy() {
  BulletEffectList.clear();
  // Cleared only while it still points here, so destroying an old manager leaves a newer one
  // registered.
  if (Instance.get() == this) Instance = nullptr;
}

void ClientSkillActionManager::PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, Vector3 pos,
                                          Vector3 pos2, std::shared_ptr<ClientSkillLogicBulletBase> b) {
  const std::shared_ptr<ClientSkillConfig>& skills = ClientSkillConfig::Instance.value();
  std::shared_ptr<ClientSkillTab> row = skills ? skills->GetTab(skill) : nullptr;
  if (!row) return;
  const std::shared_ptr<SkillActionConfig>& actions = SkillActionConfig::Instance.value();
  std::shared_ptr<SkillActionTab> action = actions ? actions->GetTab(row->ActionId) : nullptr;
  if (!action) return;
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* attacker = scene ? scene->GetRoleObject(att) : nullptr;
  RoleObject* victim = scene ? scene->GetRoleObject(target) : nullptr;
  if (!attacker || !victim) return;
  // Counted only once both rows and both roles are found, so a dropped stage leaves the record
  // unchanged.
  ++Record.value().stages;
  switch (static_cast<Stage>(type)) {
    case Stage::Begin: {
      Play(*attacker, action, SkillActionEventTime::ClientSkillBegin, victim, pos);
      CameraManager* camera = CameraManager::Instance.get();
      RoleObject* model = camera ? camera->FirstPersonCameraModel.get() : nullptr;
      // The first-person model is both player and target of this event, and it plays only for the
      // main player or an attacker on the same bus.
      if (model && (attacker->IsMainPlayer || attacker->IsSameBus()))
        Play(*model, action, SkillActionEventTime::FirstPersonModel, model, pos);
      break;
    }
    case Stage::Bullet: {
      const bool own = attacker->IsMainPlayer || attacker->IsSameBus();
      // An own shot keeps the flight passed in by the caller. For another player's shot one is
      // built from the two points; skill types outside these cases keep `b` as passed, null by
      // default.
      if (!own) {
        switch (row->SkillType) {
          case FirstPersonSkillType::Bullet:
          case FirstPersonSkillType::TypeShell: b = std::make_shared<ClientSkillLogicBullet>(pos, pos2, row); break;
          case FirstPersonSkillType::GroundBomb: b = std::make_shared<ClientSkillLogicGroundBomb>(pos, pos2, row); break;
          default: break;
        }
      }
      // `!own` makes the effect advance the flight itself; an own flight must not be stepped here,
      // or it would move twice a frame.
      BulletEffectList.push_back(std::make_unique<BulletEffect>(attacker, std::move(b), BulletPath(*action), !own));
      ++Record.value().bulletEffects;
      break;
    }
    case Stage::Target:
    case Stage::Hit:
      Play(*attacker, action,
           type == static_cast<int32_t>(Stage::Target) ? SkillActionEventTime::ClientSkillTarget
                                                       : SkillActionEventTime::ClientSkillHit,
           victim, pos);
      // Matches by attacker alone, so one Target or Hit ends all of that role's projectiles,
      // whichever skill fired them.
      RemoveBulletEffect(attacker);
      break;
    default: break;
  }
}

void ClientSkillActionManager::RemoveBulletEffect(RoleObject* role) {
  // Walks backward so that erasing entry i shifts only entries already visited: with 3 entries,
  // erasing index 1 moves old index 2 down, and index 0 comes next.
  for (std::size_t i = BulletEffectList.size(); i-- > 0;) {
    if (i >= BulletEffectList.size() || !BulletEffectList[i]->IsSameBullet(role)) continue;
    // Taken out of the list before it ends, so the list no longer holds it while `OnEnd` runs.
    std::unique_ptr<BulletEffect> effect = std::move(BulletEffectList[i]);
    BulletEffectList.erase(BulletEffectList.begin() + static_cast<std::ptrdiff_t>(i));
    effect->OnEnd();
  }
}

void ClientSkillActionManager::Update() {
  for (std::size_t i = BulletEffectList.size(); i-- > 0;) {
    if (i >= BulletEffectList.size()) continue;
    if (!BulletEffectList[i]->Update()) continue;
    BulletEffectList.erase(BulletEffectList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// ---- one projectile effect ----

ClientSkillActionManager::BulletEffect::BulletEffect(RoleObject* ro, std::shared_ptr<ClientSkillLogicBulletBase> bullet,
                                                     std::string path, bool update)
    : Bullet(std::move(bullet)), Ro(ro), NeedUpdate(update), EffectPath(std::move(path)) {
  if (Bullet) {
    // Replaces whatever end handler the flight had; a flight drives one effect at a time.
    Bullet->OnEnd = [this] { OnEnd(); };
    lastPosition = Bullet->Position;
  }
  pooled_.Load(EffectPath, [this](engine::GameObject* go) {
    Effect = go;
    SetLayer(go, ConstDefine::Layer::EffectBlend);
  });
}

ClientSkillActionManager::BulletEffect::~BulletEffect() {
  // The flight may outlive its effect (a weapon skill still holds it): it must not call back here.
  if (Bullet && !IsEnd) Bullet->OnEnd = nullptr;
}

bool ClientSkillActionManager::BulletEffect::Update() {
  // Only flights owned by this effect are stepped, and this comes before the check for a loaded
  // instance, so a shot flies on and can finish while its effect is still loading.
  if (NeedUpdate && Bullet && !IsEnd && Bullet->Update()) {
    OnEnd();
    return true;
  }
  engine::GameObject* effect = Effect.get();
  if (!effect || !Bullet || IsEnd) return false;
  const Vector3 d = Bullet->Position - lastPosition;
  const Vector3 dir = d.normalized();
  // Without movement there is no heading, so the last rotation stays. `lastPosition` stays too,
  // and the next difference is measured from the same point.
  if (dir == Vector3::zero()) return false;
  // World up with its part along `dir` removed, so the effect stays upright at right angles to its
  // path. For dir (0,0,1) the inner cross is (-1,0,0), the outer (0,-1,0), and the sign flip gives
  // (0,1,0).
  const Vector3 up = Vector3::Cross(dir, Vector3::Cross(dir, Vector3::up())) * -1.0f;
  engine::Transform* t = effect->transform();
  t->set_rotation(engine::Quaternion::LookRotation(dir, up));
  t->set_position(Bullet->Position);
  lastPosition = Bullet->Position;
  return false;
}

bool ClientSkillActionManager::BulletEffect::IsSameBullet(RoleObject* role) const {
  RoleObject* own = Ro.get();
  // Compares ids, not pointers; an effect whose own role is gone matches nobody.
  return own && role && own->UserId == role->UserId;
}

void ClientSkillActionManager::BulletEffect::OnEnd() {
  // The flight's callback, `Update` and `RemoveBulletEffect` can each get here for the same
  // effect; the flag makes sure the instance is given back once.
  if (IsEnd) return;
  IsEnd = true;
  if (Bullet) Bullet->OnEnd = nullptr;
  pooled_.GiveBack();
  Effect = nullptr;
}

void ClientSkillActionManager::BulletEffect::SetLayer(engine::GameObject* go, int32_t layer) {
  SkillActionEvent::SetLayer(go, layer);
}

void ReflectClientSkillActionManager() {
  // Not bound for the scripts: the weapon skills, the scene manager and the replay reach it.
  engine::Reflect<ClientSkillActionManager>();
}
