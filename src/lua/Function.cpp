/*
 * Calls Lua functions from native code and reads Lua tables through handles. A call goes from
 * Begin, which stacks the traceback handler, the function and an optional self table, through the
 * pushed arguments to Finish, which runs them under lua_pcall, turns the results into variants and
 * restores the stack. A Lua error leaves through Fail as a LuaError. Both handle types hold their
 * value through ValueRef, a registry slot that turns stale once the core's L is null or its
 * generation differs.
 */
#include "lua/Function.h"

namespace lua {

using engine::Variant;

std::vector<Variant> Results::ToVector() const {
  std::vector<Variant> out;
  out.reserve(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i) out.push_back((*this)[i]);
  return out;
}

// Frees the slot held so far before taking over the other one. The source ends up without a core
// or a slot, so its destructor unrefs nothing and the slot keeps a single owner.
ValueRef& ValueRef::operator=(ValueRef&& o) noexcept {
  if (this != &o) {
    Release();
    core_ = std::move(o.core_);
    generation_ = o.generation_;
    ref_ = o.ref_;
    o.ref_ = LUA_NOREF;
  }
  return *this;
}

lua_State* ValueRef::Push() const {
  if (!IsValid()) throw StaleHandle();
  core_->CheckThread();
  lua_rawgeti(core_->L, LUA_REGISTRYINDEX, ref_);
  return core_->L;
}

// After disposal there is no registry left to free the slot in, so only the handle's own fields
// are reset. A second call finds them empty and does nothing.
void ValueRef::Release() {
  if (IsValid()) luaL_unref(core_->L, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
  core_.reset();
}

Function::Function(std::shared_ptr<detail::Core> core, int fnRef, double fnId, int selfRef, double selfId)
    : fn_(core, fnRef), self_(selfRef == LUA_NOREF ? nullptr : core, selfRef), fnId_(fnId), selfId_(selfId) {}

Function::~Function() = default;

namespace {

// One result as a variant; the plain kinds are built in place.
void AddResult(Results& r, lua_State* L, detail::Core& c, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL: r.Emplace(); return;
    case LUA_TNUMBER: r.Emplace(static_cast<double>(lua_tonumber(L, idx))); return;
    case LUA_TBOOLEAN: r.Emplace(lua_toboolean(L, idx) != 0); return;
    default: r.Add(detail::ToVariant(L, c, idx)); return;
  }
}

}  // namespace

void Function::ThrowStale() { throw StaleHandle(); }

void Function::ThrowStackFull() { throw LuaError("too many arguments for a Lua call", ""); }

Results Function::Finish(lua_State* L, int base, int argCount) const {
  detail::Core& c = *fn_.core();
  int nargs = argCount + (self_.ref() != LUA_NOREF ? 1 : 0);
  if (lua_pcall(L, nargs, LUA_MULTRET, base + 1) != 0) Fail(L, base);
  Results r;
  int top = lua_gettop(L);
  // The handler stays at base + 1 and the results replace the function and its arguments, so they
  // start at base + 2. Three results take base + 2 to base + 4.
  for (int i = base + 2; i <= top; ++i) AddResult(r, L, c, i);
  lua_settop(L, base);
  return r;
}

Variant Function::ResultAt(lua_State* L, int idx) const { return detail::ToVariant(L, *fn_.core(), idx); }

void Function::Fail(lua_State* L, int restoreTop) const {
  detail::Core& c = *fn_.core();
  // The text has to be copied before lua_settop drops the error value. The traceback is moved out
  // and cleared, so that a later error cannot report this one's.
  std::string message = detail::ErrorText(L, -1);
  std::string traceback = std::move(c.lastTraceback);
  c.lastTraceback.clear();
  lua_settop(L, restoreTop);
  throw LuaError(message, traceback);
}

Results Function::CallArgs(std::span<const Variant> args) const {
  lua_State* L = Begin(static_cast<int>(args.size()));
  // Begin has pushed the handler and the function, and the self table if there is one; taking off
  // 2 or 3 gives the stack top from before the call.
  int base = lua_gettop(L) - (self_.ref() != LUA_NOREF ? 3 : 2);
  for (const Variant& v : args) detail::PushVariant(L, *fn_.core(), v);
  return Finish(L, base, static_cast<int>(args.size()));
}

std::vector<Variant> Function::Call(std::span<const Variant> args) { return CallArgs(args).ToVector(); }

bool Function::Equals(const engine::IScriptFunction& other) const {
  const auto* o = dynamic_cast<const Function*>(&other);
  // Ids are compared rather than registry slots, since two handles to one Lua function have
  // different slots but the same id. Ids are counted per core, so the cores must match too.
  return o && o->fn_.core() == fn_.core() && o->fnId_ == fnId_ && o->selfId_ == selfId_;
}

std::size_t Function::Hash() const {
  return std::hash<double>()(fnId_) * 31u ^ std::hash<double>()(selfId_) ^ std::hash<const void*>()(fn_.core().get());
}

int TableRef::Length() const {
  lua_State* L = table_.Push();
  int n = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  return n;
}

Variant TableRef::Get(int index) const {
  lua_State* L = table_.Push();
  lua_rawgeti(L, -1, index);
  Variant v = detail::ToVariant(L, *table_.core(), -1);
  lua_pop(L, 2);
  return v;
}

Variant TableRef::GetField(const char* name) const {
  lua_State* L = table_.Push();
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  Variant v = detail::ToVariant(L, *table_.core(), -1);
  lua_pop(L, 2);
  return v;
}

std::vector<std::pair<Variant, Variant>> TableRef::Entries() const {
  lua_State* L = table_.Push();
  int t = lua_gettop(L);
  std::vector<std::pair<Variant, Variant>> entries;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    // The key has to stay unchanged on the stack for the next lua_next. ToVariant reads numbers
    // with lua_tonumber, which does not turn the slot into a string.
    entries.emplace_back(detail::ToVariant(L, *table_.core(), -2), detail::ToVariant(L, *table_.core(), -1));
    lua_pop(L, 1);
  }
  lua_settop(L, t - 1);
  return entries;
}

void TableRef::ForEach(const std::function<void(const Variant&, const Variant&)>& fn) const {
  // Collected first, so that the callback may call into Lua freely.
  for (const auto& [k, v] : Entries()) fn(k, v);
}

}  // namespace lua
