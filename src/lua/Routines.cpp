/*
 * Lets Lua scripts wait on engine time by starting engine routines on the state's routine host.
 * StartWait pins the Lua coroutine and the support chunk's BindingSupport.Resume in a shared
 * PendingResume, hands that to one of the engine routines and returns the routine's id. When the
 * wait ends, the engine routine calls Resume with the coroutine, and Cancel can stop it earlier by
 * id.
 */
#include "lua/Routines.h"

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassInfo.h"
#include "lua/Function.h"
#include "lua/Guard.h"

namespace lua::detail {

namespace {

// A Lua coroutine waiting for an engine routine to resume it through the support chunk.
struct PendingResume {
  ValueRef coroutine;
  std::shared_ptr<Function> resume;
  void Resume() {
    // Either handle may have lost its state during the wait; then nothing is called.
    if (coroutine.IsValid() && resume && resume->IsValid()) resume->CallR<void>(coroutine);
  }
};

// The pointer is taken by value so that the routine's own frame keeps the handles alive after
// StartWait has returned.
engine::Routine AfterSeconds(std::shared_ptr<PendingResume> p, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  p->Resume();
}

engine::Routine AfterFrames(std::shared_ptr<PendingResume> p, int frames) {
  // A count of 0 would resume without waiting at all, so StartWait passes at least 1.
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  p->Resume();
}

engine::Routine AtEndOfFrame(std::shared_ptr<PendingResume> p) {
  co_await engine::WaitForEndOfFrame{};
  p->Resume();
}

enum class WaitKind { Seconds, Frames, EndOfFrame };

// RoutineNative.Wait*(co, amount) -> routine id
template <WaitKind K>
int StartWait(lua_State* L) {
  auto* c = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    if (lua_type(L, 1) != LUA_TTHREAD) throw engine::ReflectError("Routine: needs a coroutine");
    if (!lua_isnoneornil(L, 2) && lua_type(L, 2) != LUA_TNUMBER) throw engine::ReflectError("Routine: the wait needs a number");
    // A missing or nil amount means one frame, or zero seconds; the end-of-frame wait ignores the
    // value.
    double amount = lua_isnoneornil(L, 2) ? (K == WaitKind::Frames ? 1 : 0) : lua_tonumber(L, 2);
    engine::Behaviour* host = c->routineHost.get();
    if (!host) throw engine::ReflectError("Routine: no routine host (it has been destroyed or was never set)");
    auto p = std::make_shared<PendingResume>();
    lua_pushvalue(L, 1);
    // luaL_ref pops the pushed copy and anchors the coroutine in the registry, so it is not
    // collected while it waits.
    p->coroutine = ValueRef(c->shared_from_this(), luaL_ref(L, LUA_REGISTRYINDEX));
    lua_getglobal(L, "BindingSupport");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "Resume");
      if (lua_isfunction(L, -1)) p->resume = MakeFunction(L, *c, lua_gettop(L));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!p->resume) throw engine::ReflectError("Routine: the support chunk has no BindingSupport.Resume");
    engine::RoutineHandle h;
    if constexpr (K == WaitKind::Seconds) {
      h = host->StartCoroutine(AfterSeconds(p, static_cast<float>(amount)));
    } else if constexpr (K == WaitKind::Frames) {
      // Clamped before the cast: 0.5 becomes 1, 2.9 becomes 2 and 5e6 becomes 1000000.
      h = host->StartCoroutine(AfterFrames(p, amount < 1 ? 1 : amount > 1e6 ? 1000000 : static_cast<int>(amount)));
    } else {
      h = host->StartCoroutine(AtEndOfFrame(p));
    }
    lua_pushnumber(L, static_cast<lua_Number>(h.id));
    return 1;
  });
}

int Cancel(lua_State* L) {
  auto* c = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Without a host or a numeric id this does nothing and raises no error.
  if (engine::Behaviour* host = c->routineHost.get(); host && lua_type(L, 1) == LUA_TNUMBER)
    host->StopCoroutine(engine::RoutineHandle{static_cast<uint64_t>(lua_tonumber(L, 1))});
  return 0;
}

int HasHost(lua_State* L) {
  auto* c = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_pushboolean(L, c->routineHost.get() != nullptr);
  return 1;
}

}  // namespace

void OpenRoutineNatives(lua_State* L, Core& c) {
  const std::pair<const char*, lua_CFunction> fns[] = {
      {"WaitSeconds", StartWait<WaitKind::Seconds>},
      {"WaitFrames", StartWait<WaitKind::Frames>},
      {"WaitEndOfFrame", StartWait<WaitKind::EndOfFrame>},
      {"Cancel", Cancel},
      {"HasHost", HasHost},
  };
  lua_createtable(L, 0, 5);
  for (const auto& [name, fn] : fns) {
    // The natives read the Core back from upvalue 1.
    lua_pushlightuserdata(L, &c);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, "RoutineNative");
}

}  // namespace lua::detail
