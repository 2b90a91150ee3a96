/*
 * Small components that animate scene objects from the frame update. The timed ones note a start
 * time and measure elapsed time against it, while the particle one works out its whole delay once,
 * at its start. For the water sphere, the target setters only store a number; the update eases the
 * level towards it, passes each value on to be drawn, and switches the effects on arrival. The
 * walk does nothing until it is begun.
 */
#include "presentation/SceneEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/math/WrapMode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleObject.h"

using engine::Vector2;
using engine::Vector3;

// ---- the ice shell ----

void IceDisappear::OnEnable() {
  startTime = engine::Time::time();
  auto* renderer = gameObject()->GetComponent<engine::MeshRenderer>();
  mtrl = renderer ? renderer->sharedMaterial() : nullptr;
  // The shared material keeps the alpha that the last fade left, so each showing must make it
  // opaque again.
  if (engine::Material* m = mtrl.get()) m->SetFloat("_Alpha", 1);
}

void IceDisappear::Update() {
  const float t = engine::Time::time() - startTime;
  // With the defaults, t = 2.25 gives alpha 0.5 and the shell hides past 2.5. Testing the end
  // first also keeps a zero disappearTime from reaching the division below.
  if (t > DelayTime + disappearTime) {
    gameObject()->SetActive(false);
    return;
  }
  if (t > DelayTime)
    if (engine::Material* m = mtrl.get()) m->SetFloat("_Alpha", 1 - (t - DelayTime) / disappearTime);
}

// ---- the guild-wage sphere ----

void GuildWageSphereEffCtrl::Awake() {
  isInit = true;
  engine::Transform* level = waterLevel.get();
  render = level ? level->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  // Offset 1 is the empty position: SetWaterLevel gives the same for rate 0 when correctionValue
  // is 0.
  if (engine::MeshRenderer* r = render.get())
    if (engine::Material* m = r->material()) m->set_mainTextureOffset(Vector2(0, 1));
}

void GuildWageSphereEffCtrl::LerpWaterLevel(float rate) { destLevel = std::clamp(rate, 0.0f, 1.0f); }

void GuildWageSphereEffCtrl::set_DestLevl(float level) {
  destLevel = level;
  ++_count;
}

void GuildWageSphereEffCtrl::Update() {
  if (curLevel == destLevel) return;
  // Each frame covers the fraction lerpRate of the remaining gap. At 0.5, going from 0 to 1 gives
  // 0.5, 0.75, 0.875 and so on.
  curLevel = curLevel + (destLevel - curLevel) * std::clamp(lerpRate, 0.0f, 1.0f);
  SetWaterLevel(curLevel);
  // Easing alone only creeps closer, so a gap under 0.01 is closed outright. That lets the
  // equality test above stop the work, and the effects change only on this arrival.
  if (std::fabs(curLevel - destLevel) < 0.01f) {
    curLevel = destLevel;
    UpdateEffects();
  }
}

void GuildWageSphereEffCtrl::SetWaterLevel(float rate) {
  if (rate < 0.01f) rate = 0;
  else if (rate > 0.99f) rate = 1;
  if (engine::MeshRenderer* r = render.get())
    if (engine::Material* m = r->material()) m->set_mainTextureOffset(Vector2(0, 1 - rate + correctionValue));
  engine::Transform* surface = waterSurfaceEff.get();
  if (!surface) return;
  Vector3 p = surface->localPosition();
  // An empty sphere takes the other branch even with curves on, which shrinks the surface to
  // nothing at the bottom.
  if (rate != 0 && m_IsUpdateCurve) {
    surface->set_localScale(surfaceScale * m_ScaleCurve.Evaluate(rate));
    p.y = m_PositionCurve.Evaluate(rate);
  } else {
    // A sphere: the surface's circle at height h of the unit sphere.
    const float h = 2 * rate - 1;
    // Rate 0.9 gives h = 0.8 and a factor of 0.6, so a surfaceScale of 5, 5, 2 becomes 3, 3, 1.2.
    // Half full gives the full scale at height 0.
    surface->set_localScale(surfaceScale * std::sqrt(std::max(0.0f, 1 - h * h)));
    p.y = h;
  }
  surface->set_localPosition(p);
}

