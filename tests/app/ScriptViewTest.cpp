// The scripts' view of the native layer. Every class and member the reflection registry marks as
// reachable from Lua is resolved from a state bound the way the client binds it, written the way
// a script writes it: dotted class names walked from the globals, statics and enums on the class
// table, instance members through the instance metatable's tables. Kind and writability must
// agree with the registry. A class or member declared later is walked without further work.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/FirstScene.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "lua/State.h"
#include "ui/UITools.h"

namespace fs = std::filesystem;

namespace {

bool IsIdentifier(const std::string& s) {
  static const std::set<std::string> kKeywords = {"and",  "break", "do",   "else", "elseif", "end",
                                                  "false", "for",  "function", "goto", "if",   "in",
                                                  "local", "nil",  "not",  "or",   "repeat", "return",
                                                  "then", "true",  "until", "while"};
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  return !kKeywords.count(s);
}

// A registered name as a script writes it: "ConstDefine.Layer" stays ConstDefine.Layer. Empty
// when a script could not write it that way.
std::string AsWritten(const std::string& name) {
  std::stringstream parts(name);
  std::string part;
  while (std::getline(parts, part, '.'))
    if (!IsIdentifier(part)) return {};
  return name;
}

// A member of a class expression: Cls.name, or Cls["name"] for a name that is no identifier.
std::string Member(const std::string& owner, const std::string& name) {
  return IsIdentifier(name) ? owner + "." + name : owner + "[\"" + name + "\"]";
}

// The Lua types a value of this kind may arrive as.
std::set<std::string> LuaTypesOf(const engine::TypeDesc& t) {
  using K = engine::TypeDesc::Kind;
  switch (t.kind) {
    case K::Bool: return {"boolean"};
    case K::Integer: return {"number", "cdata"};  // 64-bit values stay exact as boxed integers
    case K::Number:
    case K::Enum: return {"number"};
    case K::String: return {"string", "nil"};
    case K::Bytes: return {"string"};
    case K::Value: return {"table"};
    case K::Object:
    case K::Shared: return {"userdata", "nil"};
    case K::Array:
    case K::Map:
    case K::Table: return {"table", "nil"};
    case K::Function: return {"function", "nil"};
    case K::Class: return {"string", "nil"};
    case K::Variant: return {"nil", "boolean", "number", "string", "table", "function", "userdata", "cdata"};
    case K::Void: return {};
  }
  return {};
}

std::optional<std::string> ReadPackageChunk(const std::string& name) {
  for (const char* folder : {"ulua/mulityconfig/", "ulua/lua/", "ulua/lua/luasupport/"}) {
    std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + folder + name + ".bytes", std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return std::nullopt;
}

// The first result of a chunk as text, or the error's text.
struct Outcome {
  bool ok = false;
  std::string text;
};
Outcome RunChunk(lua::State& state, const std::string& code) {
  try {
    lua::Results r = state.DoString(code, "view");
    return {true, r.empty() ? std::string() : r[0].ToString()};
  } catch (const lua::LuaError& e) {
    return {false, e.what()};
  }
}

class ScriptViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: other runs of the suite may share the temporary folder.
    dir = fs::temp_directory_path() / ("mm_script_view_" + std::to_string(::getpid()));
    fs::create_directories(dir / "package");
    fs::create_directories(dir / "data");
    engine::EngineConfig config;
    ConfigureFolders(config.profile, (dir / "package").string(), (dir / "data").string());
    engine = std::make_unique<engine::Engine>(config);
    player = std::make_unique<engine::Player>(*engine);
    // As the client binds (the executable registers the client's modules): the state with its
    // libraries, the bound classes and the support chunk.
    state = lua::State::Create();
    state->SetLoader(ReadPackageChunk);
    state->OpenLibs();
    state->OpenCJson();
    state->Bind();
    state->Start();
  }
  void TearDown() override {
    state.reset();
    UITools::ResetInstance();
    player.reset();
    engine.reset();
    fs::remove_all(dir);
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  std::unique_ptr<lua::State> state;
};

// Checks one bound class; each disagreement is one line in `faults`.
class ClassWalk {
 public:
  ClassWalk(lua::State& state, std::vector<std::string>& faults) : state_(state), faults_(faults) {}

