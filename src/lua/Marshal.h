#pragma once

#include <lua.hpp>

#include <memory>
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/core/Variant.h"
#include "lua/Core.h"

namespace lua {
class Function;
class TableRef;
}

namespace lua::detail {

constexpr int kTypeCData = 10;  // LuaJIT's type tag for FFI values

// C++ -> Lua.
void PushVariant(lua_State* L, Core& c, const engine::Variant& v);
void PushObject(lua_State* L, Core& c, engine::Object* obj);
void PushShared(lua_State* L, Core& c, const engine::SharedObject& s);
void PushInt64(lua_State* L, Core& c, int64_t v);
void PushUInt64(lua_State* L, Core& c, uint64_t v);
void PushVector3(lua_State* L, Core& c, const engine::Vector3& v);

// Lua -> C++.
engine::Variant ToVariant(lua_State* L, Core& c, int idx);
engine::Variant ToVariantAs(lua_State* L, Core& c, int idx, const engine::TypeDesc& type);
// 0: not a boxed 64-bit integer, 1: int64, 2: uint64.
int Kind64(lua_State* L, Core& c, int idx);
// An integral value from a number, a boxed 64-bit integer or a decimal string.
bool ToInteger64(lua_State* L, Core& c, int idx, int64_t& out, bool& isUnsignedHigh, uint64_t& uout);
bool ReadVector3At(lua_State* L, Core& c, int idx, engine::Vector3& out);
// Which of our boxes the value at idx is, found with one probe; both null for anything else.
struct BoxAt {
  ObjectBox* object = nullptr;
  SharedBox* shared = nullptr;
};
inline BoxAt ProbeBox(lua_State* L, int idx) {
  // Only userdata have a pointer; of those, a light one has length 0, so the size tells a full
  // userdata large enough to hold the magic.
  void* p = lua_touserdata(L, idx);
  if (!p) return {};
  size_t n = lua_objlen(L, idx);
  BoxAt box;
  auto* object = static_cast<ObjectBox*>(p);
  auto* shared = static_cast<SharedBox*>(p);
  if (n == sizeof(ObjectBox) && object->magic == kObjectMagic) box.object = object;
  else if (n == sizeof(SharedBox) && shared->magic == kSharedMagic) box.shared = shared;
  return box;
}
ObjectBox* ToObjectBox(lua_State* L, int idx);
SharedBox* ToSharedBox(lua_State* L, int idx);
// True for nil, none and a destroyed object.
bool IsNilAt(lua_State* L, int idx);
// The class token of a class table, a token or a registered class name; null when none.
const engine::ClassInfo* ToClass(lua_State* L, Core& c, int idx);
std::string TypeNameAt(lua_State* L, Core& c, int idx);
// The error value at idx as text.
std::string ErrorText(lua_State* L, int idx);

std::shared_ptr<Function> MakeFunction(lua_State* L, Core& c, int fnIdx, int selfIdx = 0);
std::shared_ptr<TableRef> MakeTable(lua_State* L, Core& c, int idx);

// Arguments of a reflected call read straight from the Lua stack: arguments 0..count-1 sit at
// stack indices base..base+count-1.
class LuaArgReader : public engine::ArgReader {
 public:
  LuaArgReader(lua_State* L, Core& c, int base, int count) : L_(L), c_(c), base_(base), count_(count) {}
  int Count() const override { return count_; }
  bool IsNil(int i) const override;
  bool ReadBool(int i) override;
  double ReadNumber(int i) override;
  int64_t ReadInteger(int i) override;
  uint64_t ReadUInt64(int i) override;
  std::string_view ReadString(int i) override;
  const engine::ClassInfo* ReadClass(int i) override;
  engine::Vector3 ReadVector3(int i) override;
  engine::Object* ReadObject(int i, const engine::ClassInfo& cls, bool optional) override;
  engine::Variant ReadVariant(int i, const engine::TypeDesc& type) override;
  bool ReadList(int i, engine::EntrySink& sink) override;
  bool ReadMap(int i, engine::KeyedEntrySink& sink) override;

 private:
  int At(int i) const;
  [[noreturn]] void Fail(int i, const char* expected) const;
  lua_State* L_;
  Core& c_;
  int base_, count_;
};

// Results of a reflected call pushed straight onto the Lua stack.
class LuaResultWriter : public engine::ResultWriter {
 public:
  LuaResultWriter(lua_State* L, Core& c) : L_(L), c_(c) {}
  void WriteNil() override;
  void WriteBool(bool v) override;
  void WriteNumber(double v) override;
  void WriteInteger(int64_t v) override;
  void WriteString(std::string_view v) override;
  void WriteVector3(const engine::Vector3& v) override;
  void WriteObject(engine::Object* obj) override;
  void WriteVariant(const engine::Variant& v) override;
  bool WriteList(engine::EntrySource& source) override;
  bool WriteMap(engine::EntrySource& source) override;
  int count() const { return count_; }

 private:
  void Room();
  lua_State* L_;
  Core& c_;
  int count_ = 0;
};

}  // namespace lua::detail
