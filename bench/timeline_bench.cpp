// Cutscene stepping: a cutscene of 1,000 items (500 actions of 0.5 s, 500 events) spread over
// 20 s, stepped over 600 frames of 1/30 s, against a walk of one vector sorted by start time that
// triggers, steps and ends the same items at the same times, in the same run. Both forms run in
// alternating batches; "ratio" is the cutscene's time over the sorted walk's. Counters report heap
// allocations per frame inside the timed loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "engine/timeline/TimelineTypes.h"
#include "BenchSupport.h"

namespace {

using namespace engine;

// Both forms drive the same item objects: the world builds a cutscene hierarchy, the sorted walk
// collects its items from there, and each benchmark iteration plays the cutscene and then the walk
// for the full run of frames. The items' callbacks only bump one shared counter, so the timing is
// mostly of the stepping itself, and the counter, zeroed before each form, shows whether both made
// the same number of calls.
constexpr int kItems = 1000;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 30;

long g_calls = 0;

class CountingAction : public GlobalAction {
  MM_OBJECT(CountingAction, GlobalAction)
 public:
  void Trigger() override { ++g_calls; }
  void UpdateTime(float, float) override { ++g_calls; }
  void End() override { ++g_calls; }
};

class CountingEvent : public ActorEvent {
  MM_OBJECT(CountingEvent, ActorEvent)
 public:
  void Trigger(GameObject*) override { ++g_calls; }
};

// Scatters the starts over 20 s in steps of 0.02 s. As 7919 shares no factor with 1000, each item
// gets its own slot: i = 1 gives 919, so 18.38 s, and i = 2 gives 838, so 16.76 s. Hierarchy order
// is therefore far from time order.
float StartOf(int i) { return static_cast<float>((i * 7919) % kItems) * (20.0f / kItems); }

struct World {
  Engine engine;
  Cutscene* cutscene = nullptr;

  World() {
    RegisterTimelineTypes();
    GameObject* root = GameObject::Create("Bench");
    cutscene = root->AddComponent<Cutscene>();
    // 600 frames cover 20 s; the extra second keeps the cutscene's end out of the timed frames.
    cutscene->duration = kFrames * kFrame + 1;
    GameObject* group = GameObject::Create("Group");
    group->transform()->SetParent(root->transform());
    group->AddComponent<ActorTrackGroup>()->actor = root;
    for (int t = 0; t < 10; ++t) {
      GameObject* track = GameObject::Create("Track");
      track->transform()->SetParent(group->transform());
      track->AddComponent<ActorItemTrack>();
      for (int k = 0; k < kItems / 10; ++k) {
        int i = t * (kItems / 10) + k;
        GameObject* go = GameObject::Create("Item");
        go->transform()->SetParent(track->transform());
        if (i % 2 == 0) {
          auto* a = go->AddComponent<CountingAction>();
          a->firetime = StartOf(i);
          a->duration = 0.5f;
        } else {
          go->AddComponent<CountingEvent>()->firetime = StartOf(i);
        }
      }
    }
  }
};

// The baseline: items sorted by start; a cursor for the next start and a list of running actions.
struct SortedWalk {
  struct Item {
    float start, end;
    bool action;
    TimelineItem* target;
  };
  std::vector<Item> items;
  // Points into items, which must not grow or be reordered once stepping starts.
  std::vector<const Item*> running;
  std::size_t next = 0;
  float time = 0;

  explicit SortedWalk(Cutscene& c) {
    for (TimelineItem* item : c.gameObject()->GetComponentsInChildren<TimelineItem>()) {
      float end = item->firetime + item->spanDuration();
      items.push_back({item->firetime, end, item->isAction(), item});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
    // At most every item runs at once, so Step never has to allocate.
    running.reserve(items.size());
  }
  void Restart() {
    next = 0;
    time = 0;
    running.clear();
  }
  // Starts are handled before the running list, so an action begun in this frame is also updated
  // or ended in it: one starting at 0 is triggered in the first step and updated with about 0.033
  // s.
  void Step(float dt, GameObject* actor) {
    time += dt;
    while (next < items.size() && items[next].start <= time) {
      const Item& it = items[next++];
      it.target->PlayTrigger(actor);
      if (it.action) running.push_back(&it);
    }
    std::size_t kept = 0;
    for (const Item* it : running) {
      if (it->end <= time) {
        it->target->PlayEnd(actor);
      } else {
        it->target->PlayUpdate(actor, time - it->start, dt);
        // Compacts in place: kept never passes the element being read, so no unread entry is
        // overwritten.
        running[kept++] = it;
      }
    }
    running.resize(kept);
  }
};

void BM_CutsceneAgainstSortedWalk(benchmark::State& state) {
  World w;
  GameObject* actor = w.cutscene->gameObject();
  SortedWalk walk(*w.cutscene);
  bench::Clock::duration cutsceneTime{}, walkTime{};
  long cutsceneAllocs = 0, cutsceneFrames = 0;
  long cutsceneCalls = 0, walkCalls = 0;
  for (auto _ : state) {
    w.cutscene->Stop();
    w.cutscene->Play();
    // Zeroed after Stop and Play, so that only calls made while advancing are counted.
    g_calls = 0;
    const long before = bench::AllocationCount();
    bench::TimeBatch(cutsceneTime, kFrames, [&] {
      w.cutscene->Advance(kFrame);
      return g_calls;
    });
    cutsceneAllocs += bench::AllocationCount() - before;
    cutsceneFrames += kFrames;
    cutsceneCalls = g_calls;

    walk.Restart();
    g_calls = 0;
    bench::TimeBatch(walkTime, kFrames, [&] {
      walk.Step(kFrame, actor);
      return g_calls;
    });
    walkCalls = g_calls;
  }
  state.counters["ratio"] = bench::Ratio(cutsceneTime, walkTime);
  state.counters["allocs_per_frame"] = static_cast<double>(cutsceneAllocs) / static_cast<double>(cutsceneFrames);
  // Compares the totals of the last iteration only, not the order of the calls.
  state.counters["calls_equal"] = cutsceneCalls == walkCalls ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_CutsceneAgainstSortedWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
