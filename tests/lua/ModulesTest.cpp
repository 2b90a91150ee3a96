/*
 * Exercises the cjson, lpeg, struct and pb modules from Lua chunks and checks both their results
 * and their failures. For pb, C++ code builds protobuf descriptor sets, serializes them and passes
 * the bytes to a small Lua function that calls pb.load; from then on tables are encoded and
 * decoded by message name. Types must be loaded before use, and pb.clear removes them again. The
 * failure checks differ by module: struct raises an error, while pb returns nil and a message.
 */
#include "LuaTestUtil.h"

#include <google/protobuf/descriptor.pb.h>

using luatest::LuaTest;

using ModulesTest = LuaTest;

TEST_F(ModulesTest, CJsonModulesAreLoaded) {
  EXPECT_TRUE(True("package.loaded['cjson'] ~= nil and package.loaded['cjson.safe'] ~= nil"));
  EXPECT_TRUE(True("require('cjson').decode('{\"a\":[1,2,3]}').a[3] == 3"));
  EXPECT_EQ(Eval("return require('cjson').encode({ k = 'v' })").ToString(), "{\"k\":\"v\"}");
  // The plain module raises on bad JSON, which pcall turns into false, while the safe one returns
  // nil.
  EXPECT_FALSE(True("pcall(require('cjson').decode, '{bad')"));
  EXPECT_TRUE(True("require('cjson.safe').decode('{bad') == nil"));
  // Opening again stores fresh module tables.
  state->DoString("before = package.loaded['cjson']");
  state->OpenCJson();
  // The global still refers to the first table, so the inequality shows that a new table took its
  // place and the old one was not refilled.
  EXPECT_TRUE(True("package.loaded['cjson'] ~= before"));
}

TEST_F(ModulesTest, LpegMatches) {
  EXPECT_TRUE(True("package.loaded['lpeg'] ~= nil"));
  // The match starts at the first character and takes digits until the dash, so the capture is
  // 2024. When the pattern does not fit at that position the result is nil, as the next check
  // shows.
  EXPECT_EQ(Eval("local l = require('lpeg') local digits = l.C(l.R('09')^1) return digits:match('2024-01')").ToString(),
            "2024");
  EXPECT_TRUE(True("require('lpeg').P('x'):match('y') == nil"));
}

TEST_F(ModulesTest, StructPacksAndUnpacks) {
  state->DoString("s = struct.pack('<ihs', 1, 2, 'x') a, b, c, nextPos = struct.unpack('<ihs', s)");
  // The format takes 4 bytes for i, 2 for h, and 2 for the string x with its closing zero, 8 in
  // all. After the values, unpack returns the position behind the last byte read, here 9.
  EXPECT_TRUE(True("#s == 8 and a == 1 and b == 2 and c == 'x' and nextPos == 9"));
  // Sizes add up without padding unless ! asks for alignment: '<i2 d b x' is 2 + 8 + 1 + 1 = 12,
  // while '!4 b i' is 1 byte, 3 of padding and 4 for the integer, 8 in all. Integers read with l
  // and L keep all 64 bits and are compared through tostring, whose text ends in LL or ULL.
  // Backslashes are doubled so that Lua, not C++, reads the escapes.
  struct Case {
    const char* expr;
  } truths[] = {
      {"struct.pack('>H', 258) == '\\1\\2'"},
      {"struct.pack('<H', 258) == '\\2\\1'"},
      {"struct.unpack('b', '\\255') == -1 and struct.unpack('B', '\\255') == 255"},
      {"struct.size('<i2 d b x') == 12"},
      {"struct.size('!4 b i') == 8"},
      {"select(2, struct.unpack('c3', 'abcdef')) == 4"},
      {"struct.unpack('c3', 'abcdef') == 'abc'"},
      {"struct.unpack('>i3', struct.pack('>i3', -5)) == -5"},
      {"math.abs(struct.unpack('f', struct.pack('f', 1.5)) - 1.5) < 1e-9"},
      {"struct.unpack('d', struct.pack('d', -0.125)) == -0.125"},
      {"tostring(struct.unpack('<l', struct.pack('<l', -2))) == '-2LL'"},
      {"tostring(struct.unpack('<L', struct.pack('<L', 18446744073709551615ULL))) == '18446744073709551615ULL'"},
      {"select(2, struct.unpack('<h', '\\0\\0\\1\\0', 3)) == 5"},
  };
  for (const Case& c : truths) EXPECT_TRUE(True(c.expr)) << c.expr;
  // Each of these must raise, be it for the format, the argument or too little data. With c0 the
  // length is the number read just before it. Eight bytes of 255 give 2^64 - 1, and adding the
  // offset 8 in 64 bits wraps to 7, which is below the 11 bytes supplied although only 3 are left.
  for (const char* bad : {"struct.pack('q', 1)", "struct.pack('i9', 1)", "struct.unpack('i', 'ab')",
                          "struct.unpack('s', 'abc')", "struct.pack('i', 'x')", "struct.size('s')",
                          "struct.unpack('b', 'a', 5)", "struct.pack('!3 i', 1)",
                          // c0 lengths that wrap the bounds check when added to the offset
                          "struct.unpack('<L c0', string.rep('\\255', 8) .. 'abc')",
                          "struct.unpack('<L c0', '\\255\\255\\255\\255\\255\\255\\255\\127xyz')",
                          "struct.unpack('<l c0', '\\253' .. string.rep('\\255', 7) .. 'abc')"}) {
    EXPECT_THROW(state->DoString(bad), lua::LuaError) << bad;
  }
}

