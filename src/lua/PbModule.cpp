#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lua/Guard.h"
#include "lua/Marshal.h"
#include "lua/NativeModules.h"

// The "pb" module: protocol buffer messages from descriptor sets loaded at run time.
namespace lua::detail {

namespace {

namespace gp = google::protobuf;

constexpr int kMaxDepth = 64;

struct PbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A field as decode walks it, its descriptor's answers taken once per message type.
struct FieldPlan {
  enum class Shape : uint8_t { Single, Repeated, Map };
  const gp::FieldDescriptor* field;
  gp::FieldDescriptor::CppType type;
  Shape shape;
  // A single field without presence (proto3, outside a oneof) of a kind whose value alone says
  // whether it is set: integers, enums, booleans and strings are set when not zero or empty.
  bool setWhenNotZero;
};

struct TypePlan {
  std::vector<FieldPlan> fields;  // in declaration order
  bool walksInNumberOrder;        // WalksInNumberOrder
};

struct PbContext {
  std::unique_ptr<gp::DescriptorPool> pool = std::make_unique<gp::DescriptorPool>();
  std::unique_ptr<gp::DynamicMessageFactory> factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  // The first block of every call's message arena, so a message of usual size allocates nothing;
  // a call that starts while another holds it (a finalizer decoding during a decode) takes its own.
  static constexpr std::size_t kArenaBlock = 16 * 1024;
  std::unique_ptr<char[]> arenaBlock = std::make_unique<char[]>(kArenaBlock);
  bool arenaBlockBusy = false;
  // By message type: whether a message of it can lack a required field (MayLackRequired).
  std::unordered_map<const gp::Descriptor*, bool> mayLackRequired;
  // The field plans of the message types met so far (TypePlan), reached from their names tables.
  std::vector<std::unique_ptr<TypePlan>> plans;
  void Clear() {
    mayLackRequired.clear();
    plans.clear();
    factory.reset();  // prototypes refer to the pool's descriptors
    pool = std::make_unique<gp::DescriptorPool>();
    factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  }
};

// Whether a message of type `d` can lack a required field: the type or a message type it holds
// declares one, or takes extensions (which may). When none can, every message of the type is
// complete and encode skips the check. `seen` holds the types on the walk already: a cycle adds
// nothing that their own fields do not answer.
bool MayLackRequired(const gp::Descriptor* d, std::unordered_set<const gp::Descriptor*>& seen) {
  if (!seen.insert(d).second) return false;
  if (d->extension_range_count() > 0) return true;
  for (int i = 0; i < d->field_count(); ++i) {
    const gp::FieldDescriptor* f = d->field(i);
    if (f->is_required()) return true;
    if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE && MayLackRequired(f->message_type(), seen)) return true;
  }
  return false;
}

bool MayLackRequired(PbContext& ctx, const gp::Descriptor* d) {
  auto it = ctx.mayLackRequired.find(d);
  if (it != ctx.mayLackRequired.end()) return it->second;
  std::unordered_set<const gp::Descriptor*> seen;
  const bool may = MayLackRequired(d, seen);
  ctx.mayLackRequired.emplace(d, may);
  return may;
}

class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    if (text.empty()) text = filename + ": " + element + ": " + message;
  }
  std::string text;
};

