#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// Rows of function buttons, one row per group, packed from the row's origin leftward with the
// inactive buttons left out: slot k stands at (−k × the group's width, 0, 0). When a button
// appears, the buttons after it slide one slot further over half a second of game time.
class CUIMoveButton : public engine::Behaviour {
  MM_OBJECT(CUIMoveButton, engine::Behaviour)
 public:
  // One slide of one button.
  class CUpdatePosition {
   public:
    CUpdatePosition(engine::GameObject* target, engine::Vector3 start, engine::Vector3 end, float time);
    // True once the slide has ended (the button then stands on its target).
    bool UpdatePosition();

    int m_Index = 0;
    engine::Ref<engine::GameObject> m_ObjectTarget;
    engine::Vector3 m_vecStartPosition{0, 0, 0};
    engine::Vector3 m_vecTargetPosition{0, 0, 0};
    float m_fStartTime = 0;
    float m_fEndTime = 0;
    float m_fUpdateFactor = 0;
  };

  CUIMoveButton();

  // The most recently created instance.
  static inline engine::PerEngine<engine::Ref<CUIMoveButton>> sInstance;

  std::vector<std::vector<engine::Ref<engine::GameObject>>> m_ButtonSort;  // [group][slot]
  std::vector<float> m_GroupWidth;  // the cell width of the grid holding each group's buttons
  int m_iWidth = 0;                 // groups
  int m_iHeight = 0;                // slots per group
  std::vector<CUpdatePosition> m_ListUpdatePosition;

  void SetGroupSize(int iWidth, int iHeight);
  void InitButtonData(int iGroupID, int Index, engine::GameObject* CurrentObject);
  // Every group's active buttons in their slots at once; nothing while a slide runs.
  void SetStartState();
  // The button at (group, slot) appears: it takes its slot and the buttons after it slide on.
  void SetMoveEffect(int iGroupID, int Index);

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::GameObject* Button(int group, int slot) const;
  float GroupWidth(int group) const;
  void FindGroupWidths();
};

void ReflectCUIMoveButton();
