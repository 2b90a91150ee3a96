/*
 * Builds, runs and tears down a Lua state for the engine. Create prepares the libraries, the
 * registry references kept in the Core and a chunk search that goes through the host's loader.
 * Text and loaded chunks meet in Run, which calls them under the traceback handler and turns their
 * results into variants or a LuaError. SetLoader has to come before Start, because Start loads the
 * support chunk by name. Dispose nulls the Core's state pointer, which the other methods test
 * before they touch Lua.
 */
#include "lua/State.h"

#include <atomic>
#include <climits>
#include <cstdlib>

#include "engine/core/Behaviour.h"
#include "engine/log/Log.h"
#include "engine/core/Module.h"
#include "lua/ClassBinder.h"
#include "lua/Guard.h"
#include "lua/Marshal.h"
#include "lua/NativeModules.h"
#include "lua/Routines.h"

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
}

namespace lua {

namespace {

State* g_main = nullptr;
// Incremented before use, so the first state gets generation 1 and later states get different
// numbers.
std::atomic<uint64_t> g_generation{0};

// The state's memory comes from the C heap, so that leak checkers see it and closing frees it.
void* Allocate(void*, void* ptr, size_t, size_t size) {
  // Lua asks for a free by passing size 0; realloc with size 0 is not a portable way to free, so
  // it is handled apart.
  if (size == 0) {
    std::free(ptr);
    return nullptr;
  }
  return std::realloc(ptr, size);
}

// Helpers of the native side, compiled once per state.
const char kHelpers[] = R"(
local ffi = require("ffi")
local i64p, u64p = ffi.typeof("int64_t*"), ffi.typeof("uint64_t*")
local i64, u64 = ffi.typeof("int64_t"), ffi.typeof("uint64_t")
local istype, cast, type = ffi.istype, ffi.cast, type
local function box(p, unsigned)
  if unsigned then return cast(u64p, p)[0] end
  return cast(i64p, p)[0]
end
local function kind(v)
  if istype(i64, v) then return 1 end
  if istype(u64, v) then return 2 end
  return 0
end
local function resolve(name)
  local t = _G
  for part in string.gmatch(name, "[^%.]+") do
    if type(t) ~= "table" then return nil end
    t = rawget(t, part) or t[part]
    if t == nil then return nil end
  end
  if type(t) == "function" then return t end
  return nil
end
-- Builds each vector handed to scripts: the same table as setting its three fields from the
-- native side, for about two thirds of the instructions.
local function vector3(x, y, z) return {x = x, y = y, z = z} end
return box, kind, resolve, vector3, "x", "y", "z"
)";

void AddBufferLength(std::size_t n) {
  // Summed in 64 bits so that the counter sticks at its maximum instead of wrapping: 2147483000
  // plus 1000 gives 2147484000, which is stored as 2147483647.
  int64_t total = static_cast<int64_t>(State::BufferLength) + static_cast<int64_t>(n);
  State::BufferLength = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Error handler of every protected call: keeps the traceback beside the message.
int Traceback(lua_State* L) {
  auto* c = static_cast<detail::Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  // An error value that is neither string nor number is replaced by its __tostring result if that
  // is a string; otherwise the original value stays as the error.
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) lua_replace(L, 1);
    else lua_settop(L, 1);
  }
  // Level 1 leaves this handler's own frame out of the traceback.
  luaL_traceback(L, L, nullptr, 1);
  size_t n = 0;
  const char* tb = lua_tolstring(L, -1, &n);
  // A failed allocation here must not leave the handler as a C++ exception; the traceback is
  // dropped and the message still gets through.
  try {
    c->lastTraceback.assign(tb, n);
  } catch (...) {
    c->lastTraceback.clear();
  }
  lua_pop(L, 1);
  lua_settop(L, 1);
  return 1;
}

// Loads a chunk read by file name: text only, unless its loader allows a precompiled one.
int LoadChunk(lua_State* L, const Chunk& chunk, const std::string& name) {
  const std::string& bytes = chunk.bytes;
  // The first byte of the Lua signature marks precompiled code. The refusal leaves a message on
  // the stack and returns an error status, just as a failed luaL_loadbufferx does, so callers
  // treat both alike.
  if (!chunk.precompiledAllowed && !bytes.empty() && bytes[0] == LUA_SIGNATURE[0]) {
    std::string msg = "chunk '" + name + "' is precompiled; chunks load as text only here";
    lua_pushlstring(L, msg.data(), msg.size());
    return LUA_ERRSYNTAX;
  }
  // The "@" tells Lua that the chunk name is a file name, so messages show it as name:line.
  std::string chunkName = "@" + name;
  return luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), chunk.precompiledAllowed ? "bt" : "t");
}

