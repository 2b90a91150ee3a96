#pragma once

// The scene manager's bound members, declared in parts by the files that hold them; the scene
// module's type registration runs each once.
void RegisterSceneManagerTravel();
void RegisterSceneManagerChecks();
void RegisterSceneManagerBattle();
void RegisterSceneManagerRiding();
