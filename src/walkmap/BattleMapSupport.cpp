/*
 * Loads the current map's walk map, fishing data and PvP grid, and answers door, fishing and PvP
 * lookups from them. Loads finish later through callbacks, each carrying the ticket of the call
 * that queued it; a result is applied only if the facade still lives and no newer call has raised
 * that counter. Until then lookups keep answering from the data already held, while doors are
 * cleared at once.
 */
#include "walkmap/BattleMapSupport.h"

#include <utility>

#include "core/LogManager.h"
#include "core/MapConfig.h"
#include "engine/assets/TextAsset.h"
#include "resource/ResourceManager.h"
#include "walkmap/WalkMapPorts.h"

using engine::Vector2;

namespace {

// A text asset's bytes, or null for anything else (a missing resource included).
const engine::Bytes* TextBytes(engine::Object* loaded) {
  // The cast of a null pointer yields null, so a failed load needs no test of its own.
  auto* text = dynamic_cast<engine::TextAsset*>(loaded);
  return text ? &text->bytes() : nullptr;
}

// Queues an uncached load of path; false when the run has no resource manager.
bool LoadAsync(const std::string& path, AsyncLoadCallBack callback) {
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("BattleMapSupport: no resource manager to load \"" + path + "\"");
    return false;
  }
  rm->Load(path, false, engine::Variant(), std::move(callback));
  return true;
}

}  // namespace

BattleMapSupport::BattleMapSupport() {
  heightHits.reserve(HitCapacity);
  castStarts_.reserve(HitCapacity);
  downHits_.reserve(HitCapacity);
  upHits_.reserve(HitCapacity);
}

const std::shared_ptr<BattleMapSupport>& BattleMapSupport::Instance() {
  // The reference is to the engine's slot itself, so a later SetInstance changes what it refers
  // to; copy the pointer to keep an instance. After a null is set, the next call makes a new
  // facade.
  std::shared_ptr<BattleMapSupport>& slot = instance_.value();
  if (!slot) slot = std::make_shared<BattleMapSupport>();
  return slot;
}

void BattleMapSupport::SetInstance(std::shared_ptr<BattleMapSupport> instance) { instance_ = std::move(instance); }

void BattleMapSupport::ChangeScene(int32_t id) {
  // Every change supersedes the loads still running for an earlier one, even a change to a map
  // without a row: the player has left the map they belong to.
  const uint64_t ticket = ++sceneTicket_;
  openDoors_.clear();
  const std::shared_ptr<MapConfig>& maps = MapConfig::Instance.value();
  std::shared_ptr<MapTab> row = maps ? maps->GetTab(id) : nullptr;
  // Only the doors and the ticket have changed here; the walk map and fishing data stay as they
  // were.
  if (!row) return;

  const std::weak_ptr<int> life = life_;
  if (!row->MoveDataPath.empty()) {
    LoadAsync(row->MoveDataPath, AsyncLoadCallBack([this, life, ticket, row](engine::Variant, engine::Object* loaded) {
                // The life test must come first, because sceneTicket_ is read through `this`,
                // which dangles once the facade is destroyed. With two quick changes holding
                // tickets 1 and 2, the completion carrying 1 is dropped.
                if (life.expired() || ticket != sceneTicket_) return;
                const engine::Bytes* bytes = TextBytes(loaded);
                // A malformed file is reported by the walk map, which keeps its previous content.
                if (bytes && CurSceneData->LoadData(*bytes))
                  CurSceneData->FindWayPathLengthSqrt = row->FindPathWayPointLength * row->FindPathWayPointLength;
              }));
  }
  if (row->FishingDataPath.empty()) {
    curFishingData_.reset();
    return;
  }
  LoadAsync(row->FishingDataPath, AsyncLoadCallBack([this, life, ticket](engine::Variant, engine::Object* loaded) {
              if (life.expired() || ticket != sceneTicket_) return;
              const engine::Bytes* bytes = TextBytes(loaded);
              // Unlike the walk map, a missing fishing asset clears the previous data.
              curFishingData_ = bytes ? WalkMapPorts::FishingData().LoadData(*bytes) : nullptr;
            }));
}

void BattleMapSupport::EnterScenePvpArea(const std::string& path) {
  // A counter separate from the scene's, so a map change does not cancel a grid load. It is raised
  // before the empty-path test, so removing the grid also discards a load still running.
  const uint64_t ticket = ++pvpTicket_;
  if (path.empty()) {
    curPvpAreaData_.reset();
    return;
  }
  const std::weak_ptr<int> life = life_;
  LoadAsync(path, AsyncLoadCallBack([this, life, ticket, path](engine::Variant, engine::Object* loaded) {
              if (life.expired() || ticket != pvpTicket_) return;
              const engine::Bytes* bytes = TextBytes(loaded);
              if (!bytes) return;  // the previous grid stays in force
              // Parsed into a fresh object and swapped in only on success, so a refused file
              // leaves the old grid intact.
              auto grid = std::make_shared<PvpAreaData>();
              std::string error;
              if (!grid->LoadData(*bytes, error)) {
                LogManager::LogError("PvP area grid \"" + path + "\" refused: " + error);
                return;
              }
              curPvpAreaData_ = std::move(grid);
            }));
}

void BattleMapSupport::SetDoor(int32_t id, bool open) { openDoors_[id] = open; }

bool BattleMapSupport::GetDoor(int32_t id) const {
  const auto it = openDoors_.find(id);
  // A door that was never set counts as closed, and looking it up adds no entry.
  return it != openDoors_.end() && it->second;
}

bool BattleMapSupport::GetPosFishing(Vector2 pos) const {
  return curFishingData_ && curFishingData_->GetPosFishing(pos);
}

bool BattleMapSupport::CheckFishData() const { return curFishingData_ != nullptr; }

uint8_t BattleMapSupport::GetPosPvpState(float x, float y) const {
  // The lookup also needs the walk map's width and height, so the answer is 0 unless both objects
  // are present.
  if (!curPvpAreaData_ || !CurSceneData) return 0;
  return curPvpAreaData_->GetPosPvpState(Vector2(x, y), CurSceneData->Width, CurSceneData->Height);
}
