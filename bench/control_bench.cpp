// The input's frame on a 1920 x 1080 phone. BM_KeyboardFrame: KeyboardMsg.UpdatePCInput and
// KeyHandle with 50 key callbacks and 10 long presses running on held keys, against polling the
// same 156 key codes into a bool array ("keys/poll"). BM_TouchStep: the touch input model's step
// with the stick and a scene finger held, against copying the frame's touch positions into a
// vector ("step/copy"). BM_MainPlayerFrame: the main-player controller's frame step walking over
// flat ground, over a multi-layer floor and flying, each against issuing the same walk-map facade
// and ray queries alone ("frame/queries", ns per frame in "ns/frame"). BM_CurForceData: the
// forces acting at a point among 0, 10 and 100 forces against filtering a plain vector of the
// same forces ("forces/filter"). BM_ReplayFrames: 300 other players replaying 60 frames of
// server walks (a move every 0.1 s, queues of 5 to 20 records) against 300 plain roles stepped
// by the same walk over the same height queries ("replay/direct"). BM_LateFlush: a move more than
// a second late flushing a queue of 200 records against playing the same records' effects
// directly ("flush/direct"). BM_ChangeSelect: a press of the switch button that starts a new
// list over 100 candidates (the scripts' list of decimal ids parsed, the registry looked up, the
// range and view-cone tests, the stable bubble sort, the selection of the nearest) against
// filtering the same roles with the same tests and `std::stable_sort` ("press/filter", with the
// microseconds of a press in "us/press"). BM_DriverFrame: the main player's step driving a freely
// operated vehicle (the stick's zone, the speed, the blocking box cast into the 32-hit buffer, the
// heading, the camera swing and the throttled speed report) against the same box cast from the
// same poses ("frame/cast"). BM_RiderReplay: 100 other players riding vehicles replayed from their
// points and speed messages against 100 plain transforms stepped along the same circles
// ("replay/direct"). Each pair of forms runs in alternating batches on the same engine state; the
// allocations of a steady frame are reported per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "BenchScriptSource.h"
#include "BenchSupport.h"
#include "control/BusConfig.h"
#include "control/CBusMove.h"
#include "control/ControlPorts.h"
#include "control/Joystick.h"
#include "control/MainPlayerController.h"
#include "control/PlayerController.h"
#include "control/MoveForceConfig.h"
#include "control/MoveForceManager.h"
#include "core/ConfigBase.h"
#include "core/ConstDefine.h"
#include "core/CorePorts.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/sys/DateTime.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "net/NetWorkManager.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"
#include "control/ControlModule.h"
#include "control/KeyboardMsg.h"
#include "control/QZUIInput.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Player.h"
#include "engine/input/InputFeed.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

class ControllerPart : public engine::Behaviour {
  MM_OBJECT(ControllerPart, engine::Behaviour)
};

// The polled codes, in the order the keyboard polls them.
std::vector<int> PolledCodes() {
  std::vector<int> codes;
  for (int c = 8; c <= 121; ++c) codes.push_back(c);
  for (int c = 256; c <= 295; ++c) codes.push_back(c);
  codes.push_back(306);
  codes.push_back(304);
  return codes;
}

struct World {
  World() {
    engine::RegisterModules({&ControlModule()});
    engine::Screen::SetResolution(1920, 1080, true);
    scene = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    auto* main = engine::GameObject::Create("main")->AddComponent<RoleObject>();
    main->MainPlayerController = main->gameObject()->AddComponent<ControllerPart>();
    scene->MainPlayer = main;
  }
  void Step() { player.Step(1.0 / 30); }

  engine::Engine engine;
  engine::Player player{engine};
  SceneManager* scene = nullptr;
};

void BM_KeyboardFrame(benchmark::State& state) {
  World world;
  KeyboardMsg& keys = *KeyboardMsg::Instance();
  int calls = 0;
  for (int k = 0; k < 50; ++k) keys.AddKeyCallback(48 + k, k % 2 ? -1 : 306, false, [&calls] { ++calls; });
  for (int k = 0; k < 10; ++k) {
    keys.AddLongPressCallback(97 + k, -1, [&calls](bool) { ++calls; });
    world.engine.inputFeed().Key(static_cast<engine::KeyCode>(97 + k), true);
  }
  world.Step();
  keys.UpdatePCInput();
  keys.KeyHandle();
  world.Step();
  const std::vector<int> codes = PolledCodes();
  std::array<bool, 512> held{};
  bench::Clock::duration form{}, poll{};
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 64, [&] {
      keys.UpdatePCInput();
      keys.KeyHandle();
      return keys.longPressUpdate.size();
    });
    bench::TimeBatch(poll, 64, [&] {
      for (int c : codes) held[static_cast<std::size_t>(c)] = engine::Input::GetKey(static_cast<engine::KeyCode>(c));
      return held[97];
    });
  }
  state.counters["keys/poll"] = bench::Ratio(form, poll);
  state.counters["running"] = static_cast<double>(keys.longPressUpdate.size());
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_KeyboardFrame);

