#include "lua/ClassBinder.h"

#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <string>

#include "engine/core/ArgTraits.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "lua/Guard.h"
#include "lua/Marshal.h"

namespace lua::detail {

using engine::ClassInfo;
using engine::MethodInfo;
using engine::ReflectError;
using engine::TypeDesc;

namespace {

// Index functions in Lua, so that member lookups stay in the compiled traces.
const char kIndexFactory[] = R"lua(
return function(methods, getters, missing)
  return function(self, k)
    local m = methods[k]
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(self) end
    return missing(self, k)
  end
end, function(setters, missing)
  return function(self, k, v)
    local s = setters[k]
    if s ~= nil then return s(self, v) end
    return missing(self, k, v)
  end
end, (function()
  -- Methods with a number form are called through a Lua wrapper: the argument count and the
  -- number checks then run in the compiled trace, and the native side only reads the numbers.
  -- Any other call goes to the general entry with its arguments exactly as given.
  local concat, unpack, loadstring, assert, select, type = table.concat, unpack, loadstring, assert, select, type
  local makers = {}
  return function(n, static, fast, general)
    local key = n * 2 + (static and 1 or 0)
    local make = makers[key]
    if make == nil then
      local params, checks = {}, {}
      for i = 1, n do
        params[i] = "a" .. i
        checks[i] = "type(a" .. i .. ") == 'number'"
      end
      local list = concat(static and params or { "self", unpack(params) }, ", ")
      local body = n > 0 and ("if " .. concat(checks, " and ") .. " then return fast(" .. list .. ") end return general(" .. list .. ")")
        or ("return fast(" .. list .. ")")
      make = assert(loadstring("local fast, general, select, type = ... local function exact(" .. list .. ") " .. body ..
        " end return function(...) if select('#', ...) == " .. (static and n or n + 1) ..
        " then return exact(...) end return general(...) end", "=binding"))
      makers[key] = make
    end
    return make(fast, general, select, type)
  end
end)()
)lua";

// The self object of an instance member, checked against the declaring class. The member's
// name is only put together for an error.
void* SelfAt(lua_State* L, int idx, const ClassInfo& cls, const std::string& member) {
  BoxAt box = ProbeBox(L, idx);
  if (ObjectBox* b = box.object) {
    engine::Object* obj = b->ref.get();
    if (!obj) throw ReflectError("the " + b->cls->name() + " has been destroyed");
    if (!obj->GetClassInfo().IsA(cls))
      throw ReflectError(cls.name() + "." + member + ": self is a " + obj->GetClassInfo().name() + ", not a " + cls.name());
    return obj;
  }
  if (SharedBox* b = box.shared) {
    if (b->cls == &cls) return b->ptr.get();  // the usual case, no walk up the bases
    void* p = engine::detail::UpcastShared(b->ptr.get(), b->cls, &cls);
    if (!p) throw ReflectError(cls.name() + "." + member + ": self is not a " + cls.name());
    return p;
  }
  throw ReflectError(cls.name() + "." + member + ": needs a " + cls.name() + " as self (call it with ':')");
}

// The self object when it is plainly of the member's class; null leaves the checks and the
// messages to SelfAt.
void* QuickSelf(lua_State* L, int idx, const ClassInfo& cls) {
  BoxAt box = ProbeBox(L, idx);
  if (box.shared) return box.shared->cls == &cls ? box.shared->ptr.get() : nullptr;
  if (box.object) {
    engine::Object* obj = box.object->ref.get();
    return obj && obj->GetClassInfo().IsA(cls) ? obj : nullptr;
  }
  return nullptr;
}

int MinArgs(const MethodInfo& m) {
  int n = m.requiredArgs;
  // Trailing out parameters may be left out by the caller.
  while (n > 0 && m.params[static_cast<std::size_t>(n - 1)].isOut) --n;
  return n;
}

bool ValueMetaMatches(lua_State* L, Core& c, int idx, engine::VariantKind k) {
  int ref = c.valueMeta[static_cast<int>(k)];
  if (ref == LUA_NOREF || !lua_getmetatable(L, idx)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same;
}

// How well the Lua value at idx fits a parameter: -1 not at all, higher is better.
int Score(lua_State* L, Core& c, int idx, const TypeDesc& p) {
  int t = lua_type(L, idx);
  if (p.isOut) return 1;
  switch (p.kind) {
    case TypeDesc::Kind::Bool: return t == LUA_TBOOLEAN ? 3 : -1;
    case TypeDesc::Kind::Integer:
    case TypeDesc::Kind::Number:
    case TypeDesc::Kind::Enum: return t == LUA_TNUMBER ? 3 : (t == kTypeCData && Kind64(L, c, idx) != 0) ? 2 : -1;
    case TypeDesc::Kind::String:
    case TypeDesc::Kind::Bytes: return t == LUA_TSTRING ? 3 : t == LUA_TNIL ? 1 : -1;
    case TypeDesc::Kind::Value:
      if (t != LUA_TTABLE) return -1;
      return ValueMetaMatches(L, c, idx, p.valueKind) ? 4 : 1;
    case TypeDesc::Kind::Object:
    case TypeDesc::Kind::Shared: {
      if (t == LUA_TNIL) return 1;
      const ClassInfo* actual = nullptr;
      BoxAt box = ProbeBox(L, idx);
      if (ObjectBox* b = box.object) {
        engine::Object* o = b->ref.get();
        actual = o ? &o->GetClassInfo() : b->cls;
      } else if (SharedBox* b = box.shared) {
        actual = b->cls;
      }
      if (!actual || !p.cls) return -1;
      int distance = 0;
      for (const ClassInfo* k = actual; k; k = k->base(), ++distance)
        if (k == p.cls) return 20 - (distance > 15 ? 15 : distance);  // an exact class beats a base
      return -1;
    }
    case TypeDesc::Kind::Array:
    case TypeDesc::Kind::Map:
    case TypeDesc::Kind::Table: return t == LUA_TTABLE ? 2 : t == LUA_TNIL ? 1 : -1;
    case TypeDesc::Kind::Function: return t == LUA_TFUNCTION ? 3 : (t == LUA_TNIL || t == LUA_TTABLE) ? 1 : -1;
    case TypeDesc::Kind::Class:
      return (t == LUA_TLIGHTUSERDATA || t == LUA_TTABLE) && ToClass(L, c, idx) ? 3 : t == LUA_TSTRING ? 1 : -1;
    case TypeDesc::Kind::Variant: return 0;
    case TypeDesc::Kind::Void: return -1;
  }
  return -1;
}

// A finite number past the float range has no float value (its conversion is undefined): a
// float parameter or field refuses it, as an integer one refuses a number out of its range.
bool PastFloat(double d) {
  return std::isfinite(d) && (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max());
}

void CheckFloat(const TypeDesc& p, double d, int i) {
  if (p.kind == TypeDesc::Kind::Number && p.isFloat && PastFloat(d))
    throw ReflectError("argument " + std::to_string(i + 1) + ": number out of float range");
}

void CheckFloats(lua_State* L, const MethodInfo& m, int first, int argc) {
  for (int i = 0; i < argc && i < static_cast<int>(m.params.size()); ++i)
    if (lua_type(L, first + i) == LUA_TNUMBER) CheckFloat(m.params[static_cast<std::size_t>(i)], lua_tonumber(L, first + i), i);
}

std::string ArgTypes(lua_State* L, Core& c, int first, int argc) {
  std::string s;
  for (int i = 0; i < argc; ++i) {
    if (i) s += ", ";
    s += TypeNameAt(L, c, first + i);
  }
  return s.empty() ? "no arguments" : s;
}

const MethodInfo& Choose(lua_State* L, BoundMethods& bm, int first, int argc) {
  const MethodInfo* best = nullptr;
  int bestScore = -1;
  if (const MethodInfo* only = bm.single; only && argc >= MinArgs(*only) && argc <= static_cast<int>(only->params.size()))
    return *only;
  for (const MethodInfo& m : *bm.overloads) {
    if (m.isStatic != bm.isStatic && !bm.isConstructor) continue;
    if (argc < MinArgs(m) || argc > static_cast<int>(m.params.size())) continue;
    int score = 0;
    for (int i = 0; i < argc && score >= 0; ++i) {
      int s = Score(L, *bm.core, first + i, m.params[static_cast<std::size_t>(i)]);
      score = s < 0 ? -1 : score + s;
    }
    if (score > bestScore) {  // among equals the first declared wins
      bestScore = score;
      best = &m;
    }
  }
  if (!best)
    throw ReflectError(bm.cls->name() + "." + bm.name + ": no overload takes (" + ArgTypes(L, *bm.core, first, argc) + ")");
  return *best;
}

// Runs the number form with its arguments already read.
int RunNumbers(lua_State* L, BoundMethods& bm, const double* args) {
  void* self = nullptr;
  if (!bm.isStatic) {
    self = QuickSelf(L, 1, *bm.cls);
    if (!self) self = SelfAt(L, 1, *bm.cls, bm.name);
  }
  double result;
  try {
    for (int i = 0; i < bm.numberArgs; ++i) CheckFloat(bm.numbers->params[static_cast<std::size_t>(i)], args[i], i);
    result = bm.numbers->callNumbers(self, args);
  } catch (const ReflectError& e) {
    throw ReflectError(bm.cls->name() + "." + bm.name + ": " + e.what());
  }
  if (!bm.numberResult) return 0;
  lua_pushnumber(L, result);
  return 1;
}

// The number form of a method (see MethodInfo::callNumbers) when the call fits it exactly:
// numbers only, one per parameter. -1 when it does not fit; the general path then takes the call
// and makes any error message, so both paths behave alike.
int CallNumbers(lua_State* L, BoundMethods& bm) {
  int first = bm.isStatic ? 1 : 2;
  int argc = lua_gettop(L) - first + 1;
  if (argc != bm.numberArgs) return -1;
  double args[engine::kMaxNumberArgs];
  for (int i = 0; i < argc; ++i) {
    if (lua_type(L, first + i) != LUA_TNUMBER) return -1;
    args[i] = lua_tonumber(L, first + i);
  }
  return RunNumbers(L, bm, args);
}

int InvokeMethods(lua_State* L, BoundMethods& bm) {
  int top = lua_gettop(L);
  bool instance = !bm.isStatic && !bm.isConstructor;
  int first = instance ? 2 : 1;
  int argc = top - first + 1;
  if (argc < 0) argc = 0;
  void* self = nullptr;
  if (instance) {
    if (top < 1) throw ReflectError(bm.cls->name() + "." + bm.name + ": needs a " + bm.cls->name() + " as self (call it with ':')");
    self = SelfAt(L, 1, *bm.cls, bm.name);
  }
  const MethodInfo& m = Choose(L, bm, first, argc);
  LuaArgReader args(L, *bm.core, first, argc);
  LuaResultWriter out(L, *bm.core);
  try {
    CheckFloats(L, m, first, argc);
    m.call(self, args, out);
  } catch (const ReflectError& e) {
    throw ReflectError(bm.cls->name() + "." + bm.name + ": " + e.what());
  }
  return out.count();
}

int CallMethod(lua_State* L) {
  auto* bm = static_cast<BoundMethods*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    if (bm->numbers)
      if (int n = CallNumbers(L, *bm); n >= 0) return n;
    return InvokeMethods(L, *bm);
  });
}

