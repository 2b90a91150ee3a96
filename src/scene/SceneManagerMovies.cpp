// Scripted camera flights and in-scene movies. The flight belongs to the camera (reached through
// the camera port); a movie is a component on the scene manager's own object, at most one at a
// time, made from a row of the movie table.

#include <string>

#include "engine/core/GameObject.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"

void SceneManager::MoveCamera(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime,
                              float stayTime, float revertTime) {
  ScenePorts::Camera().SetMoveMsg(moveTarget, moveTime, lookAt, lookTime, stayTime, revertTime);
}

void SceneManager::StopMoveCamera() { ScenePorts::Camera().StopMove(); }

bool SceneManager::IsCamOnTrans() const { return ScenePorts::Camera().IsCamOnTrans(); }

engine::Component* SceneManager::CreateMovie(int32_t id) {
  StopMovie();
  return ScenePorts::Movies().Create(*gameObject(), id);
}

// Every movie component goes: one stopped earlier in this frame is still there until the frame ends.
void SceneManager::StopMovie() {
  const std::vector<engine::Component*> movies = ScenePorts::Movies().Find(*gameObject());
  if (movies.empty()) return;
  for (engine::Component* movie : movies) engine::Object::Destroy(movie);
  RoleObject::MovieForceShowNpc() = false;
}

void SceneManager::PlayMovie(int32_t id) {
  ISceneMovies& movies = ScenePorts::Movies();
  const std::optional<ISceneMovies::Row> row = movies.GetTab(id);
  if (!row) return;
  engine::Component* movie = CreateMovie(id);
  if (!movie) return;
  movies.Play(*movie, *row);
  RoleObject::MovieForceShowNpc() = row->ForceShowNpc;
}