PbContext& ContextOf(lua_State* L) { return *static_cast<PbContext*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The arena one encode or decode builds its message in: its sub-messages and strings are carved
// from the context's block and freed at once when the call ends.
class CallArena {
 public:
  explicit CallArena(PbContext& ctx) : ctx_(ctx), owner_(!ctx.arenaBlockBusy), arena_(Options(ctx, owner_)) {
    if (owner_) ctx_.arenaBlockBusy = true;
  }
  ~CallArena() {
    if (owner_) ctx_.arenaBlockBusy = false;
  }
  CallArena(const CallArena&) = delete;
  CallArena& operator=(const CallArena&) = delete;
  gp::Arena* get() { return &arena_; }

 private:
  static gp::ArenaOptions Options(PbContext& ctx, bool owner) {
    gp::ArenaOptions o;
    if (owner) {
      o.initial_block = ctx.arenaBlock.get();
      o.initial_block_size = PbContext::kArenaBlock;
    }
    return o;
  }
  PbContext& ctx_;
  bool owner_;
  gp::Arena arena_;  // destroyed before the block is marked free
};

int ReturnFailure(lua_State* L, int top, const std::string& message) {
  lua_settop(L, top);
  lua_pushnil(L);
  lua_pushlstring(L, message.data(), message.size());
  return 2;
}

std::string FieldLabel(const gp::FieldDescriptor* f) { return "field '" + f->full_name() + "'"; }

int64_t IntegerAt(lua_State* L, Core& c, int idx, const gp::FieldDescriptor* f, int64_t lo, int64_t hi) {
  int64_t v = 0;
  uint64_t u = 0;
  bool high = false;
  if (!ToInteger64(L, c, idx, v, high, u) || high || v < lo || v > hi)
    throw PbError(FieldLabel(f) + ": expected an integer in range, got " + TypeNameAt(L, c, idx));
  return v;
}

uint64_t UnsignedAt(lua_State* L, Core& c, int idx, const gp::FieldDescriptor* f, uint64_t hi) {
  int64_t v = 0;
  uint64_t u = 0;
  bool high = false;
  if (!ToInteger64(L, c, idx, v, high, u) || (!high && v < 0))
    throw PbError(FieldLabel(f) + ": expected an unsigned integer, got " + TypeNameAt(L, c, idx));
  uint64_t r = high ? u : static_cast<uint64_t>(v);
  if (r > hi) throw PbError(FieldLabel(f) + ": value out of range");
  return r;
}

double NumberAt(lua_State* L, const gp::FieldDescriptor* f, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) throw PbError(FieldLabel(f) + ": expected a number, got " + luaL_typename(L, idx));
  return lua_tonumber(L, idx);
}

std::string StringAt(lua_State* L, const gp::FieldDescriptor* f, int idx) {
  int t = lua_type(L, idx);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) throw PbError(FieldLabel(f) + ": expected a string, got " + luaL_typename(L, idx));
  lua_pushvalue(L, idx);  // converting a copy keeps table traversal keys intact
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string out(s, n);
  lua_pop(L, 1);
  return out;
}

int EnumAt(lua_State* L, Core& c, const gp::FieldDescriptor* f, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) {
    const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByName(lua_tostring(L, idx));
    if (!v) throw PbError(FieldLabel(f) + ": unknown enum name '" + std::string(lua_tostring(L, idx)) + "'");
    return v->number();
  }
  return static_cast<int>(IntegerAt(L, c, idx, f, INT32_MIN, INT32_MAX));
}

void Fill(lua_State* L, PbContext& ctx, Core& c, int cache, int idx, gp::Message& msg, int depth);

// Whether the set fields of a message of this type can be found by walking its fields in
// declaration order: they are declared in number order (the order a message lists its set fields
// in) and the type takes no extensions.
bool WalksInNumberOrder(const gp::Descriptor* d) {
  if (d->extension_range_count() > 0) return false;
  for (int i = 1; i < d->field_count(); ++i)
    if (d->field(i - 1)->number() > d->field(i)->number()) return false;
  return true;
}

std::unique_ptr<TypePlan> PlanOf(const gp::Descriptor* d) {
  auto plan = std::make_unique<TypePlan>();
  plan->walksInNumberOrder = WalksInNumberOrder(d);
  plan->fields.reserve(static_cast<std::size_t>(d->field_count()));
  for (int i = 0; i < d->field_count(); ++i) {
    const gp::FieldDescriptor* f = d->field(i);
    FieldPlan p{f, f->cpp_type(), FieldPlan::Shape::Single, false};
    if (f->is_map()) {
      p.shape = FieldPlan::Shape::Map;
    } else if (f->is_repeated()) {
      p.shape = FieldPlan::Shape::Repeated;
    } else if (!f->has_presence()) {
      // Floats and doubles keep the library's own answer (it tells -0 from 0 by its bits).
      p.setWhenNotZero = p.type != gp::FieldDescriptor::CPPTYPE_FLOAT && p.type != gp::FieldDescriptor::CPPTYPE_DOUBLE;
    }
    plan->fields.push_back(p);
  }
  return plan;
}

