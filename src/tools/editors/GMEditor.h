#pragma once

// Compiled into developer builds only (MM_DEVELOPER_BUILD): a release build has no such class.
#ifdef MM_DEVELOPER_BUILD

#include <string>

#include "engine/core/Behaviour.h"

namespace editors {

// A developer's game-master command line on screen: a text area of at most 50 characters, a
// "send" button that hands the text to the scripts' "GMCmd.SendMsg", an "order" button and a
// column of eight presets that fill in the start of common commands. The client only collects
// the text; the server alone decides whether the sender may run it.
class GMEditor : public engine::Behaviour {
  MM_OBJECT(GMEditor, engine::Behaviour)
 public:
  static constexpr int kMaxLength = 50;
  static constexpr float kHiddenX = 5100;

  struct Preset {
    float above;  // distance of the button's top above the screen's bottom edge
    const char* caption;
    const char* command;
  };
  static const Preset kPresets[8];

  float ScreenHight = 0;
  std::string param;
  bool isShow = false;

  void Awake() override;
  void OnGUI() override;
};

}  // namespace editors

#endif  // MM_DEVELOPER_BUILD