void BM_TouchStep(benchmark::State& state) {
  World world;
  QZUIInput& model = *QZUIInput::Instance();
  // The stick first, the scene finger well after it: no pinch, both records held.
  world.engine.inputFeed().Touch(0, engine::TouchPhase::Began, 200, 200);
  for (int i = 0; i < 6; ++i) {
    if (i == 4) world.engine.inputFeed().Touch(1, engine::TouchPhase::Began, 1000, 600);
    world.Step();
    model.UpdateDataMobile();
  }
  std::vector<engine::Vector2> copy;
  copy.reserve(4);
  bench::Clock::duration form{}, plain{};
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 64, [&] {
      model.UpdateDataMobile();
      return model.MoveData()->IsPressed;
    });
    bench::TimeBatch(plain, 64, [&] {
      copy.clear();
      for (const engine::Touch& t : engine::Input::touches()) copy.push_back(t.position);
      return copy.size();
    });
  }
  state.counters["step/copy"] = bench::Ratio(form, plain);
  state.counters["pressed"] = model.MoveData()->IsPressed && model.SceneData()->IsPressed ? 1 : 0;
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_TouchStep);

// --- the main player's frame ---

// A flat quad at height y over the map, facing up (or down, for a floor's underside).
void Floor(const char* name, int layer, float y, bool up = true) {
  using engine::Vector3;
  auto* mesh = engine::Object::New<engine::Mesh>(name);
  mesh->set_vertices({Vector3(0, y, 0), Vector3(100, y, 0), Vector3(100, y, 100), Vector3(0, y, 100)});
  mesh->set_triangles(up ? std::vector<int>{0, 3, 2, 0, 2, 1} : std::vector<int>{0, 2, 3, 0, 1, 2});
  engine::GameObject* go = engine::GameObject::Create(name);
  go->set_layer(layer);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// A 100 x 100 open walk map; its east half [50, 100] a house of stacked floors.
std::vector<uint8_t> WalkMap() {
  walkgen::WalkMapWriter w(100, 100);
  w.AddRect(0, 0, 100, 100);
  w.LinkNeighbours();
  w.FillCells();
  w.layersX = 7;
  w.layersY = 100;
  w.layers.assign(static_cast<std::size_t>(w.layersX) * w.layersY, 0);
  for (int x = 50; x < 100; ++x)
    for (int y = 0; y < 100; ++y) w.layers[static_cast<std::size_t>(x / 16) * w.layersY + y] |= 1 << (2 * (x % 16));
  return w.Bytes();
}

// The camera of the benchmark: screen x is world x, screen y is world z.
class FlatCamera : public IControlCamera {
 public:
  bool Exists() override { return true; }
  engine::Vector3 GetDirection(engine::Vector3 press, bool) override {
    return engine::Vector3(press.x, 0, press.y).normalized();
  }
};

constexpr const char* kReportScripts = R"(
reports = 0
GameData = {}
function GameData.MoveReq() reports = reports + 1 end
function GameData.ForceMoveReq() reports = reports + 1 end
function GameData.SpeedDown() end
function OnMapRideMsgChange() end
targets = {}
function GameData.FindAllTarget() return targets end
function GameData.SelectTarget() end
function Main() end
)";

struct PlayerWorld {
  PlayerWorld() {
    engine::RegisterModules({&ControlModule()});
    engine::Screen::SetResolution(1920, 1080, true);
    res.texts["ulua/lua/Main.bytes"] = kReportScripts;
    CorePorts::SetTextSource(&res);
    engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    NetWorkManager::set_Instance(std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[] { return std::int64_t{0}; }, [] { return 1.0f / 30; }}));
    Floor("ground", ConstDefine::Layer::Terrain, 0);
    Floor("slab", ConstDefine::Layer::TerrainBuilding, 3.2f);
    Floor("slab-under", ConstDefine::Layer::TerrainBuilding, 3.0f, false);
    BattleMapSupport::Instance()->CurSceneData->LoadData(WalkMap());
    ControlPorts::SetCamera(&camera);
    scene = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    // Throttled reports are never due: the frame step alone is timed.
    scene->SendMoveDataSpaceTime = 1e9f;
    main = engine::GameObject::Create("main")->AddComponent<RoleObject>();
    main->IsMainPlayer = true;
    main->RoleSpeed = 6;
    scene->MainPlayer = main;
    control = main->gameObject()->AddComponent<MainPlayerController>();
    main->MainPlayerController = control;
  }
  ~PlayerWorld() {
    ControlPorts::SetCamera(nullptr);
    CorePorts::SetTextSource(nullptr);
    NetWorkManager::set_Instance(nullptr);
  }
  // One frame of 1/30 s: the stick held along `stick`, the controller's step alone.
  void Frame(engine::Vector2 stick) {
    NetWorkManager& net = *NetWorkManager::Instance();
    net.ServerFrameTime += 1.0 / 30;
    net.ServerDeltaTimeLimit = 1.0f / 30;
    control->PressMove(engine::Vector3(stick.x, stick.y, 0));
    control->Update();
  }

  engine::Engine engine;
  engine::Player player{engine};
  BenchResources res;
  FlatCamera camera;
  SceneManager* scene = nullptr;
  RoleObject* main = nullptr;
  MainPlayerController* control = nullptr;
};