std::string ToChunkPath(std::string name) {
  for (char& ch : name)
    if (ch == '.') ch = '/';
  return name;
}

// package.loaders[2]: require("a.b") reads chunk "a/b" through the host's loader.
int LoaderEntry(lua_State* L) {
  auto* c = static_cast<detail::Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  int status = detail::Guarded(L, [&]() -> int {
    std::string name = ToChunkPath(luaL_checkstring(L, 1));
    std::optional<Chunk> chunk;
    // Without a loader the chunk counts as not found.
    if (c->loader) chunk = c->loader(name);
    if (!chunk) {
      // A missing chunk raises an error, so require stops here instead of trying another searcher.
      std::string msg = "cannot find chunk '" + name + "'";
      lua_pushlstring(L, msg.data(), msg.size());
      return -1;
    }
    AddBufferLength(chunk->bytes.size());
    if (LoadChunk(L, *chunk, name) != 0) return -1;
    return 1;
  });
  // Raised only after the lambda has returned, so its string and chunk are already destroyed when
  // lua_error leaves this function.
  if (status < 0) return lua_error(L);
  return status;
}

// The registry's _LOADED table is package.loaded, so a later require of this name returns the
// module without asking a loader.
void StoreLoaded(lua_State* L, const char* name) {
  // Module table on top; leaves the stack as it was before the module was pushed.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}

// Calls the open function with the module name as its argument, as require would, and keeps its
// single result. The stack ends at the height it had on entry.
void OpenModule(lua_State* L, lua_CFunction open, const char* name, bool global) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  if (global) {
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
  }
  StoreLoaded(L, name);
}

}  // namespace

State::State() : core_(std::make_shared<detail::Core>()) {}

std::unique_ptr<State> State::Create() {
  std::unique_ptr<State> s(new State());
  lua_State* L = lua_newstate(Allocate, nullptr);
  if (!L) throw std::runtime_error("cannot create a Lua state");
  detail::Core& c = *s->core_;
  c.L = L;
  c.owner = s.get();
  c.thread = std::this_thread::get_id();
  c.generation = ++g_generation;
  // The standard libraries must be open first, because the next call wraps functions in os and
  // math.
  luaL_openlibs(L);
  detail::RouteClocksThroughEngine(L);

  lua_pushlightuserdata(L, &c);
  lua_setfield(L, LUA_REGISTRYINDEX, "mm.core");

  lua_pushlightuserdata(L, &c);
  lua_pushcclosure(L, Traceback, 1);
  c.tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);

  // Creates a table with the given weak mode and returns its registry reference, leaving the stack
  // unchanged.
  auto weakTable = [&](const char* mode) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  };
  // Weak values here and weak keys below mean that an entry does not by itself keep its cached
  // object or its key alive.
  c.objectCacheRef = weakTable("v");
  c.internRef = weakTable("k");
  lua_newtable(L);
  c.tokensRef = luaL_ref(L, LUA_REGISTRYINDEX);

  if (luaL_loadbuffer(L, kHelpers, sizeof kHelpers - 1, "=helpers") != 0 || lua_pcall(L, 0, 7, 0) != 0) {
    std::string msg = detail::ErrorText(L, -1);
    // The message was copied out before the close. Clearing c.L then keeps the destructor's
    // Dispose from closing the same state twice.
    lua_close(L);
    c.L = nullptr;
    throw std::runtime_error("cannot prepare the Lua state: " + msg);
  }
  // luaL_ref pops the top value, so the seven helper results are taken in reverse: "z", "y", "x",
  // then vector3, resolve, kind and box. A change to the chunk's return list must be matched here.
  for (int axis = 2; axis >= 0; --axis) c.axisKeyRef[axis] = luaL_ref(L, LUA_REGISTRYINDEX);
  c.newVector3Ref = luaL_ref(L, LUA_REGISTRYINDEX);
  c.resolverRef = luaL_ref(L, LUA_REGISTRYINDEX);
  c.kind64Ref = luaL_ref(L, LUA_REGISTRYINDEX);
  c.box64Ref = luaL_ref(L, LUA_REGISTRYINDEX);

  // Chunks come only through the host's loader: it replaces the file-system searchers.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  lua_pushlightuserdata(L, &c);
  lua_pushcclosure(L, LoaderEntry, 1);
  lua_rawseti(L, -2, 2);
  // Slot 4 is cleared before slot 3 so that the list has no hole in between. The preload searcher
  // in slot 1 stays.
  lua_pushnil(L);
  lua_rawseti(L, -2, 4);
  lua_pushnil(L);
  lua_rawseti(L, -2, 3);
  lua_pop(L, 2);

  detail::PrepareBinding(L, c);
  detail::OpenRoutineNatives(L, c);
  lua_settop(L, 0);
  // The newest state becomes the main one, without ownership; Dispose clears the pointer only if
  // it still names that state.
  g_main = s.get();
  return s;
}

