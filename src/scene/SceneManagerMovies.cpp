// Scripted camera flights and in-scene movies. The flight belongs to the camera (reached through
// the camera port); a movie is a component on the scene manager's own object, at most one at a
// time, made from a row of the movie table.

#include <string>

#include "core/GenericConfig.h"
#include "engine/core/GameObject.h"
#include "engine/text/Compare.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"

namespace {

// A switch cell of the movie table: "1" or "true" in any case.
bool Switch(const std::string& cell) { return cell == "1" || engine::EqualsIgnoreCase(cell, "true"); }

}  // namespace

void SceneManager::MoveCamera(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime,
                              float stayTime, float revertTime) {
  ScenePorts::Camera().SetMoveMsg(moveTarget, moveTime, lookAt, lookTime, stayTime, revertTime);
}

void SceneManager::StopMoveCamera() { ScenePorts::Camera().StopMove(); }

bool SceneManager::IsCamOnTrans() const { return ScenePorts::Camera().IsCamOnTrans(); }

PendingMovieClip* SceneManager::CreateMovie(int32_t id) {
  StopMovie();
  auto* movie = gameObject()->AddComponent<PendingMovieClip>();
  movie->mID = id;
  return movie;
}

// Every movie component goes: one stopped earlier in this frame is still there until the frame ends.
void SceneManager::StopMovie() {
  const std::vector<PendingMovieClip*> movies = gameObject()->GetComponents<PendingMovieClip>();
  if (movies.empty()) return;
  for (PendingMovieClip* movie : movies) engine::Object::Destroy(movie);
  RoleObject::MovieForceShowNpc() = false;
}

void SceneManager::PlayMovie(int32_t id) {
  const std::shared_ptr<GenericConfig> table = GenericConfig::Find("MovieConfig");
  const std::shared_ptr<GenericTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return;
  PendingMovieClip* movie = CreateMovie(id);
  movie->bSkipEnable = Switch(row->Cell("SkipEnable"));
  movie->LoadAndPlay(row->Cell("Path"));
  RoleObject::MovieForceShowNpc() = Switch(row->Cell("ForceShowNpc"));
}
