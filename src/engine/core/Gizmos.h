#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class Engine;

// One gizmo drawn in a gizmo pass: a line (from a to b), a solid or wire cube (centre a, size b)
// or a sphere (centre a, radius), in the gizmo colour in force.
struct GizmoCommand {
  enum class Kind { Line, Cube, WireCube, Sphere };
  Kind kind = Kind::Line;
  Vector3 a, b;
  float radius = 0;
  Color color = Color::white();
};

// The gizmos of the frame's gizmo pass. One per engine, in its service table; emptied when the
// next pass begins.
struct GizmoRecord {
  std::vector<GizmoCommand> commands;
  bool inPass = false;
  Color color = Color::white();

  static GizmoRecord& Current();
};

// Gizmo drawing, valid only inside OnDrawGizmos; a call outside the pass is refused with an error.
class Gizmos {
 public:
  static Color color();
  static void set_color(const Color& c);
  static void DrawLine(const Vector3& from, const Vector3& to);
  static void DrawCube(const Vector3& center, const Vector3& size);
  static void DrawWireCube(const Vector3& center, const Vector3& size);
  static void DrawSphere(const Vector3& center, float radius);
};

// The frame's gizmo pass, after the GUI pass: OnDrawGizmos of every active behaviour that has it,
// only when the device profile is an editor's.
void RunGizmoPass(Engine& engine);

}  // namespace engine
