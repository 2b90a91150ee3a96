#pragma once

#include "engine/core/Module.h"

// The core runtime: the Lua host, error reporting, timers and the configuration tables, with
// every engine area and the toolkit the scripts reach.
const engine::Module& CoreModule();

// The core module's type registration: every class's member declarations, each defined next to
// its class. Idempotent.
void RegisterCoreTypes();

void ReflectLuaClient();
void ReflectLuaManager();
void ReflectLuaTool();
void ReflectLuaZip();
void ReflectGameObjectCallLuaFunc();
void ReflectGameDebug();
void ReflectScheduleMgr();
void ReflectDelayTimeMgr();  // DelayTimeMgr and DelayTimeEvent
void ReflectDelay();
void ReflectTabBase();
void ReflectConstDefine();  // ConstDefine.Layer, .LayerMask and .ResourcePaht
void ReflectDeviceMsg();    // DeviceMsg and Game
void ReflectDevOverlays();  // DebugLog, FrameLog, AwakeHideComponent, AutoDestroyObject
