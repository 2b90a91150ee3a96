/*
 * Converts values between the Lua stack and native variants and implements the argument reader and
 * result writer built on that. PushVariant chooses by variant kind and recurses into containers;
 * ToVariant chooses by Lua type, while ToVariantAs lets the declared type decide first and then
 * falls back to ToVariant. LuaArgReader adds the argument's position to errors, and
 * LuaResultWriter counts results and makes stack room. They share the Core, whose registry slots
 * hold metatables, the box cache, intern ids and helper functions, so these must be set up before
 * values pass through.
 */
#include "lua/Marshal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Object.h"
#include "lua/Function.h"

namespace lua::detail {

using engine::ReflectError;
using engine::TypeDesc;
using engine::Variant;
using engine::VariantKind;

namespace {

// Arguments count from 0 in the code and from 1 in messages: index 0 reads "argument 1".
std::string ArgLabel(int i) { return "argument " + std::to_string(i + 1); }

void SetNumberField(lua_State* L, const char* name, float v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, name);
}

// The index must be absolute, because pushing the name shifts negative ones. Only a real number
// counts, not a numeric string, and on failure out keeps its value, which the Color case uses for
// its default alpha.
bool NumberField(lua_State* L, int idx, const char* name, float& out) {
  lua_pushstring(L, name);
  lua_rawget(L, idx);
  bool ok = lua_type(L, -1) == LUA_TNUMBER;
  if (ok) out = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return ok;
}

// Expects the new table on top of the stack. A kind without a registered metatable leaves it a
// plain table.
void SetValueMeta(lua_State* L, Core& c, VariantKind k) {
  int ref = c.valueMeta[static_cast<int>(k)];
  if (ref == LUA_NOREF) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_setmetatable(L, -2);
}

void PushVector2(lua_State* L, Core& c, const engine::Vector2& v) {
  lua_createtable(L, 0, 2);
  SetNumberField(L, "x", v.x);
  SetNumberField(L, "y", v.y);
  SetValueMeta(L, c, VariantKind::Vector2);
}

void PushFour(lua_State* L, Core& c, VariantKind k, const char* const names[4], const float values[4]) {
  lua_createtable(L, 0, 4);
  for (int i = 0; i < 4; ++i) SetNumberField(L, names[i], values[i]);
  SetValueMeta(L, c, k);
}

constexpr const char* kXyzw[4] = {"x", "y", "z", "w"};
constexpr const char* kRgba[4] = {"r", "g", "b", "a"};
constexpr const char* kRect[4] = {"x", "y", "width", "height"};

bool ReadFour(lua_State* L, int idx, const char* const names[4], float out[4]) {
  for (int i = 0; i < 4; ++i)
    if (!NumberField(L, idx, names[i], out[i])) return false;
  return true;
}

// Reads a value type from a table by its fields.
bool ReadValue(lua_State* L, Core& c, int idx, VariantKind k, Variant& out) {
  // Only the fields count, not the metatable, so a plain {x = 1, y = 2} passes as a Vector2. out
  // is set only on success.
  if (lua_type(L, idx) != LUA_TTABLE) return false;
  // The field reads push values, which would shift a negative index, so it is made absolute first:
  // with 5 values on the stack, -1 becomes 5. Pseudo-indices such as the registry stay as they
  // are.
  idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
  float f[4];
  switch (k) {
    case VariantKind::Vector2: {
      engine::Vector2 v;
      if (!NumberField(L, idx, "x", v.x) || !NumberField(L, idx, "y", v.y)) return false;
      out = Variant(v);
      return true;
    }
    case VariantKind::Vector3: {
      engine::Vector3 v;
      if (!ReadVector3At(L, c, idx, v)) return false;
      out = Variant(v);
      return true;
    }
    case VariantKind::Vector4:
      if (!ReadFour(L, idx, kXyzw, f)) return false;
      out = Variant(engine::Vector4(f[0], f[1], f[2], f[3]));
      return true;
    case VariantKind::Quaternion:
      if (!ReadFour(L, idx, kXyzw, f)) return false;
      out = Variant(engine::Quaternion(f[0], f[1], f[2], f[3]));
      return true;
    case VariantKind::Color:
      // Alpha is optional: it starts at 1 and the result of its read is ignored, so {r = 1, g = 0,
      // b = 0} gives an opaque red.
      f[3] = 1;
      for (int i = 0; i < 3; ++i)
        if (!NumberField(L, idx, kRgba[i], f[i])) return false;
      NumberField(L, idx, "a", f[3]);
      out = Variant(engine::Color(f[0], f[1], f[2], f[3]));
      return true;
    case VariantKind::Rect:
      if (!ReadFour(L, idx, kRect, f)) return false;
      out = Variant(engine::Rect(f[0], f[1], f[2], f[3]));
      return true;
    case VariantKind::Bounds: {
      engine::Bounds b;
      lua_getfield(L, idx, "center");
      // lua_getfield left the value on top; its absolute index is passed because ReadVector3At
      // pushes keys before it reads.
      bool ok = ReadVector3At(L, c, lua_gettop(L), b.center);
      lua_pop(L, 1);
      lua_getfield(L, idx, "extents");
      // A failed center skips this read, but the pop below still runs, so the stack is balanced
      // either way.
      ok = ok && ReadVector3At(L, c, lua_gettop(L), b.extents);
      lua_pop(L, 1);
      if (!ok) return false;
      out = Variant(b);
      return true;
    }
    default: return false;
  }
}

// The value kind of a table carrying one of the support chunk's value metatables.
VariantKind ValueKindOf(lua_State* L, Core& c, int idx) {
  // Without a metatable nothing was pushed, so this return has nothing to pop.
  if (!lua_getmetatable(L, idx)) return VariantKind::Nil;
  VariantKind found = VariantKind::Nil;
  // Relies on the value kinds lying next to each other in the enum, from Vector2 to Bounds. The
  // metatable is compared by identity, so a copy of one does not count.
  for (int k = static_cast<int>(VariantKind::Vector2); k <= static_cast<int>(VariantKind::Bounds); ++k) {
    if (c.valueMeta[k] == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.valueMeta[k]);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    if (same) {
      found = static_cast<VariantKind>(k);
      break;
    }
  }
  lua_pop(L, 1);
  return found;
}

// For a cdata value LuaJIT returns the address of its payload, from which ToInteger64 copies the
// eight bytes.
void* CDataPointer(lua_State* L, int idx) { return const_cast<void*>(lua_topointer(L, idx)); }

}  // namespace

