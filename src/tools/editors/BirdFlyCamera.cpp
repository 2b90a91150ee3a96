/*
 * Samples the object's position at intervals while it moves, then exports the path on request.
 * Update appends raw positions to Points; End filters them through PathText, places a marker cube
 * at each kept point and writes the text to a file.
 */
#include "tools/editors/BirdFlyCamera.h"

#include <string>

#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/files/File.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Quaternion.h"
#include "engine/text/NumberFormat.h"

namespace editors {

namespace {

constexpr const char* kParentName = "ObjectParentPoint";

}  // namespace

void BirdFlyCamera::Awake() {
  lastTime = engine::Time::time();
  m_ObjectParentPoint = engine::GameObject::Create(kParentName);
}

// lastTime restarts from now, so a long frame gives one sample rather than several: a 2 s hitch
// adds a single point.
void BirdFlyCamera::Update() {
  const float now = engine::Time::time();
  if (now - lastTime <= kSampleEvery) return;
  lastTime = now;
  Points.push_back(transform()->position());
}

std::string BirdFlyCamera::PathText(const std::vector<engine::Vector3>& points, std::vector<size_t>* kept) {
  std::string text;
  engine::Vector3 last(0, 0, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const engine::Vector3& p = points[i];
    // Compares with the last kept point, not the previous sample, so slow drift adds up: two steps
    // of 0.02 make 0.0016 squared, and the second point is kept.
    if ((p - last).sqrMagnitude() <= kSamePointSqr) continue;
    last = p;
    if (!text.empty()) text += '|';
    text += engine::FormatGeneral(p.x) + ";" + engine::FormatGeneral(p.y) + ";" + engine::FormatGeneral(p.z);
    if (kept) kept->push_back(i);
  }
  return text;
}

int BirdFlyCamera::End() {
  std::vector<size_t> kept;
  const std::string text = PathText(Points, &kept);
  // The parent made in Awake may have been destroyed since, so it is created again when needed.
  if (!m_ObjectParentPoint.get()) m_ObjectParentPoint = engine::GameObject::Create(kParentName);
  const int playerLayer = engine::LayerMask::NameToLayer("Player");
  for (size_t index : kept) {
    engine::GameObject* cube = engine::GameObject::CreatePrimitive(engine::PrimitiveType::Cube);
    cube->set_name(std::to_string(index));
    if (playerLayer >= 0) cube->set_layer(playerLayer);
    engine::Transform* t = cube->transform();
    t->SetParent(m_ObjectParentPoint->transform(), false);
    // Set after SetParent and in world space, so the cube lands on the recorded point wherever the
    // parent stands.
    t->set_position(Points[index]);
    t->set_rotation(engine::Quaternion::identity());
    t->set_localScale(engine::Vector3(1, 1, 1));
  }
  const std::string path = engine::Application::persistentDataPath() + "/" + kFileName;
  if (!engine::File::WriteAllText(path, text)) LogManager::LogError("BirdFlyCamera: cannot write " + path);
  return static_cast<int>(kept.size());
}

}  // namespace editors