State::~State() { Dispose(); }

State* State::Main() { return g_main; }

void State::Dispose() {
  lua_State* L = core_->L;
  // A second call, such as the destructor's after an explicit Dispose, ends here.
  if (!L) return;
  core_->CheckThread();
  if (g_main == this) g_main = nullptr;
  // Handles see the state as gone before its values are collected.
  core_->L = nullptr;
  functions_.clear();
  lua_close(L);
  // Closing the state runs its remaining finalizers, so these records are dropped only afterwards.
  core_->classes.clear();
  core_->methods.clear();
  core_->fields.clear();
  core_->loader = nullptr;
}

void State::SetLoader(Loader loader) { core_->loader = std::move(loader); }

Results State::Run(int loadStatus) {
  lua_State* L = core_->L;
  // When loading fails, the message sits where the chunk would be. Nothing has run, so there is no
  // traceback.
  if (loadStatus != 0) {
    std::string msg = detail::ErrorText(L, -1);
    lua_pop(L, 1);
    throw LuaError(msg, "");
  }
  // The loaded chunk becomes a temporary function handle.
  detail::Core& c = *core_;
  // base is the height below the chunk. The handler is inserted at base + 1 and the chunk moves to
  // base + 2, where its results begin: with base 0 and three results, the loop reads slots 2 to 4.
  int base = lua_gettop(L) - 1;
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.tracebackRef);
  lua_insert(L, -2);
  int status = lua_pcall(L, 0, LUA_MULTRET, base + 1);
  if (status != 0) {
    std::string message = detail::ErrorText(L, -1);
    // Taken out and cleared so that a later error does not report this traceback.
    std::string traceback = std::move(c.lastTraceback);
    c.lastTraceback.clear();
    lua_settop(L, base);
    throw LuaError(message, traceback);
  }
  Results r;
  int top = lua_gettop(L);
  for (int i = base + 2; i <= top; ++i) r.Add(detail::ToVariant(L, c, i));
  lua_settop(L, base);
  return r;
}

Results State::DoString(std::string_view text, const std::string& chunkName) {
  if (!core_->L) throw StaleHandle();
  core_->CheckThread();
  // Text only: a precompiled chunk is refused.
  return Run(luaL_loadbufferx(core_->L, text.data(), text.size(), chunkName.c_str(), "t"));
}

// The name goes to the loader as given, so "a.b" is not turned into "a/b" as in require. The chunk
// is not recorded as loaded and runs again on each call.
Results State::DoFile(const std::string& name) {
  if (!core_->L) throw StaleHandle();
  core_->CheckThread();
  std::optional<Chunk> chunk;
  if (core_->loader) chunk = core_->loader(name);
  if (!chunk) throw LuaError("cannot find chunk '" + name + "'", "");
  AddBufferLength(chunk->bytes.size());
  return Run(LoadChunk(core_->L, *chunk, name));
}

// Goes through the script's own require, so a module already in package.loaded is not run again.
Results State::Require(const std::string& name) {
  if (!core_->L) throw StaleHandle();
  lua_State* L = core_->L;
  lua_getglobal(L, "require");
  auto fn = detail::MakeFunction(L, *core_, lua_gettop(L));
  lua_pop(L, 1);
  return fn->Call(name);
}

