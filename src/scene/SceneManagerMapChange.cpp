// The map objects of the scene-change table: gates and scenery switched between named states,
// one-shot restarts, the map's music, walk-map doors, clickable gears and the objects added when a
// map is entered. The server decides the states; nothing here remembers them.

#include <string>

#include "engine/anim/Animation.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "resource/ResourceManager.h"
#include "scene/SceneChangeConfig.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"
#include "walkmap/BattleMapSupport.h"

namespace {

constexpr std::string_view kTemplateExtension = ".prefab";

// Null means that the map has no usable row. Callers keep the returned pointer in a local while
// they use an event tab, because the tab lies inside the row.
std::shared_ptr<SceneChangeTab> RowOf(int32_t mapId) {
  const std::shared_ptr<SceneChangeConfig>& table = SceneChangeConfig::Instance;
  return table ? table->GetTab(mapId) : nullptr;
}

// The preload's instance name: the path's last component without the template extension.
std::string PreloadName(const std::string& path) {
  // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole path is kept.
  // "a/b/Gate.prefab" becomes "Gate".
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (std::size_t at; (at = name.find(kTemplateExtension)) != std::string::npos;) name.erase(at, kTemplateExtension.size());
  return name;
}

}  // namespace

void SceneManager::MapChange(const std::string& obj, const std::string& state, bool atOnce) {
  engine::GameObject* go = engine::GameObject::Find(obj);
  if (!go) return;
  auto* clips = go->GetComponent<engine::Animation>();
  // The object decides what a state name means: with an Animation it is a clip, without one it is
  // the name of a direct child.
  if (!clips) {
    engine::Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      engine::GameObject* child = t->GetChild(i)->gameObject();
      // Exactly the children with the state's name stay active, so a name that matches none hides
      // them all.
      child->SetActive(child->name() == state);
    }
    return;
  }
  // An unknown clip name leaves the current pose alone.
  if (!(*clips)[state]) return;
  clips->Play(state);
  // Set after the play, which rewinds: at once means the end pose shows now.
  engine::AnimState* clip = (*clips)[state];
  clip->time = atOnce ? clip->length() : 0;
  clip->speed = 1;
  // The last pose must hold after the clip ends, since it represents the state.
  clip->wrapMode = engine::WrapMode::ClampForever;
}

void SceneManager::MapChangeOnce(const std::string& obj) {
  engine::GameObject* go = engine::GameObject::Find(obj);
  if (!go) return;
  engine::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    engine::GameObject* child = t->GetChild(i)->gameObject();
    // Off and on again restarts whatever begins when an object is enabled. A child that was
    // inactive before ends up active too.
    child->SetActive(false);
    child->SetActive(true);
  }
}

void SceneManager::OnMapChange(int32_t id, int32_t value, bool atOnce) {
  const std::shared_ptr<SceneChangeTab> row = RowOf(MapId);
  const SceneChangeEventTab* ev = row ? row->SceneTabs.Find(id) : nullptr;
  if (!ev) return;
  const std::string* state = ev->State(value);
  switch (ev->EventType) {
    case SceneChangeEventType::SceneChange:
      // A value without a state still reaches MapChange, with an empty name; music, doors and
      // gears skip such a value instead.
      MapChange(ev->ObjPath, state ? *state : std::string(), atOnce);
      break;
    case SceneChangeEventType::SceneChangeOnce:
      // A restart has no lasting state to restore, so it is left out when the change is applied at
      // once.
      if (!atOnce) MapChangeOnce(ev->ObjPath);
      break;
    case SceneChangeEventType::Music:
      if (state) ScenePorts::Sound().PlayMusic(*state);
      break;
    default:
      break;
  }
}

void SceneManager::OnDoorChange(int32_t id, int32_t value, bool atOnece) {
  ++DoorChanges;
  // The walk map is told first and needs no table row, so passage changes even for a door with no
  // scenery. Only the value 1 opens it.
  if (const auto& walk = BattleMapSupport::Instance()) walk->SetDoor(id, value == 1);
  const std::shared_ptr<SceneChangeTab> row = RowOf(MapId);
  const SceneChangeEventTab* door = row ? row->DoorTabs.Find(id) : nullptr;
  if (const std::string* state = door ? door->State(value) : nullptr) MapChange(door->ObjPath, *state, atOnece);
}

bool SceneManager::GetDoorState(int32_t id) const {
  const auto& walk = BattleMapSupport::Instance();
  return walk && walk->GetDoor(id);
}

void SceneManager::OnGearChange(int32_t id, int32_t value, bool atOnece) {
  const std::shared_ptr<SceneChangeTab> row = RowOf(MapId);
  const SceneChangeEventTab* gear = row ? row->GearTabs.Find(id) : nullptr;
  if (!gear) return;
  // Only gears found in the current map's row are counted, whereas DoorChanges counts each call.
  ++GearChanges;
  if (const std::string* state = gear->State(value)) MapChange(gear->ObjPath, *state, atOnece);
  engine::GameObject* go = engine::GameObject::Find(gear->ObjPath);
  // The box is switched only on objects registered as gears, which InitMapChange does when the map
  // is entered.
  if (!go || !ScenePorts::Gears().HasGear(*go)) return;
  if (auto* box = go->GetComponent<engine::BoxCollider>()) box->set_enabled(value == 1);
}

void SceneManager::OnGearClick(int32_t id, int32_t anim) {
  (void)anim;
  const std::shared_ptr<SceneChangeTab> row = RowOf(MapId);
  const SceneChangeEventTab* gear = row ? row->GearTabs.Find(id) : nullptr;
  // A click plays the third state name, so a gear with fewer than three names does not react.
  if (gear && gear->StateName.size() > 2) MapChange(gear->ObjPath, gear->StateName[2], false);
}

void SceneManager::InitMapChange() {
  const std::shared_ptr<SceneChangeTab> row = RowOf(MapId);
  if (!row) return;
  ResourceManager* res = ResourceManager::Instance.get();
  // Preloads come before the gears because a gear's object is looked up by path and may be part of
  // what is instantiated here.
  for (const SceneChangeEventTab& preload : row->PreloadTabs) {
    std::string path = preload.ObjPath;
    for (char& c : path)
      if (c == '\\') c = '/';
    // This has to follow the slash conversion, as PreloadName splits on forward slashes only.
    const std::string name = PreloadName(path);
    // An object that already has this name is kept, so entering the map again does not add a
    // second copy.
    if (engine::GameObject::Find(name) || !res) continue;
    auto* original = dynamic_cast<engine::GameObject*>(res->LoadNow(path));
    if (!original) continue;
    engine::GameObject* copy = engine::Instantiate(original);
    // The copy takes the name searched for above; without it the duplicate test would not find it.
    copy->set_name(name);
  }
  for (const SceneChangeEventTab& gear : row->GearTabs) {
    engine::GameObject* go = engine::GameObject::Find(gear.ObjPath);
    if (!go) continue;
    ScenePorts::Gears().AddGear(*go, gear.Id);
    // The first state name is the starting state, shown in its end pose without playing.
    if (!gear.StateName.empty()) MapChange(gear.ObjPath, gear.StateName[0], true);
  }
}
