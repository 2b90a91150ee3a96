/*
 * Checks how long per-engine state lives and how modules are registered. The first half makes
 * engines one after another, nested, or not at all, and looks at which values the static handles
 * and the service table return for the current one. The second half registers modules that need
 * one another and reads the order of their steps from a shared event list. Engine lifetimes are
 * set by inner scopes, so a closing brace is often the step under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace {

struct Counter {
  int value = 0;
};

struct Subsystem {
  // The handles are static, but the value behind them belongs to the current engine. Assigning
  // through one therefore needs the right engine to be current.
  static inline engine::PerEngine<engine::Ref<engine::GameObject>> Instance;
  static inline engine::PerEngine<std::shared_ptr<Counter>> Table;
};

TEST(ServiceTableTest, TwoEnginesOneAfterTheOtherShareNoState) {
  {
    engine::Engine first;
    Subsystem::Instance = engine::GameObject::Create("first");
    Subsystem::Table = std::make_shared<Counter>();
    Subsystem::Table->value = 7;
    first.services.Get<Counter>().value = 3;
    EXPECT_EQ(Subsystem::Instance->name(), "first");
  }
  engine::Engine second;
  // The first engine ended with its scope, so the same static handles now read as null and the
  // counter in the services is back at its default 0.
  EXPECT_EQ(Subsystem::Instance.get(), nullptr);
  EXPECT_EQ(Subsystem::Table.get(), nullptr);
  EXPECT_EQ(second.services.Get<Counter>().value, 0);
}

TEST(ServiceTableTest, ANestedEngineHasItsOwnAndTheOuterKeepsItsValues) {
  engine::Engine outer;
  Subsystem::Table = std::make_shared<Counter>();
  {
    engine::Engine inner;
    EXPECT_FALSE(Subsystem::Table);
    // Written while the inner engine is current, so it fills the inner engine's value. Once that
    // scope ends, the handle gives the outer engine's pointer again.
    Subsystem::Table = std::make_shared<Counter>();
  }
  ASSERT_TRUE(Subsystem::Table);
  EXPECT_EQ(&engine::Services::Current(), &outer.services);
}

// A module's run state made from its engine: Find is null until Make, Make makes it once and
// later calls return the same entry, and the next engine starts without it.
struct RunState {
  explicit RunState(engine::Engine& e) : engine(&e) {}
  engine::Engine* engine;
  int steps = 0;
};

TEST(ServiceTableTest, RunStateMadeFromTheEngineIsFoundUntilTheEngineEnds) {
  {
    engine::Engine e;
    EXPECT_EQ(e.services.Find<RunState>(), nullptr);
    // The argument is passed on to RunState's constructor, which stores the engine's address. Find
    // alone never creates an entry, as the null before this shows.
    RunState& made = e.services.Make<RunState>(e);
    EXPECT_EQ(made.engine, &e);
    made.steps = 4;
    // Comparing addresses shows that the second Make built nothing, so the steps set to 4 survive.
    EXPECT_EQ(&e.services.Make<RunState>(e), &made);
    ASSERT_EQ(e.services.Find<RunState>(), &made);
    EXPECT_EQ(e.services.Find<RunState>()->steps, 4);
  }
  engine::Engine next;
  EXPECT_EQ(next.services.Find<RunState>(), nullptr);
}

// Entries end after the engine's objects, the last made first; what one makes while the table
// ends is ended too.
struct Ended {
  static inline std::vector<std::string> names;
};
struct First {
  ~First() { Ended::names.push_back("first"); }
};
struct Third {
  ~Third() { Ended::names.push_back("third"); }
};
struct Second {
  engine::Ref<engine::GameObject> object;
  ~Second() {
    Ended::names.push_back(object.get() ? "second (object alive)" : "second");
    // Runs while the table is being torn down and creates a new entry, which must still be
    // destroyed.
    engine::Services::Current().Get<Third>();
  }
};

TEST(ServiceTableTest, EntriesEndAfterTheObjectsInReverseOrder) {
  Ended::names.clear();
  {
    engine::Engine e;
    e.services.Get<First>();
    e.services.Get<Second>().object = engine::GameObject::Create("held");
  }
  // First was made before Second, so Second ends first. It creates Third, now the newest entry,
  // which ends before First. A plain "second" shows that the held object was already gone.
  EXPECT_EQ(Ended::names, (std::vector<std::string>{"second", "third", "first"}));
}

TEST(ServiceTableTest, OutsideAnyEngineTheThreadHasATableOfItsOwn) {
  // A precondition: an engine left current on this thread would make the next line return that
  // engine's table instead of the thread's own.
  ASSERT_EQ(engine::Engine::Current(), nullptr);
  engine::Services& detached = engine::Services::Current();
  engine::Engine e;
  EXPECT_NE(&engine::Services::Current(), &detached);
}

// ---- modules ----

std::vector<std::string> g_events;

const engine::Module& Base() {
  // The fields are the name, the needed modules, the step run at registration and the step run for
  // an engine. Being a function static, the module keeps one address, which other modules list in
  // their needs.
  static const engine::Module m{"test.base", {}, [] { g_events.push_back("types base"); },
                                [](engine::Engine&) { g_events.push_back("install base"); }};
  return m;
}
const engine::Module& Left() {
  static const engine::Module m{"test.left", {&Base()}, [] { g_events.push_back("types left"); }};
  return m;
}
const engine::Module& Top() {
  static const engine::Module m{"test.top", {&Left(), &Base()}, [] { g_events.push_back("types top"); },
                                [](engine::Engine&) { g_events.push_back("install top"); }};
  return m;
}

TEST(ServiceTableTest, NeedsComeFirstOnceAndEveryEngineGetsTheServices) {
  g_events.clear();
  engine::RegisterModules({&Top()});
  engine::RegisterModules({&Left(), &Top()});  // already there: nothing again
  // Top lists Left before Base, but Left needs Base too, so Base comes first. It is reached by two
  // paths and still runs its step once.
  EXPECT_EQ(g_events, (std::vector<std::string>{"types base", "types left", "types top"}));
  EXPECT_TRUE(engine::IsRegistered(Left()));

  g_events.clear();
  { engine::Engine e; }
  { engine::Engine e; }
  // Left has no engine step, so an engine adds two events, not three, with the needed module ahead
  // of the one that needs it.
  EXPECT_EQ(g_events, (std::vector<std::string>{"install base", "install top", "install base", "install top"}));
}

TEST(ServiceTableTest, AModuleThatNeedsItselfIsRefused) {
  // Not const, because the cycle can be closed only after loopBack exists: loop needs loopBack,
  // which needs loop.
  static engine::Module loop{"test.loop", {}};
  static const engine::Module loopBack{"test.loopback", {&loop}};
  loop.needs = {&loopBack};
  try {
    engine::RegisterModules({&loop});
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("needs itself"), std::string::npos) << e.what();
  }
  // The failed call must leave neither module registered, including the one that was reached
  // through the other.
  EXPECT_FALSE(engine::IsRegistered(loop));
  EXPECT_FALSE(engine::IsRegistered(loopBack));
}

}  // namespace
