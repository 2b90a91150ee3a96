/*
 * Describes the start-up as an engine module: its dependencies and the function that registers its
 * classes and its one table factory.
 */
#include "startup/StartupModule.h"

#include "core/ConfigTableFactory.h"
#include "net/NetModule.h"
#include "resource/ResourceModule.h"
#include "roles/RolesModule.h"
#include "startup/LoadingTipsConfig.h"
#include "ui/UiModule.h"

namespace {

void RegisterTypes() {
  ReflectGameConfig();
  ReflectGameEnter();
  ReflectCmraGameEnter();
  ReflectTesterStarter();
  ReflectFirstEnterGame();
  ReflectGameStart();
  ReflectMiniClientDownLoader();
  ReflectGameMain();
  ReflectLoadingPanel();
  ReflectUICSRoleMicroPanel();
  ConfigTableFactory::SetTable("LoadingTipsConfig", [] { return NewConfigInstance<LoadingTipsConfig>(); });
}

}  // namespace

const engine::Module& StartupModule() {
  // A function-local static, so the four modules it points to are obtained on the first call,
  // whatever the order of static initialisation.
  static const engine::Module m{"startup", {&NetModule(), &UiModule(), &ResourceModule(), &RolesModule()}, &RegisterTypes};
  return m;
}