// The number form reached through its Lua wrapper, which has checked that exactly numberArgs
// numbers follow the self object.
int CallNumberForm(lua_State* L) {
  auto* bm = static_cast<BoundMethods*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    int first = bm->isStatic ? 1 : 2;
    double args[engine::kMaxNumberArgs];
    for (int i = 0; i < bm->numberArgs; ++i) args[i] = lua_tonumber(L, first + i);
    return RunNumbers(L, *bm, args);
  });
}

int GetField(lua_State* L) {
  auto* bf = static_cast<BoundField*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    void* self = nullptr;
    if (!(bf->field->flags & engine::Static)) self = SelfAt(L, 1, *bf->cls, bf->field->name);
    LuaResultWriter out(L, *bf->core);
    bf->field->get(self, out);
    return out.count();
  });
}

int SetField(lua_State* L) {
  auto* bf = static_cast<BoundField*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    void* self = nullptr;
    if (!(bf->field->flags & engine::Static)) self = SelfAt(L, 1, *bf->cls, bf->field->name);
    LuaArgReader in(L, *bf->core, 2, 1);
    try {
      if (lua_type(L, 2) == LUA_TNUMBER) CheckFloat(bf->field->type, lua_tonumber(L, 2), 0);
      bf->field->set(self, in, 0);
    } catch (const ReflectError& e) {
      throw ReflectError(bf->cls->name() + "." + bf->field->name + ": " + e.what());
    }
    return 0;
  });
}

