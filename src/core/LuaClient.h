#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/LuaChunkLoader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "lua/Looper.h"
#include "lua/State.h"
#include "engine/core/Services.h"

namespace engine {
class Scene;
enum class LoadSceneMode;
}  // namespace engine

// The host of the one Lua state: builds it (modules, bound classes, support chunk, looper,
// "Main.lua" and "Main") when the component is created, calls Lua functions by name for every
// subsystem, rebuilds the state after patching and disposes it on destruction and quit.
class LuaClient : public engine::Behaviour {
  MM_OBJECT(LuaClient, engine::Behaviour)
 public:
  // The host; null before creation and after destruction.
  static inline engine::PerEngine<engine::Ref<LuaClient>> Instance;

  LuaClient() = default;
  ~LuaClient() override;

  std::unique_ptr<lua::State> luaState;
  engine::Ref<lua::Looper> loop;
  // "OnLevelWasLoaded", when the scripts define it.
  std::shared_ptr<lua::Function> levelLoaded;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // Calls a global or dotted Lua function; nothing (and no report) when it does not exist.
  // A Lua error reaches the caller as lua::LuaError with the Lua traceback.
  std::optional<lua::Results> CallFunction(std::string_view name, std::span<const engine::Variant> objs);
  template <class... A>
    requires(!(sizeof...(A) == 1 && (std::is_convertible_v<const A&, std::span<const engine::Variant>> && ...)))
  std::optional<lua::Results> CallFunction(std::string_view name, const A&... args) {
    lua::Function* fn = Lookup(name);
    if (!fn) return std::nullopt;
    return fn->Call(args...);
  }
  // The handle of a global or dotted Lua function, cached by name; null when missing.
  std::shared_ptr<lua::Function> GetFunction(std::string_view name);

  // The running state; throws when there is no host or it has no state.
  static lua::State& GetMainState();
  lua::Looper* GetLooper() const { return loop.get(); }

  // Disposes the state and builds a new one with "Main.lua" and "Main" again. Handles of the
  // old state go stale. Asked from inside a Lua call, the rebuild waits for the end of the frame:
  // the running chunk must not lose its state under it.
  void ReInit();
  bool reinitPending() const { return reinitPending_; }

  // How often "Main" has been called by this host.
  int mainCalls() const { return mainCalls_; }

 protected:
  // The set-up steps, in the order the state is built; subclasses replace single steps.
  virtual void InitLoader();
  virtual void LoadLuaFiles();
  virtual void OpenLibs();
  virtual void CallMain();
  virtual void StartMain();
  virtual void Bind();
  virtual void OnLoadFinished();

  void Init();
  void StartLooper();
  void Destroy();

  std::shared_ptr<LuaChunkLoader> loader_;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  void BuildState();
  // The cached handle of the name, without touching its reference count; null when missing.
  lua::Function* Lookup(std::string_view name);
  bool InsideLuaCall() const;
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  void Subscribe(bool on);

  // Callers mostly pass the same literal each time: a small memo by the name's address (its text
  // still compared) saves hashing the name on every call.
  struct Memo {
    const char* data = nullptr;
    std::size_t size = 0;
    const std::string* key = nullptr;
    lua::Function* fn = nullptr;
  };
  static constexpr std::size_t kMemoSlots = 64;
  void ForgetMemo();
  void ForgetFunctions();

  std::unordered_map<std::string, std::shared_ptr<lua::Function>, NameHash, std::equal_to<>> functions_;
  Memo memo_[kMemoSlots];
  bool reinitPending_ = false;
  bool subscribed_ = false;
  int mainCalls_ = 0;
};
