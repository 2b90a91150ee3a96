/*
 * Takes the Lua host through its life (start, re-initialisation, quit, destruction) and checks
 * calls in both directions between C++ and scripts. Chunk texts come from an in-memory table,
 * res.texts, which also records the loads asked for. Start-up reads and runs Main, so a test puts
 * its own Main text there before StartHost. After that, Eval runs code in the host's current
 * state, and stepping the player drives the beats and the work put off to the end of a frame.
 */
#include "HostTestSupport.h"

#include "core/GameObjectCallLuaFunc.h"
#include "core/LuaChunkLoader.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "lua/Looper.h"

using LuaHostTest = coretest::HostTest;  // this file's tests, named after it

using coretest::HostTest;
using engine::Variant;

// The extension is removed wherever it occurs, before dots become slashes: "a.lua.b.lua" turns
// into "a.b", then "a/b", then "a/b.bytes". Removing only the last one would give "a/lua/b.bytes".
TEST(LuaHostTestChunkLoader, ChunkNamesBecomeBytesFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"Main.lua", "Main.bytes"},
      {"logic.bag.item", "logic/bag/item.bytes"},
      {"logic/bag/item", "logic/bag/item.bytes"},
      {"logic/bag/item.lua", "logic/bag/item.bytes"},
      {"a.lua.b.lua", "a/b.bytes"},
      {"BindingSupport", "BindingSupport.bytes"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(LuaChunkLoader::ChunkFileName(name), file) << name;
}