namespace {

// A descriptor set with one message of every kind the scripts use.
std::string DescriptorSet() {
  namespace gp = google::protobuf;
  // Built in memory, so the test needs no schema file. The set owns everything added to it, and
  // the pointers taken below stay valid while more messages are added, because repeated message
  // fields hold their elements by pointer.
  gp::FileDescriptorSet set;
  gp::FileDescriptorProto* file = set.add_file();
  file->set_name("game.proto");
  file->set_package("game");
  file->set_syntax("proto3");
  gp::EnumDescriptorProto* kind = file->add_enum_type();
  kind->set_name("Kind");
  // In proto3 the first value of an enum must be zero, so NONE has to come before HERO.
  auto* v0 = kind->add_value();
  v0->set_name("NONE");
  v0->set_number(0);
  auto* v1 = kind->add_value();
  v1->set_name("HERO");
  v1->set_number(1);

  gp::DescriptorProto* item = file->add_message_type();
  item->set_name("Item");
  auto* f = item->add_field();
  f->set_name("id");
  f->set_number(1);
  f->set_type(gp::FieldDescriptorProto::TYPE_INT32);
  f->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
  auto* child = item->add_field();  // recursive, for cyclic tables
  child->set_name("child");
  child->set_number(2);
  child->set_type(gp::FieldDescriptorProto::TYPE_MESSAGE);
  // The leading dot marks a fully qualified name, looked up from the root and not relative to the
  // message.
  child->set_type_name(".game.Item");
  child->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);