// The walk-map and ray queries one frame of each kind makes, with the same arguments.
struct FrameQueries {
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  BattleMapSupport& map = *BattleMapSupport::Instance();
  std::array<engine::RaycastHit, 1> hit{};

  float Ground(Vector3 at, Vector3 d, float step, float r) {
    const Vector3 end = map.Move(at, at + d * step, r);
    float h = 0, sum = 0;
    Vector3 n;
    for (Vector3 p : {end + d * r, end + d * (r - 1.2f), end}) {
      map.GetHeightAndNormal(Vector2(p.x, p.z), h, n);
      sum += h;
    }
    return sum + (map.GetIsMultiLayer(end) ? 1.0f : 0.0f);
  }
  float MultiLayer(Vector3 at, Vector3 d, float step, float r, float height) {
    const Vector3 t = at + d * step;
    const Vector3 ahead = t + d * r;
    float sum = map.IsPosOutRange(Vector2(at.x, at.z), Vector2(ahead.x, ahead.z)) ? 1.0f : 0.0f;
    sum += static_cast<float>(map.GetAreaType(Vector2(ahead.x, ahead.z)));
    const int mask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
    const Vector3 centre = at + Vector3(0, height * 0.5f, 0);
    sum += static_cast<float>(engine::Physics::RaycastNonAlloc(centre, Vector3(0, 0, 1), hit, r, mask));
    sum += static_cast<float>(engine::Physics::RaycastNonAlloc(centre, Vector3(0, 0, -1), hit, r, mask));
    sum += map.ForwardRayCat(at + Vector3(0, 1.3f, 0), d, step + r) ? 1.0f : 0.0f;
    float h = 0;
    Vector3 n;
    for (Vector3 p : {t + d * r, t + d * (r - 1.2f), t}) {
      map.GetHeightAndNormalMultiLayer(p, height, h, n);
      sum += h;
    }
    return sum + (map.GetIsMultiLayer(t) ? 1.0f : 0.0f) + (map.PosCanRideHorse(t) ? 1.0f : 0.0f);
  }
  float Flight(Vector3 at, Vector3 d, float step, float r) {
    const Vector3 t = at + d * step;
    float sum = map.GetHeight(Vector2(t.x, t.z)).y;
    sum += map.IsPosOutRange(Vector2(at.x, at.z), Vector2(t.x + d.x * r, t.z + d.z * r)) ? 1.0f : 0.0f;
    float h = 0;
    Vector3 n;
    map.GetHeightAndNormal(t, h, n);
    sum += h;
    map.GetHeightAndNormal(t + d * r, h, n);
    return sum + h + (map.GetIsMultiLayer(t) ? 1.0f : 0.0f);
  }
};

// Args: 0 ground, 1 multi-layer floor, 2 flight.
void BM_MainPlayerFrame(benchmark::State& state) {
  using engine::Vector2;
  using engine::Vector3;
  PlayerWorld world;
  RoleObject& role = *world.main;
  const int kind = static_cast<int>(state.range(0));
  const Vector3 start = kind == 1 ? Vector3(60, 3.2f, 20) : kind == 2 ? Vector3(20, 3, 20) : Vector3(20, 0, 20);
  role.isHorseFly = kind == 2;
  role.transform()->set_position(start);
  // Back and forth along z: 6 units a second for 2 s each way.
  int frame = 0;
  auto stick = [&] { return Vector2(0, (frame++ / 60) % 2 ? -1.0f : 1.0f); };
  for (int i = 0; i < 130; ++i) world.Frame(stick());
  FrameQueries queries;
  const float step = role.MoveSpeed() / 30;
  bench::Clock::duration form{}, plain{};
  int64_t frames = 0, frameAllocs = 0, queryAllocs = 0;
  for (auto _ : state) {
    int64_t before = bench::AllocationCount();
    bench::TimeBatch(form, 64, [&] {
      world.Frame(stick());
      return role.transform()->position().z;
    });
    frameAllocs += bench::AllocationCount() - before;
    frames += 64;
    const Vector3 at = role.transform()->position();
    const Vector3 d = role.MoveDir;
    before = bench::AllocationCount();
    bench::TimeBatch(plain, 64, [&] {
      switch (kind) {
        case 1: return queries.MultiLayer(at, d, step, role.BodyRadius(), role.BodyHeight());
        case 2: return queries.Flight(at, d, step, role.BodyRadius());
        default: return queries.Ground(at, d, step, role.BodyRadius());
      }
    });
    queryAllocs += bench::AllocationCount() - before;
  }
  state.counters["frame/queries"] = bench::Ratio(form, plain);
  state.counters["ns/frame"] = std::chrono::duration<double, std::nano>(form).count() / static_cast<double>(frames);
  state.counters["multilayer"] = world.control->IsMultiLayer ? 1 : 0;
  const double n = static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["allocs/frame"] = static_cast<double>(frameAllocs) / n;
  state.counters["allocs/queries"] = static_cast<double>(queryAllocs) / n;
}
BENCHMARK(BM_MainPlayerFrame)->Arg(0)->Arg(1)->Arg(2);

