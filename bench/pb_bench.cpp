// The "pb" module's encode and decode of a 30-field message with a repeated sub-message (20
// entries) to and from a Lua table, against hand-written code over the same libprotobuf
// reflection calls: the hand-written pair knows the message, so it keeps its field descriptors and
// reads and writes each field by name without the generic walk. Both are C functions called from
// the same Lua function shape with the same arguments, and both sides' results are checked equal.
#include <benchmark/benchmark.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "lua/State.h"

namespace {

namespace gp = google::protobuf;

// Times one protobuf message type going to bytes and back through two codecs driven by the same
// Lua state. RoleFile gives both sides their schema: HandCodec builds it into its own pool, and
// Fixture serialises it for pb.load. Fixture then registers the C functions and runs kScript,
// which makes the message, its bytes and four Lua closures and sets SidesAgree. Run times one
// closure, looked up by its global name, unless that check failed. g_hand must be set before a
// hand-written function is called.
constexpr int kInts = 12, kUints = 4, kDoubles = 3, kBools = 2, kStrings = 7;  // + float + items = 30

std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }

gp::FileDescriptorProto RoleFile() {
  gp::FileDescriptorProto file;
  file.set_name("bench.proto");
  file.set_package("bench");
  file.set_syntax("proto3");
  auto add = [](gp::DescriptorProto* m, const std::string& name, int number, gp::FieldDescriptorProto::Type type,
                bool repeated = false, const char* typeName = nullptr) {
    auto* fd = m->add_field();
    fd->set_name(name);
    fd->set_number(number);
    fd->set_type(type);
    fd->set_label(repeated ? gp::FieldDescriptorProto::LABEL_REPEATED : gp::FieldDescriptorProto::LABEL_OPTIONAL);
    // The leading dot marks .bench.Item as fully qualified, so it is resolved from the root and
    // not relative to Role.
    if (typeName) fd->set_type_name(typeName);
  };
  gp::DescriptorProto* item = file.add_message_type();
  item->set_name("Item");
  add(item, "id", 1, gp::FieldDescriptorProto::TYPE_INT32);
  add(item, "count", 2, gp::FieldDescriptorProto::TYPE_INT32);
  add(item, "name", 3, gp::FieldDescriptorProto::TYPE_STRING);
  gp::DescriptorProto* role = file.add_message_type();
  role->set_name("Role");
  // One counter hands out the field numbers in the order of the loops: i0 to i11 take 1 to 12, u0
  // to u3 13 to 16, d0 to d2 17 to 19, speed 20, b0 and b1 21 and 22, s0 to s6 23 to 29, items 30.
  // Changing a count shifts the numbers after it.
  int n = 1;
  for (int i = 0; i < kInts; ++i) add(role, Name("i", i), n++, gp::FieldDescriptorProto::TYPE_INT32);
  for (int i = 0; i < kUints; ++i) add(role, Name("u", i), n++, gp::FieldDescriptorProto::TYPE_UINT32);
  for (int i = 0; i < kDoubles; ++i) add(role, Name("d", i), n++, gp::FieldDescriptorProto::TYPE_DOUBLE);
  add(role, "speed", n++, gp::FieldDescriptorProto::TYPE_FLOAT);
  for (int i = 0; i < kBools; ++i) add(role, Name("b", i), n++, gp::FieldDescriptorProto::TYPE_BOOL);
  for (int i = 0; i < kStrings; ++i) add(role, Name("s", i), n++, gp::FieldDescriptorProto::TYPE_STRING);
  add(role, "items", n++, gp::FieldDescriptorProto::TYPE_MESSAGE, true, ".bench.Item");
  return file;
}

// The hand-written side: its own pool built from the same file, descriptors looked up once.
struct HandCodec {
  // Declared before the factory so that it is destroyed after it: the factory and the descriptor
  // pointers below refer to memory the pool owns.
  gp::DescriptorPool pool;
  std::unique_ptr<gp::DynamicMessageFactory> factory;
  const gp::Descriptor* role = nullptr;
  const gp::Message* prototype = nullptr;
  std::vector<const gp::FieldDescriptor*> ints, uints, doubles, bools, strings;
  const gp::FieldDescriptor *speed = nullptr, *items = nullptr, *itemId = nullptr, *itemCount = nullptr,
                            *itemName = nullptr;

  HandCodec() {
    pool.BuildFile(RoleFile());
    factory = std::make_unique<gp::DynamicMessageFactory>(&pool);
    role = pool.FindMessageTypeByName("bench.Role");
    prototype = factory->GetPrototype(role);
    for (int i = 0; i < kInts; ++i) ints.push_back(role->FindFieldByName(Name("i", i)));
    for (int i = 0; i < kUints; ++i) uints.push_back(role->FindFieldByName(Name("u", i)));
    for (int i = 0; i < kDoubles; ++i) doubles.push_back(role->FindFieldByName(Name("d", i)));
    for (int i = 0; i < kBools; ++i) bools.push_back(role->FindFieldByName(Name("b", i)));
    for (int i = 0; i < kStrings; ++i) strings.push_back(role->FindFieldByName(Name("s", i)));
    speed = role->FindFieldByName("speed");
    items = role->FindFieldByName("items");
    // Reached through the items field, so these descriptors belong to the type of the sub-messages
    // the factory makes. Reflection needs a field descriptor of the message's own type.
    const gp::Descriptor* item = items->message_type();
    itemId = item->FindFieldByName("id");
    itemCount = item->FindFieldByName("count");
    itemName = item->FindFieldByName("name");
  }
};

