/*
 * Exercises how a map's table row turns numbered server states into visible changes on scene
 * objects. The first tests parse, write, copy and reload rows of five tab-separated columns: id,
 * scene events, doors, gears and preloads. The later ones build objects whose names match the row,
 * send a state through the scene manager and look at the children, clips, colliders or music. The
 * fixture loads the row, installs the gear and sound fakes and selects the map, and a test changes
 * the map id to see what happens without a row.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "scene/SceneChangeConfig.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "walkmap/BattleMapSupport.h"

using scenetest::SceneTest;

namespace {

// The row of map 1002: a gate of two states, door 5, gear 6 of three states and a preload written
// with backslashes.
constexpr const char* kRow =
    "1002\t1|1|Gate01|close;open,2|2|Fx|,3|3|Music|calm;battle\t5|0|Door05|close;open\t6|0|Gear06|idle;ready;spin\t"
    "7|4|Prefab\\Scene\\Torch.prefab|";

// A gear component as the gameplay's: its box collider starts off.
struct Gears : ISceneGears {
  // Switching the collider off here means that a box found enabled later was enabled by a gear
  // state, not left on from creation.
  void AddGear(engine::GameObject& go, int32_t gearId) override {
    ids[go.name()] = gearId;
    if (auto* box = go.GetComponent<engine::BoxCollider>()) box->set_enabled(false);
  }
  // Gears are told apart by object name, so two objects of one name would count as a single gear
  // in this fake.
  bool HasGear(engine::GameObject& go) override { return ids.count(go.name()) > 0; }
  std::map<std::string, int32_t> ids;
};

struct Music : ISceneSound {
  void PlayMusic(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

// An object with children named after its states.
engine::GameObject* Switched(const std::string& name, std::initializer_list<const char*> children) {
  // The children are created in list order, so child i stands for state i as long as the list
  // follows the order of the row's states.
  engine::GameObject* go = engine::GameObject::Create(name);
  for (const char* child : children) engine::GameObject::Create(child)->transform()->SetParent(go->transform(), false);
  return go;
}

// Reads the child's own flag, which a hidden parent does not change; i must be a valid child
// index.
bool ChildActive(engine::GameObject* go, int i) { return go->transform()->GetChild(i)->gameObject()->activeSelf(); }

}  // namespace

// Holds the loaded table and the two fakes for each test; the fakes have to outlive their use
// through the ports.
class SceneMapChangeTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    table = NewConfigInstance<SceneChangeConfig>();
    // The title line comes first because the loader skips it, and the row ends in CRLF as in a
    // saved file.
    table->LoadConfig(std::string(SceneChangeConfig::kTitleLine) + "\r\n" + kRow + "\r\n");
    ScenePorts::SetGears(&gears);
    ScenePorts::SetSound(&music);
    // The map id picks the row, so ids such as door 5 or gear 6 are looked up within row 1002.
    sm->MapId = 1002;
  }
  void TearDown() override {
    // The ports hold plain pointers to members of this fixture, so they are cleared before those
    // members are destroyed.
    ScenePorts::SetGears(nullptr);
    ScenePorts::SetSound(nullptr);
    SceneTest::TearDown();
  }
  std::shared_ptr<SceneChangeConfig> table;
  Gears gears;
  Music music;
};

TEST_F(SceneMapChangeTest, EventsNeedFourFieldsAndIntegersAndAnEmptyFourthFieldHasNoStates) {
  SceneChangeEventTab ev;
  // The trailing bar makes the fourth field present but empty; without the bar the same text has
  // three fields and is refused below.
  ASSERT_TRUE(ev.LoadFormString("3|1|Gate|"));
  EXPECT_EQ(ev.Id, 3);
  EXPECT_EQ(ev.EventType, SceneChangeEventType::SceneChange);
  EXPECT_EQ(ev.ObjPath, "Gate");
  EXPECT_TRUE(ev.StateName.empty());
  EXPECT_EQ(ev.SaveToString(), "3|1|Gate|");
  for (const char* bad : {"3|1|Gate", "x|1|Gate|a", "3|one|Gate|a", ""}) {
    // A fresh event for each bad text keeps values of an earlier parse out of the result.
    SceneChangeEventTab other;
    EXPECT_FALSE(other.LoadFormString(bad)) << bad;
  }
  ASSERT_TRUE(ev.LoadFormString("4|3|Music|calm;battle"));
  EXPECT_EQ(ev.StateName, (std::vector<std::string>{"calm", "battle"}));
}

TEST_F(SceneMapChangeTest, ARowWrittenBySaveToStringReadsBackTheSameAndCopiesAreDeep) {
  const std::shared_ptr<SceneChangeTab> row = table->GetTab(1002);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->SceneTabs.size(), 3u);
  // The table keeps backslashes as written; turning them into forward slashes is left to the
  // loading of the preload.
  EXPECT_EQ(row->PreloadTabs.Find(7)->ObjPath, "Prefab\\Scene\\Torch.prefab");
  SceneChangeTab again;
  ASSERT_TRUE(again.LoadFromTextSceneChange(row->SaveToString()));
  EXPECT_TRUE(again.Same(*row));
  // The text must match character for character, which also fixes the order of events and the
  // empty last field of the preload.
  EXPECT_EQ(again.SaveToString(), kRow);

  std::shared_ptr<SceneChangeTab> copy = row->Clone();
  EXPECT_TRUE(copy->Same(*row));
  // The event is copied out by value, shortened from three states to two and put back, so the
  // clone's stored event is replaced under the same id 6.
  SceneChangeEventTab changed = *copy->GearTabs.Find(6);
  changed.StateName.pop_back();
  copy->GearTabs.Put(changed);
  EXPECT_FALSE(copy->Same(*row));
  EXPECT_EQ(row->GearTabs.Find(6)->StateName.size(), 3u);  // the original kept its states

  // A later event of the same id replaces the earlier one in its place; the order is written.
  SceneChangeTab twice;
  // A row may stop early: this one has just an id and scene events, and the three absent columns
  // come back as three trailing tabs. Event 1 is read as A, then replaced by C while staying ahead
  // of event 2.
  ASSERT_TRUE(twice.LoadFromTextSceneChange("9\t1|1|A|x,2|1|B|y,1|1|C|z"));
  EXPECT_EQ(twice.SaveToString(), "9\t1|1|C|z,2|1|B|y\t\t\t");
}

TEST_F(SceneMapChangeTest, UnreadableRowsAndEventsAreLoggedWithTheRowAndTheRestIsKept) {
  auto t = NewConfigInstance<SceneChangeConfig>();
  // Row "map" fails on its id. In row 8, event 2 has a type that is no integer and event 3 has
  // three fields, while event 1 and the door in the next column are well formed.
  t->LoadConfig(std::string(SceneChangeConfig::kTitleLine) +
                "\r\nmap\t1|1|A|x\r\n8\t1|1|A|x,2|one|B|y,3|1|C\t4|0|D|c;o\r\n");
  // A row with an unreadable id is dropped rather than stored under 0.
  EXPECT_FALSE(t->GetTab(0));
  const std::shared_ptr<SceneChangeTab> row = t->GetTab(8);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->SceneTabs.size(), 1u);
  EXPECT_TRUE(row->SceneTabs.Find(1));
  EXPECT_TRUE(row->DoorTabs.Find(4));
  EXPECT_TRUE(HasError("row id \"map\""));
  EXPECT_TRUE(HasError("row 8, scene event \"2|one|B|y\""));
  EXPECT_TRUE(HasError("row 8, scene event \"3|1|C\""));
}

TEST_F(SceneMapChangeTest, TheToolsWriteATitleLineThatTheGameLoaderAndLoadAllTabBothSkip) {
  // The file lies under the test's own root directory.
  const std::string path = (root / "app" / "SceneChange.txt").string();
  table->configPath = path;
  auto extra = std::make_shared<SceneChangeTab>();
  ASSERT_TRUE(extra->LoadFromTextSceneChange("1001\t\t5|0|Door05|close;open\t\t"));
  // Saving one row writes the whole table: row 1002 from the fixture first, then the added 1001.
  ASSERT_TRUE(table->SaveTab(extra));
  std::stringstream text;
  // Binary mode keeps the CRLF pairs as they are on disk, so the comparison sees the exact bytes.
  text << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), std::string(SceneChangeConfig::kTitleLine) + "\r\n" + kRow + "\r\n1001\t\t5|0|Door05|close;open\t\t\r\n");

  // The game reads the saved file with its first row intact.
  auto game = NewConfigInstance<SceneChangeConfig>();
  game->LoadConfig(text.str());
  ASSERT_TRUE(game->GetTab(1002));
  EXPECT_TRUE(game->GetTab(1002)->Same(*table->GetTab(1002)));
  EXPECT_TRUE(game->GetTab(1001));

  // The tools read it back, and an older file without a title line and with an empty line too.
  auto tools = std::make_shared<SceneChangeConfig>();
  tools->configPath = path;
  ASSERT_TRUE(tools->LoadAllTab());
  EXPECT_EQ(tools->GetAllTab().size(), 2u);
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // loaded. It replaces the earlier file, title line included.
  std::ofstream(path, std::ios::binary) << kRow << "\r\n\r\n";
  auto old = std::make_shared<SceneChangeConfig>();
  old->configPath = path;
  ASSERT_TRUE(old->LoadAllTab());
  // The first line here is data, so the loader must recognise a title line by its content instead
  // of dropping whatever comes first.
  EXPECT_TRUE(old->GetTab(1002));
  EXPECT_TRUE(old->GetTab(0));  // the empty line is an empty row

  // The parent directory does not exist, so reading and writing both fail; each returns false, and
  // the failed write is logged.
  old->configPath = (root / "app" / "missing" / "x.txt").string();
  EXPECT_FALSE(old->LoadAllTab());
  EXPECT_FALSE(old->SaveAllTab());
  EXPECT_TRUE(HasError("cannot write"));
}

TEST_F(SceneMapChangeTest, DoorsFollowTheServerWithOrWithoutARow) {
  // The children follow the row's "close;open", so state 0 is child 0 and state 1 is child 1.
  engine::GameObject* door = Switched("Door05", {"close", "open"});
  sm->MapId = 4040;  // no row
  sm->OnDoorChange(5, 1, false);
  // The door state is remembered even though no row names an object for it.
  EXPECT_TRUE(sm->GetDoorState(5));
  EXPECT_TRUE(ChildActive(door, 0));  // no row: the object is not touched
  // State 2 reads as not open, so a nonzero state is not enough to open a door.
  sm->OnDoorChange(5, 2, false);
  EXPECT_FALSE(sm->GetDoorState(5));
  EXPECT_FALSE(sm->GetDoorState(6));  // never set

  sm->MapId = 1002;
  // With the row back, the same state now also switches the object: "open" is shown and "close"
  // hidden.
  sm->OnDoorChange(5, 1, true);
  EXPECT_TRUE(sm->GetDoorState(5));
  EXPECT_FALSE(ChildActive(door, 0));
  EXPECT_TRUE(ChildActive(door, 1));
}

TEST_F(SceneMapChangeTest, SceneEventsSwitchChildrenRestartEffectsAndSwitchMusic) {
  engine::GameObject* gate = Switched("Gate01", {"close", "open"});
  sm->OnMapChange(1, 1, false);
  EXPECT_FALSE(ChildActive(gate, 0));
  EXPECT_TRUE(ChildActive(gate, 1));
  sm->OnMapChange(1, -1, false);  // no state: every child hidden
  EXPECT_FALSE(ChildActive(gate, 0));
  EXPECT_FALSE(ChildActive(gate, 1));

  // A restart deactivates and activates each child: an effect's OnEnable runs again.
  engine::GameObject* fx = Switched("Fx", {"spark"});
  engine::GameObject* spark = fx->transform()->GetChild(0)->gameObject();
  // The child starts inactive so that a restart shows up as a change to active.
  spark->SetActive(false);
  sm->OnMapChange(2, 0, true);  // at once: nothing
  EXPECT_FALSE(spark->activeSelf());
  sm->OnMapChange(2, 0, false);
  EXPECT_TRUE(spark->activeSelf());

  // State 1 of "calm;battle" plays "battle"; state 2 lies past the end of the two names and plays
  // nothing, hence one entry below.
  sm->OnMapChange(3, 1, false);
  sm->OnMapChange(3, 2, false);
  EXPECT_EQ(music.played, std::vector<std::string>{"battle"});
  sm->OnMapChange(99, 0, false);  // no such event
}

TEST_F(SceneMapChangeTest, AnObjectWithAClipPlayerPlaysTheStateClipFromItsStartOrItsEnd) {
  engine::GameObject* lift = engine::GameObject::Create("Lift");
  auto* clips = lift->AddComponent<engine::Animation>();
  auto* up = engine::Object::New<engine::AnimationClip>();
  up->set_name("up");
  up->set_length(2);
  clips->AddClip(up, "up");
  // MapChange takes an object path and a state name directly, so this needs no table row. Applied
  // at once, the clip jumps to its end: time 2 for a length of 2.
  sm->MapChange("Lift", "up", true);
  // Checked first because the next lines dereference the clip's state.
  ASSERT_TRUE((*clips)["up"]);
  EXPECT_FLOAT_EQ((*clips)["up"]->time, 2);
  // ClampForever holds the last pose and keeps the clip playing after its end.
  EXPECT_EQ((*clips)["up"]->wrapMode, engine::WrapMode::ClampForever);
  EXPECT_TRUE(clips->IsPlaying("up"));
  sm->MapChange("Lift", "down", false);  // no such clip: nothing
  EXPECT_TRUE(clips->IsPlaying("up"));
}

TEST_F(SceneMapChangeTest, GearsAreClickableOnlyInStateOneAndPlayTheirThirdStateWhenClicked) {
  engine::GameObject* gear = Switched("Gear06", {"idle", "ready", "spin"});
  auto* box = gear->AddComponent<engine::BoxCollider>();
  // Init registers the gear through the port, which turns its box off, and then applies the first
  // state.
  sm->InitMapChange();
  EXPECT_EQ(gears.ids["Gear06"], 6);
  EXPECT_FALSE(box->enabled());
  EXPECT_TRUE(ChildActive(gear, 0));  // the first state at once
  sm->OnGearChange(6, 0, false);
  sm->OnGearChange(6, 1, false);
  EXPECT_TRUE(box->enabled());
  EXPECT_TRUE(ChildActive(gear, 1));
  // State 2 takes the gear out of the clickable state again, so the box must go off.
  sm->OnGearChange(6, 2, false);
  EXPECT_FALSE(box->enabled());
  // Going back to state 1 hides "spin" first; otherwise child 2 would still be active from state 2
  // and the click would prove nothing.
  sm->OnGearChange(6, 1, false);
  sm->OnGearClick(6, 0);
  EXPECT_TRUE(ChildActive(gear, 2));
  EXPECT_FALSE(ChildActive(gear, 1));
}

TEST_F(SceneMapChangeTest, PreloadsLoadWithForwardSlashesAndAreAddedOnlyOnce) {
  engine::TemplateBuilder torch("Torch");
  // The template is stored under forward slashes while the row names it with backslashes, so it is
  // found only if the path is converted.
  Single("Prefab/Scene/Torch.prefab", torch.ToText());
  const auto torches = [] {
    int n = 0;
    // The comparison adds 0 or 1, counting root objects whose name is exactly "Torch".
    for (engine::GameObject* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects()) n += go->name() == "Torch";
    return n;
  };
  sm->InitMapChange();
  EXPECT_EQ(torches(), 1);  // named like the template, no copy suffix
  sm->InitMapChange();
  EXPECT_EQ(torches(), 1);
}