Core* CoreOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "mm.core");
  // Gives null when the registry has no such entry, since lua_touserdata returns null for nil.
  auto* c = static_cast<Core*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return c;
}

void PushInt64(lua_State* L, Core& c, int64_t v) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.box64Ref);
  // The helper receives the address of this local, so it has to read the integer during the call.
  // A plain Lua number would lose digits beyond 2^53. The boolean selects signed (false) or
  // unsigned (true).
  lua_pushlightuserdata(L, &v);
  lua_pushboolean(L, 0);
  lua_call(L, 2, 1);
}

void PushUInt64(lua_State* L, Core& c, uint64_t v) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.box64Ref);
  lua_pushlightuserdata(L, &v);
  lua_pushboolean(L, 1);
  lua_call(L, 2, 1);
}

int Kind64(lua_State* L, Core& c, int idx) {
  // Other types are answered here without a call into Lua; only cdata needs the helper to tell an
  // int64 or uint64 from the rest.
  if (lua_type(L, idx) != kTypeCData) return 0;
  int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.kind64Ref);
  lua_pushvalue(L, abs);
  lua_call(L, 1, 1);
  int k = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return k;
}

// A value that fits int64 goes to out. A larger one that fits uint64 goes to uout with
// isUnsignedHigh set, and out is then left alone. On false neither output is to be used.
bool ToInteger64(lua_State* L, Core& c, int idx, int64_t& out, bool& isUnsignedHigh, uint64_t& uout) {
  isUnsignedHigh = false;
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER: {
      double d = lua_tonumber(L, idx);
      if (!std::isfinite(d)) return false;
      d = std::trunc(d);
      // 2^63 is exactly representable as a double but is one past INT64_MAX, so the upper bound is
      // exclusive, while -2^63 itself is allowed. Casting a double outside the range would be
      // undefined. A number such as 1e19 passes on to the unsigned test.
      if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
        out = static_cast<int64_t>(d);
        return true;
      }
      if (d >= 0 && d < 1.8446744073709552e19) {
        isUnsignedHigh = true;
        uout = static_cast<uint64_t>(d);
        return true;
      }
      return false;
    }
    case LUA_TSTRING: {
      // Decimal text, the exact form of 64-bit ids.
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      // Twenty characters hold the largest uint64, 18446744073709551615, and also the smallest
      // int64 with its sign.
      if (n == 0 || n > 20) return false;
      bool neg = s[0] == '-';
      size_t i = neg ? 1 : 0;
      if (i == n) return false;
      uint64_t v = 0;
      for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        // Checks for overflow before multiplying. With v = 1844674407370955161 a digit 5 gives
        // exactly UINT64_MAX and passes; for a digit 6 the limit drops to 1844674407370955160 and
        // the text is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
      }
      if (neg) {
        if (v > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        // The magnitude 2^63 has no positive int64 form to negate, so INT64_MIN is written
        // directly.
        out = v == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(v);
        return true;
      }
      if (v > static_cast<uint64_t>(INT64_MAX)) {
        isUnsignedHigh = true;
        uout = v;
        return true;
      }
      out = static_cast<int64_t>(v);
      return true;
    }
    case kTypeCData: {
      int k = Kind64(L, c, idx);
      if (k == 0) return false;
      const void* p = CDataPointer(L, idx);
      if (!p) return false;
      if (k == 1) {
        std::memcpy(&out, p, sizeof out);
        return true;
      }
      uint64_t u;
      std::memcpy(&u, p, sizeof u);
      // A small unsigned value is returned through out like a signed one. A caller that must keep
      // the signedness asks Kind64 as well, as ToVariant does.
      if (u > static_cast<uint64_t>(INT64_MAX)) {
        isUnsignedHigh = true;
        uout = u;
        return true;
      }
      out = static_cast<int64_t>(u);
      return true;
    }
    default: return false;
  }
}

