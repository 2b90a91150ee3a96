/*
 * Animates one effect part from its own Update, in the mode that transformType picks. Awake
 * records the local pose and active state and then runs Init, which writes them back, so the
 * record must exist before Init runs. The effect pool calls Init again when it reuses an instance.
 * A delay hides the object and books DorvinCreate by name to show it later.
 */
#include "presentation/DorvinTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "presentation/PresentationModule.h"

using engine::Vector3;

void DorvinTransform::Awake() {
  engine::Transform* t = transform();
  startPos = t->localPosition();
  startRotation = t->localRotation();
  startScale = t->localScale();
  startActive = gameObject()->activeInHierarchy();
  Init();
}

void DorvinTransform::Init() {
  engine::Transform* t = transform();
  t->set_localPosition(startPos);
  t->set_localRotation(startRotation);
  t->set_localScale(startScale);
  gameObject()->SetActive(startActive);
  // The first jitter waits a full interval: a randomFrequency of 4 gives 0.25 s.
  tempTimer = 1 / randomFrequency;
  if (delay > 0) {
    gameObject()->SetActive(false);
    // Drops a show still booked by an earlier Init, so the old call can't reveal a re-armed part
    // too soon.
    CancelInvoke("DorvinCreate");
    Invoke("DorvinCreate", delay);
  }
}

void DorvinTransform::DorvinCreate() { gameObject()->SetActive(true); }
void DorvinTransform::DorvinDelete() { gameObject()->SetActive(false); }

void DorvinTransform::Update() {
  engine::Transform* t = transform();
  const float dt = engine::Time::deltaTime();
  switch (transformType) {
    case transType::constant:
      if (moveSpeed != Vector3::zero()) {
        t->Translate(moveSpeed * dt);
        break;
      }
      if (rotateSpeed != Vector3::zero()) t->Rotate(rotateSpeed * dt);
      // Growth is per frame, not per second.
      if (scaleSpeed != Vector3::zero()) t->set_localScale(t->localScale() + scaleSpeed);
      break;
    case transType::sinTransform:
      if (sinRange != Vector3::zero()) {
        // The phase comes from game time, not from the last Init, so parts of equal frequency
        // swing together. The default sinFrequency of 5 repeats every 2π/5, about 1.26 s.
        const float s = std::sin(engine::Time::time() * sinFrequency);
        t->set_localPosition(sinRange * s);
      }
      break;
    case transType::randomTransform: {
      const Vector3 jitter(engine::Random::Range(-randomRange.x, randomRange.x),
                           engine::Random::Range(-randomRange.y, randomRange.y),
                           engine::Random::Range(-randomRange.z, randomRange.z));
      tempTimer -= dt;
      if (randomRange != Vector3::zero() && tempTimer <= 0) {
        // Replaces the local position instead of adding to it, so jitters don't accumulate and the
        // part stays within randomRange of its parent's origin.
        t->set_localPosition(jitter);
        tempTimer = 1 / randomFrequency;
      }
      break;
    }
  }
}

void ReflectDorvinTransform() {
  using D = DorvinTransform;
  using T = D::transType;
  constexpr uint32_t S = engine::Serialized;
  // The name given for DorvinCreate is the string that Init passes to Invoke; rename both
  // together.
  engine::Reflect<D>()
      .Enum<T>("transType", {{"constant", T::constant}, {"sinTransform", T::sinTransform}, {"randomTransform", T::randomTransform}})
      .Field("delay", &D::delay, S)
      .Field("life", &D::life, S)
      .Field("transformType", &D::transformType, S)
      .Field("moveSpeed", &D::moveSpeed, S)
      .Field("rotateSpeed", &D::rotateSpeed, S)
      .Field("scaleSpeed", &D::scaleSpeed, S)
      .Field("sinRange", &D::sinRange, S)
      .Field("sinFrequency", &D::sinFrequency, S)
      .Field("randomRange", &D::randomRange, S)
      .Field("randomFrequency", &D::randomFrequency, S)
      .Method("DorvinCreate", &D::DorvinCreate)
      .Method("DorvinDelete", &D::DorvinDelete);
}