  gp::DescriptorProto* role = file->add_message_type();
  role->set_name("Role");
  // Adds one field to Role. The type name is given for enum and message fields alone, since a
  // scalar has no type to look up.
  auto add = [&](const char* name, int number, gp::FieldDescriptorProto::Type type, bool repeated = false,
                 const char* typeName = nullptr) {
    auto* fd = role->add_field();
    fd->set_name(name);
    fd->set_number(number);
    fd->set_type(type);
    fd->set_label(repeated ? gp::FieldDescriptorProto::LABEL_REPEATED : gp::FieldDescriptorProto::LABEL_OPTIONAL);
    if (typeName) fd->set_type_name(typeName);
  };
  add("name", 1, gp::FieldDescriptorProto::TYPE_STRING);
  add("uid", 2, gp::FieldDescriptorProto::TYPE_UINT64);
  add("level", 3, gp::FieldDescriptorProto::TYPE_INT32);
  add("kind", 4, gp::FieldDescriptorProto::TYPE_ENUM, false, ".game.Kind");
  add("items", 5, gp::FieldDescriptorProto::TYPE_MESSAGE, true, ".game.Item");
  add("tags", 6, gp::FieldDescriptorProto::TYPE_STRING, true);
  add("blob", 7, gp::FieldDescriptorProto::TYPE_BYTES);
  add("speed", 8, gp::FieldDescriptorProto::TYPE_FLOAT);
  add("alive", 9, gp::FieldDescriptorProto::TYPE_BOOL);
  // map<string, int32> stats = 10;
  gp::DescriptorProto* entry = role->add_nested_type();
  // A map field is a repeated message with the key as field 1 and the value as field 2. The nested
  // type must be named after the field, so stats needs StatsEntry, and the map_entry option must
  // be set; without it stats would be an ordinary list of messages.
  entry->set_name("StatsEntry");
  entry->mutable_options()->set_map_entry(true);
  auto* k = entry->add_field();
  k->set_name("key");
  k->set_number(1);
  k->set_type(gp::FieldDescriptorProto::TYPE_STRING);
  k->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
  auto* v = entry->add_field();
  v->set_name("value");
  v->set_number(2);
  v->set_type(gp::FieldDescriptorProto::TYPE_INT32);
  v->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
  add("stats", 10, gp::FieldDescriptorProto::TYPE_MESSAGE, true, ".game.Role.StatsEntry");

  // Fields declared out of number order.
  gp::DescriptorProto* late = file->add_message_type();
  late->set_name("Late");
  // The declaration order b, a, c carries the numbers 2, 1, 3. A field's place in the declaration
  // and its place by number therefore differ, which would show up any mix-up of the two when names
  // are matched to values.
  const struct {
    const char* name;
    int number;
    gp::FieldDescriptorProto::Type type;
    bool repeated;
  } lateFields[] = {{"b", 2, gp::FieldDescriptorProto::TYPE_INT32, false},
                    {"a", 1, gp::FieldDescriptorProto::TYPE_STRING, false},
                    {"c", 3, gp::FieldDescriptorProto::TYPE_INT32, true}};
  for (const auto& lf : lateFields) {
    auto* fd = late->add_field();
    fd->set_name(lf.name);
    fd->set_number(lf.number);
    fd->set_type(lf.type);
    fd->set_label(lf.repeated ? gp::FieldDescriptorProto::LABEL_REPEATED : gp::FieldDescriptorProto::LABEL_OPTIONAL);
  }
  return set.SerializeAsString();
}

}  // namespace

