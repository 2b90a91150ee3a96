/*
 * Builds the resource module's description on the first call and returns that same object
 * afterwards, with CoreModule listed and a callback that runs the Reflect functions.
 */
#include "resource/ResourceModule.h"

#include "core/CoreModule.h"

const engine::Module& ResourceModule() {
  static const engine::Module m{"resource", {&CoreModule()}, [] {
                                  ReflectResourceConfig();
                                  ReflectResourceManager();
                                  ReflectGrayFix();
                                  ReflectCustomDownloader();
                                  ReflectRoleResManager();
                                }};
  return m;
}