// Args: the number of forces; every third a wind, the others black holes and belts around the map.
void BM_CurForceData(benchmark::State& state) {
  using engine::Vector2;
  World world;
  NewConfigInstance<MoveForceConfig>()->LoadConfig(
      "ID\tForceType\tRangeParam1\tRangeParam2\tSpeed\r\n1\t1\t0\t0\t2\r\n2\t2\t8\t0\t3\r\n3\t3\t12\t4\t4\r\n");
  MoveForceManager& forces = *world.scene->gameObject()->AddComponent<MoveForceManager>();
  const int n = static_cast<int>(state.range(0));
  std::vector<MoveForceManager::ForceRef> plain;
  for (int i = 0; i < n; ++i) {
    const Vector2 at(static_cast<float>((i * 37) % 100), static_cast<float>((i * 53) % 100));
    forces.AddForce(1 + i % 3, static_cast<uint32_t>(i + 1), at, Vector2(1, 0));
    plain.push_back(*forces.AllMoveForceData.Find(static_cast<uint32_t>(i + 1)));
  }
  std::vector<MoveForceManager::ForceRef> found;
  found.reserve(plain.size());
  int q = 0;
  auto point = [&] {
    const int k = q++;
    return Vector2(static_cast<float>((k * 13) % 100), static_cast<float>((k * 29) % 100));
  };
  bench::Clock::duration form{}, filter{};
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 64, [&] {
      const MoveForceManager::ForceList* list = forces.GetCurForceData(point());
      return list ? list->size() : 0;
    });
    bench::TimeBatch(filter, 64, [&] {
      const Vector2 p = point();
      found.clear();
      for (const auto& f : plain)
        if (f->InRange(p)) found.push_back(f);
      return found.size();
    });
  }
  state.counters["forces/filter"] = bench::Ratio(form, filter);
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_CurForceData)->Arg(0)->Arg(10)->Arg(100);


// --- the replay of other players ---

constexpr int kReplayRoles = 300;
constexpr float kReplayDt = 1.0f / 30;

// 300 other players with their replay controllers and 300 plain roles beside them, each with its
// click box, walking circles of radius 8 on flat ground; the server clock moves with the frames.
struct ReplayWorld {
  ReplayWorld() {
    engine::RegisterModules({&ControlModule()});
    NetWorkManager::set_Instance(std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[this] { return ticks; }, [] { return 1.0f / 30; }}));
    Floor("ground", ConstDefine::Layer::Terrain, 0);
    BattleMapSupport::Instance()->CurSceneData->LoadData(WalkMap());
    engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    for (int i = 0; i < 2 * kReplayRoles; ++i) {
      auto* role = engine::GameObject::Create("role")->AddComponent<RoleObject>();
      role->IsPlayer = true;
      role->RoleSpeed = 5;
      const engine::Vector3 home(10 + static_cast<float>(i % 20) * 4, 0, 10 + static_cast<float>(i / 20 % 20) * 4);
      role->transform()->set_position(home + engine::Vector3(8, 0, 0));
      role->CreateBoxCollider();
      homes.push_back(home);
      if (i < kReplayRoles) {
        auto* c = role->gameObject()->AddComponent<PlayerController>();
        role->PlayerController = c;
        controllers.push_back(c);
      } else {
        plain.push_back(role);
      }
    }
    player.Step(kReplayDt);
    // Queues of 5 to 20 walks ahead, 0.1 s apart.
    for (int i = 0; i < kReplayRoles; ++i)
      for (int k = 0; k < 5 + i % 16; ++k) Send(i);
  }
  ~ReplayWorld() { NetWorkManager::set_Instance(nullptr); }
  double Server() const { return NetWorkManager::Instance()->SeverTime(); }
  // The point of walker i's circle after `leg` legs of 0.5 units.
  engine::Vector3 Point(int i, int leg) const {
    const float a = static_cast<float>(leg) * 0.5f / 8;
    return homes[static_cast<std::size_t>(i)] + engine::Vector3(8 * std::cos(a), 0, 8 * std::sin(a));
  }
  void Send(int i) {
    int& leg = legs[static_cast<std::size_t>(i)];
    ++leg;
    controllers[static_cast<std::size_t>(i)]->AddMove(Point(i, leg), 1, Server() + 0.1 * (leg - 1) - 0.25);
  }
  // One frame: every third frame each walker hears its next leg, then every controller steps.
  void ReplayFrame() {
    ticks += engine::TimeSpan::TicksPerSecond / 30;
    if (++frame % 3 == 0)
      for (int i = 0; i < kReplayRoles; ++i) Send(i);
    for (PlayerController* c : controllers) c->Update();
  }
  // The same walk done plainly: each role one step toward its point on the ground.
  float DirectFrame() {
    BattleMapSupport& map = *BattleMapSupport::Instance();
    float sum = 0;
    ++directFrame;
    for (int i = 0; i < kReplayRoles; ++i) {
      RoleObject* role = plain[static_cast<std::size_t>(i)];
      engine::Transform* t = role->transform();
      const engine::Vector3 at = t->position();
      engine::Vector3 gap = Point(kReplayRoles + i, directFrame / 3 + 1) - at;
      gap.y = 0;
      const engine::Vector3 next = at + gap.normalized() * (role->RoleSpeed * kReplayDt);
      const engine::Vector3 ground = map.GetIsMultiLayer(next) ? map.GetHeight(next) : map.GetHeight(engine::Vector2(next.x, next.z));
      t->set_position(ground);
      role->Move(gap);
      sum += ground.y;
    }
    return sum;
  }

  engine::Engine engine;
  engine::Player player{engine};
  std::int64_t ticks = engine::TimeSpan::TicksPerSecond * 1000;
  std::vector<engine::Vector3> homes;
  std::vector<PlayerController*> controllers;
  std::vector<RoleObject*> plain;
  std::vector<int> legs = std::vector<int>(kReplayRoles, 0);
  int frame = 0, directFrame = 0;
};