TEST_F(ModulesTest, PbEncodesAndDecodesADescriptorSetBuiltHere) {
  const std::string bytes = DescriptorSet();
  // The set is binary data, so it goes in as a call argument and need not be escaped inside a
  // chunk's source.
  const engine::Variant set(engine::Bytes(bytes.begin(), bytes.end()));
  state->DoString("function Load(s) return pb.load(s) end");
  auto r = state->CallFunction("Load", std::span<const engine::Variant>(&set, 1));
  // The call's result may be empty, so r is tested before its first value, what pb.load returned,
  // is read.
  ASSERT_TRUE(r && (*r)[0].ToBool());
  // The uid is a 64-bit literal because a double holds whole numbers exactly only up to 2^53. The
  // kind is given by name but comes back as its number, 1. Role has no field called ignored, and
  // such a key must not make the encode fail.
  state->DoString(R"(
    bytes = pb.encode("game.Role", {
      name = "Ann", uid = 18446744073709551615ULL, level = 7, kind = "HERO",
      items = { { id = 1 }, { id = 2 } }, tags = { "a", "b" }, blob = "\0\1\0",
      speed = 1.5, alive = true, stats = { hp = 10, mp = 3 }, ignored = "x" })
    back = pb.decode("game.Role", bytes)
  )");
  EXPECT_TRUE(True("type(bytes) == 'string' and #bytes > 0"));
  EXPECT_TRUE(True("back.name == 'Ann' and back.level == 7 and back.kind == 1 and back.speed == 1.5 and back.alive"));
  EXPECT_TRUE(True("tostring(back.uid) == '18446744073709551615ULL'"));
  EXPECT_TRUE(True("#back.items == 2 and back.items[2].id == 2 and back.tags[1] == 'a' and back.tags[2] == 'b'"));
  EXPECT_TRUE(True("back.blob == '\\0\\1\\0' and back.stats.hp == 10 and back.stats.mp == 3"));
  EXPECT_TRUE(True("pb.decode('game.Item', pb.encode('game.Item', {})).id == nil"));  // unset fields are absent
  // Bad input: nil and an error, never a raise.
  for (const char* code : {"return pb.encode('game.Nope', {})", "return pb.encode('game.Role', { level = 'x' })",
                           "return pb.encode('game.Role', { kind = 'VILLAIN' })", "return pb.decode('game.Role', '\\255\\255\\255')",
                           "return pb.load('garbage')", "return pb.encode('game.Role', { level = 2^40 })"}) {
    // The level field is an int32, so both the text and 2^40 are refused, and Kind has no VILLAIN.
    // Three bytes of 255 form a varint that never ends, since each has its continuation bit set.
    auto res = state->DoString(code);
    // An assertion and not an expectation, because the lines below index both results.
    ASSERT_EQ(res.size(), 2) << code;
    EXPECT_EQ(res[0].kind(), engine::VariantKind::Nil) << code;
    EXPECT_FALSE(res[1].ToString().empty()) << code;
  }
  // Fields declared out of number order, and a message far larger than a call's first arena block.
  EXPECT_TRUE(True("(function() local b = pb.decode('game.Late', pb.encode('game.Late', { a = 'x', b = 5, c = { 1, 2 } }))"
                   " local n = 0 for k in pairs(b) do n = n + 1 end"
                   " return n == 3 and b.a == 'x' and b.b == 5 and b.c[2] == 2 end)()"));
  EXPECT_TRUE(True("pb.decode('game.Late', pb.encode('game.Late', { b = 0, c = {} })).b == nil"));  // proto3 zero
  state->DoString(R"(
    local items = {} for i = 1, 3000 do items[i] = { id = i } end
    big = pb.decode("game.Role", pb.encode("game.Role", { name = string.rep("n", 100000), items = items }))
  )");
  // Both lengths and the last item's id are checked, so a string or list cut short on the way
  // would be noticed.
  EXPECT_TRUE(True("#big.name == 100000 and #big.items == 3000 and big.items[3000].id == 3000"));
  // The table is its own child, so following it would never end. Encode gives up at some depth and
  // returns an error that says so, while the check after it shows that ordinary nesting still
  // works.
  state->DoString("t = { id = 1 } t.child = t cyc, cycErr = pb.encode('game.Item', t)");
  EXPECT_TRUE(True("pb.decode('game.Item', pb.encode('game.Item', { id = 1, child = { id = 2 } })).child.id == 2"));
  EXPECT_TRUE(True("cyc == nil and cycErr:find('deep') ~= nil"));
  state->DoString("pb.clear()");
  // With the types cleared, even an empty table for a name that worked before gives nil.
  EXPECT_TRUE(True("pb.encode('game.Role', {}) == nil"));
  // Loaded again after a clear, the types read and write their own field names.
  r = state->CallFunction("Load", std::span<const engine::Variant>(&set, 1));
  ASSERT_TRUE(r && (*r)[0].ToBool());
  EXPECT_TRUE(True("pb.decode('game.Role', pb.encode('game.Role', { name = 'Bo', level = 3, items = { { id = 4 } } }))"
                   ".items[1].id == 4"));
  // Counting the keys catches stray entries that checks by name would miss: two fields are set, so
  // two must come back.
  EXPECT_TRUE(True("(function() local b = pb.decode('game.Role', pb.encode('game.Role', { name = 'Bo', level = 3 }))"
                   " local n = 0 for k in pairs(b) do n = n + 1 end return n == 2 and b.name == 'Bo' and b.level == 3 end)()"));
}

