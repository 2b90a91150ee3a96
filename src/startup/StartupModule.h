#pragma once

#include "engine/core/Module.h"

// The start-up chain, the main loop and the loading screen.
const engine::Module& StartupModule();

// Each class's member declarations, defined next to the class.
void ReflectGameConfig();  // GameLocalConfig and GameConfig
void ReflectGameEnter();   // with the video player it hands around
void ReflectCmraGameEnter();
void ReflectTesterStarter();
void ReflectFirstEnterGame();
void ReflectGameStart();
void ReflectMiniClientDownLoader();
void ReflectGameMain();
void ReflectLoadingPanel();  // with LoadingType, BgTextType and GameVersionType
void ReflectUICSRoleMicroPanel();