void GuildWageSphereEffCtrl::UpdateEffects() {
  auto show = [](engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
  };
  engine::GameObject* water = waterEffectGo.get();
  show(water, curLevel > 0);
  engine::GameObject* burst = waterEffectGo2.get();
  // The exact comparison with 1 relies on the snap in Update. The burst needs at least two writes
  // through set_DestLevl, so the first fill stays quiet; LerpWaterLevel does not count.
  if (curLevel == 1 && _count > 1 && water && burst) {
    // Switching it off first makes a burst that is still active start over.
    show(burst, false);
    show(burst, true);
  }
}

void GuildWageSphereEffCtrl::OnDisable() {
  if (engine::GameObject* burst = waterEffectGo2.get()) burst->SetActive(false);
}

// ---- the self-removing effect ----

float DestroyTransform::ParticleLength(engine::GameObject& go) {
  float length = 0;
  for (engine::ParticleSystem* ps : go.GetComponentsInChildren<engine::ParticleSystem>(false)) {
    // Systems that do not emit are skipped before the loop test, so a looping one among them does
    // not yield -1.
    if (!ps->emission().enabled) continue;
    const engine::ParticleMainModule& main = ps->main();
    if (main.loop) return -1;
    const float rate = ps->emission().rateOverTime;
    // With no emission over time the duration is ignored. Delay 0.5, duration 2 and lifetime 3
    // give 3.5 when emitting over time.
    const float one = main.startDelay + (rate <= 0 ? main.startLifetime : std::max(main.duration, main.startLifetime));
    length = std::max(length, one);
  }
  return length;
}

void DestroyTransform::Start() {
  time = ParticleLength(*gameObject());
  // A looping system has no end: the object goes at once, as a negative delay does.
  engine::Object::Destroy(gameObject(), std::max(time, 0.0f));
}

// ---- the scripted forward walk ----

void StepMove::Begin(const std::string& name, float movespeed, float step) {
  startTime = engine::Time::time();
  Ro = gameObject()->GetComponent<RoleObject>();
  // The animation speed is movespeed / step, so 6 with a step of 2 plays at 3; a zero step plays
  // at 0 instead of dividing.
  if (RoleObject* role = Ro.get()) role->PlayAnim(name, step != 0 ? movespeed / step : 0, 3, engine::WrapMode::Loop);
  MoveSpeed = movespeed;
  startPos = transform()->position();
  begun_ = true;
}

void StepMove::Update() {
  if (!begun_) return;
  if (engine::Time::time() > startTime + kSeconds) {
    transform()->set_position(startPos);
    if (RoleObject* role = Ro.get()) role->PlayAnim("normalstand", 1, 3, engine::WrapMode::Loop);
    // The component is gone after this call, so nothing may touch its members before the return.
    engine::Object::DestroyImmediate(this);
    return;
  }
  // The facing is read anew each frame, so turning the role bends its path.
  transform()->set_position(transform()->position() + transform()->forward() * (MoveSpeed * engine::Time::deltaTime()));
}

void ReflectSceneEffects() {
  constexpr uint32_t S = engine::Serialized;
  engine::Reflect<IceDisappear>()
      .Field("disappearTime", &IceDisappear::disappearTime, S)
      .Field("DelayTime", &IceDisappear::DelayTime, S);
  using G = GuildWageSphereEffCtrl;
  // Fields without the S flag are registered by name but not marked as serialized. DestLevl goes
  // through its setter, so writes by name are counted too.
  engine::Reflect<G>()
      .Field("waterSurfaceEff", &G::waterSurfaceEff, S)
      .Field("waterLevel", &G::waterLevel, S)
      .Field("waterEffectGo", &G::waterEffectGo, S)
      .Field("waterEffectGo2", &G::waterEffectGo2, S)
      .Field("offsetWaterLevel", &G::offsetWaterLevel, S)
      .Field("offsetSurface", &G::offsetSurface, S)
      .Field("surfaceScale", &G::surfaceScale, S)
      .Field("lerpRate", &G::lerpRate, S)
      .Field("m_IsUpdateCurve", &G::m_IsUpdateCurve, S)
      .Field("curLevel", &G::curLevel)
      .Field("destLevel", &G::destLevel)
      .Field("isInit", &G::isInit)
      .Field("correctionValue", &G::correctionValue)
      .Prop("DestLevl", &G::DestLevl, &G::set_DestLevl)
      .Method("LerpWaterLevel", &G::LerpWaterLevel)
      .Method("SetWaterLevel", &G::SetWaterLevel)
      .Method("GetWaterLevel", &G::GetWaterLevel);
  engine::Reflect<DestroyTransform>();
  engine::Reflect<StepMove>().Method("Begin", &StepMove::Begin);
}