bool ReadVector3At(lua_State* L, Core& c, int idx, engine::Vector3& out) {
  if (lua_type(L, idx) != LUA_TTABLE) return false;
  // The keys come from the registry: pushing them as text would look each up among the strings.
  for (int key : c.axisKeyRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    // Each raw read replaces its key with the value, so after the loop x is at -3, y at -2 and z
    // at -1. idx must be absolute, since the stack grows between the reads.
    lua_rawget(L, idx);
  }
  // All three are checked before out is written, so a table lacking z does not leave a
  // half-changed vector.
  bool ok = lua_type(L, -3) == LUA_TNUMBER && lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER;
  if (ok) {
    out.x = static_cast<float>(lua_tonumber(L, -3));
    out.y = static_cast<float>(lua_tonumber(L, -2));
    out.z = static_cast<float>(lua_tonumber(L, -1));
  }
  lua_pop(L, 3);
  return ok;
}

void PushVector3(lua_State* L, Core& c, const engine::Vector3& v) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.newVector3Ref);
  lua_pushnumber(L, v.x);
  lua_pushnumber(L, v.y);
  lua_pushnumber(L, v.z);
  // The helper builds the table with its three fields in one call; the metatable is set afterwards
  // from the native side.
  lua_call(L, 3, 1);
  SetValueMeta(L, c, VariantKind::Vector3);
}

ObjectBox* ToObjectBox(lua_State* L, int idx) { return ProbeBox(L, idx).object; }

SharedBox* ToSharedBox(lua_State* L, int idx) { return ProbeBox(L, idx).shared; }

bool IsNilAt(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  // The box holds a weak reference and can outlive its object. Once the object is gone the value
  // counts as nil, though Lua still sees a userdata.
  if (ObjectBox* b = ToObjectBox(L, idx)) return b->ref.get() == nullptr;
  return false;
}

static void SetClassMeta(lua_State* L, Core& c, const engine::ClassInfo* cls) {
  // ClassFor walks up the base classes, so an object of an unbound class gets the metatable of its
  // nearest bound ancestor.
  if (const BoundClass* bc = c.ClassFor(cls)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, bc->metatableRef);
    lua_setmetatable(L, -2);
  }
}

void PushObject(lua_State* L, Core& c, engine::Object* obj) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  // One userdata per object: the weak cache keeps identity while Lua holds it.
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.objectCacheRef);
  lua_pushlightuserdata(L, obj);
  lua_rawget(L, -2);
  // The cache is keyed by address, and a new object may occupy the address of a destroyed one.
  // Comparing the box's live reference with obj rejects such an old entry, and a new box replaces
  // it below.
  if (ObjectBox* b = ToObjectBox(L, -1); b && b->ref.get() == obj) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
  // lua_newuserdata returns raw memory, so the box has to be constructed in place before its
  // reference can be used.
  new (box) ObjectBox{kObjectMagic, &obj->GetClassInfo(), engine::Ref<engine::Object>(obj)};
  SetClassMeta(L, c, box->cls);
  lua_pushlightuserdata(L, obj);
  lua_pushvalue(L, -2);
  // The stack holds the cache, the box, the key and a copy of the box, which puts the cache at -4.
  // The lua_remove after it takes the cache out and leaves the box on top.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void PushShared(lua_State* L, Core& c, const engine::SharedObject& s) {
  if (!s.ptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.objectCacheRef);
  lua_pushlightuserdata(L, s.ptr.get());
  lua_rawget(L, -2);
  // The class has to match too: the same pointer pushed under another class gets its own box with
  // that class's metatable, which then takes over the cache entry.
  if (SharedBox* b = ToSharedBox(L, -1); b && b->ptr == s.ptr && b->cls == s.cls) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  auto* box = static_cast<SharedBox*>(lua_newuserdata(L, sizeof(SharedBox)));
  new (box) SharedBox{kSharedMagic, s.cls, s.ptr};
  if (const BoundClass* bc = c.ClassFor(s.cls)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, bc->metatableRef);
  } else {
    // Unbound class: still owned and released by the collector.
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.gcRef);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, s.ptr.get());
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