// A Lua C function receives nothing but the lua_State, so HandEncode and HandDecode reach the
// codec through this borrowed pointer. Fixture owns the object.
HandCodec* g_hand = nullptr;

std::string StringField(lua_State* L, int t, const std::string& name) {
  lua_getfield(L, t, name.c_str());
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  // The pointer belongs to the Lua string on the stack, so the text is copied before the pop. The
  // explicit length keeps embedded zero bytes, and a missing field gives an empty string.
  std::string out = s ? std::string(s, n) : std::string();
  lua_pop(L, 1);
  return out;
}
double NumberField(lua_State* L, int t, const std::string& name) {
  lua_getfield(L, t, name.c_str());
  double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

// handEncode(typeName, table) -> bytes
int HandEncode(lua_State* L) {
  HandCodec& h = *g_hand;
  // New hands ownership to the caller. The message is freed on return, while the factory that made
  // its type is still alive.
  std::unique_ptr<gp::Message> msg(h.prototype->New());
  const gp::Reflection* r = msg->GetReflection();
  for (const auto* f : h.ints) r->SetInt32(msg.get(), f, static_cast<int32_t>(NumberField(L, 2, f->name())));
  for (const auto* f : h.uints) r->SetUInt32(msg.get(), f, static_cast<uint32_t>(NumberField(L, 2, f->name())));
  for (const auto* f : h.doubles) r->SetDouble(msg.get(), f, NumberField(L, 2, f->name()));
  r->SetFloat(msg.get(), h.speed, static_cast<float>(NumberField(L, 2, h.speed->name())));
  for (const auto* f : h.bools) {
    // NumberField would not do here: lua_tonumber gives 0 for a boolean, so true would be lost.
    lua_getfield(L, 2, f->name().c_str());
    r->SetBool(msg.get(), f, lua_toboolean(L, -1) != 0);
    lua_pop(L, 1);
  }
  for (const auto* f : h.strings) r->SetString(msg.get(), f, StringField(L, 2, f->name()));
  lua_getfield(L, 2, "items");
  const int list = lua_gettop(L);
  for (int k = 1, n = static_cast<int>(lua_objlen(L, list)); k <= n; ++k) {
    lua_rawgeti(L, list, k);
    const int t = lua_gettop(L);
    gp::Message* sub = r->AddMessage(msg.get(), h.items);
    const gp::Reflection* sr = sub->GetReflection();
    sr->SetInt32(sub, h.itemId, static_cast<int32_t>(NumberField(L, t, "id")));
    sr->SetInt32(sub, h.itemCount, static_cast<int32_t>(NumberField(L, t, "count")));
    sr->SetString(sub, h.itemName, StringField(L, t, "name"));
    // Without this pop the 20 entries would pile up, and Lua guarantees a C function just 20 free
    // stack slots.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  std::string out;
  // The partial form skips the check for required fields, and proto3 has none.
  msg->SerializePartialToString(&out);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// handDecode(typeName, bytes) -> table
int HandDecode(lua_State* L) {
  HandCodec& h = *g_hand;
  size_t n = 0;
  const char* bytes = lua_tolstring(L, 2, &n);
  std::unique_ptr<gp::Message> msg(h.prototype->New());
  // Malformed bytes return no values, which Run sees as nil because it asks lua_pcall for one
  // result.
  if (!msg->ParsePartialFromArray(bytes, static_cast<int>(n))) return 0;
  const gp::Reflection* r = msg->GetReflection();
  // Sized for the 30 fields, so the table need not rehash as it fills. lua_setfield pops the value
  // just pushed, which leaves this table on top again.
  lua_createtable(L, 0, 30);
  for (const auto* f : h.ints) {
    lua_pushnumber(L, r->GetInt32(*msg, f));
    lua_setfield(L, -2, f->name().c_str());
  }
  for (const auto* f : h.uints) {
    lua_pushnumber(L, r->GetUInt32(*msg, f));
    lua_setfield(L, -2, f->name().c_str());
  }
  for (const auto* f : h.doubles) {
    lua_pushnumber(L, r->GetDouble(*msg, f));
    lua_setfield(L, -2, f->name().c_str());
  }
  lua_pushnumber(L, r->GetFloat(*msg, h.speed));
  lua_setfield(L, -2, "speed");
  for (const auto* f : h.bools) {
    lua_pushboolean(L, r->GetBool(*msg, f));
    lua_setfield(L, -2, f->name().c_str());
  }
  // GetStringReference may return the stored string or fill scratch and return that, so a result
  // can be overwritten by the next call. PushString copies it at once.
  std::string scratch;
  for (const auto* f : h.strings) {
    PushString(L, r->GetStringReference(*msg, f, &scratch));
    lua_setfield(L, -2, f->name().c_str());
  }
  const int count = r->FieldSize(*msg, h.items);
  lua_createtable(L, count, 0);
  for (int i = 0; i < count; ++i) {
    const gp::Message& sub = r->GetRepeatedMessage(*msg, h.items, i);
    const gp::Reflection* sr = sub.GetReflection();
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, sr->GetInt32(sub, h.itemId));
    lua_setfield(L, -2, "id");
    lua_pushnumber(L, sr->GetInt32(sub, h.itemCount));
    lua_setfield(L, -2, "count");
    PushString(L, sr->GetStringReference(sub, h.itemName, &scratch));
    lua_setfield(L, -2, "name");
    // Protobuf counts from 0 and Lua lists from 1, so element 0 goes to slot 1.
    lua_rawseti(L, -2, i + 1);
  }
  lua_setfield(L, -2, "items");
  return 1;
}

// The loop bounds repeat the field counts less one (0 to 11 for kInts = 12), so both have to
// change together. The integers run from -4999 to 6001 in steps of 1000 and pass 1, not 0. 1.5 is
// exact in a 32-bit float, so speed comes back equal. The second loop in same finds keys that b
// has and a lacks. Both decoders get the same bytes, and the decoded table is also compared with
// its source.
const char kScript[] = R"(
  msg = { speed = 1.5, items = {} }
  for i = 0, 11 do msg['i' .. i] = i * 1000 - 4999 end  -- none zero: proto3 leaves zeros out
  for i = 0, 3 do msg['u' .. i] = i * 70000 + 1 end
  for i = 0, 2 do msg['d' .. i] = i + 0.25 end
  msg.b0, msg.b1 = true, true
  for i = 0, 6 do msg['s' .. i] = 'field text ' .. i end
  for i = 1, 20 do msg.items[i] = { id = i, count = i * 3, name = 'item_' .. i } end
  bytes = pb.encode('bench.Role', msg)
  EncodeOurs = function() return pb.encode('bench.Role', msg) end
  EncodeHand = function() return handEncode('bench.Role', msg) end
  DecodeOurs = function() return pb.decode('bench.Role', bytes) end
  DecodeHand = function() return handDecode('bench.Role', bytes) end
  local function same(a, b)
    if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end
    for k, v in pairs(a) do if not same(v, b[k]) then return false end end
    for k in pairs(b) do if a[k] == nil then return false end end
    return true
  end
  SidesAgree = EncodeOurs() == EncodeHand() and same(DecodeOurs(), DecodeHand()) and same(DecodeOurs(), msg)
)";

struct Fixture {
  engine::Engine engine;
  HandCodec hand;
  // Declared after engine and hand, so the Lua state is destroyed before them.
  std::unique_ptr<lua::State> state;
  bool ready = false;
  Fixture() {
    g_hand = &hand;
    state = lua::State::Create();
    state->OpenLibs();
    lua_State* L = state->L();
    gp::FileDescriptorSet set;
    *set.add_file() = RoleFile();
    const std::string bytes = set.SerializeAsString();
    lua_getglobal(L, "pb");
    lua_getfield(L, -1, "load");
    lua_pushlstring(L, bytes.data(), bytes.size());
    // A raised error and a false result both leave the constructor with ready still false.
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_toboolean(L, -1)) return;
    lua_settop(L, 0);
    lua_register(L, "handEncode", HandEncode);
    lua_register(L, "handDecode", HandDecode);
    state->DoString(kScript);
    lua_getglobal(L, "SidesAgree");
    // SidesAgree is the script's last assignment, so if an earlier line fails it stays nil and
    // reads as false.
    ready = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);
  }
  ~Fixture() { g_hand = nullptr; }
};

