/*
 * Plays cutscenes built of recording items and compares the log of their calls with the expected
 * order, frame and actor. The fixture hangs items under tracks, tracks under groups and groups
 * under the cutscene's object; after Play, each step of the player moves the play head, and the
 * items write to one shared log as it passes them. Messages logged as errors are collected apart
 * from the calls. Later tests cover stopping, skipping, reverting, items that throw, loading from
 * a bundle and the audio preload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "engine/timeline/TimelineTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

// What the items were called with, frame by frame.
struct Call {
  // Value of g_frame at the call: 1 for the first step after SetUp, 0 for a call made before any
  // step.
  int frame;
  std::string what;  // "<item> Trigger", "<item> UpdateTime", "<item> End", "finished"
  // The play head at the call, -1 for an item without a cutscene, or plain 0 where the recorder
  // does not note the time.
  float runningTime;
  // Stays null for global items, whose calls carry no actor.
  GameObject* actor = nullptr;
};
// Points at the running test's log between SetUp and TearDown. It is global because items are
// created by the engine, some of them from a bundle, and cannot be handed a pointer to the
// fixture.
std::vector<Call>* g_calls = nullptr;
int g_frame = 0;

// Throws from the named call when asked.
struct Faults {
  // Name of the call that should fail; empty matches none of them, so an item works normally by
  // default.
  std::string throwIn;
  void Maybe(const char* call) const {
    if (throwIn == call) throw std::runtime_error(std::string("broken ") + call);
  }
};

void Note(const TimelineItem& item, const char* call, GameObject* actor = nullptr) {
  Cutscene* c = item.cutscene();
  g_calls->push_back({g_frame, item.name() + " " + call, c ? c->runningTime() : -1, actor});
}

class RecordingAction : public GlobalAction {
  MM_OBJECT(RecordingAction, GlobalAction)
 public:
  Faults faults;
  std::vector<RevertRecord> toRecord;
  int reverted = 0;
  // Noting comes before the fault, so a call that throws is still in the log and can be counted.
  void Trigger() override { Note(*this, "Trigger"), faults.Maybe("Trigger"); }
  void UpdateTime(float, float) override { Note(*this, "UpdateTime"), faults.Maybe("UpdateTime"); }
  void End() override { Note(*this, "End"), faults.Maybe("End"); }
  // Copies the records out and keeps its own list, so the same item can be played again.
  void RecordRevert(std::vector<RevertRecord>& out) override {
    for (const RevertRecord& r : toRecord) out.push_back(r);
  }
};

class RecordingEvent : public ActorEvent {
  MM_OBJECT(RecordingEvent, ActorEvent)
 public:
  void Trigger(GameObject* actor) override { Note(*this, "Trigger", actor); }
};

class RecordingActorAction : public ActorAction {
  MM_OBJECT(RecordingActorAction, ActorAction)
 public:
  void Trigger(GameObject* actor) override { Note(*this, "Trigger", actor); }
  void End(GameObject* actor) override { Note(*this, "End", actor); }
};

// An item that notes its preload and save calls.
class PreloadItem : public ActorEvent {
  MM_OBJECT(PreloadItem, ActorEvent)
 public:
  void PreLoadRes() override { g_calls->push_back({g_frame, name() + " PreLoadRes", 0}); }
  void lastSaveRes(bool forceSave) override {
    g_calls->push_back({g_frame, name() + (forceSave ? " lastSaveRes(true)" : " lastSaveRes(false)"), 0});
  }
};

// A track of the game's own, derived from the actor-item track.
class DerivedItemTrack : public ActorItemTrack {
  MM_OBJECT(DerivedItemTrack, ActorItemTrack)
 public:
  DerivedItemTrack() = default;
};

class CutsceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTimelineTypes();
    RegisterAssetTypes();
    // The static's initializer runs in the first SetUp of the process, so these types are declared
    // once, while the two registrations above are called again for each test.
    static bool declared = [] {
      Reflect<RecordingAction>();
      Reflect<RecordingEvent>();
      Reflect<RecordingActorAction>();
      Reflect<PreloadItem>();
      Reflect<DerivedItemTrack>();
      return true;
    }();
    (void)declared;
    g_calls = &calls;
    g_frame = 0;
    // Failures caught by the engine reach the test as log messages; tests that expect none check
    // that this list stays empty.
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType t) {
      if (t == LogType::Error || t == LogType::Exception) errors.push_back(m);
    };
    root = GameObject::Create("Intro");
    cutscene = root->AddComponent<Cutscene>();
    // Captures nothing and goes through g_calls, so "finished" lands in the same log as the item
    // calls and can be ordered against them.
    cutscene->finished += [](Cutscene* sender, const CutsceneEventArgs&) {
      g_calls->push_back({g_frame, "finished", sender->runningTime()});
    };
  }
  // The log dies with the fixture, so the global pointer must not outlive it.
  void TearDown() override { g_calls = nullptr; }

  // A child object of `parent` named `name` with a component T.
  template <class T>
  T* Child(GameObject* parent, const char* name) {
    // The object is parented before the component is added, so T is already in its place in the
    // hierarchy when it is created.
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    return go->AddComponent<T>();
  }
  // Returns the track's object rather than the track, since that is what Child needs as the parent
  // of the items.
  template <class Track>
  GameObject* TrackIn(TrackGroup* group, const char* name) {
    return Child<Track>(group->gameObject(), name)->gameObject();
  }

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      // Counted up before the step, so calls made inside Step carry the number of that step.
      ++g_frame;
      player.Step(dt);
    }
  }
  // Returns copies in call order, so a result stays valid while later frames append to the log.
  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  // Members are built in this order: player takes a reference to engine, so engine has to come
  // first and is destroyed after it.
  Engine engine;
  Player player{engine};
  std::vector<Call> calls;
  std::vector<std::string> errors;
  GameObject* root = nullptr;
  Cutscene* cutscene = nullptr;
};

TEST_F(CutsceneTest, ActionsAndEventsFollowThePlayHeadInGameTime) {
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  auto* action = Child<RecordingAction>(TrackIn<GlobalItemTrack>(global, "Items"), "Fade");
  action->firetime = 1.0f;
  action->duration = 0.5f;
  GameObject* hero = GameObject::Create("Hero");
  auto* heroGroup = Child<ActorTrackGroup>(root, "HeroGroup");
  heroGroup->actor = hero;
  Child<RecordingEvent>(TrackIn<ActorItemTrack>(heroGroup, "Events"), "Wave")->firetime = 2.0f;
  cutscene->duration = 2.0f;

  // Entry 0 stands for the time before the first step, which makes an index into this list equal
  // to g_frame.
  std::vector<float> timeAt{0};  // the play head after each frame
  cutscene->Play();
  EXPECT_EQ(cutscene->state(), CutsceneState::Playing);
  // The cutscene needs about 60 frames; the limit of 90 ends the loop even if "finished" never
  // comes.
  for (int i = 0; i < 90 && Of("finished").empty(); ++i) {
    Frames(1);
    timeAt.push_back(cutscene->runningTime());
  }
  // Expected frames are read from the observed play head instead of computed as 30 * t, because
  // sums of 1/30 may land just below or above a fire time.
  auto firstFrameFrom = [&](float t) {
    for (std::size_t f = 1; f < timeAt.size(); ++f)
      if (timeAt[f] >= t) return static_cast<int>(f);
    return -1;
  };

  ASSERT_EQ(Of("Fade Trigger").size(), 1u);
  const int trigger = Of("Fade Trigger")[0].frame;
  EXPECT_EQ(trigger, firstFrameFrom(1.0f));
  ASSERT_EQ(Of("Fade End").size(), 1u);
  const int end = Of("Fade End")[0].frame;
  EXPECT_EQ(end, firstFrameFrom(1.5f));
  std::vector<Call> updates = Of("Fade UpdateTime");
  // UpdateTime runs from the trigger's frame up to the one before End: a trigger in frame 30 and
  // an end in frame 45 give 15 updates, in frames 30 to 44.
  ASSERT_EQ(static_cast<int>(updates.size()), end - trigger);
  for (std::size_t k = 0; k < updates.size(); ++k) EXPECT_EQ(updates[k].frame, trigger + static_cast<int>(k));

  ASSERT_EQ(Of("Wave Trigger").size(), 1u);
  EXPECT_EQ(Of("Wave Trigger")[0].frame, firstFrameFrom(2.0f));
  EXPECT_EQ(Of("Wave Trigger")[0].actor, hero);
  ASSERT_EQ(Of("finished").size(), 1u);
  // The event sits exactly at the cutscene's end. It fires in the step that reaches 2 s, and
  // "finished" follows one step later, so a last event is not lost.
  EXPECT_EQ(Of("finished")[0].frame, Of("Wave Trigger")[0].frame + 1);
  EXPECT_EQ(cutscene->state(), CutsceneState::Inactive);

  // A count of the whole log, so a late call of whatever kind would show.
  std::size_t before = calls.size();
  Frames(30);
  EXPECT_EQ(calls.size(), before) << "a finished cutscene calls nothing more";
  EXPECT_TRUE(errors.empty());
}

TEST_F(CutsceneTest, StopEndsTheRunningActionOnceAndRaisesNoFinished) {
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  auto* action = Child<RecordingAction>(TrackIn<GlobalItemTrack>(global, "Items"), "Fade");
  action->firetime = 1.0f;
  action->duration = 0.5f;
  cutscene->duration = 2.0f;
  cutscene->Play();
  Frames(36);  // 1.2 s: inside the action
  ASSERT_EQ(Of("Fade Trigger").size(), 1u);
  ASSERT_TRUE(Of("Fade End").empty());
  // Stop calls End itself: the count is checked before another frame is stepped.
  cutscene->Stop();
  EXPECT_EQ(Of("Fade End").size(), 1u);
  EXPECT_EQ(cutscene->state(), CutsceneState::Inactive);
  EXPECT_EQ(cutscene->runningTime(), 0);
  // 2 more seconds would carry a play that had not stopped from 1.2 s past its end at 2 s.
  Frames(60);
  EXPECT_EQ(Of("Fade End").size(), 1u);
  EXPECT_TRUE(Of("finished").empty());
}

TEST_F(CutsceneTest, ALongFrameStillTriggersWhatItJumpsOver) {
  Player longFrames(engine, PlayerConfig{1.0, 0.02});  // the 0.3333 clamp would cut a 0.9 s frame
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  auto* action = Child<RecordingAction>(TrackIn<GlobalItemTrack>(global, "Items"), "Fade");
  action->firetime = 1.0f;
  action->duration = 0.5f;
  // No actor is assigned to this group, yet its event is still expected to fire once.
  auto* heroGroup = Child<ActorTrackGroup>(root, "HeroGroup");
  Child<RecordingEvent>(TrackIn<ActorItemTrack>(heroGroup, "Events"), "Wave")->firetime = 2.0f;
  cutscene->duration = 2.0f;
  cutscene->Play();

  // Does the work of Frames(1, 0.9) for the second player; Frames itself steps the fixture's own
  // player.
  auto longFrame = [&] {
    ++g_frame;
    longFrames.Step(0.9);
  };
  longFrame();  // 0.9
  EXPECT_TRUE(calls.empty());
  // The head jumps from 0.9 to 1.8, past the start at 1.0 and the end at 1.5. Both calls come in
  // this one step, in order, and no frame is left for an UpdateTime.
  longFrame();  // 1.8: over the whole action
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "Fade Trigger");
  EXPECT_EQ(calls[1].what, "Fade End");
  EXPECT_EQ(calls[1].frame, 2);
  // This step also passes the cutscene's end at 2.0; "finished" is counted after the step that
  // follows.
  longFrame();  // 2.7: over the event
  ASSERT_EQ(Of("Wave Trigger").size(), 1u);
  EXPECT_EQ(Of("Wave Trigger")[0].frame, 3);
  longFrame();
  EXPECT_EQ(Of("Wave Trigger").size(), 1u);
  EXPECT_EQ(Of("finished").size(), 1u);
  EXPECT_TRUE(Of("Fade UpdateTime").empty());
}

TEST_F(CutsceneTest, PreloadWalkVisitsOnlyAudioAndActorItemTracksInOrder) {
  auto* first = Child<GlobalTrackGroup>(root, "First");
  GameObject* audio = TrackIn<AudioTrack>(first, "Audio");
  Child<PreloadItem>(audio, "a1");
  Child<PreloadItem>(audio, "a2");
  Child<PreloadItem>(TrackIn<GlobalItemTrack>(first, "Global"), "g1");
  auto* second = Child<ActorTrackGroup>(root, "Second");
  // d1 is missing from the expected list although its track derives from ActorItemTrack: the walk
  // goes by the exact track type. g1 and s1 are left out because of their track types too.
  Child<PreloadItem>(TrackIn<DerivedItemTrack>(second, "Derived"), "d1");
  Child<PreloadItem>(TrackIn<ActorItemTrack>(second, "Actor"), "b1");
  Child<PreloadItem>(TrackIn<ShotTrack>(second, "Shots"), "s1");

  // Neither walk needs a Play before it, and CallLastSaveRes passes false for forceSave.
  cutscene->callPreLoadRes();
  cutscene->CallLastSaveRes();
  std::vector<std::string> seen;
  for (const Call& c : calls) seen.push_back(c.what);
  // Order follows the hierarchy: the first group's a1 and a2, then the second group's b1. The save
  // walk repeats the same order.
  EXPECT_EQ(seen, (std::vector<std::string>{"a1 PreLoadRes", "a2 PreLoadRes", "b1 PreLoadRes", "a1 lastSaveRes(false)",
                                            "a2 lastSaveRes(false)", "b1 lastSaveRes(false)"}));
}

TEST_F(CutsceneTest, AnItemThatThrowsIsReportedAndThePlayGoesOn) {
  for (const char* call : {"Trigger", "UpdateTime", "End"}) {
    SCOPED_TRACE(call);
    calls.clear();
    errors.clear();
    // Each round plays a scene of its own, so nothing a failing play leaves behind reaches the
    // next; the fixture's cutscene stays idle here.
    GameObject* scene = GameObject::Create("Scene");
    auto* c = scene->AddComponent<Cutscene>();
    c->duration = 1.0f;
    c->finished += [](Cutscene*, const CutsceneEventArgs&) { g_calls->push_back({g_frame, "finished", 0}); };
    auto* global = Child<GlobalTrackGroup>(scene, "Global");
    GameObject* track = TrackIn<GlobalItemTrack>(global, "Items");
    auto* broken = Child<RecordingAction>(track, "Broken");
    broken->firetime = 0.1f;
    broken->duration = 0.2f;
    broken->faults.throwIn = call;
    // Runs from 0.5 to 0.6 s, after Broken's 0.1 to 0.3 s, so its calls prove that the play went
    // on after the failure.
    auto* later = Child<RecordingAction>(track, "Later");
    later->firetime = 0.5f;
    later->duration = 0.1f;
    c->Play();
    Frames(45);
    // The throwing call counts once as well: a failed Trigger is not repeated, and End still
    // follows a failed Trigger or UpdateTime.
    EXPECT_EQ(Of("Broken Trigger").size(), 1u);
    EXPECT_EQ(Of("Broken End").size(), 1u);
    EXPECT_EQ(Of("Later Trigger").size(), 1u);
    EXPECT_EQ(Of("Later End").size(), 1u);
    EXPECT_EQ(Of("finished").size(), 1u);
    ASSERT_FALSE(errors.empty());
    // The message names type, object and call, as in "RecordingAction 'Broken' failed in End:
    // broken End". Only the first one is checked; how many follow is left open.
    EXPECT_NE(errors[0].find("RecordingAction 'Broken' failed in " + std::string(call) + ": broken " + call),
              std::string::npos)
        << errors[0];
    // Removed at once, so the next round's frames step no cutscene from this one.
    Object::DestroyImmediate(scene);
  }
}

TEST_F(CutsceneTest, NegativeAndNaNTimesCountAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float firetime, duration;
  };
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  GameObject* track = TrackIn<GlobalItemTrack>(global, "Items");
  // One bad value per row: the first two rows test the fire time, the last two the duration.
  const Case cases[] = {{nan, 0.5f}, {-3, 0.5f}, {0.5f, nan}, {0.5f, -2}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto* a = Child<RecordingAction>(track, ("item" + std::to_string(i)).c_str());
    a->firetime = cases[i].firetime;
    a->duration = cases[i].duration;
  }
  // With its own duration counted as 0, the cutscene is kept going by its items, whose last one
  // ends at 0.5 s.
  cutscene->duration = nan;
  cutscene->Play();
  Frames(1);  // items 0 and 1 start at 0 and run for 0.5 s
  EXPECT_EQ(Of("item0 Trigger").size(), 1u);
  EXPECT_EQ(Of("item1 Trigger").size(), 1u);
  EXPECT_TRUE(Of("item0 End").empty());
  Frames(15);  // past 0.5: items 2 and 3 last no time at all
  for (const char* what : {"item2 Trigger", "item2 End", "item3 Trigger", "item3 End", "item0 End", "item1 End"})
    EXPECT_EQ(Of(what).size(), 1u) << what;
  // Starting and ending at 0.5, such an item is over in the step that crosses that time, so no
  // frame is left to update it.
  EXPECT_TRUE(Of("item2 UpdateTime").empty());
  Frames(1);
  EXPECT_EQ(Of("finished").size(), 1u);
}

TEST_F(CutsceneTest, PauseHoldsThePlayHeadAndSkipFiresTheRest) {
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  GameObject* track = TrackIn<GlobalItemTrack>(global, "Items");
  auto* a = Child<RecordingAction>(track, "A");
  a->firetime = 0.5f;
  a->duration = 1.0f;
  auto* b = Child<RecordingAction>(track, "B");
  b->firetime = 5.0f;
  b->duration = 1.0f;
  cutscene->duration = 10.0f;
  cutscene->Play();
  // 1 s puts the head inside A, which runs from 0.5 to 1.5 s, and well before B.
  Frames(30);
  float held = cutscene->runningTime();
  cutscene->Pause();
  std::size_t before = Of("A UpdateTime").size();
  Frames(30);
  EXPECT_EQ(cutscene->state(), CutsceneState::Paused);
  // Compared exactly, since a held head must not move even by a rounding error.
  EXPECT_EQ(cutscene->runningTime(), held);
  EXPECT_EQ(Of("A UpdateTime").size(), before);
  cutscene->Play();
  Frames(1);
  EXPECT_GT(cutscene->runningTime(), held);

  // Skip carries the head to the end within the call. A is already running and gets just its End;
  // B has not started and gets Trigger and End. "finished" still waits for the next step.
  cutscene->Skip();
  EXPECT_EQ(cutscene->runningTime(), 10.0f);
  for (const char* what : {"A End", "B Trigger", "B End"}) EXPECT_EQ(Of(what).size(), 1u) << what;
  EXPECT_TRUE(Of("finished").empty());
  Frames(1);
  EXPECT_EQ(Of("finished").size(), 1u);
}

TEST_F(CutsceneTest, RevertRecordsApplyWhenAPreviewStops) {
  struct Case {
    bool inGame;
    RevertMode editorMode, runtimeMode;
    int applied;
  };
  // The editor mode decides for a preview and the runtime mode in game. The two differ in every
  // row, so reading the wrong one fails the test.
  const Case cases[] = {{false, RevertMode::Revert, RevertMode::Finalize, 1},
                        {false, RevertMode::Finalize, RevertMode::Revert, 0},
                        {true, RevertMode::Revert, RevertMode::Finalize, 0},
                        {true, RevertMode::Finalize, RevertMode::Revert, 1}};
  auto* global = Child<GlobalTrackGroup>(root, "Global");
  auto* shake = Child<RecordingAction>(TrackIn<GlobalItemTrack>(global, "Items"), "Shake");
  shake->firetime = 0;
  shake->duration = 5;
  for (const Case& c : cases) {
    int applied = 0;
    // Set anew for each round, because the callback refers to that round's local counter.
    shake->toRecord = {{shake, [&applied] { ++applied; }, c.editorMode, c.runtimeMode}};
    cutscene->isRunningInGame = c.inGame;
    cutscene->Play();
    Frames(3);
    // Playing alone applies nothing; the record takes effect in Stop.
    EXPECT_EQ(applied, 0);
    cutscene->Stop();
    EXPECT_EQ(applied, c.applied) << "in game " << c.inGame;
  }
  // A record whose target is gone is skipped.
  int applied = 0;
  GameObject* gone = GameObject::Create("Gone");
  // Both modes are Revert, so the missing target is the one thing that can keep the callback from
  // running, whatever isRunningInGame was left at.
  shake->toRecord = {{gone, [&applied] { ++applied; }, RevertMode::Revert, RevertMode::Revert}};
  cutscene->Play();
  Object::DestroyImmediate(gone);
  cutscene->Stop();
  EXPECT_EQ(applied, 0);
}

TEST_F(CutsceneTest, ACutsceneTemplateInABundleCarriesItsItemsFields) {
  // HeroGroup names its actor by object, Walk runs from 0.25 to 0.75 s, and Theme from 1 to 3 s,
  // which is longer than the cutscene's own 1.5 s.
  const char* prefab = R"({
    "name": "Intro",
    "components": [{"type": "Cutscene", "fields": {"duration": 1.5}}],
    "children": [
      {"name": "Hero"},
      {"name": "HeroGroup", "components": [{"type": "ActorTrackGroup", "fields": {"actor": {"obj": "Hero"}}}],
       "children": [{"name": "Acts", "components": [{"type": "ActorItemTrack"}],
         "children": [{"name": "Walk", "components": [{"type": "RecordingActorAction",
                                                       "fields": {"firetime": 0.25, "duration": 0.5}}]}]}]},
      {"name": "Sound", "components": [{"type": "GlobalTrackGroup"}],
       "children": [{"name": "Music", "components": [{"type": "AudioTrack"}],
         "children": [{"name": "Theme", "components": [{"type": "AudioItem",
                                                        "fields": {"firetime": 1, "duration": 2, "audioPath": "Sound/theme.ogg"}}]}]}]}
    ]})";
  BundleWriter w("cutscene/intro.bytes");
  w.AddAsset("Cutscene/Intro.prefab", prefab);
  std::string error;
  std::vector<uint8_t> bytes = w.Build(error);
  ASSERT_TRUE(error.empty()) << error;
  Bundle* bundle = Bundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  // Added as Cutscene/Intro.prefab and found as "intro": folder, extension and letter case are not
  // needed for the lookup.
  auto* asset = bundle->LoadAsset<GameObject>("intro");
  ASSERT_NE(asset, nullptr);
  GameObject* intro = Instantiate(asset);
  auto* c = intro->GetComponent<Cutscene>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->duration, 1.5f);
  auto* group = intro->transform()->Find("HeroGroup")->gameObject()->GetComponent<ActorTrackGroup>();
  ASSERT_NE(group, nullptr);
  GameObject* hero = intro->transform()->Find("Hero")->gameObject();
  // The actor is compared with the Hero under the copy; a reference still aimed at the template's
  // Hero would fail here.
  EXPECT_EQ(group->actor.get(), hero) << "the reference points into the copy";
  auto theme = intro->GetComponentsInChildren<AudioItem>();
  ASSERT_EQ(theme.size(), 1u);
  EXPECT_EQ(theme[0]->audioPath, "Sound/theme.ogg");
  EXPECT_FLOAT_EQ(theme[0]->firetime, 1.0f);
  EXPECT_FLOAT_EQ(theme[0]->duration, 2.0f);

  c->Play();
  // 1.5 s takes the head past Walk and up to the cutscene's own duration, while Theme has half a
  // second behind it.
  Frames(45);
  ASSERT_EQ(Of("Walk Trigger").size(), 1u);
  EXPECT_EQ(Of("Walk Trigger")[0].actor, hero);
  EXPECT_GE(Of("Walk Trigger")[0].runningTime, 0.25f);
  EXPECT_EQ(Of("Walk End").size(), 1u);
  EXPECT_EQ(c->state(), CutsceneState::Playing) << "the theme plays until 3 s";
  // 95 frames in all are about 3.17 s, past the end of Theme.
  Frames(50);
  EXPECT_EQ(c->state(), CutsceneState::Inactive);
  // The message is evaluated only if the expectation fails, so an empty list is not indexed.
  EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace

namespace {

// The game's clip loader as the audio items' preload reaches it: it hands back what it was given.
struct HandingLoader : AudioItemLoader {
  // An Object rather than an AudioClip, so that a test can also hand back something of the wrong
  // type.
  Object* answer = nullptr;
  std::vector<std::string> asked;
  // Answers inside the call, so the clip is set by the time the preload walk returns.
  void Load(AudioItem& item) override {
    asked.push_back(item.audioPath);
    item.SetLoadedClip(answer);
  }
};

TEST_F(CutsceneTest, AGroupOfSeveralActorsCallsEachItemOncePerActor) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* group = Child<MultiActorTrackGroup>(root, "Crowd");
  // The empty entry stands between two real ones, so the calls must go on past it and not stop
  // there.
  group->actors = {Ref<GameObject>(a), Ref<GameObject>(), Ref<GameObject>(b)};
  Child<RecordingEvent>(TrackIn<ActorItemTrack>(group, "Events"), "Bow")->firetime = 0.1f;
  // actorObject() stands for the whole group with its first actor.
  EXPECT_EQ(group->actorObject(), a);
  cutscene->duration = 0.2f;
  cutscene->Play();
  // A third of a second, past both the event at 0.1 s and the cutscene's end at 0.2 s.
  Frames(10);
  std::vector<Call> bows = Of("Bow Trigger");
  ASSERT_EQ(bows.size(), 2u) << "the empty entry is skipped";
  EXPECT_EQ(bows[0].actor, a);
  EXPECT_EQ(bows[1].actor, b);
}

TEST_F(CutsceneTest, TheAudioItemsPreloadHandsItsClipToTheGamesLoader) {
  HandingLoader loader;
  AudioItemLoader::Set(&loader);
  auto* music = Child<GlobalTrackGroup>(root, "Music");
  GameObject* tracks = TrackIn<AudioTrack>(music, "Themes");
  auto* theme = Child<AudioItem>(tracks, "Theme");
  theme->audioPath = "Sound/theme.ogg";
  auto* silent = Child<AudioItem>(tracks, "Silent");
  // The source sits on the item's own object, which is where the loaded clip is expected to
  // arrive.
  AudioSource* source = theme->gameObject()->AddComponent<AudioSource>();
  auto* clip = Object::New<AudioClip>();
  loader.answer = clip;
  cutscene->callPreLoadRes();
  EXPECT_EQ(loader.asked, (std::vector<std::string>{"Sound/theme.ogg"})) << "an item without a path asks nothing";
  EXPECT_EQ(source->clip(), clip);
  (void)silent;
  // An asset that is no clip clears it.
  loader.answer = GameObject::Create("not a clip");
  // The first walk left a clip on the source, so null afterwards means it was cleared and not that
  // it was never set.
  cutscene->callPreLoadRes();
  EXPECT_EQ(source->clip(), nullptr);
  // The loader is a local of this test but was registered through a static function, so it is
  // taken out before it goes out of scope.
  AudioItemLoader::Set(nullptr);
}

}  // namespace