void BM_ReplayFrames(benchmark::State& state) {
  ReplayWorld world;
  for (int i = 0; i < 60; ++i) world.ReplayFrame();
  bench::Clock::duration form{}, plain{};
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(form, 60, [&] {
      world.ReplayFrame();
      return world.frame;
    });
    allocs += bench::AllocationCount() - before;
    frames += 60;
    bench::TimeBatch(plain, 60, [&] { return world.DirectFrame(); });
  }
  state.counters["replay/direct"] = bench::Ratio(form, plain);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, frames));
  int64_t moves = 0;
  for (PlayerController* c : world.controllers) moves += c->counts.MovesApplied;
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_ReplayFrames);

void BM_LateFlush(benchmark::State& state) {
  ReplayWorld world;
  PlayerController& c = *world.controllers.front();
  RoleObject& role = *c.RoleObject;
  RoleObject& direct = *world.plain.front();
  bench::Clock::duration form{}, plain{};
  int64_t flushes = 0, allocs = 0;
  for (auto _ : state) {
    c.ActionDatas.clear();
    c.ClearMoveData();
    const double now = world.Server();
    for (int k = 0; k < 100; ++k) {
      c.AddMove(world.Point(0, k), 1, now + 5);
      c.AddSpeedChange(5 + static_cast<float>(k % 3), now + 5);
    }
    const int64_t before = bench::AllocationCount();
    auto start = bench::Clock::now();
    c.AddMove(world.Point(0, 100), 1, now - 1.2);
    form += bench::Clock::now() - start;
    allocs += bench::AllocationCount() - before;
    ++flushes;
    start = bench::Clock::now();
    BattleMapSupport& map = *BattleMapSupport::Instance();
    direct.transform()->set_position(map.GetHeight(world.Point(0, 100)));
    for (int k = 0; k < 100; ++k) direct.OnMoveSpeedChange(5 + static_cast<float>(k % 3));
    plain += bench::Clock::now() - start;
    benchmark::DoNotOptimize(role.RoleSpeed);
  }
  state.counters["flush/direct"] = bench::Ratio(form, plain);
  state.counters["allocs/flush"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, flushes));
}
BENCHMARK(BM_LateFlush);
// 100 candidates around the player at (20, 0, 20) under a camera looking along +z: some behind,
// some beyond the range, most in view; every fifth one at the distance of the one before it.
void BM_ChangeSelect(benchmark::State& state) {
  using engine::Vector3;
  PlayerWorld world;
  world.main->transform()->set_position(Vector3(20, 0, 20));
  engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  camObject->transform()->set_position(Vector3(20, 4, 16));
  engine::Camera* camera = camObject->AddComponent<engine::Camera>();
  camera->set_fieldOfView(60);
  std::vector<RoleObject*> roles;
  std::string list = "targets = {";
  for (int i = 0; i < 100; ++i) {
    auto* role = engine::GameObject::Create("candidate")->AddComponent<RoleObject>();
    role->UserId = static_cast<uint32_t>(5000 + i);
    role->CanClick = true;
    const float dist = i % 5 == 4 ? 2.0f + 0.35f * static_cast<float>(i - 1) : 2.0f + 0.35f * static_cast<float>(i);
    const float angle = static_cast<float>((i * 47) % 360) * engine::Mathf::Deg2Rad;
    role->transform()->set_position(Vector3(20 + dist * std::sin(angle), 0, 20 + dist * std::cos(angle)));
    world.scene->allRole.Add(role->UserId, engine::Ref<RoleObject>(role));
    roles.push_back(role);
    list += "'" + std::to_string(role->UserId) + "',";
  }
  LuaClient::Instance->luaState->DoString(list + "}");
  MainPlayerController& control = *world.control;
  control.SelectTargetFunction = LuaClient::Instance->GetFunction("GameData.SelectTarget");

  // The same tests on the same roles, sorted by the library.
  struct Candidate {
    RoleObject* role;
    float dist;
  };
  std::vector<Candidate> kept;
  kept.reserve(roles.size());
  auto filter = [&] {
    kept.clear();
    const float cone = std::cos(camera->fieldOfView() * 0.5f * camera->aspect() * engine::Mathf::Deg2Rad);
    const Vector3 eye = camera->transform()->position();
    Vector3 forward = camera->transform()->forward();
    forward.y = 0;
    forward = forward.normalized();
    const Vector3 me = world.main->transform()->position();
    for (RoleObject* role : roles) {
      if (!role->CanClick || role->Dead || role->Disappear) continue;
      const Vector3 at = role->transform()->position();
      const float dx = at.x - me.x, dz = at.z - me.z;
      const float dist = std::sqrt(dx * dx + dz * dz);
      Vector3 to = at - eye;
      to.y = 0;
      if (dist < 30 && (dist < 5 || Vector3::Dot(to.normalized(), forward) > cone)) kept.push_back({role, dist});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.dist < b.dist; });
    return kept.empty() ? 0u : kept.front().role->UserId;
  };
  bench::Clock::duration form{}, plain{};
  int64_t presses = 0;
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 16, [&] {
      control.SelectTarget = nullptr;
      control.lastChangeSelectTime = MainPlayerController::kLowest;
      control.ChangeSelect();
      return control.selectList.size();
    });
    presses += 16;
    bench::TimeBatch(plain, 16, filter);
  }
  state.counters["press/filter"] = bench::Ratio(form, plain);
  state.counters["us/press"] = std::chrono::duration<double, std::micro>(form).count() / static_cast<double>(presses);
  state.counters["kept"] = static_cast<double>(control.selectList.size());
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_ChangeSelect);


