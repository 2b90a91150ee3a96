#pragma once

// Declares the script-visible members of the Lua host, its utilities, error reporting and the
// timers (LuaClient, LuaManager, LuaTool, LuaZip, GameObjectCallLuaFunc, GameDebug, ScheduleMgr,
// DelayTimeMgr, DelayTimeEvent, Delay). Idempotent.
void RegisterCoreHostTypes();
