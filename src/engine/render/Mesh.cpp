/*
 * Holds geometry as a vertex array, optional channels running parallel to it, and one index list
 * per submesh, and guards the links between them. The code here keeps each channel either empty or
 * as long as the vertex array, and each stored index below the vertex count. Setters check before
 * they write, so refused input is logged and leaves the mesh as it was. Vertices must therefore be
 * set before the channels and triangles that refer to them. Changes to vertices, triangles or the
 * submesh count raise version_.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// The arrays are copied, so later edits to either mesh do not reach the other. A null source gives
// an empty, unnamed mesh without an error, and version_ is not taken over.
Mesh::Mesh(const Mesh* source) : Object("") {
  if (!source) return;
  set_name(source->name());
  vertices_ = source->vertices_;
  normals_ = source->normals_;
  tangents_ = source->tangents_;
  uv_ = source->uv_;
  uv2_ = source->uv2_;
  colors_ = source->colors_;
  submeshes_ = source->submeshes_;
  indexFormat_ = source->indexFormat_;
  bounds_ = source->bounds_;
}

// An empty array is accepted and removes the channel. With 4 vertices, lengths 0 and 4 pass and 3
// is refused.
bool Mesh::CheckChannelSize(std::size_t n, const char* channel) const {
  if (n == 0 || n == vertices_.size()) return true;
  LogError(std::string("Mesh.") + channel + " is out of bounds. The supplied array needs to be the same size as the "
           "Mesh.vertices array.");
  return false;
}

// Works against the vertices now stored: with 4 of them, index 3 passes and 4 fails. An empty list
// passes and so empties the submesh.
bool Mesh::CheckIndices(const std::vector<int>& t) const {
  if (t.size() % 3 != 0) {
    LogError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    return false;
  }
  for (int i : t) {
    if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size()) {
      LogError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
      return false;
    }
  }
  return true;
}

// Tests a proposed vertex array against the index format and the triangles already stored.
// Triangles 0, 1, 2, 2, 3, 0 need at least 4 vertices, so a shorter array is refused until those
// triangles are replaced or cleared.
bool Mesh::CheckVertices(const std::vector<Vector3>& v) const {
  if (indexFormat_ == IndexFormat::UInt16 && v.size() > static_cast<std::size_t>(kMaxVertices16)) {
    LogError("Mesh '" + name() + "': " + std::to_string(v.size()) + " vertices are too many for 16-bit indices (at most " +
             std::to_string(kMaxVertices16) + "); set indexFormat to UInt32 first");
    return false;
  }
  for (const auto& sub : submeshes_) {
    for (int i : sub) {
      // Stored indices have passed CheckIndices and are not negative, so only the upper end needs
      // testing.
      if (static_cast<std::size_t>(i) >= v.size()) {
        LogError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                 "triangles array.");
        return false;
      }
    }
  }
  return true;
}

// Runs once the new array is in place. Replacing 4 vertices with 4 others keeps normals and UVs,
// as when a mesh is animated; going from 4 to 6 drops the channels of length 4.
void Mesh::VerticesChanged(std::size_t previousCount) {
  ++version_;
  if (previousCount != vertices_.size()) {
    // Channels of another length no longer match any vertex.
    if (!normals_.empty() && normals_.size() != vertices_.size()) normals_.clear();
    if (!tangents_.empty() && tangents_.size() != vertices_.size()) tangents_.clear();
    if (!uv_.empty() && uv_.size() != vertices_.size()) uv_.clear();
    if (!uv2_.empty() && uv2_.size() != vertices_.size()) uv2_.clear();
    if (!colors_.empty() && colors_.size() != vertices_.size()) colors_.clear();
  }
  RecalculateBounds();
}

void Mesh::set_vertices(const std::vector<Vector3>& v) {
  if (!CheckVertices(v)) return;
  // Must be read before the assignment, since VerticesChanged compares it with the new size.
  std::size_t previousCount = vertices_.size();
  vertices_ = v;
  VerticesChanged(previousCount);
}

void Mesh::set_vertices(std::vector<Vector3>&& v) {
  // The check comes before the move, so a refused array stays intact with the caller.
  if (!CheckVertices(v)) return;
  std::size_t previousCount = vertices_.size();
  vertices_ = std::move(v);
  VerticesChanged(previousCount);
}

void Mesh::set_normals(std::vector<Vector3> n) {
  if (CheckChannelSize(n.size(), "normals")) normals_ = std::move(n);
}
void Mesh::set_tangents(std::vector<Vector4> t) {
  if (CheckChannelSize(t.size(), "tangents")) tangents_ = std::move(t);
}
void Mesh::set_uv(const std::vector<Vector2>& uv) {
  if (CheckChannelSize(uv.size(), "uv")) uv_ = uv;
}
void Mesh::set_uv(std::vector<Vector2>&& uv) {
  if (CheckChannelSize(uv.size(), "uv")) uv_ = std::move(uv);
}
void Mesh::set_uv2(const std::vector<Vector2>& uv) {
  if (CheckChannelSize(uv.size(), "uv2")) uv2_ = uv;
}
void Mesh::set_uv2(std::vector<Vector2>&& uv) {
  if (CheckChannelSize(uv.size(), "uv2")) uv2_ = std::move(uv);
}
void Mesh::set_colors(const std::vector<Color>& c) {
  if (CheckChannelSize(c.size(), "colors")) colors_ = c;
}
void Mesh::set_colors(std::vector<Color>&& c) {
  if (CheckChannelSize(c.size(), "colors")) colors_ = std::move(c);
}

// Colours are stored only as Color, so each call converts them all into a new vector.
std::vector<Color32> Mesh::colors32() const { return std::vector<Color32>(colors_.begin(), colors_.end()); }

void Mesh::set_colors32(const std::vector<Color32>& c) {
  if (CheckChannelSize(c.size(), "colors32")) colors_.assign(c.begin(), c.end());
}

// Joins the submeshes in order and loses their boundaries; passing the result to set_triangles
// folds them into one submesh.
std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

// The bounds depend on the vertices alone, not on which of them the triangles use. Recalculating
// therefore replaces any bounds set by other means, and passing false keeps them.
void Mesh::TrianglesChanged(bool calculateBounds) {
  ++version_;
  if (calculateBounds) RecalculateBounds();
}

void Mesh::set_triangles(const std::vector<int>& t) {
  if (!CheckIndices(t)) return;
  // Leaves exactly one submesh: others are dropped, and one is created if the count was 0.
  submeshes_.resize(1);
  submeshes_[0] = t;
  TrianglesChanged(true);
}

void Mesh::set_triangles(std::vector<int>&& t) {
  if (!CheckIndices(t)) return;
  submeshes_.assign(1, std::move(t));
  TrianglesChanged(true);
}

void Mesh::set_subMeshCount(int n) {
  if (n < 0) {
    LogError("Mesh.subMeshCount can not be negative");
    return;
  }
  // Growing adds empty submeshes, while shrinking discards the last ones with their triangles.
  // Zero is allowed.
  submeshes_.resize(static_cast<std::size_t>(n));
  ++version_;
}

// Submeshes are not created on demand: with a count of 2 only 0 and 1 pass, so subMeshCount must
// be raised before filling a third.
bool Mesh::CheckSubmesh(int submesh) const {
  if (submesh >= 0 && submesh < subMeshCount()) return true;
  LogError("Failed setting triangles. Submesh index is out of bounds.");
  return false;
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds) {
  // Both checks finish before anything is written, and a bad submesh index stops the test before
  // the triangles are looked at.
  if (!CheckSubmesh(submesh) || !CheckIndices(triangles)) return false;
  submeshes_[static_cast<std::size_t>(submesh)] = triangles;
  TrianglesChanged(calculateBounds);
  return true;
}

bool Mesh::SetTriangles(std::vector<int>&& triangles, int submesh, bool calculateBounds) {
  if (!CheckSubmesh(submesh) || !CheckIndices(triangles)) return false;
  submeshes_[static_cast<std::size_t>(submesh)] = std::move(triangles);
  TrianglesChanged(calculateBounds);
  return true;
}

// Returns a copy. An empty result can mean an empty submesh or a bad index; only the latter logs
// an error.
std::vector<int> Mesh::GetTriangles(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount()) {
    LogError("Failed getting triangles. Submesh index is out of bounds.");
    return {};
  }
  return submeshes_[static_cast<std::size_t>(submesh)];
}

void Mesh::set_indexFormat(IndexFormat f) {
  // Only narrowing can fail. Widening to 32 bits is accepted at any size, and has to come before
  // setting more than kMaxVertices16 vertices.
  if (f == IndexFormat::UInt16 && vertices_.size() > static_cast<std::size_t>(kMaxVertices16)) {
    LogError("Mesh '" + name() + "': 16-bit indices cannot address " + std::to_string(vertices_.size()) + " vertices");
    return;
  }
  indexFormat_ = f;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from the first vertex rather than zero keeps the origin out of the box: x values 2
  // and 5 give 2 to 5, not 0 to 5.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const Vector3& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

// Adds each triangle's face vector to its three corners, then scales the sums to unit length. The
// cross product's length is twice the triangle's area, so larger triangles weigh more. Sums are
// kept per index, so vertices that share a position but not an index are not smoothed together.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0, 0, 0));
  for (const auto& sub : submeshes_) {
    // Writing the test as i + 2 < size avoids the unsigned wraparound that size - 2 would give for
    // an empty submesh.
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      auto a = static_cast<std::size_t>(sub[i]), b = static_cast<std::size_t>(sub[i + 1]),
           c = static_cast<std::size_t>(sub[i + 2]);
      // Clockwise triangles face the viewer (left-handed world).
      Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // For corners (0,0,0), (0,1,0), (1,0,0) the edges are (0,1,0) and (1,0,0), and their cross
      // product is (0,0,-1), pointing at a viewer on the negative z side.
      n[a] = n[a] + face;
      n[b] = n[b] + face;
      n[c] = n[c] + face;
    }
  }
  for (Vector3& v : n) v = v.normalized();
  normals_ = std::move(n);
}

void Mesh::Clear(bool keepVertexLayout) {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  // One empty submesh remains, so SetTriangles on submesh 0 works right after clearing. The index
  // format and name are kept.
  submeshes_.assign(1, {});
  ++version_;
  bounds_ = Bounds();
  (void)keepVertexLayout;
}

// Checks all parts first, then builds the result in local arrays and replaces the members last. A
// failure therefore leaves this mesh unchanged, and this mesh may itself be one of the parts,
// since its data is read before it is overwritten.
bool Mesh::CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes, bool useMatrices) {
  std::size_t total = 0;
  for (const CombineInstance& p : parts) {
    if (!p.mesh) {
      LogError("Mesh.CombineMeshes: a combine instance has no mesh");
      return false;
    }
    if (p.subMeshIndex < 0 || p.subMeshIndex >= p.mesh->subMeshCount()) {
      LogError("Mesh.CombineMeshes: submesh index out of range for mesh '" + p.mesh->name() + "'");
      return false;
    }
    // Each part brings its mesh's whole vertex array, even though only one submesh is used. Two
    // parts taken from one mesh of 100 vertices count as 200.
    total += p.mesh->vertices_.size();
  }
  if (indexFormat_ == IndexFormat::UInt16 && total > static_cast<std::size_t>(kMaxVertices16)) {
    LogError("Mesh.CombineMeshes: " + std::to_string(total) + " vertices are too many for 16-bit indices (at most " +
             std::to_string(kMaxVertices16) + ")");
    return false;
  }
  // A channel survives only if every part has it for all its vertices; otherwise it would fall out
  // of step with the joined vertex array. One part without UVs removes the UVs of the whole
  // result.
  bool allNormals = true, allUv = true, allUv2 = true, allColors = true;
  for (const CombineInstance& p : parts) {
    allNormals &= p.mesh->normals_.size() == p.mesh->vertices_.size();
    allUv &= p.mesh->uv_.size() == p.mesh->vertices_.size();
    allUv2 &= p.mesh->uv2_.size() == p.mesh->vertices_.size();
    allColors &= p.mesh->colors_.size() == p.mesh->vertices_.size();
  }
  std::vector<Vector3> verts, norms;
  std::vector<Vector2> uv, uv2;
  std::vector<Color> colors;
  std::vector<std::vector<int>> subs;
  verts.reserve(total);
  for (const CombineInstance& p : parts) {
    const Mesh& m = *p.mesh;
    // Taken before this part's vertices are appended, so it is the position of its first one.
    // After a part with 4 vertices, the next part's indices 0, 1, 2 become 4, 5, 6.
    int base = static_cast<int>(verts.size());
    for (const Vector3& v : m.vertices_) verts.push_back(useMatrices ? p.transform.MultiplyPoint3x4(v) : v);
    // Transformed normals are normalized again because a matrix with scale changes their length.
    if (allNormals)
      for (const Vector3& n : m.normals_) norms.push_back(useMatrices ? p.transform.MultiplyVector(n).normalized() : n);
    if (allUv) uv.insert(uv.end(), m.uv_.begin(), m.uv_.end());
    if (allUv2) uv2.insert(uv2.end(), m.uv2_.begin(), m.uv2_.end());
    if (allColors) colors.insert(colors.end(), m.colors_.begin(), m.colors_.end());
    // A copy, since the offset is added in place and the source mesh must keep its own indices.
    std::vector<int> indices = m.submeshes_[static_cast<std::size_t>(p.subMeshIndex)];
    for (int& i : indices) i += base;
    // Merging puts all triangles into one submesh; otherwise three parts give three submeshes in
    // the order of the parts.
    if (mergeSubMeshes) {
      if (subs.empty()) subs.emplace_back();
      subs[0].insert(subs[0].end(), indices.begin(), indices.end());
    } else {
      subs.push_back(std::move(indices));
    }
  }
  // With no parts the result is an empty mesh that still has one submesh.
  if (subs.empty()) subs.emplace_back();
  vertices_ = std::move(verts);
  normals_ = allNormals ? std::move(norms) : std::vector<Vector3>{};
  // Tangents are not gathered from the parts, and the old ones would not match the new vertices.
  tangents_.clear();
  uv_ = allUv ? std::move(uv) : std::vector<Vector2>{};
  uv2_ = allUv2 ? std::move(uv2) : std::vector<Vector2>{};
  colors_ = allColors ? std::move(colors) : std::vector<Color>{};
  submeshes_ = std::move(subs);
  ++version_;
  RecalculateBounds();
  return true;
}

// The casts pick the const-reference overloads, because the address of an overloaded setter is
// ambiguous without a stated type.
void ReflectMesh() {
  Reflect<Mesh>()
      .Prop("vertices", &Mesh::vertices, static_cast<void (Mesh::*)(const std::vector<Vector3>&)>(&Mesh::set_vertices))
      .Prop("normals", &Mesh::normals, &Mesh::set_normals)
      .Prop("uv", &Mesh::uv, static_cast<void (Mesh::*)(const std::vector<Vector2>&)>(&Mesh::set_uv))
      .Prop("uv2", &Mesh::uv2, static_cast<void (Mesh::*)(const std::vector<Vector2>&)>(&Mesh::set_uv2))
      .Prop("colors", &Mesh::colors, static_cast<void (Mesh::*)(const std::vector<Color>&)>(&Mesh::set_colors))
      .Prop("triangles", &Mesh::triangles, static_cast<void (Mesh::*)(const std::vector<int>&)>(&Mesh::set_triangles))
      .Prop("subMeshCount", &Mesh::subMeshCount, &Mesh::set_subMeshCount)
      .Prop("bounds", &Mesh::bounds, &Mesh::set_bounds)
      .Prop("vertexCount", &Mesh::vertexCount)
      .Prop("indexFormat", &Mesh::indexFormat, &Mesh::set_indexFormat)
      .Prop("isReadable", &Mesh::isReadable)
      .Method("SetTriangles", static_cast<bool (Mesh::*)(const std::vector<int>&, int, bool)>(&Mesh::SetTriangles), {Variant(true)})
      .Method("GetTriangles", &Mesh::GetTriangles)
      .Method("RecalculateBounds", &Mesh::RecalculateBounds)
      .Method("RecalculateNormals", &Mesh::RecalculateNormals)
      .Method("Clear", &Mesh::Clear, {Variant(true)})
      .Method("MarkDynamic", &Mesh::MarkDynamic);
}

}  // namespace engine