TEST_F(LuaHostTest, StartBuildsTheStateRunsMainAndOpensTheModules) {
  StartHost();
  ASSERT_TRUE(LuaClient::Instance);
  EXPECT_EQ(LuaClient::Instance.get(), host);
  EXPECT_EQ(&LuaClient::GetMainState(), host->luaState.get());
  // The first count is kept by the host, the second by the script.
  EXPECT_EQ(host->mainCalls(), 1);
  EXPECT_EQ(Eval("return mainRuns").ToInt32(), 1);
  EXPECT_TRUE(True("type(pb) == 'table' and type(struct) == 'table' and type(lpeg) == 'table'"));
  EXPECT_TRUE(True("require('cjson').encode({1}) == '[1]' and require('cjson.safe').decode('x') == nil"));
  // Bound classes of the engine and of this subsystem are there.
  EXPECT_TRUE(True("GameObject ~= nil and LuaTool ~= nil and ScheduleMgr ~= nil and LuaManager ~= nil"));
  // Chunk texts are released as soon as they are read.
  EXPECT_NE(std::find(res.releases.begin(), res.releases.end(), "ulua/lua/Main.bytes"), res.releases.end());
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(LuaHostTest, FreshJsonModulesAfterMain) {
  // Main marks the module table it gets from require. The mark is gone after start-up, so the JSON
  // modules are set up anew once Main has run, and changes Main makes to them do not last.
  res.texts["ulua/lua/Main.bytes"] = "function Main() require('cjson').touchedByMain = true end";
  StartHost();
  EXPECT_TRUE(True("require('cjson').touchedByMain == nil"));
}

TEST_F(LuaHostTest, TheLooperDrivesTheThreeBeats) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    beats = {}
    function Main()
      UpdateBeat:Add(function(dt) beats[#beats + 1] = 'U' end)
      LateUpdateBeat:Add(function() beats[#beats + 1] = 'L' end)
      FixedUpdateBeat:Add(function() beats[#beats + 1] = 'F' end)
    end)";
  StartHost();
  ASSERT_NE(host->GetLooper(), nullptr);
  // This step is long enough for exactly one fixed beat. The expected "FUL" fixes the order as
  // well as the counts: fixed, normal, late.
  player.Step(0.02);
  EXPECT_EQ(Eval("return table.concat(beats)").ToString(), "FUL");
}

TEST_F(LuaHostTest, RequireAndFileLoadsReadTheSameChunkFromTheFirstFolder) {
  res.texts["ulua/lua/logic/bag/item.bytes"] = "loadedFrom = 'lua' return { from = 'lua' }";
  res.texts["ulua/mulityconfig/logic/bag/item.bytes"] = "loadedFrom = 'mulityconfig' return { from = 'mulityconfig' }";
  StartHost();
  // Start-up has already loaded chunks of its own, so the record is cleared to make front() the
  // first load of this require.
  res.loads.clear();
  EXPECT_EQ(Eval("return require('logic.bag.item').from").ToString(), "mulityconfig");
  ASSERT_FALSE(res.loads.empty());
  EXPECT_EQ(res.loads.front(), "ulua/mulityconfig/logic/bag/item.bytes");
  res.loads.clear();
  // DoFile does not use the cache that require filled, so the chunk is read again. One load shows
  // that the search stops at the first folder holding it.
  host->luaState->DoFile("logic/bag/item");
  ASSERT_EQ(res.loads.size(), 1u);
  EXPECT_EQ(res.loads.front(), "ulua/mulityconfig/logic/bag/item.bytes");

  // Only in the plain folder: the loader falls through to it.
  res.texts["ulua/lua/logic/only.bytes"] = "return 7";
  res.loads.clear();
  EXPECT_EQ(Eval("return require('logic.only')").ToInt32(), 7);
  EXPECT_EQ(res.loads, (std::vector<std::string>{"ulua/mulityconfig/logic/only.bytes", "ulua/lua/logic/only.bytes"}));
}

TEST_F(LuaHostTest, AMissingChunkRaisesAScriptErrorNamingIt) {
  StartHost();
  // A plain try block is used because the message is checked too; it names the chunk by its
  // slashed path though require was given dots.
  try {
    Eval("require('logic.nothing.here')");
    FAIL() << "no error";
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("logic/nothing/here"), std::string::npos) << e.what();
  }
  // All three folders were asked.
  EXPECT_EQ(res.LoadsOf("ulua/lua/luasupport/logic/nothing/here.bytes"), 1);
}

TEST_F(LuaHostTest, CallFunctionReachesDottedNamesAndIgnoresMissingOnes) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    EventListener = {}
    function EventListener.FireEvent(name, n) return name .. ':' .. n, n * 2 end
    function Main() end)";
  StartHost();
  auto r = host->CallFunction("EventListener.FireEvent", "AreaChange", 21);
  ASSERT_TRUE(r.has_value());
  // Both return values come back in order: the joined text, then 21 * 2 = 42.
  ASSERT_EQ(r->size(), 2);
  EXPECT_EQ((*r)[0].ToString(), "AreaChange:21");
  EXPECT_EQ((*r)[1].ToInt32(), 42);

  const Variant args[] = {Variant("ConnectSucceed"), Variant(1)};
  // The span overload serves callers whose argument count is known only at run time, and must act
  // like the variadic one.
  auto viaSpan = host->CallFunction("EventListener.FireEvent", std::span<const Variant>(args));
  ASSERT_TRUE(viaSpan.has_value());
  EXPECT_EQ((*viaSpan)[0].ToString(), "ConnectSucceed:1");

  // The four names fail at different points: an absent table, an absent member of a real table, an
  // absent global, and a longer path whose first part is absent. A miss gives an empty optional or
  // a null function, with no exception and no logged error.
  for (const char* missing : {"NoSuchTable.FireEvent", "EventListener.NoSuchFunction", "NoSuchGlobal", "A.B.C.D"}) {
    std::optional<lua::Results> none;
    EXPECT_NO_THROW(none = host->CallFunction(missing, 1)) << missing;
    EXPECT_FALSE(none.has_value()) << missing;
    EXPECT_EQ(host->GetFunction(missing), nullptr) << missing;
  }
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(LuaHostTest, AScriptErrorReachesTheCallerWithItsTraceback) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    Bag = {}
    local function Inner() error('bag is broken') end
    function Bag.Open() Inner() end
    function Main() end)";
  StartHost();
  try {
    host->CallFunction("Bag.Open");
    FAIL() << "no error";
  } catch (const lua::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("bag is broken"), std::string::npos);
    EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos);
    // The inner function is named, so the traceback is taken where the error is raised, before the
    // stack unwinds.
    EXPECT_NE(e.traceback().find("Inner"), std::string::npos);
  }
  // The state goes on.
  EXPECT_EQ(Eval("return 1 + 1").ToInt32(), 2);
}

