// Script chunks load as text; precompiled ones only from the package's own folders, and only
// when the package allows them.
#include <set>

#include "HostTestSupport.h"
#include "core/LuaChunkLoader.h"

using coretest::HostTest;

namespace {

// A precompiled chunk of `code`, dumped by a separate LuaJIT state.
std::string Precompiled(const char* code) {
  lua_State* L = luaL_newstate();
  std::string out;
  EXPECT_EQ(luaL_loadstring(L, code), 0);
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &out);
  lua_close(L);
  return out;
}

// The dump of a chunk with a string constant, that constant's length byte raised: LuaJIT reads
// past the chunk's end if it is ever handed these bytes.
std::string DamagedPrecompiled() {
  std::string dump = Precompiled("local t = { name = 'abcdefgh' } return t.name .. 'ijklmnopqrst'");
  std::size_t at = dump.find("abcdefgh");
  EXPECT_NE(at, std::string::npos);
  dump[at - 1] = static_cast<char>(0x7F);
  return dump;
}

class PackageVersions : public IGameVersions {
 public:
  bool allowPrecompiled = false;
  bool PackageAllowsPrecompiledScripts() override { return allowPrecompiled; }
};

// Paths in `patched` come from a downloaded patch folder, every other from the package.
class FolderResources : public coretest::FakeResources {
 public:
  std::set<std::string> patched;
  bool FromPackage(std::string_view path) override { return !patched.count(std::string(path)); }
};

class ChunkModeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    CorePorts::SetTextSource(&folders);
    CorePorts::SetGameVersions(&versions);
    folders.texts = res.texts;
  }
  bool Runs(const std::string& chunk) {
    try {
      host->luaState->DoFile(chunk);
      return true;
    } catch (const lua::LuaError& e) {
      lastError = e.what();
      return false;
    }
  }

  FolderResources folders;
  PackageVersions versions;
  std::string lastError;
};

}  // namespace

TEST_F(ChunkModeTest, TextChunksLoadFromEveryFolderWhateverTheSetting) {
  const char* const paths[] = {"ulua/mulityconfig/m/a.bytes", "ulua/lua/m/b.bytes", "ulua/lua/luasupport/m/c.bytes"};
  for (const char* p : paths) folders.texts[p] = "return 'text'";
  folders.patched = {paths[1]};
  StartHost();
  for (bool allow : {false, true}) {
    versions.allowPrecompiled = allow;
    for (const char* chunk : {"m/a", "m/b", "m/c"}) {
      EXPECT_TRUE(Runs(chunk)) << chunk << ": " << lastError;
      EXPECT_EQ(Eval("return require('" + std::string(chunk) + "')").ToString(), "text") << chunk;
    }
  }
}

TEST_F(ChunkModeTest, PrecompiledChunksLoadOnlyFromThePackageWhenItAllowsThem) {
  const std::string dump = Precompiled("precompiledRan = (precompiledRan or 0) + 1 return 5");
  folders.texts["ulua/lua/pkg.bytes"] = dump;
  folders.texts["ulua/lua/patched.bytes"] = dump;
  folders.patched = {"ulua/lua/patched.bytes"};
  StartHost();
  EXPECT_FALSE(Runs("pkg"));
  EXPECT_NE(lastError.find("chunk 'pkg' is precompiled; chunks load as text only here"), std::string::npos)
      << lastError;
  EXPECT_FALSE(Runs("patched"));

  versions.allowPrecompiled = true;
  EXPECT_TRUE(Runs("pkg")) << lastError;
  EXPECT_EQ(Eval("return require('pkg')").ToInt32(), 5);
  EXPECT_FALSE(Runs("patched"));  // a downloaded folder never may
  EXPECT_NE(lastError.find("precompiled"), std::string::npos) << lastError;
  EXPECT_FALSE(Eval("return pcall(require, 'patched')").ToBool());
  EXPECT_EQ(Eval("return precompiledRan").ToInt32(), 2);
}

TEST_F(ChunkModeTest, ADamagedPrecompiledChunkIsRefusedBeforeLuaJitReadsIt) {
  folders.texts["ulua/lua/damaged.bytes"] = DamagedPrecompiled();
  folders.patched = {"ulua/lua/damaged.bytes"};
  versions.allowPrecompiled = true;
  StartHost();
  EXPECT_FALSE(Runs("damaged"));
  EXPECT_NE(lastError.find("precompiled"), std::string::npos) << lastError;
  // Scripts that require it get a Lua error, not a crash.
  EXPECT_FALSE(Eval("return pcall(require, 'damaged')").ToBool());
}
