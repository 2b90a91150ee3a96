/*
 * Keeps the screen inset service in a slot fetched from the current engine's services, so an
 * installed object serves that engine alone.
 */
#include "core/CorePending.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IScreenInset> inset;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

int IScreenInset::MaxWidth() { return engine::Screen::width(); }

IScreenInset& CorePending::ScreenInset() { return Pending().inset.get(); }

void CorePending::SetScreenInset(IScreenInset* s) { Pending().inset.set(s); }
