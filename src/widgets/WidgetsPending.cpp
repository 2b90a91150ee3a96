/*
 * Looks the slot struct up in the current engine's services on each call, so no file-level static
 * holds it.
 */
#include "widgets/WidgetsPending.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {
struct PendingSlots {
};
PendingSlots& Slots() { return engine::Services::Current().Get<PendingSlots>(); }
}  // namespace