// Unknown members: upvalue 1 is the class name. No C++ locals live across the raise.
int MissingGet(lua_State* L) {
  const char* cls = lua_tostring(L, lua_upvalueindex(1));
  if (ObjectBox* b = ToObjectBox(L, 1); b && !b->ref.get())
    return luaL_error(L, "the %s has been destroyed", cls);
  return luaL_error(L, "unknown member '%s' of %s", lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?", cls);
}

int MissingSet(lua_State* L) {
  const char* cls = lua_tostring(L, lua_upvalueindex(1));
  if (ObjectBox* b = ToObjectBox(L, 1); b && !b->ref.get())
    return luaL_error(L, "the %s has been destroyed", cls);
  return luaL_error(L, "cannot write member '%s' of %s (unknown or read-only)",
                    lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?", cls);
}

// The class of two boxes that hold values of one class compared by value (dates); null when
// they are anything else.
const ClassInfo* ValueClassOf(const BoxAt& a, const BoxAt& b) {
  if (!a.shared || !b.shared || a.shared->cls != b.shared->cls || !a.shared->cls) return nullptr;
  return a.shared->cls->compareValues ? a.shared->cls : nullptr;
}

int Equal(lua_State* L) {
  BoxAt a = ProbeBox(L, 1);
  BoxAt b = ProbeBox(L, 2);
  if (a.object) lua_pushboolean(L, b.object && a.object->ref == b.object->ref);
  else if (const ClassInfo* v = ValueClassOf(a, b))
    lua_pushboolean(L, v->compareValues(a.shared->ptr.get(), b.shared->ptr.get()) == 0);
  else lua_pushboolean(L, a.shared && b.shared && a.shared->ptr == b.shared->ptr);
  return 1;
}

// a < b (upvalue false) or a <= b (upvalue true) for values of a class that compares by value.
int Order(lua_State* L) {
  BoxAt a = ProbeBox(L, 1);
  BoxAt b = ProbeBox(L, 2);
  const ClassInfo* v = ValueClassOf(a, b);
  if (!v) return luaL_error(L, "attempt to compare %s with %s", luaL_typename(L, 1), luaL_typename(L, 2));
  int order = v->compareValues(a.shared->ptr.get(), b.shared->ptr.get());
  lua_pushboolean(L, lua_toboolean(L, lua_upvalueindex(1)) ? order <= 0 : order < 0);
  return 1;
}

int ToString(lua_State* L) {
  return Guarded(L, [&] {
    BoxAt box = ProbeBox(L, 1);
    if (ObjectBox* b = box.object) {
      engine::Object* o = b->ref.get();
      if (!o) {
        lua_pushliteral(L, "null");
        return 1;
      }
      std::string s = o->GetClassInfo().name() + ": " + o->name();
      lua_pushlstring(L, s.data(), s.size());
      return 1;
    }
    if (SharedBox* b = box.shared) {
      if (b->cls && b->cls->valueText) {
        std::string s = b->cls->valueText(b->ptr.get());
        lua_pushlstring(L, s.data(), s.size());
        return 1;
      }
      lua_pushfstring(L, "%s: %p", b->cls ? b->cls->name().c_str() : "object", b->ptr.get());
      return 1;
    }
    lua_pushliteral(L, "userdata");
    return 1;
  });
}

int CollectShared(lua_State* L) {
  if (SharedBox* b = ToSharedBox(L, 1)) {
    b->~SharedBox();
    b->magic = 0;
  }
  return 0;
}

int NativeIsNil(lua_State* L) {
  lua_pushboolean(L, IsNilAt(L, 1));
  return 1;
}

int NativeTypeof(lua_State* L) {
  Core* c = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  const ClassInfo* cls = nullptr;
  BoxAt box = ProbeBox(L, 1);
  if (box.object) cls = box.object->cls;
  else if (box.shared) cls = box.shared->cls;
  else cls = ToClass(L, *c, 1);
  if (cls && c->classes.count(cls)) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    return 1;
  }
  // Lua-side types (value tables) are their own token.
  lua_pushvalue(L, 1);
  return 1;
}

// ---- Names -------------------------------------------------------------------------------------
// A class or enum registered under a dotted name ("ConstDefine.Layer") is reached as nested
// tables from the globals. The tables on the way are plain namespace tables until a class of that
// name is bound; the class then takes its table over, so scripts see one table whatever the
// order of registration. Entries go in raw, as an outer class table has metamethods of its own.

// Pushes the table that holds the last part of `name` (the globals for a plain name), making the
// namespace tables on the way; pushes nil when a part is taken by a value that is no table.
// `leaf` is the last part.
bool PushOwner(lua_State* L, const std::string& name, std::string& leaf) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
    lua_pushlstring(L, name.data() + start, dot - start);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, name.data() + start, dot - start);
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    } else if (!lua_istable(L, -1)) {
      lua_pop(L, 2);
      lua_pushnil(L);
      engine::LogError("cannot bind " + name + ": " + name.substr(0, dot) + " is not a table");
      return false;
    }
    lua_remove(L, -2);
  }
  leaf = name.substr(start);
  return true;
}