  void Walk(const engine::ClassInfo& cls) {
    cls_ = &cls;
    written_ = AsWritten(cls.name());
    if (written_.empty()) return Fault("is not a name a script can write");
    // The support chunk may stand a table of its own before a class (the time mirror); the
    // members must still resolve through it.
    Outcome found = Run("return type(" + written_ + ")");
    if (!found.ok || found.text != "table") return Fault("is not reached as " + written_ + " (" + found.text + ")");

    const lua::detail::BoundClass* bound = state_.core().ClassFor(&cls);
    if (!bound || bound->info != &cls) return Fault("has no bound class of its own");
    std::set<std::string> seenMethods, seenStatics, seenFields;
    for (const engine::ClassInfo* k = &cls; k; k = k->base()) {
      for (const std::string& name : k->methodNames()) {
        bool instance = false, isStatic = false;
        for (const engine::MethodInfo& m : *k->FindOwnMethods(name)) (m.isStatic ? isStatic : instance) = true;
        if (instance && seenMethods.insert(name).second) {
          if (TableEntryType(bound->methodsRef, name) != "function") Fault(name + ": instance method not in the instance methods");
          ExpectType(Member(written_, name), {"function"}, name + ": instance method not on the class table");
        }
        if (isStatic && seenStatics.insert(name).second)
          ExpectType(Member(written_, name), {"function"}, name + ": static method not on the class table");
      }
      for (const engine::FieldInfo& f : k->fields()) {
        if (!seenFields.insert(f.name).second) continue;
        bool readable = (f.flags & engine::LuaRead) && f.get;
        bool writable = (f.flags & engine::LuaWrite) && f.set;
        if (f.flags & engine::Static) CheckStatic(f, readable, writable);
        else CheckInstanceField(*bound, f, readable, writable);
      }
    }
    for (const engine::EnumInfo& e : cls.enums()) CheckEnum(Member(written_, e.name), e);
    if (!cls.constructors.empty()) ExpectType(written_ + ".New", {"function"}, "New: constructor not on the class table");
  }

  void CheckEnum(const std::string& expr, const engine::EnumInfo& e) {
    for (const auto& [name, value] : e.values) {
      Outcome got = Run("return tostring(" + Member(expr, name) + " == " + std::to_string(value) + ")");
      if (!got.ok || got.text != "true") faults_.push_back(expr + "." + name + " does not read " + std::to_string(value) + " (" + got.text + ")");
    }
  }

 private:
  Outcome Run(const std::string& code) { return RunChunk(state_, code); }

  void Fault(const std::string& what) { faults_.push_back(cls_->name() + " " + what); }

  void ExpectType(const std::string& expr, const std::set<std::string>& types, const std::string& what) {
    Outcome got = Run("return type(" + expr + ")");
    if (!got.ok || !types.count(got.text)) Fault(what + " (" + got.text + ")");
  }

  std::string TableEntryType(int ref, const std::string& name) {
    lua_State* L = state_.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    std::string t = lua_typename(L, lua_type(L, -1));
    lua_pop(L, 2);
    return t;
  }

  void CheckStatic(const engine::FieldInfo& f, bool readable, bool writable) {
    std::string expr = Member(written_, f.name);
    if (readable) {
      ExpectType(expr, LuaTypesOf(f.type), f.name + ": static does not read as a " + f.type.name);
    } else {
      Outcome got = Run("return " + expr);
      if (got.ok) Fault(f.name + ": static reads although it is not readable from Lua");
    }
    // A script writes a static back as it read it.
    Outcome put = Run(expr + " = " + (readable ? expr : "nil"));
    if (writable && !put.ok) Fault(f.name + ": static cannot be written back (" + put.text + ")");
    if (!writable && (put.ok || put.text.find("cannot write member") == std::string::npos))
      Fault(f.name + ": read-only static is not refused (" + put.text + ")");
  }