// Leaves exactly one value on the stack whatever the kind, which the container cases and callers
// rely on when they store it. Arrays and maps are copied entry by entry into new tables.
void PushVariant(lua_State* L, Core& c, const Variant& v) {
  switch (v.kind()) {
    case VariantKind::Nil: lua_pushnil(L); return;
    case VariantKind::Bool: lua_pushboolean(L, *v.As<bool>()); return;
    case VariantKind::Int32: lua_pushnumber(L, *v.As<int32_t>()); return;
    case VariantKind::UInt32: lua_pushnumber(L, *v.As<uint32_t>()); return;
    case VariantKind::Int64: PushInt64(L, c, *v.As<int64_t>()); return;
    case VariantKind::UInt64: PushUInt64(L, c, *v.As<uint64_t>()); return;
    case VariantKind::Float: lua_pushnumber(L, *v.As<float>()); return;
    case VariantKind::Double: lua_pushnumber(L, *v.As<double>()); return;
    case VariantKind::String: {
      const auto& s = *v.As<std::string>();
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case VariantKind::Bytes: {
      const auto& b = *v.As<engine::Bytes>();
      lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
      return;
    }
    case VariantKind::Vector2: PushVector2(L, c, *v.As<engine::Vector2>()); return;
    case VariantKind::Vector3: PushVector3(L, c, *v.As<engine::Vector3>()); return;
    case VariantKind::Vector4: {
      const auto& q = *v.As<engine::Vector4>();
      const float f[4] = {q.x, q.y, q.z, q.w};
      PushFour(L, c, VariantKind::Vector4, kXyzw, f);
      return;
    }
    case VariantKind::Quaternion: {
      const auto& q = *v.As<engine::Quaternion>();
      const float f[4] = {q.x, q.y, q.z, q.w};
      PushFour(L, c, VariantKind::Quaternion, kXyzw, f);
      return;
    }
    case VariantKind::Color: {
      const auto& q = *v.As<engine::Color>();
      const float f[4] = {q.r, q.g, q.b, q.a};
      PushFour(L, c, VariantKind::Color, kRgba, f);
      return;
    }
    case VariantKind::Rect: {
      const auto& q = *v.As<engine::Rect>();
      const float f[4] = {q.x, q.y, q.width, q.height};
      PushFour(L, c, VariantKind::Rect, kRect, f);
      return;
    }
    case VariantKind::Bounds: {
      const auto& b = *v.As<engine::Bounds>();
      lua_createtable(L, 0, 2);
      PushVector3(L, c, b.center);
      lua_setfield(L, -2, "center");
      PushVector3(L, c, b.extents);
      lua_setfield(L, -2, "extents");
      SetValueMeta(L, c, VariantKind::Bounds);
      return;
    }
    case VariantKind::Object: PushObject(L, c, v.ToObject()); return;
    case VariantKind::Shared: PushShared(L, c, *v.As<engine::SharedObject>()); return;
    case VariantKind::Array: {
      const auto& arr = **v.As<std::shared_ptr<engine::VariantArray>>();
      lua_createtable(L, static_cast<int>(arr.size()), 0);
      for (std::size_t i = 0; i < arr.size(); ++i) {
        PushVariant(L, c, arr[i]);
        // Native index 0 becomes Lua index 1. lua_rawseti also pops the value, so the table is on
        // top again.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
      }
      return;
    }
    case VariantKind::Map: {
      const auto& map = **v.As<std::shared_ptr<engine::VariantMap>>();
      lua_createtable(L, 0, static_cast<int>(map.size()));
      for (const auto& [key, value] : map) {
        lua_pushlstring(L, key.data(), key.size());
        PushVariant(L, c, value);
        lua_rawset(L, -3);
      }
      return;
    }
    case VariantKind::Pairs: {
      // A key that converts to nil (or to NaN) cannot index a table: its entry is left out.
      const auto& pairs = **v.As<std::shared_ptr<engine::VariantPairs>>();
      lua_createtable(L, 0, static_cast<int>(pairs.size()));
      for (const auto& [key, value] : pairs) {
        PushVariant(L, c, key);
        // NaN is the only number unequal to itself. lua_rawset would raise an error for either
        // kind of key.
        if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != lua_tonumber(L, -1))) {
          lua_pop(L, 1);
          continue;
        }
        PushVariant(L, c, value);
        lua_rawset(L, -3);
      }
      return;
    }
    case VariantKind::Table: {
      const auto* t = dynamic_cast<const TableRef*>(v.As<std::shared_ptr<engine::IScriptTable>>()->get());
      // A registry slot number means something only in the registry it came from, so a handle from
      // another state, or a stale one, is pushed as nil.
      if (t && t->IsValid() && t->value().core().get() == &c) lua_rawgeti(L, LUA_REGISTRYINDEX, t->value().ref());
      else lua_pushnil(L);
      return;
    }
    case VariantKind::Function: {
      const auto* f = dynamic_cast<const Function*>(v.As<std::shared_ptr<engine::IScriptFunction>>()->get());
      if (f && f->IsValid() && f->value().core().get() == &c) lua_rawgeti(L, LUA_REGISTRYINDEX, f->value().ref());
      else lua_pushnil(L);
      return;
    }
  }
  lua_pushnil(L);
}

