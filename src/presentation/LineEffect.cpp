/*
 * Turns two end positions into a row of evenly spaced line points, refreshed every frame. Both
 * public init methods go through Init, which stores the settings, looks up the bones and draws at
 * once; Update then retries missing bones and redraws. Deactivating the object runs OnDisable,
 * which blanks the line and forgets the roles, so an init method has to be called again before
 * reuse. A small binder below does the simpler job of tying two points to two nodes.
 */
#include "presentation/LineEffect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleObject.h"

using engine::Vector3;

namespace {

// A role whose IsLoading is still None does not count as dead, whatever its Dead flag says.
bool LoadedAndDead(const RoleObject* role) {
  return role && role->IsLoading != BaseObject::LoadingType::None && role->Dead;
}

}  // namespace

void LineEffect::Awake() {
  m_Line = gameObject()->GetComponent<engine::LineRenderer>();
  if (engine::LineRenderer* line = m_Line.get()) line->useWorldSpace = true;
  else gameObject()->SetActive(false);
}

void LineEffect::InitPosition(engine::LineRenderer* line, const std::string& start, const Vector3& startOffset,
                              const Vector3& end, const Vector3& endOffset, float length, RoleObject* attack,
                              RoleObject* BeAttack) {
  // Set before Init, because Init already draws. The empty end bone name leaves m_tranEnd null,
  // which makes Draw use this point.
  vecEndPosition = end;
  Init(line, start, startOffset, "", endOffset, length, attack, BeAttack);
  m_bUpdateTranform = false;
  m_AttackObject = attack;
  m_BeAttacktObject = BeAttack;
}

void LineEffect::InitTranform(engine::LineRenderer* line, const std::string& start, const Vector3& startOffset,
                              const std::string& end, const Vector3& endOffset, float length, RoleObject* attack,
                              RoleObject* BeAttack) {
  Init(line, start, startOffset, end, endOffset, length, attack, BeAttack);
  // From here on Update shows the line only while both bones are found.
  m_bUpdateTranform = true;
  m_AttackObject = attack;
  m_BeAttacktObject = BeAttack;
}

void LineEffect::Init(engine::LineRenderer* line, const std::string& start, const Vector3& startOffset,
                      const std::string& end, const Vector3& endOffset, float length, RoleObject* attack,
                      RoleObject* BeAttack) {
  m_strStartBoneName = start;
  m_strEndBoneName = end;
  m_vecStartOffset = startOffset;
  m_vecEndOffset = endOffset;
  // A length of 0.02 becomes 0.1. NaN fails the comparison and so takes the minimum as well.
  Length = length >= kMinLength ? length : kMinLength;  // NaN too
  m_Line = line;
  m_tranStart = attack ? attack->FindBone(start) : nullptr;
  m_tranEnd = BeAttack && !end.empty() ? BeAttack->FindBone(end) : nullptr;
  if (line) line->useWorldSpace = true;
  Draw();
  if (line) line->set_enabled(true);
}

void LineEffect::ClearData() {
  m_tranStart = nullptr;
  m_tranEnd = nullptr;
  m_AttackObject = nullptr;
  m_BeAttacktObject = nullptr;
}

void LineEffect::Update() {
  if (!m_Line) m_Line = gameObject()->GetComponent<engine::LineRenderer>();
  if (LoadedAndDead(m_AttackObject.get()) || LoadedAndDead(m_BeAttacktObject.get()) || !m_Line) {
    gameObject()->SetActive(false);
    return;
  }
  // A bone not found at init is looked up again each frame until its role can supply it.
  if (!m_tranStart && !m_strStartBoneName.empty())
    if (RoleObject* role = m_AttackObject.get()) m_tranStart = role->FindBone(m_strStartBoneName);
  if (!m_tranEnd && !m_strEndBoneName.empty())
    if (RoleObject* role = m_BeAttacktObject.get()) m_tranEnd = role->FindBone(m_strEndBoneName);
  if (m_bUpdateTranform) m_Line->set_enabled(m_tranStart && m_tranEnd);
  Draw();
}

void LineEffect::Draw() {
  engine::LineRenderer* line = m_Line.get();
  if (!line) return;
  const engine::Transform* from = m_tranStart.get();
  const engine::Transform* to = m_tranEnd.get();
  const Vector3 start = (from ? from->position() : Vector3::zero()) + m_vecStartOffset;
  const Vector3 end = (to ? to->position() : vecEndPosition) + m_vecEndOffset;
  const Vector3 d = end - start;
  const float distance = d.magnitude();
  // Leaving here also keeps the division below away from a zero distance.
  if (distance < kMinDistance) return;
  const Vector3 dir = d / distance;
  // One point for the start, one per full step and one for the end. A distance of 25 with Length
  // 10 gives 4 points at 0, 10, 20 and 30, and the last is then replaced by the true end at 25.
  const int count = static_cast<int>(distance / Length) + 2;
  points_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) points_[static_cast<std::size_t>(i)] = start + dir * (static_cast<float>(i) * Length);
  points_.back() = end;
  line->SetPositions(points_);
}

void LineEffect::OnDisable() {
  if (engine::LineRenderer* line = m_Line.get()) {
    // Collapsing the points keeps the old shape from showing when the line is enabled again.
    for (int i = 0; i < line->positionCount(); ++i) line->SetPosition(i, Vector3::zero());
    line->set_enabled(false);
  }
  ClearData();
}

void LineEffect::OnApplicationPause(bool paused) {
  if (paused) gameObject()->SetActive(false);
}

void LineRenderBinder::Awake() { lineRender = gameObject()->GetComponent<engine::LineRenderer>(); }

void LineRenderBinder::Update() {
  engine::LineRenderer* line = lineRender.get();
  if (!line) return;
  // Both indices written below must exist. A missing node leaves its point where it was.
  if (line->positionCount() < 2) line->set_positionCount(2);
  if (engine::Transform* start = StartPoint.get()) line->SetPosition(0, start->position());
  if (engine::Transform* end = EndPoint.get()) line->SetPosition(1, end->position());
}

void ReflectLineEffect() {
  engine::Reflect<LineEffect>();
  engine::Reflect<LineRenderBinder>()
      .Field("StartPoint", &LineRenderBinder::StartPoint, engine::Serialized)
      .Field("EndPoint", &LineRenderBinder::EndPoint, engine::Serialized);
}
