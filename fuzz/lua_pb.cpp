// "pb" decoding of messages from the network into Lua tables, encoded back; and descriptor sets
// as packages ship them. The first byte chooses which the input is.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/stubs/common.h>
#include <google/protobuf/text_format.h>

#include "FuzzSupport.h"
#include "LuaFuzzState.h"

namespace {

// Every field kind the scripts use: scalars, strings and bytes, enums, repeated and nested
// messages (recursive), and a map.
constexpr const char* kGameProto = R"(
file {
  name: "game.proto" package: "game" syntax: "proto3"
  enum_type { name: "Kind" value { name: "NONE" number: 0 } value { name: "HERO" number: 1 } }
  message_type {
    name: "Item"
    field { name: "id" number: 1 type: TYPE_INT32 label: LABEL_OPTIONAL }
    field { name: "child" number: 2 type: TYPE_MESSAGE type_name: ".game.Item" label: LABEL_OPTIONAL }
  }
  message_type {
    name: "Role"
    field { name: "name" number: 1 type: TYPE_STRING label: LABEL_OPTIONAL }
    field { name: "uid" number: 2 type: TYPE_UINT64 label: LABEL_OPTIONAL }
    field { name: "level" number: 3 type: TYPE_SINT32 label: LABEL_OPTIONAL }
    field { name: "kind" number: 4 type: TYPE_ENUM type_name: ".game.Kind" label: LABEL_OPTIONAL }
    field { name: "items" number: 5 type: TYPE_MESSAGE type_name: ".game.Item" label: LABEL_REPEATED }
    field { name: "tags" number: 6 type: TYPE_STRING label: LABEL_REPEATED }
    field { name: "blob" number: 7 type: TYPE_BYTES label: LABEL_OPTIONAL }
    field { name: "speed" number: 8 type: TYPE_FLOAT label: LABEL_OPTIONAL }
    field { name: "alive" number: 9 type: TYPE_BOOL label: LABEL_OPTIONAL }
    field { name: "stats" number: 10 type: TYPE_MESSAGE type_name: ".game.Role.StatsEntry" label: LABEL_REPEATED }
    field { name: "big" number: 11 type: TYPE_INT64 label: LABEL_REPEATED }
    field { name: "ratio" number: 12 type: TYPE_DOUBLE label: LABEL_OPTIONAL }
    field { name: "fixed" number: 13 type: TYPE_FIXED32 label: LABEL_OPTIONAL }
    nested_type {
      name: "StatsEntry" options { map_entry: true }
      field { name: "key" number: 1 type: TYPE_STRING label: LABEL_OPTIONAL }
      field { name: "value" number: 2 type: TYPE_INT32 label: LABEL_OPTIONAL }
    }
  }
})";

// Turns the readable schema above into the binary descriptor set that pb.load takes, once per
// process, and traps if the schema text itself doesn't parse. The fuzz entry hands this set and
// the fuzzed bytes to Lua as globals, and the scripts there do the loading, decoding and encoding.
const std::string& GameDescriptors() {
  static const std::string bytes = [] {
    google::protobuf::FileDescriptorSet set;
    if (!google::protobuf::TextFormat::ParseFromString(kGameProto, &set)) __builtin_trap();
    return set.SerializeAsString();
  }();
  return bytes;
}

}  // namespace

// The library's own complaints about the fuzzed messages (invalid UTF-8, ...) are not findings.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A null handler makes protobuf discard its log messages. It is set here so that it holds before
  // the first input runs.
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  // Only the lowest bit counts: odd means a descriptor set, even a message.
  const bool descriptors = in.Byte() & 1;
  fuzz::LuaSession lua;
  lua.SetGlobal("game", GameDescriptors());
  lua.SetGlobal("bytes", in.Take());
  if (descriptors) {
    // Here the fuzzed bytes are the schema, so game.Role may be missing or have other fields, and
    // each call is under pcall. The fixed message uses Lua's decimal escapes: \10 is field 1 with
    // a length, \3 the length of "abc", \24 is field 3 as a varint (24 >> 3 = 3). Under the schema
    // above, level would be -1, since sint32 stores -1 as 1.
    lua.Run(R"(
      if pcall(pb.load, bytes) then
        pcall(pb.decode, "game.Role", "\10\3abc\24\1")
        pcall(pb.encode, "game.Role", { name = "x", level = 2 })
      end
    )");
    return 0;
  }
  // The fixed schema has to load, so that call is asserted, while decoding may fail on bad bytes.
  // The same bytes are tried as both message types. walk visits keys and values alike and stops at
  // depth 80, which bounds its recursion on nested Item children. What was decoded is then encoded
  // again from the same table.
  lua.Run(R"(
    assert(pb.load(game))
    local function walk(v, depth)
      if type(v) == "table" and depth < 80 then
        for k, x in pairs(v) do walk(k, depth + 1) walk(x, depth + 1) end
      end
    end
    for _, name in ipairs({ "game.Role", "game.Item" }) do
      local ok, t = pcall(pb.decode, name, bytes)
      if ok and t then
        walk(t, 0)
        pcall(pb.encode, name, t)
      end
    end
  )");
  return 0;
}