// Both indices must be absolute, as interning pushes onto the stack. Each handle gets registry
// slots of its own, while the ids are shared: if a function first gets id 1 and its self table id
// 2, a second handle to the pair carries 1 and 2 again and compares equal.
std::shared_ptr<Function> MakeFunction(lua_State* L, Core& c, int fnIdx, int selfIdx) {
  auto intern = [&](int idx) -> double {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.internRef);
    lua_pushvalue(L, idx);
    lua_rawget(L, -2);
    double id = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // An unknown value reads as nil, which lua_tonumber turns into 0. That is why ids start at 1,
    // and why selfId 0 can mean no self table.
    if (id == 0) {
      id = c.nextInternId++;
      lua_pushvalue(L, idx);
      lua_pushnumber(L, id);
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return id;
  };
  double fnId = intern(fnIdx);
  lua_pushvalue(L, fnIdx);
  // luaL_ref pops the value it stores, so a copy is pushed first and the caller's stack slot stays
  // in place.
  int fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
  int selfRef = LUA_NOREF;
  double selfId = 0;
  if (selfIdx != 0 && !lua_isnoneornil(L, selfIdx)) {
    selfId = intern(selfIdx);
    lua_pushvalue(L, selfIdx);
    selfRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return std::make_shared<Function>(c.shared_from_this(), fnRef, fnId, selfRef, selfId);
}

// The handle refers to the Lua table itself and does not copy it, so later changes made by scripts
// are visible through it.
std::shared_ptr<TableRef> MakeTable(lua_State* L, Core& c, int idx) {
  lua_pushvalue(L, idx);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return std::make_shared<TableRef>(c.shared_from_this(), ref);
}

const engine::ClassInfo* ToClass(lua_State* L, Core& c, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TLIGHTUSERDATA:
    case LUA_TTABLE: {
      // The table maps both ways: a token to its class table, and a class table to its token.
      lua_rawgeti(L, LUA_REGISTRYINDEX, c.tokensRef);
      lua_pushvalue(L, idx);
      lua_rawget(L, -2);
      const engine::ClassInfo* cls = nullptr;
      if (lua_type(L, idx) == LUA_TLIGHTUSERDATA) {
        // The token's address is the ClassInfo pointer itself. It is cast only when the table
        // knows it as a key, so an unrelated light userdata gives null instead of being treated as
        // a class.
        if (!lua_isnil(L, -1)) cls = static_cast<const engine::ClassInfo*>(lua_touserdata(L, idx));
      } else if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
        cls = static_cast<const engine::ClassInfo*>(lua_touserdata(L, -1));
      }
      lua_pop(L, 2);
      return cls;
    }
    case LUA_TSTRING: return engine::Registry::Get().Find(lua_tostring(L, idx));
    default: return nullptr;
  }
}

// Picks the most specific name for error messages: a boxed object gives its class, and a table
// carrying a value metatable gives that kind's name instead of "table". idx must not be relative
// to the top, as the checks push values.
std::string TypeNameAt(lua_State* L, Core& c, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TUSERDATA) {
    BoxAt box = ProbeBox(L, idx);
    if (ObjectBox* b = box.object) return b->cls->name();
    if (SharedBox* b = box.shared) return b->cls ? b->cls->name() : "userdata";
  }
  if (t == LUA_TTABLE) {
    VariantKind k = ValueKindOf(L, c, idx);
    if (k != VariantKind::Nil) return engine::VariantKindName(k);
  }
  if (t == kTypeCData) {
    int k = Kind64(L, c, idx);
    return k == 1 ? "int64" : k == 2 ? "uint64" : "cdata";
  }
  if (t == LUA_TNONE) return "no value";
  return lua_typename(L, t);
}

std::string ErrorText(lua_State* L, int idx) {
  // Only these two types convert to text. For a table or another error object lua_tolstring would
  // return null, so those get a description instead.
  if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
  }
  if (lua_isnil(L, idx)) return "nil";
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

Variant ToVariant(lua_State* L, Core& c, int idx) {
  // The helpers below push values before they read this one, so the index has to be absolute.
  idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL: return {};
    case LUA_TBOOLEAN: return Variant(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER: return Variant(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return Variant(std::string(s, n));
    }
    case LUA_TTABLE: {
      VariantKind k = ValueKindOf(L, c, idx);
      Variant out;
      // A table that has the metatable but lacks a number field is not an error here; it is passed
      // on as a table handle.
      if (k != VariantKind::Nil && ReadValue(L, c, idx, k, out)) return out;
      return Variant(std::shared_ptr<engine::IScriptTable>(MakeTable(L, c, idx)));
    }
    case LUA_TFUNCTION: return Variant(std::shared_ptr<engine::IScriptFunction>(MakeFunction(L, c, idx)));
    case LUA_TUSERDATA: {
      BoxAt box = ProbeBox(L, idx);
      // A destroyed object arrives as an empty variant, in line with IsNilAt.
      if (ObjectBox* b = box.object) return b->ref.get() ? Variant(b->ref) : Variant();
      if (SharedBox* b = box.shared) return Variant(engine::SharedObject{b->ptr, b->cls});
      return {};
    }
    case LUA_TLIGHTUSERDATA: {
      const engine::ClassInfo* cls = ToClass(L, c, idx);
      // A class token turns into the class's name as a string.
      return cls ? Variant(cls->name()) : Variant();
    }
    case kTypeCData: {
      int64_t v = 0;
      uint64_t u = 0;
      bool high = false;
      int k = Kind64(L, c, idx);
      if (k == 0 || !ToInteger64(L, c, idx, v, high, u)) return {};
      // The variant's type follows the cdata's type and not its size: an unsigned 5 comes back
      // through v and is cast back, so it stays a uint64.
      if (k == 2) return Variant(high ? u : static_cast<uint64_t>(v));
      return Variant(v);
    }
    default: return {};
  }
}

