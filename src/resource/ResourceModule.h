#pragma once

#include "engine/core/Module.h"

// The resource subsystem: the resource index and manager, the patch store and the downloader.
const engine::Module& ResourceModule();

// Each class's member declarations, defined next to the class.
void ReflectResourceConfig();   // ResourceTab and ResourceConfig
void ReflectResourceManager();  // with LoadCachType and LoadModelType
void ReflectGrayFix();
void ReflectCustomDownloader();
void ReflectRoleResManager();   // with LoadRequestType
