/*
 * Owns the Lua state through its life. Awake subscribes to scene loads and runs BuildState, which
 * creates the state, binds the classes, starts the looper and runs "Main.lua" and then "Main".
 * Later calls by name go through Lookup and its two caches, which must be emptied whenever their
 * handles are dropped. Destroy and ReInit both take the state down, and both put off disposal
 * while a Lua call is still running.
 */
#include "core/LuaClient.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/CoreModule.h"
#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

void ReportLuaError(std::string_view where, const std::exception& e) {
  std::string text = std::string(where) + ": " + e.what();
  if (const auto* le = dynamic_cast<const lua::LuaError*>(&e); le && !le->traceback().empty())
    text += "\n" + le->traceback();
  LogManager::LogError(text);
}

// The host destroyed from inside a Lua call: the running chunk still needs its state, so the
// state is disposed after the frame's late step, when every Lua call of the frame has returned.
void DisposeAfterTheFrame(std::unique_ptr<lua::State> state) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) {
    state->Dispose();
    return;
  }
  // A shared_ptr keeps the closure copyable, which a captured unique_ptr would not. Resetting it
  // makes any further run of the hook do nothing.
  std::shared_ptr<lua::State> held(std::move(state));
  e->hooks.postLate.push_back([held]() mutable {
    if (!held) return;
    held->Dispose();
    held.reset();
  });
}

}  // namespace

LuaClient::~LuaClient() {
  if (luaState) luaState->Dispose();
}

void LuaClient::Awake() {
  Instance = this;
  Init();
}

void LuaClient::LateUpdate() {
  if (reinitPending_) ReInit();
}

void LuaClient::OnDestroy() {
  Destroy();
  if (Instance.get() == this || !Instance) Instance.reset();
}

void LuaClient::OnApplicationQuit() { Destroy(); }

void LuaClient::Init() {
  InitLoader();
  Subscribe(true);
  BuildState();
}

void LuaClient::BuildState() {
  luaState = lua::State::Create();
  // The callback holds its own reference to the loader, so the loader lasts as long as the
  // callback does.
  luaState->SetLoader([loader = loader_](const std::string& name) { return loader->ReadFile(name); });
  OpenLibs();
  luaState->OpenCJson();
  luaState->ClearStack();
  Bind();
  LoadLuaFiles();
}

void LuaClient::InitLoader() {
  if (!loader_) loader_ = std::make_shared<LuaChunkLoader>();
}

void LuaClient::LoadLuaFiles() { OnLoadFinished(); }

void LuaClient::OpenLibs() { luaState->OpenLibs(); }

void LuaClient::Bind() {
  // The classes are declared before any state binds them: the client and every test executable
  // register their modules at start.
  if (!engine::IsRegistered(CoreModule()))
    throw std::logic_error("LuaClient: the core module is not registered; register the modules before the Lua host starts");
  luaState->Bind();
  luaState->SetRoutineHost(this);
}

void LuaClient::OnLoadFinished() {
  try {
    // A failure here is reported, and the looper and "Main.lua" are still attempted.
    luaState->Start();
  } catch (const std::exception& e) {
    ReportLuaError("starting the Lua state", e);
  }
  StartLooper();
  StartMain();
}

void LuaClient::StartLooper() {
  // ReInit leaves the old looper in place, so it is removed here before one for the new state is
  // added.
  if (lua::Looper* old = loop.get()) engine::Object::DestroyImmediate(old);
  loop = gameObject()->AddComponent<lua::Looper>();
  loop->SetState(*luaState);
}

void LuaClient::StartMain() {
  try {
    luaState->DoFile("Main.lua");
  } catch (const std::exception& e) {
    ReportLuaError("Main.lua", e);
  }
  // Looked up only after "Main.lua" has run, since that is what gives the scripts the chance to
  // define it.
  levelLoaded = GetFunction("OnLevelWasLoaded");
  if (!levelLoaded) LogManager::LogWarning("Lua function OnLevelWasLoaded not exists");
  CallMain();
}

void LuaClient::CallMain() {
  auto main = GetFunction("Main");
  if (!main) {
    LogManager::LogWarning("Lua function Main not exists");
    return;
  }
  // Counted before the call, so a "Main" that throws counts too.
  ++mainCalls_;
  try {
    main->Call();
  } catch (const std::exception& e) {
    ReportLuaError("Main", e);
  }
  // Memos hold raw pointers into functions_, so they are cleared before the entry is erased. The
  // local main keeps the handle alive until the return.
  ForgetMemo();
  functions_.erase("Main");
}