// With the owner at `owner`: pushes the table to bind under `leaf`, the namespace table already
// there when nested names came first, else a new one. An enum bound again keeps its table.
void PushNamedTable(lua_State* L, Core& c, int owner, const std::string& name, const std::string& leaf,
                    bool isEnum) {
  if (lua_istable(L, owner)) {
    lua_pushlstring(L, leaf.data(), leaf.size());
    lua_rawget(L, owner);
    bool bound = c.boundNames.count(name) != 0;
    if (lua_istable(L, -1) && (!bound || isEnum)) return;
    if (!lua_isnil(L, -1)) engine::LogError("binding " + name + " replaces what was bound under that name");
    lua_pop(L, 1);
  }
  lua_newtable(L);
}

// Stores the table at `value` under `leaf` in the owner at `owner` (nothing when the owner is nil).
void Publish(lua_State* L, Core& c, int owner, const std::string& name, const std::string& leaf, int value) {
  c.boundNames.insert(name);
  if (!lua_istable(L, owner)) return;
  lua_pushlstring(L, leaf.data(), leaf.size());
  lua_pushvalue(L, value);
  lua_rawset(L, owner);
}

void FillEnum(lua_State* L, int table, const engine::EnumInfo& e) {
  for (const auto& [n, v] : e.values) {
    lua_pushlstring(L, n.data(), n.size());
    lua_pushnumber(L, static_cast<lua_Number>(v));
    lua_rawset(L, table);
  }
}