// --- vehicles ---

constexpr float kVehicleFrame = 1.0f / 30;

// Vehicle type 1 steers freely: turns at 90 degrees a second, reverses at half speed, speeds up in
// 2 s and brakes in 4 s, with a start-up and a braking camera pull (cooldown 5 s). Seat 1 boards
// at once.
constexpr const char* kBusRows =
    "ID\tcontrol_type\tis_open_operation_pattern\trotate_max_speed\topen_rotate_min_move_speed\t"
    "back_off_speed_cut_ratio\tspeedup_time\tspeedcut_time\tspeedup_camera_argument\tspeedcut_camera_argument\targu\r\n"
    "1\t0\t1\t90\t0\t50\t2\t4\t2|3|6|0.2|0.2|0.2|5\t2|3|6|0.2|0.2|0.2|5\t10|40|2\r\n";
constexpr const char* kSeatRows = "ID\tseat_bone\tis_getonbus_soon\r\n1\t\t1\r\n";

// The speed reports the scripts counted.
double ReportCount() { return LuaClient::Instance->luaState->DoString("return bus_reports")[0].ToDouble(); }

void LoadVehicleTables() {
  NewConfigInstance<BusConfig>()->LoadConfig(kBusRows);
  NewConfigInstance<BusSeatConfig>()->LoadConfig(kSeatRows);
}

// Seats `rider` on `vehicle` as its driver, as the scene manager's boarding does.
void Board(RoleObject& rider, RoleObject& vehicle) {
  const std::shared_ptr<BusTab> tab = BusConfig::Instance->GetTab(1);
  rider.BusMainControll = true;
  vehicle.set_BusTab(tab);
  rider.set_BusTab(tab);
  rider.GetOnBus(&vehicle, 1, false);
  rider.CurBusMode = static_cast<RoleObject::BusMode>(tab->BusMode());
  vehicle.CurBusMode = rider.CurBusMode;
  vehicle.BusController = &rider;
  vehicle.BusSeater.emplace_back(&rider);
}

// The follow camera with the angles and distance a driven vehicle swings and pulls.
class VehicleCamera : public FlatCamera {
 public:
  float CameraAngleX() override { return pitch; }
  void set_CameraAngleX(float v) override { pitch = v; }
  float CameraAngleY() override { return yaw; }
  void set_CameraAngleY(float v) override { yaw = v; }
  float CameraDistance() override { return distance; }
  void set_CameraDistance(float v) override { distance = v; }
  float pitch = 10, yaw = 0, distance = 10;
};

// The main player driving vehicle type 1 (speed 10) from (25, 0, 25) with the stick held, among
// 24 posts on the building layer in a ring of radius 24 that the vehicle never reaches; the
// scripts count the speed reports.
struct DriverWorld {
  using Vector3 = engine::Vector3;
  static constexpr int kPosts = 24;
  DriverWorld() {
    LoadVehicleTables();
    ControlPorts::SetCamera(&camera);
    world.scene->SendMoveDataSpaceTime = 0.3f;
    for (int i = 0; i < kPosts; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / kPosts;
      engine::GameObject* post = engine::GameObject::Create("post");
      post->set_layer(ConstDefine::Layer::TerrainBuilding);
      post->transform()->set_position(kCentre + Vector3(24 * std::cos(a), 4, 24 * std::sin(a)));
      post->AddComponent<engine::BoxCollider>()->size = Vector3(1, 8, 1);
    }
    LuaClient::Instance->luaState->DoString(
        "bus_reports = 0 function GameData.BusMoveReq(time, speed, word, max) bus_reports = bus_reports + 1 end");
    vehicle = engine::GameObject::Create("vehicle")->AddComponent<RoleObject>();
    vehicle->RoleSpeed = 10;
    vehicle->transform()->set_position(kCentre);
    Board(*world.main, *vehicle);
    mover = dynamic_cast<CBusMove*>(world.main->BusMove.get());
    mover->m_MoveReqFunction = LuaClient::Instance->GetFunction("GameData.BusMoveReq");
    engine::GameObject* stick = engine::GameObject::Create("joystick");
    base = engine::GameObject::Create("base");
    knob = engine::GameObject::Create("knob");
    Joystick* joystick = stick->AddComponent<Joystick>();
    joystick->mBottom = base;
    joystick->mTop = knob;
    engine::TimeState& time = world.engine.time;
    time.deltaTime = time.unscaledDeltaTime = kVehicleFrame;
  }
  ~DriverWorld() { ControlPorts::SetCamera(nullptr); }
  engine::Transform& Rider() { return *world.main->transform(); }
  // The knob at `offset` UI units from the base.
  void Hold(engine::Vector2 offset) { knob->transform()->set_localPosition(Vector3(offset.x, offset.y, 0)); }
  // One frame: the clocks move on, the driver's step proposes the next position and the move
  // step takes it.
  float Frame() {
    NetWorkManager& net = *NetWorkManager::Instance();
    net.ServerFrameTime += kVehicleFrame;
    net.ServerDeltaTimeLimit = kVehicleFrame;
    world.engine.time.time += kVehicleFrame;
    const Vector3 at = Rider().position();
    const Vector3 knobAt = knob->transform()->localPosition();
    Vector3 pos = at;
    bool normal = true;
    if (mover->GetMovePosition(knobAt.normalized(), Vector3(0, 0, 0), pos, normal) && pos != at) Rider().set_position(pos);
    return mover->m_fCurrentSpeed;
  }

