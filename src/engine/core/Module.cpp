/*
 * Keeps one process-wide list of modules in which a module stands after those it needs.
 * Registering walks the needs depth first, declares the module's types, appends it to the list
 * and, if an engine is current, installs its services there at once; engines that start later go
 * through the same list in order. A flag set once the classes are bound turns a later new module
 * into an error.
 */
#include "engine/core/Module.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

namespace {

struct ModuleRegistry {
  std::vector<const Module*> order;
  std::atomic<bool> classesBound{false};
};

ModuleRegistry& Registry() {
  static ModuleRegistry r;
  return r;
}

bool Contains(const std::vector<const Module*>& list, const Module* m) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

// A module already in the list returns before the other checks, so repeating it is harmless even
// after binding. visiting holds the current path: if A needs B and B needs A, the second A throws
// instead of recursing without end.
void Add(const Module* m, std::vector<const Module*>& visiting) {
  ModuleRegistry& r = Registry();
  if (Contains(r.order, m)) return;
  if (Contains(visiting, m)) throw std::logic_error("module '" + std::string(m->name) + "' needs itself");
  visiting.push_back(m);
  for (const Module* need : m->needs) Add(need, visiting);
  visiting.pop_back();
  if (r.classesBound.load())
    throw std::logic_error("module '" + std::string(m->name) +
                           "' registered after a Lua state bound the classes; register every module first");
  if (m->registerTypes) m->registerTypes();
  r.order.push_back(m);
  if (Engine* e = Engine::Current(); e && m->installServices) m->installServices(*e);
}

}  // namespace

void RegisterModules(std::initializer_list<const Module*> modules) {
  std::vector<const Module*> visiting;
  for (const Module* m : modules) Add(m, visiting);
}

const std::vector<const Module*>& RegisteredModules() { return Registry().order; }

bool IsRegistered(const Module& module) { return Contains(Registry().order, &module); }

void InstallModuleServices(Engine& engine) {
  for (const Module* m : Registry().order)
    if (m->installServices) m->installServices(engine);
}

void NoteClassesBound() { Registry().classesBound.store(true); }

}  // namespace engine