void PushMissing(lua_State* L, lua_CFunction f, const std::string& cls) {
  lua_pushlstring(L, cls.data(), cls.size());
  lua_pushcclosure(L, f, 1);
}

BoundMethods& MethodsFor(Core& c, const ClassInfo* declaring, const std::vector<MethodInfo>* overloads,
                         const std::string& name, bool isStatic, bool isConstructor) {
  c.methods.push_back(BoundMethods{&c, declaring, overloads, name, isStatic, isConstructor});
  BoundMethods& bm = c.methods.back();
  int candidates = 0;
  for (const MethodInfo& m : *overloads) {
    if (m.isStatic != isStatic && !isConstructor) continue;
    ++candidates;
    bm.single = &m;
  }
  if (candidates != 1) bm.single = nullptr;
  if (bm.single && bm.single->callNumbers && !isConstructor) {
    bm.numbers = bm.single;
    bm.numberArgs = static_cast<int>(bm.single->params.size());
    bm.numberResult = bm.single->result.kind != TypeDesc::Kind::Void;
  }
  return bm;
}

void PushMethodClosure(lua_State* L, BoundMethods& bm) {
  lua_pushlightuserdata(L, &bm);
  lua_pushcclosure(L, CallMethod, 1);
  if (!bm.numbers) return;
  // numberForm(n, static, fast, general) -> the wrapper, which replaces the general entry.
  lua_rawgeti(L, LUA_REGISTRYINDEX, bm.core->numberFormRef);
  lua_pushinteger(L, bm.numberArgs);
  lua_pushboolean(L, bm.isStatic);
  lua_pushlightuserdata(L, &bm);
  lua_pushcclosure(L, CallNumberForm, 1);
  lua_pushvalue(L, -5);
  lua_call(L, 4, 1);
  lua_remove(L, -2);
}