void State::OpenLibs() {
  if (!core_->L) throw StaleHandle();
  lua_State* L = core_->L;
  OpenModule(L, detail::OpenPb, "pb", true);
  OpenModule(L, detail::OpenStruct, "struct", true);
  OpenModule(L, luaopen_lpeg, "lpeg", true);
  // Empties the whole stack, so nothing the caller still needs may be on it.
  lua_settop(L, 0);
}

void State::OpenCJson() {
  if (!core_->L) throw StaleHandle();
  lua_State* L = core_->L;
  // Registered for require only; no global is set for either module.
  OpenModule(L, luaopen_cjson, "cjson", false);
  OpenModule(L, luaopen_cjson_safe, "cjson.safe", false);
}

void State::Bind() {
  if (!core_->L) throw StaleHandle();
  core_->CheckThread();
  engine::NoteClassesBound();
  detail::BindRegistry(core_->L, *core_);
}

// Script waits start on this host; while there is none, they raise an error.
void State::SetRoutineHost(engine::Behaviour* host) { core_->routineHost = engine::Ref<engine::Behaviour>(host); }

void State::Start() {
  DoFile("BindingSupport");
  lua_State* L = core_->L;
  static const std::pair<const char*, engine::VariantKind> kValueTypes[] = {
      {"Vector2", engine::VariantKind::Vector2}, {"Vector3", engine::VariantKind::Vector3},
      {"Vector4", engine::VariantKind::Vector4}, {"Quaternion", engine::VariantKind::Quaternion},
      {"Color", engine::VariantKind::Color},     {"Rect", engine::VariantKind::Rect},
      {"Bounds", engine::VariantKind::Bounds},
  };
  for (const auto& [name, kind] : kValueTypes) {
    int& ref = core_->valueMeta[static_cast<int>(kind)];
    // Start may run again, so the old reference is released first. Resetting the slot keeps a type
    // that is now missing from leaving a stale index.
    if (ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
    lua_getglobal(L, name);
    // luaL_ref pops the table; the other branch has to pop the value itself. A missing type is
    // logged and the loop goes on.
    if (lua_istable(L, -1)) ref = luaL_ref(L, LUA_REGISTRYINDEX);
    else {
      lua_pop(L, 1);
      engine::LogError(std::string("the support chunk defines no value type ") + name);
    }
  }
}

std::shared_ptr<Function> State::GetFunction(std::string_view name) {
  if (!core_->L) throw StaleHandle();
  core_->CheckThread();
  std::string key(name);
  auto it = functions_.find(key);
  // A valid cached handle wins even if a script has since assigned another function to the name.
  if (it != functions_.end() && it->second->IsValid()) return it->second;
  lua_State* L = core_->L;
  int top = lua_gettop(L);
  // The resolver walks dotted names from the globals: "A.B.f" looks up A, then B in it, then f,
  // and gives nil if a part is missing or the end is not a function.
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->resolverRef);
  lua_pushlstring(L, name.data(), name.size());
  std::shared_ptr<Function> fn;
  // A lookup that raises (a class table's unknown member) counts as missing.
  if (lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1)) fn = detail::MakeFunction(L, *core_, lua_gettop(L));
  // Drops the function, the nil or the error message, whichever the lookup left.
  lua_settop(L, top);
  if (fn) functions_[key] = fn;  // misses are not cached
  return fn;
}

std::optional<Results> State::CallFunction(std::string_view name, std::span<const engine::Variant> args) {
  auto fn = GetFunction(name);
  // An empty optional means there is no such function, which callers can tell apart from a
  // function that returned nothing.
  if (!fn) return std::nullopt;
  return fn->CallArgs(args);
}

void State::Collect() {
  if (core_->L) lua_gc(core_->L, LUA_GCCOLLECT, 0);
}

double State::MemoryKB() const {
  if (!core_->L) return 0;
  // Lua reports whole kilobytes and the remaining bytes separately: 150 and 512 give 150.5.
  return lua_gc(core_->L, LUA_GCCOUNT, 0) + lua_gc(core_->L, LUA_GCCOUNTB, 0) / 1024.0;
}

void State::ClearStack() {
  if (core_->L) lua_settop(core_->L, 0);
}

int State::StackTop() const { return core_->L ? lua_gettop(core_->L) : 0; }

}  // namespace lua
