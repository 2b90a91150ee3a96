#pragma once

#include "ui/UIPanelBase.h"

// The reconnect notice ("UINetConnect"), a native panel. Opened without a command it shows its
// template's text; a command is the text key its label "lb_text" shows instead.
class UINetConnectPanel : public UIPanelBase {
  MM_OBJECT(UINetConnectPanel, UIPanelBase)
 public:
  static constexpr const char* kPanelName = "UINetConnect";

  UINetConnectPanel() = default;

  void OnLoadFinish() override;
};
