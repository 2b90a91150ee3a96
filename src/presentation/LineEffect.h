#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine
class RoleObject;

// Keeps a line renderer drawn from a bone of the attacker to a bone of the target (bone to bone),
// or to a fixed point, as points `Length` apart. It hides itself once either role is dead.
class LineEffect : public engine::Behaviour {
  MM_OBJECT(LineEffect, engine::Behaviour)
 public:
  // The closest spacing of the points: closer would make their number grow without bound.
  static constexpr float kMinLength = 0.1f;
  // Ends closer than this keep the line as it was.
  static constexpr float kMinDistance = 1e-4f;

  engine::Ref<engine::LineRenderer> m_Line;
  engine::Vector3 vecEndPosition{0, 0, 0};
  float Length = 10;
  engine::Vector3 m_vecStartOffset{0, 0, 0};
  engine::Vector3 m_vecEndOffset{0, 0, 0};
  engine::Ref<engine::Transform> m_tranStart;
  engine::Ref<engine::Transform> m_tranEnd;
  engine::Ref<RoleObject> m_AttackObject;
  engine::Ref<RoleObject> m_BeAttacktObject;
  bool m_bUpdateTranform = false;
  std::string m_strStartBoneName;
  std::string m_strEndBoneName;

  // From the bone `start` of `attack` to the point `end`.
  void InitPosition(engine::LineRenderer* line, const std::string& start, const engine::Vector3& startOffset,
                    const engine::Vector3& end, const engine::Vector3& endOffset, float length, RoleObject* attack,
                    RoleObject* BeAttack);
  // From the bone `start` of `attack` to the bone `end` of `BeAttack`.
  void InitTranform(engine::LineRenderer* line, const std::string& start, const engine::Vector3& startOffset,
                    const std::string& end, const engine::Vector3& endOffset, float length, RoleObject* attack,
                    RoleObject* BeAttack);
  void ClearData();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Init(engine::LineRenderer* line, const std::string& start, const engine::Vector3& startOffset,
            const std::string& end, const engine::Vector3& endOffset, float length, RoleObject* attack,
            RoleObject* BeAttack);
  void Draw();
  std::vector<engine::Vector3> points_;
};

// Keeps a two-point line renderer from a start node to an end node.
class LineRenderBinder : public engine::Behaviour {
  MM_OBJECT(LineRenderBinder, engine::Behaviour)
 public:
  engine::Ref<engine::Transform> StartPoint;
  engine::Ref<engine::Transform> EndPoint;
  engine::Ref<engine::LineRenderer> lineRender;

  void Awake() override;
  void Update() override;
};