void PushFieldClosure(lua_State* L, Core& c, const ClassInfo* cls, const engine::FieldInfo* f, bool setter) {
  c.fields.push_back(BoundField{&c, cls, f});
  lua_pushlightuserdata(L, &c.fields.back());
  lua_pushcclosure(L, setter ? SetField : GetField, 1);
}

bool HasInstance(const std::vector<MethodInfo>& ms, bool isStatic) {
  for (const MethodInfo& m : ms)
    if (m.isStatic == isStatic) return true;
  return false;
}

void BindClass(lua_State* L, Core& c, const ClassInfo* cls) {
  if (c.classes.count(cls)) return;
  if (cls->base()) BindClass(L, c, cls->base());
  BoundClass bc;
  bc.info = cls;
  bc.name = cls->name();

  // Instance members and statics, the class's own first, then its bases'.
  std::string leaf;
  PushOwner(L, bc.name, leaf);  // owner of the name (0)
  int base = lua_gettop(L);
  auto tableAt = [&](int k) { return base + k; };
  lua_newtable(L);  // methods      (1)
  lua_newtable(L);  // getters      (2)
  lua_newtable(L);  // setters      (3)
  PushNamedTable(L, c, base, bc.name, leaf, false);  // class table (4)
  lua_newtable(L);  // static getters (5)
  lua_newtable(L);  // static setters (6)
  lua_newtable(L);  // nested names already in the class table (7)
  for (lua_pushnil(L); lua_next(L, tableAt(4)) != 0;) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, tableAt(7));
  }
  std::set<std::string> seenMethods, seenStatics, seenFields;
  for (const ClassInfo* k = cls; k; k = k->base()) {
    for (const std::string& name : k->methodNames()) {
      const auto* overloads = k->FindOwnMethods(name);
      if (HasInstance(*overloads, false) && seenMethods.insert(name).second) {
        BoundMethods& bm = MethodsFor(c, k, overloads, name, false, false);
        PushMethodClosure(L, bm);
        lua_pushvalue(L, -1);
        lua_setfield(L, tableAt(1), name.c_str());
        // Also reachable from the class table as Class.Method(obj, ...).
        lua_getfield(L, tableAt(4), name.c_str());
        bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!taken) lua_setfield(L, tableAt(4), name.c_str());
        else lua_pop(L, 1);
      }
      if (HasInstance(*overloads, true) && seenStatics.insert(name).second) {
        BoundMethods& bm = MethodsFor(c, k, overloads, name, true, false);
        PushMethodClosure(L, bm);
        lua_setfield(L, tableAt(4), name.c_str());  // statics win on the class table
      }
    }
    for (const engine::FieldInfo& f : k->fields()) {
      if (!seenFields.insert(f.name).second) continue;
      bool isStatic = f.flags & engine::Static;
      if ((f.flags & engine::LuaRead) && f.get) {
        PushFieldClosure(L, c, k, &f, false);
        lua_setfield(L, tableAt(isStatic ? 5 : 2), f.name.c_str());
      }
      if ((f.flags & engine::LuaWrite) && f.set) {
        PushFieldClosure(L, c, k, &f, true);
        lua_setfield(L, tableAt(isStatic ? 6 : 3), f.name.c_str());
      }
    }
  }
  for (const engine::EnumInfo& e : cls->enums()) {
    lua_createtable(L, 0, static_cast<int>(e.values.size()));
    FillEnum(L, lua_gettop(L), e);
    lua_setfield(L, tableAt(4), e.name.c_str());
    c.boundNames.insert(bc.name + "." + e.name);
  }
  if (!cls->constructors.empty()) {
    BoundMethods& bm = MethodsFor(c, cls, &cls->constructors, "New", true, true);
    PushMethodClosure(L, bm);
    lua_setfield(L, tableAt(4), "New");
  }
  // Nested names win over members, as they do when they are bound after the class.
  for (lua_pushnil(L); lua_next(L, tableAt(7)) != 0;) {
    lua_pushvalue(L, -2);
    lua_rawget(L, tableAt(4));
    if (!lua_rawequal(L, -1, -2))
      engine::LogError(bc.name + "." + lua_tostring(L, -3) + " hides a member of " + bc.name);
    lua_pop(L, 1);
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, tableAt(4));
  }

  // The instance metatable.
  lua_createtable(L, 0, 6);
  int mt = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.indexFactoryRef);
  lua_pushvalue(L, tableAt(1));
  lua_pushvalue(L, tableAt(2));
  PushMissing(L, MissingGet, bc.name);
  lua_call(L, 3, 1);
  lua_setfield(L, mt, "__index");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.newIndexFactoryRef);
  lua_pushvalue(L, tableAt(3));
  PushMissing(L, MissingSet, bc.name);
  lua_call(L, 2, 1);
  lua_setfield(L, mt, "__newindex");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.eqRef);
  lua_setfield(L, mt, "__eq");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.tostringRef);
  lua_setfield(L, mt, "__tostring");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.gcRef);
  lua_setfield(L, mt, "__gc");  // a no-op for engine objects, releases shared ones
  lua_pushlstring(L, bc.name.data(), bc.name.size());
  lua_setfield(L, mt, "__name");
  if (cls->compareValues) {
    lua_pushboolean(L, 0);
    lua_pushcclosure(L, Order, 1);
    lua_setfield(L, mt, "__lt");
    lua_pushboolean(L, 1);
    lua_pushcclosure(L, Order, 1);
    lua_setfield(L, mt, "__le");
  }
  lua_pushvalue(L, mt);
  bc.metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);

  // The class table's metatable: static fields through getters and setters.
  lua_createtable(L, 0, 2);
  int cmt = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.indexFactoryRef);
  lua_newtable(L);
  lua_pushvalue(L, tableAt(5));
  PushMissing(L, MissingGet, bc.name);
  lua_call(L, 3, 1);
  lua_setfield(L, cmt, "__index");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.newIndexFactoryRef);
  lua_pushvalue(L, tableAt(6));
  PushMissing(L, MissingSet, bc.name);
  lua_call(L, 2, 1);
  lua_setfield(L, cmt, "__newindex");
  lua_setmetatable(L, tableAt(4));

  // Tokens both ways.
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.tokensRef);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
  lua_pushvalue(L, tableAt(4));
  lua_rawset(L, -3);
  lua_pushvalue(L, tableAt(4));
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
  lua_rawset(L, -3);
  lua_pop(L, 1);

  lua_pushvalue(L, tableAt(4));
  bc.classTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, tableAt(1));
  bc.methodsRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, tableAt(2));
  bc.gettersRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, tableAt(3));
  bc.settersRef = luaL_ref(L, LUA_REGISTRYINDEX);
  Publish(L, c, base, bc.name, leaf, tableAt(4));
  lua_settop(L, base - 1);
  c.classes.emplace(cls, std::move(bc));
}

}  // namespace

