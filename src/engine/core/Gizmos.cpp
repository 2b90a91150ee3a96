/*
 * Turns gizmo calls into recorded commands rather than drawing them. RunGizmoPass empties the
 * engine's GizmoRecord, opens the pass and broadcasts OnDrawGizmos; each draw call made meanwhile
 * appends one command. The commands stay in the record after the pass closes, until the next pass
 * clears them.
 */
#include "engine/core/Gizmos.h"

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

namespace {

// The running engine's record when a gizmo pass is on; null (logged) otherwise.
GizmoRecord* PassRecord(const char* what) {
  GizmoRecord& r = GizmoRecord::Current();
  if (r.inPass) return &r;
  Debug::LogError(std::string("Gizmos.") + what + ": gizmos can only be drawn inside OnDrawGizmos");
  return nullptr;
}

// The colour is copied into the command here, so a later set_color changes only the commands that
// follow it.
void Add(const char* what, GizmoCommand::Kind kind, const Vector3& a, const Vector3& b, float radius) {
  if (GizmoRecord* r = PassRecord(what)) r->commands.push_back({kind, a, b, radius, r->color});
}

}  // namespace

GizmoRecord& GizmoRecord::Current() { return Engine::Require().services.Get<GizmoRecord>(); }

Color Gizmos::color() { return GizmoRecord::Current().color; }

void Gizmos::set_color(const Color& c) { GizmoRecord::Current().color = c; }

void Gizmos::DrawLine(const Vector3& from, const Vector3& to) { Add("DrawLine", GizmoCommand::Kind::Line, from, to, 0); }

void Gizmos::DrawCube(const Vector3& center, const Vector3& size) {
  Add("DrawCube", GizmoCommand::Kind::Cube, center, size, 0);
}

void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size) {
  Add("DrawWireCube", GizmoCommand::Kind::WireCube, center, size, 0);
}

void Gizmos::DrawSphere(const Vector3& center, float radius) {
  // A sphere has no second vector: b stays at its default and the size travels in radius.
  Add("DrawSphere", GizmoCommand::Kind::Sphere, center, Vector3(), radius);
}

void RunGizmoPass(Engine& engine) {
  // Without an editor profile the record is left untouched, not even cleared.
  if (!engine.profile.isEditor) return;
  GizmoRecord& r = engine.services.Get<GizmoRecord>();
  r.commands.clear();
  // A colour set during the last pass, or between passes, does not carry over into this one.
  r.color = Color::white();
  r.inPass = true;
  engine.lifecycle.Broadcast(kOnDrawGizmos, [](Behaviour& b) { b.OnDrawGizmos(); });
  r.inPass = false;
}

void ReflectGizmos() {
  struct Facade {};  // no instances: static members only
  Reflect<Facade>(DeclareStaticClass("Gizmos"))
      .StaticProp("color", &Gizmos::color, &Gizmos::set_color)
      .Static("DrawLine", &Gizmos::DrawLine)
      .Static("DrawCube", &Gizmos::DrawCube)
      .Static("DrawWireCube", &Gizmos::DrawWireCube)
      .Static("DrawSphere", &Gizmos::DrawSphere);
}

}  // namespace engine