  static inline const Vector3 kCentre{25, 0, 25};
  PlayerWorld world;
  VehicleCamera camera;
  RoleObject* vehicle = nullptr;
  CBusMove* mover = nullptr;
  engine::GameObject* base = nullptr;
  engine::GameObject* knob = nullptr;
};

// Two seconds of driving a batch: 20 frames full forward, 20 forward and right, 20 eased to half
// speed (the braking pull, once its cooldown allows), the vehicle put back at the centre between
// batches. Against the same box cast from the rider's poses of the batch, each pose put on the
// rider first as the move step does ("frame/cast").
void BM_DriverFrame(benchmark::State& state) {
  using engine::Vector2;
  using engine::Vector3;
  DriverWorld world;
  engine::Transform& rider = world.Rider();
  RoleObject& role = *world.world.main;
  constexpr int kBatch = 60;
  const Vector2 program[] = {Vector2(0, 35), Vector2(40, 40), Vector2(0, 15)};
  struct Pose {
    Vector3 position;
    engine::Quaternion rotation;
    float speed;
  };
  std::array<Pose, kBatch> poses{};
  std::array<engine::RaycastHit, CBusMove::kHitCount> hits{};
  const int mask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  auto drive = [&] {
    for (int f = 0; f < kBatch; ++f) {
      if (f % 20 == 0) world.Hold(program[f / 20]);
      world.Frame();
    }
  };
  for (int i = 0; i < 3; ++i) drive();
  bench::Clock::duration form{}, plain{};
  int64_t frames = 0, allocs = 0, blocked = 0;
  double speeds = 0;
  const double reportsBefore = ReportCount();
  for (auto _ : state) {
    rider.set_position(DriverWorld::kCentre);
    int f = 0;
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(form, kBatch, [&] {
      if (f % 20 == 0) world.Hold(program[f / 20]);
      const float speed = world.Frame();
      poses[static_cast<std::size_t>(f++)] = {rider.position(), rider.rotation(), speed};
      speeds += speed;
      return speed;
    });
    allocs += bench::AllocationCount() - before;
    frames += kBatch;
    f = 0;
    bench::TimeBatch(plain, kBatch, [&] {
      const Pose& p = poses[static_cast<std::size_t>(f++)];
      rider.set_position(p.position);
      const Vector3 along = rider.forward() * (p.speed < 0 ? -1.0f : 1.0f);
      const Vector3 from = p.position + Vector3(0, 1.5f * role.BodyHeight(), 0);
      const int n = engine::Physics::BoxCastNonAlloc(from, role.BodySize() * 0.5f, along, hits, p.rotation,
                                                     std::fabs(p.speed) * kVehicleFrame + 0.5f, mask);
      blocked += n > 0;
      return n;
    });
  }
  const double reports = ReportCount() - reportsBefore;
  state.counters["frame/cast"] = bench::Ratio(form, plain);
  state.counters["ns/frame"] = std::chrono::duration<double, std::nano>(form).count() / static_cast<double>(frames);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["reports/frame"] = reports / static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["speed"] = speeds / static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["blocked"] = static_cast<double>(blocked);
}
BENCHMARK(BM_DriverFrame);

constexpr int kRiders = 100;