void Run(benchmark::State& st, const char* fn) {
  Fixture f;
  if (!f.ready) {
    st.SkipWithError("the two sides disagree or pb failed to load");
    return;
  }
  lua_State* L = f.state->L();
  for (auto _ : st) {
    lua_getglobal(L, fn);
    if (lua_pcall(L, 0, 1, 0) != 0 || lua_isnil(L, -1)) {
      st.SkipWithError(lua_tostring(L, -1));
      break;
    }
    // Keeps the stack from growing with the iterations. The dropped result becomes garbage, and
    // collection that Lua does during the loop counts towards the time.
    lua_settop(L, 0);
  }
}

void BM_PbEncode_Module(benchmark::State& st) { Run(st, "EncodeOurs"); }
void BM_PbEncode_HandWritten(benchmark::State& st) { Run(st, "EncodeHand"); }
void BM_PbDecode_Module(benchmark::State& st) { Run(st, "DecodeOurs"); }
void BM_PbDecode_HandWritten(benchmark::State& st) { Run(st, "DecodeHand"); }
BENCHMARK(BM_PbEncode_Module);
BENCHMARK(BM_PbEncode_HandWritten);
BENCHMARK(BM_PbDecode_Module);
BENCHMARK(BM_PbDecode_HandWritten);

}  // namespace

BENCHMARK_MAIN();
