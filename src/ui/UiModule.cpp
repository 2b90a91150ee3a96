/*
 * Describes the UI framework to the engine as one module: the modules it depends on, a hook that
 * declares its types to reflection, and a hook that installs its services into a given engine.
 */
#include "ui/UiModule.h"

#include "core/CoreModule.h"
#include "engine/core/Engine.h"
#include "resource/ResourceModule.h"
#include "toolkit/ToolkitModule.h"

#include "ui/LanguageManager.h"
#include "ui/UIManager.h"
#include "ui/UIPanelConfig.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

void RegisterTypes() {
  ReflectUIPanelConfig();
  ReflectUIPanelBase();
  ReflectUIManager();
  ReflectUINetConnectPanel();
  ReflectUIFirstPerson();
  ReflectUIDialogFamily();
  ReflectUIDialog();
  ReflectUIDialogEx();
  ReflectUIDialogSure();
  ReflectUIDialogTab();
  ReflectUISetDefLanguage();
  // Opens the facade's declaration; RegisterWidgetTools, called further down, adds more members to
  // the same reflected UITools type.
  ReflectUITools();
  RegisterLanguageTypes();
  RegisterTimeTools();
  RegisterChatTools();
  RegisterFacadeServiceTools();
  RegisterLabelTools();
  RegisterWidgetTools();
  RegisterUIToolsSetters();
  RegisterUIToolsEffects();
}

void InstallServices(engine::Engine& engine) {
  UIPanelConfig::InstallPanelTable(engine);
  InstallLanguageServices(engine);
  InstallLabelTextPort(engine);
  // The single facade exists from the run's start.
  UITools::Instance();
}

}  // namespace

const engine::Module& UiModule() {
  // Built on the first call and shared from then on, so the returned reference stays valid for the
  // process.
  static const engine::Module m{
      "ui", {&ResourceModule(), &CoreModule(), &toolkit::ToolkitModule()}, &RegisterTypes, &InstallServices};
  return m;
}
