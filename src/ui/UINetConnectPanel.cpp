/*
 * Runs the base's load step, then lets a non-empty command replace the label's text; the reflect
 * function also registers the factory that adds this component for the panel's name.
 */
#include "ui/UINetConnectPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"

void UINetConnectPanel::OnLoadFinish() {
  UIPanelBase::OnLoadFinish();
  if (sCommand.empty()) return;
  if (engine::GameObject* label = UITools::FindGameObject(gameObject(), "lb_text")) UITools::FillLabel(label, sCommand);
}

void ReflectUINetConnectPanel() {
  engine::Reflect<UINetConnectPanel>();
  UiPorts::SetNativePanel(UINetConnectPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UINetConnectPanel>(); });
}
