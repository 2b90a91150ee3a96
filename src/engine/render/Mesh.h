#pragma once

#include <cstdint>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Mesh;

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

struct CombineInstance {
  Mesh* mesh = nullptr;
  Matrix4x4 transform = Matrix4x4::identity();
  int subMeshIndex = 0;
};

// Vertex and index data. Setters check their input and keep the previous data on an error. A list
// passed as an lvalue is copied into the mesh's own storage (reusing its capacity); a temporary is
// moved in.
class Mesh : public Object {
  MM_OBJECT(Mesh, Object)
 public:
  Mesh() : Object("") {}
  explicit Mesh(std::string name) : Object(std::move(name)) {}
  // A copy of another mesh's data.
  explicit Mesh(const Mesh* source);

  static constexpr int kMaxVertices16 = 65535;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  void set_vertices(const std::vector<Vector3>& v);
  void set_vertices(std::vector<Vector3>&& v);
  const std::vector<Vector3>& normals() const { return normals_; }
  void set_normals(std::vector<Vector3> n);
  const std::vector<Vector4>& tangents() const { return tangents_; }
  void set_tangents(std::vector<Vector4> t);
  const std::vector<Vector2>& uv() const { return uv_; }
  void set_uv(const std::vector<Vector2>& uv);
  void set_uv(std::vector<Vector2>&& uv);
  const std::vector<Vector2>& uv2() const { return uv2_; }
  void set_uv2(const std::vector<Vector2>& uv);
  void set_uv2(std::vector<Vector2>&& uv);
  const std::vector<Color>& colors() const { return colors_; }
  void set_colors(const std::vector<Color>& c);
  void set_colors(std::vector<Color>&& c);
  std::vector<Color32> colors32() const;
  void set_colors32(const std::vector<Color32>& c);

  // Every submesh's indices, one after the other; setting makes a single submesh.
  std::vector<int> triangles() const;
  void set_triangles(const std::vector<int>& t);
  void set_triangles(std::vector<int>&& t);
  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  void set_subMeshCount(int n);
  bool SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds = true);
  bool SetTriangles(std::vector<int>&& triangles, int submesh, bool calculateBounds = true);
  std::vector<int> GetTriangles(int submesh) const;

  IndexFormat indexFormat() const { return indexFormat_; }
  void set_indexFormat(IndexFormat f);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  bool isReadable() const { return true; }

  const Bounds& bounds() const { return bounds_; }
  void set_bounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  void RecalculateNormals();
  void Clear(bool keepVertexLayout = true);
  void MarkDynamic() {}

  // Joins the meshes, each carried through its matrix, into this one.
  bool CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true, bool useMatrices = true);

  bool isBuiltin = false;
  // Increases whenever the vertices or the triangles change; caches compare it.
  uint32_t version() const { return version_; }

 private:
  bool CheckChannelSize(std::size_t n, const char* channel) const;
  bool CheckIndices(const std::vector<int>& t) const;
  bool CheckVertices(const std::vector<Vector3>& v) const;
  bool CheckSubmesh(int submesh) const;
  // Drops channels of another length, bumps the version and the bounds after new vertices.
  void VerticesChanged(std::size_t previousCount);
  void TrianglesChanged(bool calculateBounds);

  std::vector<Vector3> vertices_, normals_;
  std::vector<Vector4> tangents_;
  std::vector<Vector2> uv_, uv2_;
  std::vector<Color> colors_;
  std::vector<std::vector<int>> submeshes_{std::vector<int>{}};
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
  uint32_t version_ = 0;
};

}  // namespace engine
