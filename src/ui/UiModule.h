#pragma once

#include "engine/core/Module.h"

// The UI framework: the panel table and manager, panels, dialogs, the UI facade and the language
// table. Each engine gets the ports the UI serves (the panel table, the localised text, the
// current language, the panel manager's facade).
const engine::Module& UiModule();

// Each class's member declarations, defined next to the class.
void ReflectUIPanelConfig();  // UIPanelTab and UIPanelConfig
void ReflectUIPanelBase();
void ReflectUIManager();
void ReflectUINetConnectPanel();
void ReflectUIFirstPerson();
void ReflectUIDialogFamily();
void ReflectUIDialog();
void ReflectUIDialogEx();
void ReflectUIDialogSure();
void ReflectUIDialogTab();
void ReflectUISetDefLanguage();
void ReflectUITools();  // the facade's own members; its parts declare theirs (RegisterTimeTools, ...)