void LuaClient::Destroy() {
  reinitPending_ = false;
  // Quit and destruction both come here; the second call finds no state and stops.
  if (!luaState) return;
  // Must be asked before the move below, because the test reads luaState.
  const bool insideLua = InsideLuaCall();
  // With the member empty, Lookup finds nothing and a nested Destroy returns early while the rest
  // is taken down.
  std::unique_ptr<lua::State> state = std::move(luaState);
  levelLoaded.reset();
  ForgetFunctions();
  if (lua::Looper* l = loop.get()) engine::Object::DestroyImmediate(l);
  loop.reset();
  if (insideLua) DisposeAfterTheFrame(std::move(state));
  else state->Dispose();
  Subscribe(false);
  if (Instance.get() == this) Instance.reset();
}

bool LuaClient::InsideLuaCall() const {
  if (!luaState || luaState->disposed()) return false;
  lua_Debug ar;
  // Level 0 is the function now running; lua_getstack returns 0 when there is none.
  return lua_getstack(luaState->L(), 0, &ar) != 0;
}

void LuaClient::ReInit() {
  if (InsideLuaCall()) {
    // LateUpdate tries again, and the flag stays set if a Lua call is still active then.
    reinitPending_ = true;
    return;
  }
  reinitPending_ = false;
  if (luaState) {
    luaState->Dispose();
    luaState.reset();
  }
  levelLoaded.reset();
  ForgetFunctions();
  InitLoader();
  // BuildState and not Init: the scene subscription outlives the rebuild.
  BuildState();
}

std::shared_ptr<lua::Function> LuaClient::GetFunction(std::string_view name) {
  if (!Lookup(name)) return nullptr;
  // A successful Lookup guarantees an entry of this name in functions_.
  return functions_.find(name)->second;
}

lua::Function* LuaClient::Lookup(std::string_view name) {
  if (!luaState || luaState->disposed()) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(name.data());
  // The slot comes from address and length: address 4096 with length 4 gives (512 ^ 4) % 64 = 4.
  // Names that share a slot simply overwrite each other.
  Memo& memo = memo_[((address >> 3) ^ name.size()) % kMemoSlots];
  // Equal address and length are not enough, as a reused buffer may now hold another name; hence
  // the text comparison. IsValid rejects a stale handle.
  if (memo.fn && memo.data == name.data() && memo.size == name.size() &&
      (name.empty() || std::memcmp(memo.key->data(), name.data(), name.size()) == 0) && memo.fn->IsValid())
    return memo.fn;
  auto it = functions_.find(name);
  if (it == functions_.end() || !it->second->IsValid()) {
    auto fn = luaState->GetFunction(name);
    if (!fn) return nullptr;
    if (it != functions_.end()) ForgetMemo();  // memos may point at the handle being replaced
    it = functions_.insert_or_assign(std::string(name), std::move(fn)).first;
  }
  // Pointers to the key and the handle survive a rehash, because unordered_map does not move its
  // elements. Only erasing or replacing an entry calls for ForgetMemo.
  memo = Memo{name.data(), name.size(), &it->first, it->second.get()};
  return it->second.get();
}

void LuaClient::ForgetMemo() {
  for (Memo& m : memo_) m = Memo{};
}

void LuaClient::ForgetFunctions() {
  ForgetMemo();
  functions_.clear();
}

std::optional<lua::Results> LuaClient::CallFunction(std::string_view name, std::span<const engine::Variant> objs) {
  lua::Function* fn = Lookup(name);
  // An empty optional means the function is missing, which differs from a call that returned no
  // values.
  if (!fn) return std::nullopt;
  return fn->CallArgs(objs);
}

// Don't keep the reference: ReInit and Destroy end the state behind it.
lua::State& LuaClient::GetMainState() {
  LuaClient* host = Instance.get();
  if (!host || !host->luaState || host->luaState->disposed()) throw std::runtime_error("there is no Lua host");
  return *host->luaState;
}

void LuaClient::Subscribe(bool on) {
  // Keeps the handler from being added or removed twice.
  if (on == subscribed_) return;
  auto handler = engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>::Member(this, &LuaClient::OnSceneLoaded);
  if (on) engine::SceneManager::sceneLoaded() += handler;
  else engine::SceneManager::sceneLoaded() -= handler;
  subscribed_ = on;
}

void LuaClient::OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode) {
  if (!levelLoaded || !scene) return;
  try {
    levelLoaded->Call(scene->buildIndex());
  } catch (const std::exception& e) {
    ReportLuaError("OnLevelWasLoaded", e);
  }
}

// A script that calls ReInit is itself inside a Lua call, so its rebuild waits for LateUpdate.
void ReflectLuaClient() {
  engine::Reflect<LuaClient>()
      .StaticProp("Instance", [] { return LuaClient::Instance.get(); })
      .Method("GetLooper", [](LuaClient& c) { return c.GetLooper(); })
      .Method("ReInit", &LuaClient::ReInit);
}
