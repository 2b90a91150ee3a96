#pragma once

#include <lua.hpp>

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Script.h"
#include "engine/core/Variant.h"
#include "lua/Core.h"
#include "lua/Errors.h"
#include "lua/Marshal.h"

namespace lua {

// The results of one call into Lua; up to eight are kept without touching the heap.
class Results {
 public:
  static constexpr int kInline = 8;
  Results() = default;
  Results(const Results& o) { CopyFrom(o); }
  Results(Results&& o) noexcept { MoveFrom(std::move(o)); }
  Results& operator=(const Results& o) {
    if (this != &o) {
      Clear();
      CopyFrom(o);
    }
    return *this;
  }
  Results& operator=(Results&& o) noexcept {
    if (this != &o) {
      Clear();
      MoveFrom(std::move(o));
    }
    return *this;
  }
  ~Results() { Clear(); }

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const engine::Variant& operator[](int i) const { return i < kInline ? Slot(i) : more_[i - kInline]; }
  void Add(engine::Variant v) { Emplace(std::move(v)); }
  // Builds the value in place, sparing the move of a whole variant.
  template <class... V>
  void Emplace(V&&... v) {
    if (count_ < kInline) new (&slots_[count_ * sizeof(engine::Variant)]) engine::Variant(std::forward<V>(v)...);
    else more_.emplace_back(std::forward<V>(v)...);
    ++count_;
  }
  std::vector<engine::Variant> ToVector() const;

 private:
  // Inline values are constructed only as they arrive, so a call with few results stays cheap.
  engine::Variant& Slot(int i) { return *std::launder(reinterpret_cast<engine::Variant*>(&slots_[i * sizeof(engine::Variant)])); }
  const engine::Variant& Slot(int i) const {
    return *std::launder(reinterpret_cast<const engine::Variant*>(&slots_[i * sizeof(engine::Variant)]));
  }
  void Clear() {
    // A number, boolean or value type has nothing to release: its destructor is skipped.
    for (int i = 0; i < count_ && i < kInline; ++i)
      if (!HoldsPlainValue(Slot(i).kind())) Slot(i).~Variant();
    more_.clear();
    count_ = 0;
  }
  static bool HoldsPlainValue(engine::VariantKind k) {
    using K = engine::VariantKind;
    return k <= K::Double || (k >= K::Vector2 && k <= K::Bounds);
  }
  void CopyFrom(const Results& o) {
    for (int i = 0; i < o.count_; ++i) Add(o[i]);
  }
  void MoveFrom(Results&& o) {
    for (int i = 0; i < o.count_ && i < kInline; ++i) Add(std::move(o.Slot(i)));
    for (auto& v : o.more_) Add(std::move(v));
    o.Clear();
  }

  alignas(engine::Variant) unsigned char slots_[kInline * sizeof(engine::Variant)];
  std::vector<engine::Variant> more_;
  int count_ = 0;
};

// A registry reference to one Lua value of a state; stale once the state is disposed.
class ValueRef {
 public:
  ValueRef() = default;
  ValueRef(std::shared_ptr<detail::Core> core, int ref) : core_(std::move(core)), ref_(ref) {
    generation_ = core_ ? core_->generation : 0;
  }
  ValueRef(const ValueRef&) = delete;
  ValueRef& operator=(const ValueRef&) = delete;
  ValueRef(ValueRef&& o) noexcept { *this = std::move(o); }
  ValueRef& operator=(ValueRef&& o) noexcept;
  ~ValueRef() { Release(); }

  bool IsValid() const { return core_ && core_->L && core_->generation == generation_ && ref_ != LUA_NOREF; }
  // Pushes the value; throws StaleHandle when the state is gone.
  lua_State* Push() const;
  void Release();
  const std::shared_ptr<detail::Core>& core() const { return core_; }
  int ref() const { return ref_; }

 private:
  std::shared_ptr<detail::Core> core_;
  uint64_t generation_ = 0;
  int ref_ = LUA_NOREF;
};

namespace detail {
template <class T>
void PushArg(lua_State* L, Core& c, const T& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    lua_pushboolean(L, v);
  } else if constexpr (std::is_enum_v<D>) {
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v)));
  } else if constexpr (std::is_integral_v<D>) {
    if constexpr (sizeof(D) == 8 && std::is_signed_v<D>) PushInt64(L, c, v);
    else if constexpr (sizeof(D) == 8) PushUInt64(L, c, v);
    else lua_pushnumber(L, static_cast<lua_Number>(v));
  } else if constexpr (std::is_floating_point_v<D>) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    lua_pushnil(L);
  } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    std::string_view s = v;
    lua_pushlstring(L, s.data(), s.size());
  } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
    PushObject(L, c, const_cast<engine::Object*>(static_cast<const engine::Object*>(v)));
  } else if constexpr (std::is_same_v<D, engine::Vector3>) {
    PushVector3(L, c, v);
  } else if constexpr (std::is_same_v<D, ValueRef>) {
    if (v.IsValid() && v.core().get() == &c) lua_rawgeti(L, LUA_REGISTRYINDEX, v.ref());
    else lua_pushnil(L);
  } else {
    PushVariant(L, c, engine::Variant(v));
  }
}
}  // namespace detail

