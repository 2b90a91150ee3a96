/*
 * Keeps the installed facade and dialogs in one pair of slots fetched from the current engine's
 * services, so getters and setters act on whichever engine is current at the call. It also holds
 * the default name lookup, a recursive walk down the object tree.
 */
#include "ui/UiSeams.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"

namespace {

struct Slots {
  engine::ServiceSlot<IUiFacade> facade;
  engine::ServiceSlot<IUiDialogs> dialogs;
};

Slots& Seams() { return engine::Services::Current().Get<Slots>(); }

// An earlier child's whole subtree is searched before the next sibling, so a deep match there wins
// over a shallower one later. `go` must not be null.
engine::GameObject* FindPreOrder(engine::GameObject* go, std::string_view name) {
  if (go->name() == name) return go;
  engine::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (engine::GameObject* hit = FindPreOrder(t->GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

}  // namespace

engine::GameObject* IUiFacade::FindGameObject(engine::GameObject* go, std::string_view name) {
  return go ? FindPreOrder(go, name) : nullptr;
}

IUiFacade& UiSeams::Facade() { return Seams().facade.get(); }
IUiDialogs& UiSeams::Dialogs() { return Seams().dialogs.get(); }

void UiSeams::SetFacade(IUiFacade* s) { Seams().facade.set(s); }
void UiSeams::SetDialogs(IUiDialogs* s) { Seams().dialogs.set(s); }
