#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Variant.h"
#include "lua/Core.h"
#include "lua/Errors.h"
#include "lua/Function.h"

namespace engine {
class Behaviour;
}

namespace lua {

// The one LuaJIT state of a run: chunk loading through the host's loader, calls by name and by
// handle, the bound classes, the support chunk and the native modules.
// Every call into Lua runs protected; Lua errors reach C++ as LuaError. Main thread only.
class State {
 public:
  // A new state with the standard libraries (bit, ffi and jit included); it becomes Main().
  static std::unique_ptr<State> Create();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The running state; null when none (or after its Dispose).
  static State* Main();
  // Chunk bytes loaded by file name (DoFile, require) since the last reset.
  static inline int32_t BufferLength = 0;

  // Closes the state; every handle taken from it becomes stale.
  void Dispose();
  bool disposed() const { return core_->L == nullptr; }
  uint64_t generation() const { return core_->generation; }

  // The host's chunk source, installed as the second entry of package.loaders.
  void SetLoader(Loader loader);
  Results DoString(std::string_view text, const std::string& chunkName = "chunk");
  // Runs a chunk read through the loader; "cannot find chunk '<name>'" when it has none.
  Results DoFile(const std::string& name);
  Results Require(const std::string& name);

  // The native modules, in the host's order: "pb", "struct", "lpeg".
  void OpenLibs();
  // "cjson" and "cjson.safe" as fresh tables in the loaded-modules table.
  void OpenCJson();
  // Binds every class of the reflection registry not bound yet.
  void Bind();
  // The behaviour that runs the scripts' frame waits (Routine.Wait, ...); they die with it.
  void SetRoutineHost(engine::Behaviour* host);
  // Runs the support chunk "BindingSupport" through the loader and caches its value types.
  void Start();

  // A global function by dotted name ("A.B.f"); null, silently, when any part is missing.
  std::shared_ptr<Function> GetFunction(std::string_view name);
  // GetFunction + Call; nullopt when the function is missing.
  std::optional<Results> CallFunction(std::string_view name, std::span<const engine::Variant> args);
  template <class... A>
    requires(!(sizeof...(A) == 1 && (std::is_convertible_v<const A&, std::span<const engine::Variant>> && ...)))
  std::optional<Results> CallFunction(std::string_view name, const A&... args) {
    auto fn = GetFunction(name);
    if (!fn) return std::nullopt;
    return fn->Call(args...);
  }

  void Collect();
  double MemoryKB() const;
  void ClearStack();
  int StackTop() const;

  lua_State* L() const { return core_->L; }
  detail::Core& core() { return *core_; }

 private:
  State();
  Results Run(int loadStatus);

  std::shared_ptr<detail::Core> core_;
  std::unordered_map<std::string, std::shared_ptr<Function>> functions_;
};

}  // namespace lua
