#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// What one library brings to a run: its name, the modules it needs, the classes it declares to
// the reflection registry (once per process) and the services it installs into each engine (the
// ports it implements, its per-run tables). Each library keeps exactly one, in its
// `<Name>Module.cpp`; the client and every test executable list the modules they use.
struct Module {
  std::string_view name;
  std::vector<const Module*> needs;
  void (*registerTypes)() = nullptr;
  void (*installServices)(Engine&) = nullptr;
};

// Registers the modules and, before each, the modules it needs; a module already registered is
// skipped. Each engine made afterwards installs every registered module's services, in
// registration order; the current engine, if any, gets them at once. Registration must come
// before any Lua state binds the classes: a module new after that throws std::logic_error.
void RegisterModules(std::initializer_list<const Module*> modules);

// The registered modules, needs before the modules that need them.
const std::vector<const Module*>& RegisteredModules();
bool IsRegistered(const Module& module);

// Called by every engine when it starts: each registered module installs its services into it.
void InstallModuleServices(Engine& engine);

// A Lua state has bound the registry's classes: from now on a new module is an error.
void NoteClassesBound();

}  // namespace engine