TEST_F(LuaHostTest, ReInitRunsMainOnceMoreWithOneLooperAndStaleOldHandles) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    mainRuns = (mainRuns or 0) + 1
    function Main() end
    function Ping() return 'pong' end)";
  StartHost();
  auto oldPing = host->GetFunction("Ping");
  ASSERT_TRUE(oldPing);
  lua::Looper* oldLooper = host->GetLooper();
  // A raw pointer cannot tell that its object has been destroyed; the Ref turns false, which is
  // what the check after ReInit relies on.
  const engine::Ref<lua::Looper> oldLooperRef(oldLooper);
  EXPECT_EQ(res.LoadsOf("ulua/lua/Main.bytes"), 1);

  host->ReInit();
  // The host's count carries on across states and reaches 2, while the script's own counter below
  // starts again at 1.
  EXPECT_EQ(host->mainCalls(), 2);
  EXPECT_EQ(res.LoadsOf("ulua/lua/Main.bytes"), 2);
  EXPECT_EQ(Eval("return mainRuns").ToInt32(), 1);  // a new state, not the old one again
  EXPECT_EQ(LuaClient::Instance.get(), host);
  EXPECT_FALSE(oldLooperRef);
  ASSERT_NE(host->GetLooper(), nullptr);
  // The old looper must be gone as soon as ReInit returns, or two of them would drive the beats.
  EXPECT_EQ(hostObject->GetComponents<lua::Looper>().size(), 1u);

  EXPECT_FALSE(oldPing->IsValid());
  // A handle from the old state throws instead of reaching into freed memory, so callers must
  // fetch their functions again after a ReInit.
  EXPECT_THROW(oldPing->Call(), lua::StaleHandle);
  auto newPing = host->GetFunction("Ping");
  ASSERT_TRUE(newPing);
  EXPECT_EQ(newPing->Call()[0].ToString(), "pong");
  // A frame after the swap shows that the new looper runs without errors.
  player.Step(0.02);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(LuaHostTest, ReInitAskedFromInsideLuaWaitsForTheEndOfTheFrame) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    function Main() end
    function Patched() LuaClient.Instance:ReInit() return 'still running' end)";
  StartHost();
  // Generations, not addresses: the allocator may hand the freed state's memory to the new one.
  const uint64_t before = host->luaState->generation();
  // The calling chunk is still on the old state's stack, so ReInit only marks itself pending here.
  // The chunk finishes and returns its value, and Main's second run comes in the Step below.
  auto r = host->CallFunction("Patched");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[0].ToString(), "still running");
  EXPECT_TRUE(host->reinitPending());
  EXPECT_EQ(host->mainCalls(), 1);
  player.Step(0.02);
  EXPECT_FALSE(host->reinitPending());
  EXPECT_EQ(host->mainCalls(), 2);
  ASSERT_NE(host->luaState, nullptr);
  EXPECT_NE(host->luaState->generation(), before);
}

TEST_F(LuaHostTest, DestructionDisposesTheStateAndClearsTheInstance) {
  StartHost();
  auto fn = host->GetFunction("Main");
  // Destroy takes effect at the end of the frame, hence the step before the checks. The fixture's
  // pointer would dangle after it and is cleared.
  engine::Object::Destroy(hostObject);
  player.Step(0.02);
  hostObject = nullptr;
  EXPECT_FALSE(LuaClient::Instance);
  EXPECT_THROW(LuaClient::GetMainState(), std::runtime_error);
  EXPECT_EQ(lua::State::Main(), nullptr);
  EXPECT_THROW(fn->Call(), lua::StaleHandle);
}

TEST_F(LuaHostTest, QuitDisposesOnceAndDestructionAfterItDoesNothing) {
  StartHost();
  host->OnApplicationQuit();
  EXPECT_EQ(host->luaState, nullptr);
  EXPECT_FALSE(LuaClient::Instance);
  EXPECT_FALSE(host->CallFunction("Main").has_value());
  // A second quit finds no state left to dispose of. No expectation follows, since getting through
  // without a crash is the check.
  host->OnApplicationQuit();
}

TEST_F(LuaHostTest, MissingMainAndBrokenMainAreReportedAndTheHostGoesOn) {
  // The chunk loads but defines no Main, which counts as a warning, not an error, and leaves the
  // call count at 0.
  res.texts["ulua/lua/Main.bytes"] = "x = 1";
  StartHost();
  EXPECT_EQ(host->mainCalls(), 0);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
  EXPECT_GE(engine::GetLogCounts().warnings, 1);

  // ReInit reads the chunk again, so the new text takes effect. An error raised by Main is logged
  // once, and the looper is still created.
  res.texts["ulua/lua/Main.bytes"] = "function Main() error('main failed') end";
  host->ReInit();
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  ASSERT_NE(host->GetLooper(), nullptr);
  EXPECT_EQ(Eval("return 3").ToInt32(), 3);
}