// Only the Value kind throws on a mismatch. The other kinds break out of the switch when the Lua
// type does not suit them, and the value, or nil, is converted by its own type below.
Variant ToVariantAs(lua_State* L, Core& c, int idx, const TypeDesc& type) {
  idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
  int t = lua_type(L, idx);
  switch (type.kind) {
    case TypeDesc::Kind::Value: {
      Variant out;
      if (ReadValue(L, c, idx, type.valueKind, out)) return out;
      throw ReflectError(std::string("expected ") + engine::VariantKindName(type.valueKind) + ", got " +
                         TypeNameAt(L, c, idx));
    }
    case TypeDesc::Kind::Bytes:
      if (t == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        // Built from pointer and length, since a Lua string may contain zero bytes.
        return Variant(engine::Bytes(s, s + n));
      }
      break;
    case TypeDesc::Kind::Array:
      if (t == LUA_TTABLE) {
        int n = static_cast<int>(lua_objlen(L, idx));
        engine::VariantArray arr;
        arr.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
          lua_rawgeti(L, idx, i);
          // With a known element type the conversion recurses, so an array of arrays is converted
          // at each level; otherwise the element's own Lua type decides.
          arr.push_back(type.element ? ToVariantAs(L, c, lua_gettop(L), *type.element) : ToVariant(L, c, -1));
          lua_pop(L, 1);
        }
        return Variant(std::move(arr));
      }
      break;
    case TypeDesc::Kind::Map:
    case TypeDesc::Kind::Table:
      if (t == LUA_TTABLE) return Variant(std::shared_ptr<engine::IScriptTable>(MakeTable(L, c, idx)));
      break;
    case TypeDesc::Kind::Function:
      if (t == LUA_TFUNCTION) return Variant(std::shared_ptr<engine::IScriptFunction>(MakeFunction(L, c, idx)));
      if (t == LUA_TTABLE) {
        // {fn, self}: a function with its self table.
        lua_rawgeti(L, idx, 1);
        lua_rawgeti(L, idx, 2);
        bool ok = lua_type(L, -2) == LUA_TFUNCTION;
        std::shared_ptr<Function> f;
        // A missing second entry is nil, which MakeFunction takes as no self table, so {fn} works
        // like fn alone. If the first entry is no function, the table is converted as an ordinary
        // one.
        if (ok) f = MakeFunction(L, c, lua_gettop(L) - 1, lua_gettop(L));
        lua_pop(L, 2);
        if (ok) return Variant(std::shared_ptr<engine::IScriptFunction>(f));
      }
      break;
    default: break;
  }
  if (t == LUA_TNIL || t == LUA_TNONE) return {};
  return ToVariant(L, c, idx);
}

// --- argument reader -----------------------------------------------------------------------

int LuaArgReader::At(int i) const {
  // A missing argument is an error here, while IsNil and ReadObject accept it. With base_ 2,
  // argument 1 is in stack slot 3.
  if (i < 0 || i >= count_) throw ReflectError(ArgLabel(i) + " is missing");
  return base_ + i;
}

void LuaArgReader::Fail(int i, const char* expected) const {
  throw ReflectError(ArgLabel(i) + ": expected " + expected + ", got " + TypeNameAt(L_, c_, base_ + i));
}

bool LuaArgReader::IsNil(int i) const { return i >= count_ || IsNilAt(L_, base_ + i); }

bool LuaArgReader::ReadBool(int i) {
  int idx = At(i);
  int t = lua_type(L_, idx);
  // nil reads as false. Numbers and strings are refused, although Lua itself would treat them as
  // true.
  if (t == LUA_TBOOLEAN || t == LUA_TNIL) return lua_toboolean(L_, idx) != 0;
  Fail(i, "boolean");
}

double LuaArgReader::ReadNumber(int i) {
  int idx = At(i);
  int t = lua_type(L_, idx);
  if (t == LUA_TNUMBER) return lua_tonumber(L_, idx);
  if (t == kTypeCData) {
    int64_t v = 0;
    uint64_t u = 0;
    bool high = false;
    // A boxed 64-bit integer is accepted but rounded to the nearest double beyond 2^53. A numeric
    // string is not accepted here, unlike in ReadInteger.
    if (ToInteger64(L_, c_, idx, v, high, u)) return high ? static_cast<double>(u) : static_cast<double>(v);
  }
  Fail(i, "number");
}

int64_t LuaArgReader::ReadInteger(int i) {
  int idx = At(i);
  int t = lua_type(L_, idx);
  if (t == LUA_TNUMBER) {
    // Truncation toward zero; NaN and out-of-range numbers are errors.
    double d = lua_tonumber(L_, idx);
    if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
      throw ReflectError(ArgLabel(i) + ": number out of integer range");
    return static_cast<int64_t>(d);
  }
  if (t == kTypeCData || t == LUA_TSTRING) {
    int64_t v = 0;
    uint64_t u = 0;
    bool high = false;
    // Text must be plain decimal digits with an optional minus: "12" is read as 12, while "1.5"
    // ends in the error below.
    if (ToInteger64(L_, c_, idx, v, high, u)) {
      if (high) throw ReflectError(ArgLabel(i) + ": number out of integer range");
      return v;
    }
  }
  Fail(i, "integer");
}

uint64_t LuaArgReader::ReadUInt64(int i) {
  int idx = At(i);
  int64_t v = 0;
  uint64_t u = 0;
  bool high = false;
  int t = lua_type(L_, idx);
  if ((t == LUA_TNUMBER || t == LUA_TSTRING || t == kTypeCData) && ToInteger64(L_, c_, idx, v, high, u)) {
    if (high) return u;
    // Numbers were truncated before this test, so -0.5 has become 0 and passes, while -1 is
    // refused.
    if (v < 0) throw ReflectError(ArgLabel(i) + ": negative value for unsigned");
    return static_cast<uint64_t>(v);
  }
  Fail(i, "integer");
}

