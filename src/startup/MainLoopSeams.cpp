/*
 * Keeps the installed ILoadingUi in a slot of the current engine Services, so setter and getter
 * meet only under the same Services; the base addUIEffect forwards to AttachUIEffectUnbound.
 */
#include "startup/MainLoopSeams.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "ui/UIDialogFamily.h"

void ILoadingUi::addUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget) {
  AttachUIEffectUnbound(go, parent, widget);
}

namespace {

struct Slots {
  engine::ServiceSlot<ILoadingUi> loadingUi;
};

Slots& Seams() {
  return engine::Services::Current().Get<Slots>();
}

}  // namespace

ILoadingUi& MainLoopSeams::LoadingUi() { return Seams().loadingUi.get(); }

void MainLoopSeams::SetLoadingUi(ILoadingUi* s) { Seams().loadingUi.set(s); }
