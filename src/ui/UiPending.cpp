/*
 * Looks up a slot struct in the current engine's services; the struct has no members, so no port
 * is served from it.
 */
#include "ui/UiPending.h"

#include <stdexcept>
#include <type_traits>

#include "core/GenericConfig.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "ui/UIDialogFamily.h"
#include "engine/core/GameObject.h"
#include "toolkit/UIWidget.h"

namespace {

struct Slots {
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