std::string_view LuaArgReader::ReadString(int i) {
  int idx = At(i);
  int t = lua_type(L_, idx);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    size_t n = 0;
    // The view points into Lua's own string, so it holds only while the value stays in its slot. A
    // number is converted to a string in that slot, and a later type check there sees a string.
    const char* s = lua_tolstring(L_, idx, &n);
    return std::string_view(s, n);
  }
  if (t == LUA_TNIL) return {};
  Fail(i, "string");
}

const engine::ClassInfo* LuaArgReader::ReadClass(int i) {
  // Missing, nil and destroyed-object arguments give null. After this test At cannot throw.
  if (IsNil(i)) return nullptr;
  int idx = At(i);
  if (const engine::ClassInfo* cls = ToClass(L_, c_, idx)) return cls;
  // A string that names no class gets its own message, because "expected class, got string" would
  // hide the misspelt name.
  if (lua_type(L_, idx) == LUA_TSTRING)
    throw ReflectError(ArgLabel(i) + ": unknown class '" + lua_tostring(L_, idx) + "'");
  Fail(i, "class");
}

engine::Vector3 LuaArgReader::ReadVector3(int i) {
  int idx = At(i);
  engine::Vector3 v;
  if (!ReadVector3At(L_, c_, idx, v)) Fail(i, "Vector3");
  return v;
}

engine::Object* LuaArgReader::ReadObject(int i, const engine::ClassInfo& cls, bool optional) {
  if (i >= count_) return nullptr;
  int idx = base_ + i;
  // Tests for plain nil and not with IsNil, because a destroyed object has to be told apart: it
  // gives null only when the argument is optional, and otherwise an error naming its class.
  if (lua_isnil(L_, idx)) return nullptr;
  ObjectBox* b = ToObjectBox(L_, idx);
  if (!b) Fail(i, cls.name().c_str());
  engine::Object* obj = b->ref.get();
  if (!obj) {
    if (optional) return nullptr;
    // The object is gone, so its class name comes from the box, which keeps the class pointer.
    throw ReflectError(ArgLabel(i) + ": the " + b->cls->name() + " has been destroyed");
  }
  if (!obj->GetClassInfo().IsA(cls)) Fail(i, cls.name().c_str());
  return obj;
}

Variant LuaArgReader::ReadVariant(int i, const TypeDesc& type) {
  if (i >= count_) return {};
  try {
    return ToVariantAs(L_, c_, base_ + i, type);
  } catch (const ReflectError& e) {
    // ToVariantAs does not know which argument it converts, so the position is added here:
    // "argument 2: expected ..., got ...".
    throw ReflectError(ArgLabel(i) + ": " + e.what());
  }
}

// Containers go entry by entry straight between the table and the native container: each entry
// is read or written through a reader or writer over the one stack slot it occupies.
//
// The stack index of a container argument; 0 for a missing or nil one (no entries), -1 for a
// value that is no table (the caller's variant path decides).
static int ContainerAt(lua_State* L, int base, int count, int i) {
  if (i >= count) return 0;
  const int idx = base + i;
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL) return 0;
  if (t != LUA_TTABLE) return -1;
  // Nested containers put several values on the stack at each level, so room is requested at each
  // one, and running out becomes a normal error.
  if (!lua_checkstack(L, 4)) throw ReflectError(ArgLabel(i) + ": nested too deep");
  return idx;
}

bool LuaArgReader::ReadList(int i, engine::EntrySink& sink) {
  const int idx = ContainerAt(L_, base_, count_, i);
  // 0 means no entries and counts as read, with the sink untouched. -1 returns false, so the
  // caller converts the value another way.
  if (idx <= 0) return idx == 0;
  const int n = static_cast<int>(lua_objlen(L_, idx));
  sink.Reserve(static_cast<std::size_t>(n));
  const int top = lua_gettop(L_);
  // One reader serves all entries: it looks at the single slot above the current top, whatever
  // value is there at the time.
  LuaArgReader entry(L_, c_, top + 1, 1);
  // The entries go over in batches: a batch is pushed whole, and when it holds only plain numbers
  // the sink takes them at once. A batch that holds anything else, or that the sink refuses, goes
  // again entry by entry through Add, which also reports bad values.
  constexpr int kBatch = 64;
  if (!lua_checkstack(L_, kBatch)) throw ReflectError(ArgLabel(i) + ": nested too deep");
  double batch[kBatch];
  for (int first = 1; first <= n; first += kBatch) {
    // The last batch may be short: 150 entries go as 64, 64 and 22, starting at Lua indices 1, 65
    // and 129.
    const int count = std::min(kBatch, n - first + 1);
    for (int k = 0; k < count; ++k) lua_rawgeti(L_, idx, first + k);
    int numbers = 0;
    while (numbers < count && lua_type(L_, top + 1 + numbers) == LUA_TNUMBER) {
      batch[numbers] = lua_tonumber(L_, top + 1 + numbers);
      ++numbers;
    }
    lua_settop(L_, top);
    // A sink that refuses a batch must not have kept part of it, because the whole batch is sent
    // again below and those entries would arrive twice.
    if (numbers == count && sink.AddNumbers(batch, static_cast<std::size_t>(count))) continue;
    for (int k = first; k < first + count; ++k) {
      lua_rawgeti(L_, idx, k);
      sink.Add(entry);
      lua_settop(L_, top);
    }
  }
  return true;
}