// A Lua function kept as a handle, optionally with a self table (called as f(self, ...)).
// Doubles as the engine's script function for delegates: equal handles name the same function
// with the same self table.
class Function : public engine::IScriptFunction, public std::enable_shared_from_this<Function> {
 public:
  Function(std::shared_ptr<detail::Core> core, int fnRef, double fnId, int selfRef, double selfId);
  ~Function() override;
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  bool IsValid() const { return fn_.IsValid(); }

  template <class... A>
    requires(!(sizeof...(A) == 1 && (std::is_convertible_v<const A&, std::span<const engine::Variant>> && ...)))
  Results Call(const A&... args) const {
    lua_State* L = Begin(static_cast<int>(sizeof...(A)));
    int base = lua_gettop(L) - (self_.ref() != LUA_NOREF ? 3 : 2);
    (detail::PushArg(L, *fn_.core(), args), ...);
    return Finish(L, base, static_cast<int>(sizeof...(A)));
  }
  // The typed form for hot paths: the arguments are pushed as they are and no variant is built
  // for a number result. The first result is read as Variant::ToDouble / ToInt64 / ToBool read
  // Call(args...)[0] (0 or false when there is none), except that a numeric string reads as its
  // number, as Lua's tonumber reads it. CallR<void> keeps no result at all.
  template <class T, class... A>
  T CallR(const A&... args) const {
    static_assert(std::is_void_v<T> || std::is_arithmetic_v<T>, "CallR reads numbers and booleans");
    constexpr int argCount = static_cast<int>(sizeof...(A));
    lua_State* L = Begin(argCount);
    (detail::PushArg(L, *fn_.core(), args), ...);
    // The handler sits below the function, the self table and the arguments.
    const int nargs = argCount + (self_.ref() != LUA_NOREF ? 1 : 0);
    if constexpr (std::is_void_v<T>) {
      if (lua_pcall(L, nargs, 0, -(nargs + 2)) != 0) [[unlikely]] Fail(L, -3);
      lua_settop(L, -2);
    } else {
      if (lua_pcall(L, nargs, 1, -(nargs + 2)) != 0) [[unlikely]] Fail(L, -3);
      T r;
      if constexpr (std::is_same_v<T, bool>) {
        const int type = lua_type(L, -1);
        r = type == LUA_TBOOLEAN ? lua_toboolean(L, -1) != 0 : type == LUA_TNIL ? false : ResultAt(L, -1).ToBool();
      } else {
        // One read for the usual number; 0 may also mean none, a boxed 64-bit integer or a value
        // that is no number, which the variant then reads.
        const double d = lua_tonumber(L, -1);
        if (d != 0) [[likely]] {
          if constexpr (std::is_floating_point_v<T>) r = static_cast<T>(d);
          else r = static_cast<T>(engine::Variant(d).ToInt64());  // truncation, 0 for NaN or out of range
        } else {
          const engine::Variant v = ResultAt(L, -1);
          if constexpr (std::is_floating_point_v<T>) r = static_cast<T>(v.ToDouble());
          else r = static_cast<T>(v.ToInt64());
        }
      }
      lua_settop(L, -3);
      return r;
    }
  }
  Results CallArgs(std::span<const engine::Variant> args) const;
  std::vector<engine::Variant> Call(std::span<const engine::Variant> args) override;
  bool Equals(const engine::IScriptFunction& other) const override;
  std::size_t Hash() const override;

  const ValueRef& value() const { return fn_; }

 private:
  // Checks the handle, pushes the traceback handler, the function and the self table. Inline:
  // it runs on every call.
  lua_State* Begin(int argCount) const {
    if (!fn_.IsValid()) [[unlikely]] ThrowStale();
    detail::Core& c = *fn_.core();
    c.CheckThread();
    lua_State* L = c.L;
    // A call made from inside a bound function may find little room left on the stack.
    if (!lua_checkstack(L, argCount + 4)) [[unlikely]] ThrowStackFull();
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.tracebackRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn_.ref());
    if (self_.ref() != LUA_NOREF) lua_rawgeti(L, LUA_REGISTRYINDEX, self_.ref());
    return L;
  }
  [[noreturn]] static void ThrowStale();
  [[noreturn]] static void ThrowStackFull();
  // Runs the call prepared above base with argCount arguments after the self table; collects
  // the results and restores the stack.
  Results Finish(lua_State* L, int base, int argCount) const;
  // The value at idx as a variant, for the results that are not plain numbers or booleans.
  engine::Variant ResultAt(lua_State* L, int idx) const;
  // Raises the error on top of the stack as a LuaError, then sets the stack top to restoreTop.
  [[noreturn]] void Fail(lua_State* L, int restoreTop) const;

  ValueRef fn_;
  ValueRef self_;
  double fnId_, selfId_;
};

// A Lua table kept as a handle. Reads are raw (no metamethods).
class TableRef : public engine::IScriptTable {
 public:
  TableRef(std::shared_ptr<detail::Core> core, int ref) : table_(std::move(core), ref) {}
  bool IsValid() const { return table_.IsValid(); }
  int Length() const override;
  engine::Variant Get(int index) const override;
  engine::Variant GetField(const char* name) const override;
  std::vector<std::pair<engine::Variant, engine::Variant>> Entries() const override;
  void ForEach(const std::function<void(const engine::Variant& key, const engine::Variant& value)>& fn) const;
  const ValueRef& value() const { return table_; }

 private:
  ValueRef table_;
};

}  // namespace lua