void PrepareBinding(lua_State* L, Core& c) {
  if (luaL_loadbuffer(L, kIndexFactory, sizeof kIndexFactory - 1, "=binding") != 0) lua_error(L);
  lua_call(L, 0, 3);
  c.numberFormRef = luaL_ref(L, LUA_REGISTRYINDEX);
  c.newIndexFactoryRef = luaL_ref(L, LUA_REGISTRYINDEX);
  c.indexFactoryRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, Equal);
  c.eqRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, ToString);
  c.tostringRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, CollectShared);
  c.gcRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, NativeIsNil);
  lua_setglobal(L, "IsNil");
  lua_pushlightuserdata(L, &c);
  lua_pushcclosure(L, NativeTypeof, 1);
  lua_setglobal(L, "typeof");
}

void BindRegistry(lua_State* L, Core& c) {
  for (const ClassInfo* cls : engine::Registry::Get().classes()) {
    if (cls->kind() == engine::ClassKind::Value) continue;  // value types are the support chunk's tables
    BindClass(L, c, cls);
  }
  // Top-level enums as tables of name -> number, under their names as classes are.
  for (const engine::EnumInfo* e : engine::Registry::Get().enumList()) {
    int top = lua_gettop(L);
    std::string leaf;
    PushOwner(L, e->name, leaf);
    PushNamedTable(L, c, top + 1, e->name, leaf, true);
    FillEnum(L, top + 2, *e);
    Publish(L, c, top + 1, e->name, leaf, top + 2);
    lua_settop(L, top);
  }
}

}  // namespace lua::detail
