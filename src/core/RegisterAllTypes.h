#pragma once

// Declares every class the scripts reach that lives in the engine or in this subsystem; the Lua
// host calls it before binding. Idempotent. The walk-map and animation subsystems register
// theirs (RegisterWalkMapTypes, RegisterAnimationTypes) from the client before the host starts.
void RegisterAllTypes();