// The field names of a message type as Lua strings, by field index + 1, and at 0 the type's plan
// (a light userdata the context owns): a table per type kept in the context's environment
// (`cache`), so a name is pushed without hashing its text again. Pushes the table, returns its
// index and sets `plan` where asked.
int PushNames(lua_State* L, PbContext& ctx, int cache, const gp::Descriptor* d, const TypePlan** plan = nullptr) {
  void* key = const_cast<gp::Descriptor*>(d);
  lua_pushlightuserdata(L, key);
  lua_rawget(L, cache);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, d->field_count(), 1);
    for (int i = 0; i < d->field_count(); ++i) {
      const std::string& name = d->field(i)->name();
      lua_pushlstring(L, name.data(), name.size());
      lua_rawseti(L, -2, i + 1);
    }
    ctx.plans.push_back(PlanOf(d));
    lua_pushlightuserdata(L, ctx.plans.back().get());
    lua_rawseti(L, -2, 0);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
  }
  const int names = lua_gettop(L);
  if (plan) {
    lua_rawgeti(L, names, 0);
    *plan = static_cast<const TypePlan*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
  return names;
}

// Sets (or adds, for repeated fields) one value from the Lua value at idx.
void SetValue(lua_State* L, PbContext& ctx, Core& c, int cache, int idx, gp::Message& msg, const gp::FieldDescriptor* f, int depth) {
  const gp::Reflection* r = msg.GetReflection();
  bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32: {
      auto v = static_cast<int32_t>(IntegerAt(L, c, idx, f, INT32_MIN, INT32_MAX));
      rep ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_INT64: {
      int64_t v = IntegerAt(L, c, idx, f, INT64_MIN, INT64_MAX);
      rep ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_UINT32: {
      auto v = static_cast<uint32_t>(UnsignedAt(L, c, idx, f, UINT32_MAX));
      rep ? r->AddUInt32(&msg, f, v) : r->SetUInt32(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_UINT64: {
      uint64_t v = UnsignedAt(L, c, idx, f, UINT64_MAX);
      rep ? r->AddUInt64(&msg, f, v) : r->SetUInt64(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_DOUBLE: {
      double v = NumberAt(L, f, idx);
      rep ? r->AddDouble(&msg, f, v) : r->SetDouble(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_FLOAT: {
      auto v = static_cast<float>(NumberAt(L, f, idx));
      rep ? r->AddFloat(&msg, f, v) : r->SetFloat(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_BOOL: {
      if (lua_type(L, idx) != LUA_TBOOLEAN) throw PbError(FieldLabel(f) + ": expected a boolean, got " + luaL_typename(L, idx));
      bool v = lua_toboolean(L, idx) != 0;
      rep ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_ENUM: {
      int v = EnumAt(L, c, f, idx);
      rep ? r->AddEnumValue(&msg, f, v) : r->SetEnumValue(&msg, f, v);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_STRING: {
      std::string v = StringAt(L, f, idx);
      rep ? r->AddString(&msg, f, std::move(v)) : r->SetString(&msg, f, std::move(v));
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE: {
      if (lua_type(L, idx) != LUA_TTABLE) throw PbError(FieldLabel(f) + ": expected a table, got " + luaL_typename(L, idx));
      gp::Message* sub = rep ? r->AddMessage(&msg, f) : r->MutableMessage(&msg, f);
      Fill(L, ctx, c, cache, idx, *sub, depth + 1);
      break;
    }
  }
}

void Fill(lua_State* L, PbContext& ctx, Core& c, int cache, int idx, gp::Message& msg, int depth) {
  if (depth > kMaxDepth) throw PbError("message nesting is too deep (a table cycle?)");
  if (!lua_checkstack(L, 8)) throw PbError("out of Lua stack");
  const gp::Descriptor* d = msg.GetDescriptor();
  const gp::Reflection* r = msg.GetReflection();
  const int names = PushNames(L, ctx, cache, d);
  for (int i = 0; i < d->field_count(); ++i) {
    const gp::FieldDescriptor* f = d->field(i);
    lua_rawgeti(L, names, i + 1);
    lua_rawget(L, idx);
    int v = lua_gettop(L);
    if (lua_isnil(L, v)) {
      lua_pop(L, 1);
      continue;
    }
    if (f->is_map()) {
      if (lua_type(L, v) != LUA_TTABLE) throw PbError(FieldLabel(f) + ": expected a table for a map");
      const gp::FieldDescriptor* kf = f->message_type()->map_key();
      const gp::FieldDescriptor* vf = f->message_type()->map_value();
      lua_pushnil(L);
      while (lua_next(L, v) != 0) {
        gp::Message* entry = r->AddMessage(&msg, f);
        SetValue(L, ctx, c, cache, lua_gettop(L) - 1, *entry, kf, depth + 1);
        SetValue(L, ctx, c, cache, lua_gettop(L), *entry, vf, depth + 1);
        lua_pop(L, 1);
      }
    } else if (f->is_repeated()) {
      if (lua_type(L, v) != LUA_TTABLE) throw PbError(FieldLabel(f) + ": expected an array");
      int n = static_cast<int>(lua_objlen(L, v));
      for (int k = 1; k <= n; ++k) {
        lua_rawgeti(L, v, k);
        SetValue(L, ctx, c, cache, lua_gettop(L), msg, f, depth);
        lua_pop(L, 1);
      }
    } else {
      SetValue(L, ctx, c, cache, v, msg, f, depth);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);  // the names
}

void PushMessage(lua_State* L, PbContext& ctx, Core& c, int cache, const gp::Message& msg, int depth);

void PushValue(lua_State* L, PbContext& ctx, Core& c, int cache, const gp::Message& msg, const gp::FieldDescriptor* f,
               gp::FieldDescriptor::CppType type, int index, int depth) {
  const gp::Reflection* r = msg.GetReflection();
  bool rep = index >= 0;
  switch (type) {
    case gp::FieldDescriptor::CPPTYPE_INT32: lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_UINT32: lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_INT64: PushInt64(L, c, rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_UINT64: PushUInt64(L, c, rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT: lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_BOOL: lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_ENUM: lua_pushnumber(L, rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f)); break;
    case gp::FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;  // used only by message kinds that keep no string of their own
      const std::string& s =
          rep ? r->GetRepeatedStringReference(msg, f, index, &scratch) : r->GetStringReference(msg, f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
      PushMessage(L, ctx, c, cache, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f), depth + 1);
      break;
  }
}

// A single 32-bit integer, enum or boolean field as a Lua number: read once by the walk, which
// needs it to tell whether the field is set, and pushed from there.
bool ReadsAsNumber(const FieldPlan& p) {
  switch (p.type) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
    case gp::FieldDescriptor::CPPTYPE_UINT32:
    case gp::FieldDescriptor::CPPTYPE_ENUM:
    case gp::FieldDescriptor::CPPTYPE_BOOL: return p.setWhenNotZero;
    default: return false;
  }
}

lua_Number NumberOf(const gp::Reflection* r, const gp::Message& msg, const FieldPlan& p) {
  switch (p.type) {
    case gp::FieldDescriptor::CPPTYPE_INT32: return r->GetInt32(msg, p.field);
    case gp::FieldDescriptor::CPPTYPE_UINT32: return r->GetUInt32(msg, p.field);
    case gp::FieldDescriptor::CPPTYPE_ENUM: return r->GetEnumValue(msg, p.field);
    default: return r->GetBool(msg, p.field) ? 1 : 0;
  }
}

// Whether a single field without presence holds a value other than zero or empty.
bool HoldsNonZero(const gp::Reflection* r, const gp::Message& msg, const FieldPlan& p) {
  switch (p.type) {
    case gp::FieldDescriptor::CPPTYPE_INT32: return r->GetInt32(msg, p.field) != 0;
    case gp::FieldDescriptor::CPPTYPE_INT64: return r->GetInt64(msg, p.field) != 0;
    case gp::FieldDescriptor::CPPTYPE_UINT32: return r->GetUInt32(msg, p.field) != 0;
    case gp::FieldDescriptor::CPPTYPE_UINT64: return r->GetUInt64(msg, p.field) != 0;
    case gp::FieldDescriptor::CPPTYPE_BOOL: return r->GetBool(msg, p.field);
    case gp::FieldDescriptor::CPPTYPE_ENUM: return r->GetEnumValue(msg, p.field) != 0;
    default: return r->HasField(msg, p.field);
  }
}

void PushMessage(lua_State* L, PbContext& ctx, Core& c, int cache, const gp::Message& msg, int depth) {
  if (depth > kMaxDepth) throw PbError("message nesting is too deep");
  if (!lua_checkstack(L, 8)) throw PbError("out of Lua stack");
  const gp::Reflection* r = msg.GetReflection();
  const TypePlan* plan = nullptr;
  const int names = PushNames(L, ctx, cache, msg.GetDescriptor(), &plan);
  // The set fields in number order: found by a walk over the declared ones where that gives the
  // same list and they are few, else listed by the message (which allocates and sorts).
  constexpr std::size_t kWalked = 64;
  // A field the walk had to read to tell it is set is pushed from what it read.
  struct Walked {
    enum class Held : uint8_t { Nothing, Number, Text };
    const FieldPlan* plan;
    Held held;
    lua_Number value;
    const std::string* text;  // the message's own string
  };
  Walked walked[kWalked];
  std::vector<const gp::FieldDescriptor*> listed;
  int count = 0;
  if (plan->walksInNumberOrder && plan->fields.size() <= kWalked) {
    std::string scratch;
    for (const FieldPlan& p : plan->fields) {
      if (ReadsAsNumber(p)) {
        if (const lua_Number v = NumberOf(r, msg, p); v != 0) walked[count++] = {&p, Walked::Held::Number, v, nullptr};
        continue;
      }
      if (p.setWhenNotZero && p.type == gp::FieldDescriptor::CPPTYPE_STRING) {
        const std::string& text = r->GetStringReference(msg, p.field, &scratch);
        if (text.empty()) continue;
        if (&text != &scratch) walked[count++] = {&p, Walked::Held::Text, 0, &text};
        else walked[count++] = {&p, Walked::Held::Nothing, 0, nullptr};  // a copy: read again when pushed
        continue;
      }
      const bool set = p.shape != FieldPlan::Shape::Single ? r->FieldSize(msg, p.field) > 0
                       : p.setWhenNotZero                  ? HoldsNonZero(r, msg, p)
                                                           : r->HasField(msg, p.field);
      if (set) walked[count++] = {&p, Walked::Held::Nothing, 0, nullptr};
    }
  } else {
    r->ListFields(msg, &listed);
    count = static_cast<int>(listed.size());
  }
  lua_createtable(L, 0, count);
  for (int i = 0; i < count; ++i) {
    const gp::FieldDescriptor* f;
    const FieldPlan* p = nullptr;
    if (listed.empty()) {
      const Walked& w = walked[i];
      p = w.plan;
      f = p->field;
      if (w.held != Walked::Held::Nothing) {
        lua_rawgeti(L, names, f->index() + 1);
        if (w.held == Walked::Held::Text) lua_pushlstring(L, w.text->data(), w.text->size());
        else if (p->type == gp::FieldDescriptor::CPPTYPE_BOOL) lua_pushboolean(L, 1);
        else lua_pushnumber(L, w.value);
        lua_rawset(L, -3);
        continue;
      }
    } else {
      f = listed[static_cast<std::size_t>(i)];
      if (!f->is_extension()) p = &plan->fields[static_cast<std::size_t>(f->index())];
    }
    const bool map = p ? p->shape == FieldPlan::Shape::Map : f->is_map();
    const gp::FieldDescriptor::CppType type = p ? p->type : f->cpp_type();
    // The key first, so the value lands where rawset takes it.
    if (!p) lua_pushlstring(L, f->name().data(), f->name().size());
    else lua_rawgeti(L, names, f->index() + 1);
    if (map) {
      const gp::FieldDescriptor* kf = f->message_type()->map_key();
      const gp::FieldDescriptor* vf = f->message_type()->map_value();
      lua_newtable(L);
      for (int e = 0, n = r->FieldSize(msg, f); e < n; ++e) {
        const gp::Message& entry = r->GetRepeatedMessage(msg, f, e);
        PushValue(L, ctx, c, cache, entry, kf, kf->cpp_type(), -1, depth + 1);
        PushValue(L, ctx, c, cache, entry, vf, vf->cpp_type(), -1, depth + 1);
        lua_rawset(L, -3);
      }
    } else if (f->is_repeated()) {
      int n = r->FieldSize(msg, f);
      lua_createtable(L, n, 0);
      for (int e = 0; e < n; ++e) {
        PushValue(L, ctx, c, cache, msg, f, type, e, depth);
        lua_rawseti(L, -2, e + 1);
      }
    } else {
      PushValue(L, ctx, c, cache, msg, f, type, -1, depth);
    }
    lua_rawset(L, -3);
  }
  lua_remove(L, names);
}

std::string_view BytesArg(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TSTRING) return {};
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  return {s, n};
}

int Load(lua_State* L) {
  PbContext& ctx = ContextOf(L);
  return Guarded(L, [&] {
    int top = lua_gettop(L);
    if (lua_type(L, 1) != LUA_TSTRING) return ReturnFailure(L, top, "pb.load: expected the bytes of a descriptor set");
    std::string_view bytes = BytesArg(L, 1);
    gp::FileDescriptorSet set;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) || !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
      return ReturnFailure(L, top, "pb.load: malformed descriptor set");
    for (const gp::FileDescriptorProto& file : set.file()) {
      if (ctx.pool->FindFileByName(file.name())) continue;  // loaded before
      Collector errors;
      if (!ctx.pool->BuildFileCollectingErrors(file, &errors))
        return ReturnFailure(L, top, "pb.load: " + (errors.text.empty() ? file.name() : errors.text));
    }
    lua_pushboolean(L, 1);
    return 1;
  });
}

int Encode(lua_State* L) {
  PbContext& ctx = ContextOf(L);
  return Guarded(L, [&] {
    int top = lua_gettop(L);
    Core& c = *CoreOf(L);
    if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TTABLE)
      return ReturnFailure(L, top, "pb.encode: expected a type name and a table");
    std::string name = lua_tostring(L, 1);
    const gp::Descriptor* d = ctx.pool->FindMessageTypeByName(name);
    if (!d) return ReturnFailure(L, top, "pb.encode: unknown message type '" + name + "'");
    CallArena arena(ctx);
    gp::Message* msg = ctx.factory->GetPrototype(d)->New(arena.get());
    lua_getfenv(L, lua_upvalueindex(1));
    const int cache = lua_gettop(L);
    try {
      Fill(L, ctx, c, cache, 2, *msg, 0);
    } catch (const PbError& e) {
      return ReturnFailure(L, top, std::string("pb.encode: ") + e.what());
    }
    if (MayLackRequired(ctx, d) && !msg->IsInitialized())
      return ReturnFailure(L, top, "pb.encode: missing required fields: " + msg->InitializationErrorString());
    std::string out;
    if (!msg->SerializePartialToString(&out)) return ReturnFailure(L, top, "pb.encode: cannot serialise '" + name + "'");
    lua_settop(L, top);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
  });
}

int Decode(lua_State* L) {
  PbContext& ctx = ContextOf(L);
  return Guarded(L, [&] {
    int top = lua_gettop(L);
    Core& c = *CoreOf(L);
    if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING)
      return ReturnFailure(L, top, "pb.decode: expected a type name and bytes");
    std::string name = lua_tostring(L, 1);
    const gp::Descriptor* d = ctx.pool->FindMessageTypeByName(name);
    if (!d) return ReturnFailure(L, top, "pb.decode: unknown message type '" + name + "'");
    std::string_view bytes = BytesArg(L, 2);
    CallArena arena(ctx);
    gp::Message* msg = ctx.factory->GetPrototype(d)->New(arena.get());
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !msg->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())))
      return ReturnFailure(L, top, "pb.decode: malformed data for '" + name + "'");
    lua_getfenv(L, lua_upvalueindex(1));
    const int cache = lua_gettop(L);
    try {
      PushMessage(L, ctx, c, cache, *msg, 0);
    } catch (const PbError& e) {
      return ReturnFailure(L, top, std::string("pb.decode: ") + e.what());
    }
    return 1;
  });
}

int ClearAll(lua_State* L) {
  ContextOf(L).Clear();
  // The names went with the descriptors; new ones may come at the same addresses.
  lua_newtable(L);
  lua_setfenv(L, lua_upvalueindex(1));
  return 0;
}

int CollectContext(lua_State* L) {
  auto* ctx = static_cast<PbContext*>(lua_touserdata(L, 1));
  if (ctx) ctx->~PbContext();
  return 0;
}

}  // namespace

int OpenPb(lua_State* L) {
  auto* ctx = static_cast<PbContext*>(lua_newuserdata(L, sizeof(PbContext)));
  new (ctx) PbContext();
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, CollectContext);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_newtable(L);  // the field names by message type (PushNames)
  lua_setfenv(L, -2);
  int ud = lua_gettop(L);
  const luaL_Reg fns[] = {{"load", Load}, {"encode", Encode}, {"decode", Decode}, {"clear", ClearAll}, {nullptr, nullptr}};
  lua_createtable(L, 0, 4);
  for (const luaL_Reg* r = fns; r->name; ++r) {
    lua_pushvalue(L, ud);
    lua_pushcclosure(L, r->func, 1);
    lua_setfield(L, -2, r->name);
  }
  lua_remove(L, ud);
  return 1;
}

}  // namespace lua::detail