  void CheckInstanceField(const lua::detail::BoundClass& bound, const engine::FieldInfo& f, bool readable,
                          bool writable) {
    bool hasGetter = TableEntryType(bound.gettersRef, f.name) == "function";
    bool hasSetter = TableEntryType(bound.settersRef, f.name) == "function";
    if (readable != hasGetter) Fault(f.name + (readable ? ": field is not readable" : ": field reads though not readable"));
    if (writable != hasSetter) Fault(f.name + (writable ? ": field is not writable" : ": field writes though read-only"));
    if (TableEntryType(bound.methodsRef, f.name) != "nil") Fault(f.name + ": field is hidden by a method");
  }

  lua::State& state_;
  std::vector<std::string>& faults_;
  const engine::ClassInfo* cls_ = nullptr;
  std::string written_;
};

TEST_F(ScriptViewTest, EveryBoundClassAndMemberIsReachedAsAScriptWritesIt) {
  std::vector<std::string> faults;
  ClassWalk walk(*state, faults);
  int classes = 0;
  for (const engine::ClassInfo* cls : engine::Registry::Get().classes()) {
    if (cls->kind() == engine::ClassKind::Value) continue;  // value types are the support chunk's
    walk.Walk(*cls);
    ++classes;
  }
  for (const engine::EnumInfo* e : engine::Registry::Get().enumList()) {
    std::string written = AsWritten(e->name);
    if (written.empty()) faults.push_back("enum " + e->name + " is not a name a script can write");
    else walk.CheckEnum(written, *e);
  }
  EXPECT_GT(classes, 100) << "the client binds its classes";
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements between the registry and Lua:" << all;
}

// The names scripts write most, each as a script writes it.
TEST_F(ScriptViewTest, NestedConstantsClassEnumsAndWritableInstancesWorkAsScriptsWriteThem) {
  const std::pair<const char*, const char*> reads[] = {
      {"ConstDefine.Layer.Water", "4"},
      {"ConstDefine.Layer.FirstPersonBus", "30"},
      {"ConstDefine.LayerMask.Water", "16"},
      {"ConstDefine.LayerMask.FirstPersonBus", "1073741824"},
      {"ConstDefine.ResourcePaht.UIEmptyAtlas", "GUIResource/UIAtlas/empty.prefab"},
      {"ConstDefine.ResourcePaht.InkTexture[6]", "GUIResource/UITexture/InkTex/ink6.png"},
      {"UIManager.PanelState.LoadingRemove", "4"},
      {"UIManager.PanelLayer.Top", "3"},
      {"LoadingPanel.GameVersionType.FixVersion", "1"},
      {"UIDialogSure.TypeofDialogSure.yesNo", "2"},
      {"UITools.Instance.UtcStart.Year", "1970"},
  };
  for (const auto& [expr, expected] : reads) {
    Outcome got = RunChunk(*state, std::string("return tostring(") + expr + ")");
    EXPECT_TRUE(got.ok && got.text == expected) << expr << " gave " << got.text;
  }
  const char* const statements[] = {
      "ResourceManager.Instance = ResourceManager.Instance",
      "UITools.Instance = UITools.Instance",
      "local d = UITools.Instance.UtcStart UITools.Instance.UtcStart = d assert(UITools.Instance.UtcStart == d)",
      "ConstDefine.Layer.Water = ConstDefine.Layer.Water",
  };
  for (const char* code : statements) {
    Outcome got = RunChunk(*state, code);
    EXPECT_TRUE(got.ok) << code << " failed: " << got.text;
  }
}

}  // namespace