bool LuaArgReader::ReadMap(int i, engine::KeyedEntrySink& sink) {
  const int idx = ContainerAt(L_, base_, count_, i);
  if (idx <= 0) return idx == 0;
  const int top = lua_gettop(L_);
  // lua_next puts the key at top + 1 and the value at top + 2, so this reader sees each value in
  // turn.
  LuaArgReader value(L_, c_, top + 2, 1);
  lua_pushnil(L_);
  while (lua_next(L_, idx)) {
    // The check comes before lua_tolstring, which would turn a number key into a string in place
    // and make lua_next lose its position.
    if (lua_type(L_, -2) != LUA_TSTRING) {
      const Variant key = ToVariant(L_, c_, -2);
      throw ReflectError(ArgLabel(i) + ": map keys must be strings, got " + engine::VariantKindName(key.kind()) +
                         " key " + key.ToString());
    }
    size_t n = 0;
    const char* key = lua_tolstring(L_, -2, &n);
    sink.Add(std::string_view(key, n), value);
    // Drops the value and anything the sink left, but keeps the key, which lua_next needs to find
    // the following entry.
    lua_settop(L_, top + 1);
  }
  return true;
}

// --- result writer ---------------------------------------------------------------------------

bool LuaResultWriter::WriteList(engine::EntrySource& source) {
  // The whole list counts as one result; its entries go through writers of their own and do not
  // add to count_.
  Room();
  if (!lua_checkstack(L_, 4)) throw ReflectError("list nested too deep");
  const std::size_t n = source.Size();
  lua_createtable(L_, static_cast<int>(n), 0);
  const int table = lua_gettop(L_);
  if (source.HoldsNumbers()) {
    constexpr std::size_t kBatch = 64;
    double batch[kBatch];
    for (std::size_t k = 0; k < n; k += kBatch) {
      const std::size_t count = std::min(kBatch, n - k);
      source.NextNumbers(batch, count);
      for (std::size_t j = 0; j < count; ++j) {
        lua_pushnumber(L_, batch[j]);
        // k counts from 0 and Lua from 1: the first number of the second batch, with k = 64 and j
        // = 0, goes to index 65.
        lua_rawseti(L_, table, static_cast<int>(k + j + 1));
      }
    }
    return true;
  }
  for (std::size_t k = 0; k < n; ++k) {
    // A new writer for each entry starts its count at 0, so a long list does not build up a result
    // count while the stack stays flat.
    LuaResultWriter entry(L_, c_);
    source.WriteNext(entry);
    lua_settop(L_, table + 1);  // an entry that wrote nothing is nil
    lua_rawseti(L_, table, static_cast<int>(k + 1));
  }
  return true;
}

bool LuaResultWriter::WriteMap(engine::EntrySource& source) {
  Room();
  if (!lua_checkstack(L_, 4)) throw ReflectError("map nested too deep");
  const std::size_t n = source.Size();
  lua_createtable(L_, 0, static_cast<int>(n));
  const int table = lua_gettop(L_);
  for (std::size_t k = 0; k < n; ++k) {
    LuaResultWriter entry(L_, c_);
    source.WriteNext(entry);  // the key, always a string, then the value
    // Forces exactly a key and a value above the table. A value that was not written becomes nil,
    // and the key is then absent from the table.
    lua_settop(L_, table + 2);
    lua_rawset(L_, table);
  }
  return true;
}

void LuaResultWriter::Room() {
  // A C function always has LUA_MINSTACK free slots; beyond that the stack must grow.
  if (count_ >= LUA_MINSTACK - 4 && !lua_checkstack(L_, 4)) throw ReflectError("too many results");
  ++count_;
}

void LuaResultWriter::WriteNil() {
  Room();
  lua_pushnil(L_);
}
void LuaResultWriter::WriteBool(bool v) {
  Room();
  lua_pushboolean(L_, v);
}
void LuaResultWriter::WriteNumber(double v) {
  Room();
  lua_pushnumber(L_, v);
}
void LuaResultWriter::WriteInteger(int64_t v) {
  Room();
  // Goes out as a plain Lua number, exact up to 2^53 in size, whereas WriteVariant boxes an Int64
  // and keeps its digits.
  lua_pushnumber(L_, static_cast<lua_Number>(v));
}
void LuaResultWriter::WriteString(std::string_view v) {
  Room();
  lua_pushlstring(L_, v.data(), v.size());
}
void LuaResultWriter::WriteVector3(const engine::Vector3& v) {
  Room();
  PushVector3(L_, c_, v);
}
void LuaResultWriter::WriteObject(engine::Object* obj) {
  Room();
  PushObject(L_, c_, obj);
}
void LuaResultWriter::WriteVariant(const Variant& v) {
  Room();
  PushVariant(L_, c_, v);
}

}  // namespace lua::detail