TEST_F(LuaHostTest, SceneLoadsReachOnLevelWasLoaded) {
  res.texts["ulua/lua/Main.bytes"] = "levels = {} function Main() end function OnLevelWasLoaded(i) levels[#levels + 1] = i end";
  StartHost();
  engine::Scene* scene = engine.CreateScene("map_3", 3);
  // The script receives the scene's index, 3, not its name.
  engine::SceneManager::sceneLoaded().Invoke(scene, engine::LoadSceneMode::Single);
  EXPECT_EQ(Eval("return table.concat(levels, ',')").ToString(), "3");
}

TEST_F(LuaHostTest, AHiddenObjectTellsTheScripts) {
  res.texts["ulua/lua/Main.bytes"] = "hidden = {} function Main() end function OnGameObjectHide(n) hidden[#hidden + 1] = n end";
  StartHost();
  engine::GameObject* go = engine::GameObject::Create("npc_7");
  go->AddComponent<GameObjectCallLuaFunc>();
  // The script is told during this call; no frame is stepped before the result is read.
  go->SetActive(false);
  EXPECT_EQ(Eval("return table.concat(hidden, ',')").ToString(), "npc_7");
}

TEST_F(LuaHostTest, ScriptHelpersRunChunksByFolderAndLog) {
  res.texts["ulua/lua/logic/a.bytes"] = "order = (order or '') .. 'a'";
  res.texts["ulua/lua/logic/b.bytes"] = "order = (order or '') .. 'b'";
  res.texts["ulua/mulityconfig/cfg/item.bytes"] = "cfgLoaded = true";
  // The listing puts B before a, and "ba" is expected below, so files run in the order listed and
  // are not sorted. The mixed-case names must still find the lower-case keys.
  res.folderFiles = {"ULua/Lua/Logic/B", "ulua/lua/logic/a"};
  StartHost();
  engine::ResetLogCounts();
  Eval(R"(
    LuaManager.DoStringByFolder('ULua/Lua/Logic')
    LuaManager.DoFileMulityConfig('ULua/MulityConfig/cfg/item')
    LuaManager.DoStringByFolderMulityConfig('anything')
    LuaManager.DoString('fromText = 5')
    logged = {}
    function log(s) logged[#logged + 1] = s end
    LuaManager.LogMemory()
    LuaManager.LogWarning('only a warning')
  )");
  // Two folder helpers ran but only one listing was asked for: DoStringByFolderMulityConfig does
  // not request one. The folder name arrives in lower case.
  EXPECT_EQ(res.folderAsks, (std::vector<std::string>{"ulua/lua/logic"}));
  EXPECT_EQ(Eval("return order").ToString(), "ba");
  EXPECT_TRUE(True("cfgLoaded and fromText == 5"));
  // LogMemory goes through the script's global log function, whereas LogWarning goes to the
  // engine's counter.
  EXPECT_TRUE(True("#logged == 1 and logged[1]:find('^BeginGC count = ') ~= nil"));
  EXPECT_EQ(engine::GetLogCounts().warnings, 1);
}

TEST_F(LuaHostTest, TheHostDestroyedFromInsideLuaKeepsTheRunningChunksState) {
  // The first way destroys only the component and leaves its object alive; the second takes the
  // whole object.
  const char* kills[] = {"Object.DestroyImmediate(LuaClient.Instance)",
                         "Object.DestroyImmediate(LuaClient.Instance.gameObject)"};
  for (const char* kill : kills) {
    res.texts["ulua/lua/Main.bytes"] = std::string("function Main() end function Kill() ") + kill +
                                       " return 'after' end";
    StartHost();
    const engine::Ref<engine::GameObject> hostRef(hostObject);
    auto r = host->CallFunction("Kill");
    ASSERT_TRUE(r.has_value()) << kill;
    // The return value proves that the state outlives the running chunk, although the host is
    // already gone and Instance is empty. The state itself is released by the end of the next
    // frame.
    EXPECT_EQ((*r)[0].ToString(), "after") << kill;
    EXPECT_FALSE(LuaClient::Instance) << kill;
    EXPECT_THROW(LuaClient::GetMainState(), std::runtime_error) << kill;
    player.Step(0.02);
    EXPECT_EQ(lua::State::Main(), nullptr) << kill;
    // Only the component-only case still has an object here; it is removed so that the next round
    // starts without it.
    if (hostRef) engine::Object::DestroyImmediate(hostRef.get());
    hostObject = nullptr;
  }
}
