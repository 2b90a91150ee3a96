#include "ui/UINetConnectPanel.h"

#include "engine/core/GameObject.h"
#include "ui/UITools.h"
#include "ui/UiSeams.h"

void UINetConnectPanel::OnLoadFinish() {
  UIPanelBase::OnLoadFinish();
  if (sCommand.empty()) return;
  IUiFacade& facade = UiSeams::Facade();
  if (engine::GameObject* label = facade.FindGameObject(gameObject(), "lb_text")) UITools::FillLabel(label, sCommand);
}
