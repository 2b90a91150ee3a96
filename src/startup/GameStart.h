#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

// Builds the tables and the Lua state behind the loading screen, then opens the standing panels
// and creates "GameMain".
//
// One state runs late in each frame and maps its stage progress into its band of the overall
// progress: the preload and the scene manager (0 to 0.1), the table build, one table per frame
// (0.1 to 0.9), the Lua start (0.9 to 1). The component removes itself in the last state's frame.
class GameStart : public engine::Behaviour {
  MM_OBJECT(GameStart, engine::Behaviour)
 public:
  enum class GameStartState : int32_t { Invalid = 0, State_1 = 1, State_2 = 2, State_3 = 3, Num = 4 };

  static inline engine::PerEngine<engine::Ref<GameStart>> Instance;
  // The overall start-up progress, 0 to 1, that the loading screen follows.
  static inline float fLoadProgress = 0;

  // The standing panels, in the order they open at the end of start-up.
  static constexpr const char* kStandingPanels[] = {"VerticalMsg", "UIDialogEx", "UIDialogSure",
                                                     "GetItemPromptEffect", "UIDialogTab"};

  GameStart() = default;

  GameStartState m_eState = GameStartState::Invalid;
  int32_t m_nSchedule = 0;
  float fConfigLoadBeginTime = 0;
  float fGameInitBeginTime = 0;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Each returns the stage progress p (0 to 1) of its frame.
  float RunState1();
  float RunState2();
  float RunState3();
  void ChangeState(GameStartState next);
  void OnEndLoading();
  static void SetLoginSucessResult();
};