// Zeros a message leaves out come back as absent fields; a zero a field's presence keeps (a oneof
// member, a proto3 optional, a proto2 field) comes back as zero.
TEST_F(ModulesTest, PbDecodeTellsZerosFromSetFieldsByEachFieldsPresence) {
  namespace gp = google::protobuf;
  gp::FileDescriptorSet set;
  // Returns the new field so that callers can go on to set its oneof index or its optional flag.
  auto add = [](gp::DescriptorProto* m, const char* name, int number, gp::FieldDescriptorProto::Type type) {
    auto* fd = m->add_field();
    fd->set_name(name);
    fd->set_number(number);
    fd->set_type(type);
    fd->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
    return fd;
  };
  gp::FileDescriptorProto* three = set.add_file();
  three->set_name("mix3.proto");
  three->set_package("mix");
  three->set_syntax("proto3");
  gp::DescriptorProto* mix = three->add_message_type();
  mix->set_name("Three");
  add(mix, "n", 1, gp::FieldDescriptorProto::TYPE_INT32);
  add(mix, "u", 2, gp::FieldDescriptorProto::TYPE_UINT32);
  add(mix, "on", 3, gp::FieldDescriptorProto::TYPE_BOOL);
  add(mix, "s", 4, gp::FieldDescriptorProto::TYPE_STRING);
  add(mix, "d", 5, gp::FieldDescriptorProto::TYPE_DOUBLE);
  add(mix, "big", 6, gp::FieldDescriptorProto::TYPE_INT64);
  mix->add_oneof_decl()->set_name("pick");
  add(mix, "pickN", 7, gp::FieldDescriptorProto::TYPE_INT32)->set_oneof_index(0);
  // A proto3 optional field is described as the sole member of a oneof of its own. Such oneofs
  // must come after the real ones, so pick is index 0 and _opt is index 1.
  mix->add_oneof_decl()->set_name("_opt");
  auto* opt = add(mix, "opt", 8, gp::FieldDescriptorProto::TYPE_BOOL);
  opt->set_oneof_index(1);
  opt->set_proto3_optional(true);
  gp::FileDescriptorProto* two = set.add_file();
  two->set_name("mix2.proto");
  // No syntax is set here, which means proto2, where an optional number records whether it was
  // set.
  two->set_package("mix");
  add(two->add_message_type(), "n", 1, gp::FieldDescriptorProto::TYPE_INT32);
  // The message pointer went straight into add above, so the name is set afterwards through index
  // 0.
  two->mutable_message_type(0)->set_name("Two");
  const std::string bytes = set.SerializeAsString();
  const engine::Variant arg(engine::Bytes(bytes.begin(), bytes.end()));
  state->DoString("function Load(s) return pb.load(s) end");
  auto r = state->CallFunction("Load", std::span<const engine::Variant>(&arg, 1));
  ASSERT_TRUE(r && (*r)[0].ToBool());
  // Back sends a table through encode and decode and returns the result with its number of keys,
  // which select(2, ...) picks out.
  state->DoString(R"(
    function Back(t, v) local b = pb.decode(t, pb.encode(t, v)) local n = 0 for _ in pairs(b) do n = n + 1 end return b, n end
  )");
  // The expected counts follow from presence. Six zeros in plain proto3 fields leave 0 keys, and
  // six other values leave 6. The oneof member and the optional field keep their zeros, giving 2,
  // and the proto2 field gives 1 when set to zero and 0 when left out.
  const struct {
    const char* check;
  } cases[] = {
      {"select(2, Back('mix.Three', { n = 0, u = 0, on = false, s = '', d = 0, big = 0 })) == 0"},
      {"(function() local b, n = Back('mix.Three', { n = -3, u = 4, on = true, s = 'x', d = 0.5, big = 5 })"
       " return n == 6 and b.n == -3 and b.u == 4 and b.on == true and b.s == 'x' and b.d == 0.5 and b.big == 5 end)()"},
      {"(function() local b, n = Back('mix.Three', { pickN = 0, opt = false }) return n == 2 and b.pickN == 0 and b.opt == false end)()"},
      {"(function() local b, n = Back('mix.Two', { n = 0 }) return n == 1 and b.n == 0 end)()"},
      {"select(2, Back('mix.Two', {})) == 0"},
  };
  for (const auto& c : cases) EXPECT_TRUE(True(c.check)) << c.check;
}

