/*
 * Publishes the event list handle's three script-callable members to the reflection registry,
 * doing the work on the first call only.
 */
#include "engine/core/ScriptEventList.h"

#include "engine/core/Reflect.h"

namespace engine {

void RegisterScriptEventList() {
  static bool done = false;
  if (done) return;
  done = true;
  Reflect<ScriptEventList>()
      .Method("Add", &ScriptEventList::Add)
      .Method("Remove", &ScriptEventList::Remove)
      .Method("Count", &ScriptEventList::Count);
}

}  // namespace engine