// 100 other players each driving a vehicle of type 1 round a circle of radius 8 on the open walk
// map (its east half stacked floors), heard every 0.1 s of server time (a point 1 unit on, stamped
// 0.05 s before it arrives) with a speed message toward the circle's tangent every 0.3 s; beside
// them 100 plain transforms on the same circles.
struct RiderWorld {
  using Vector3 = engine::Vector3;
  RiderWorld() {
    engine::RegisterModules({&ControlModule()});
    NetWorkManager::set_Instance(std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[this] { return ticks; }, [] { return kVehicleFrame; }}));
    Floor("ground", ConstDefine::Layer::Terrain, 0);
    BattleMapSupport::Instance()->CurSceneData->LoadData(WalkMap());
    engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    LoadVehicleTables();
    for (int i = 0; i < kRiders; ++i) {
      homes.push_back(Vector3(10 + static_cast<float>(i % 10) * 3.5f, 0, 10 + static_cast<float>(i / 10) * 3.5f));
      auto* rider = engine::GameObject::Create("rider")->AddComponent<RoleObject>();
      rider->IsPlayer = true;
      rider->UserId = static_cast<uint32_t>(100 + i);
      rider->RoleSpeed = 5;
      auto* vehicle = engine::GameObject::Create("vehicle")->AddComponent<RoleObject>();
      vehicle->RoleSpeed = 10;
      vehicle->transform()->set_position(Point(i, 0));
      Board(*rider, *vehicle);
      movers.push_back(dynamic_cast<CBusMove*>(rider->BusMove.get()));
      engine::Transform* t = engine::GameObject::Create("plain")->transform();
      t->set_position(Point(i, 0));
      plain.push_back(t);
    }
    engine::TimeState& time = engine.time;
    time.deltaTime = time.unscaledDeltaTime = kVehicleFrame;
  }
  ~RiderWorld() { NetWorkManager::set_Instance(nullptr); }
  double Server() const { return NetWorkManager::Instance()->SeverTime(); }
  // Rider i runs i legs ahead on its circle.
  static float Angle(int i, int leg) { return static_cast<float>(leg + i) / 8; }
  Vector3 Point(int i, int leg) const {
    const float a = Angle(i, leg);
    return homes[static_cast<std::size_t>(i)] + Vector3(8 * std::cos(a), 0, 8 * std::sin(a));
  }
  // The yaw of rider i's tangent after `leg` legs, degrees.
  static float Heading(int i, int leg) {
    const float a = Angle(i, leg);
    const float yaw = std::atan2(-std::sin(a), std::cos(a)) * engine::Mathf::Rad2Deg;
    return yaw < 0 ? yaw + 360 : yaw;
  }
  void Tick() {
    ticks += engine::TimeSpan::TicksPerSecond / 30;
    engine.time.time += kVehicleFrame;
  }
  // One frame: every third frame each rider hears its next point, every ninth its heading, then
  // each rider's replay steps.
  int ReplayFrame() {
    Tick();
    ++frame;
    if (frame % 3 == 0) {
      ++leg;
      for (int i = 0; i < kRiders; ++i) movers[static_cast<std::size_t>(i)]->AddMove(Point(i, leg), 1, Server() - 0.05);
    }
    if (frame % 9 == 0) {
      constexpr auto kCruise = static_cast<int32_t>(CBusMove::ESpeedState::TypeConstSpeedForword);
      for (int i = 0; i < kRiders; ++i)
        movers[static_cast<std::size_t>(i)]->DealWithMoveSpeed(10, Server(), BusSpeedWord::Make(kCruise, Heading(i, leg)), 10);
    }
    for (CBusMove* m : movers) m->UpdateBusMove();
    return frame;
  }
  // The same circles stepped plainly: each transform a step toward its point on the ground and a
  // tenth of the way round toward the tangent.
  float DirectFrame() {
    BattleMapSupport& map = *BattleMapSupport::Instance();
    ++directFrame;
    const int target = directFrame / 3 - 2;
    const float step = 10 * 0.95f * kVehicleFrame;
    float sum = 0;
    for (int i = 0; i < kRiders; ++i) {
      engine::Transform* t = plain[static_cast<std::size_t>(i)];
      const Vector3 at = t->position();
      Vector3 gap = Point(i, target) - at;
      gap.y = 0;
      const Vector3 next = gap.magnitude() <= step ? at + gap : at + gap.normalized() * step;
      const Vector3 ground = map.GetHeight(next);
      t->set_position(ground);
      t->set_rotation(engine::Quaternion::Lerp(t->rotation(), engine::Quaternion::Euler(0, Heading(i, target), 0), 0.1f));
      sum += ground.y;
    }
    return sum;
  }

  engine::Engine engine;
  engine::Player player{engine};
  std::int64_t ticks = engine::TimeSpan::TicksPerSecond * 1000;
  std::vector<Vector3> homes;
  std::vector<CBusMove*> movers;
  std::vector<engine::Transform*> plain;
  int frame = 0, directFrame = 0, leg = 0;
};

void BM_RiderReplay(benchmark::State& state) {
  RiderWorld world;
  for (int i = 0; i < 90; ++i) {
    world.ReplayFrame();
    world.DirectFrame();
  }
  bench::Clock::duration form{}, plain{};
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(form, 30, [&] { return world.ReplayFrame(); });
    allocs += bench::AllocationCount() - before;
    frames += 30;
    bench::TimeBatch(plain, 30, [&] { return world.DirectFrame(); });
  }
  std::size_t targets = 0;
  for (CBusMove* m : world.movers) targets += m->m_MoveEndPositionList.size() + m->m_ActionDatas.size();
  state.counters["replay/direct"] = bench::Ratio(form, plain);
  state.counters["us/frame"] = std::chrono::duration<double, std::micro>(form).count() / static_cast<double>(frames);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["queued"] = static_cast<double>(targets) / kRiders;
}
BENCHMARK(BM_RiderReplay);

}  // namespace

BENCHMARK_MAIN();