// A proto2 message with a required field, held directly, in a repeated field and in a type that
// refers to itself: encode refuses a table that leaves it out anywhere, and takes one that sets it.
TEST_F(ModulesTest, PbRefusesAMessageThatLacksARequiredField) {
  namespace gp = google::protobuf;
  gp::FileDescriptorSet set;
  gp::FileDescriptorProto* file = set.add_file();
  file->set_name("shop.proto");
  file->set_package("shop");
  auto add = [](gp::DescriptorProto* m, const char* name, int number, gp::FieldDescriptorProto::Type type,
                gp::FieldDescriptorProto::Label label, const char* typeName = nullptr) {
    auto* fd = m->add_field();
    fd->set_name(name);
    fd->set_number(number);
    fd->set_type(type);
    fd->set_label(label);
    if (typeName) fd->set_type_name(typeName);
  };
  gp::DescriptorProto* ticket = file->add_message_type();
  ticket->set_name("Ticket");
  // Required fields exist only in proto2, which this file uses because it sets no syntax.
  add(ticket, "id", 1, gp::FieldDescriptorProto::TYPE_INT32, gp::FieldDescriptorProto::LABEL_REQUIRED);
  add(ticket, "note", 2, gp::FieldDescriptorProto::TYPE_STRING, gp::FieldDescriptorProto::LABEL_OPTIONAL);
  gp::DescriptorProto* order = file->add_message_type();
  order->set_name("Order");
  // An Order has no required field of its own. It reaches Ticket's id only through its list or
  // through further orders, so finding a missing id means descending through both.
  add(order, "next", 1, gp::FieldDescriptorProto::TYPE_MESSAGE, gp::FieldDescriptorProto::LABEL_OPTIONAL, ".shop.Order");
  add(order, "tickets", 2, gp::FieldDescriptorProto::TYPE_MESSAGE, gp::FieldDescriptorProto::LABEL_REPEATED,
      ".shop.Ticket");
  gp::DescriptorProto* note = file->add_message_type();  // nothing required anywhere
  note->set_name("Note");
  add(note, "text", 1, gp::FieldDescriptorProto::TYPE_STRING, gp::FieldDescriptorProto::LABEL_OPTIONAL);
  add(note, "reply", 2, gp::FieldDescriptorProto::TYPE_MESSAGE, gp::FieldDescriptorProto::LABEL_OPTIONAL, ".shop.Note");
  const std::string bytes = set.SerializeAsString();
  const engine::Variant arg(engine::Bytes(bytes.begin(), bytes.end()));
  state->DoString("function Load(s) return pb.load(s) end");
  auto r = state->CallFunction("Load", std::span<const engine::Variant>(&arg, 1));
  ASSERT_TRUE(r && (*r)[0].ToBool());
  // The id is missing at the top level, then in the second of two list entries, then in an empty
  // ticket two orders down.
  for (const char* code : {"return pb.encode('shop.Ticket', { note = 'x' })",
                           "return pb.encode('shop.Order', { tickets = { { id = 1 }, { note = 'y' } } })",
                           "return pb.encode('shop.Order', { next = { next = { tickets = { {} } } } })"}) {
    auto res = state->DoString(code);
    ASSERT_EQ(res.size(), 2) << code;
    EXPECT_EQ(res[0].kind(), engine::VariantKind::Nil) << code;
    EXPECT_NE(res[1].ToString().find("missing required fields"), std::string::npos) << res[1].ToString();
  }
  // The outer Order has no tickets at all, which is allowed because a repeated field may be empty.
  EXPECT_TRUE(True("pb.decode('shop.Order', pb.encode('shop.Order', { next = { tickets = { { id = 3 } } } }))"
                   ".next.tickets[1].id == 3"));
  // Note refers to itself too, but no required field can be reached from it, so it encodes with
  // any field left out.
  EXPECT_TRUE(True("pb.decode('shop.Note', pb.encode('shop.Note', { text = 'a', reply = { text = 'b' } })).reply.text == 'b'"));
}
