#pragma once

// A Detour nav mesh of a walk map's triangles, for the benchmarks that compare path searches with
// it. Header only: a program includes it when Detour is installed (MM_HAVE_DETOUR).

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "walkmap/SceneData.h"

namespace bench {

// One polygon per triangle, neighbours by shared corners; every corner must be a whole number of
// units inside [0, width] x [0, height] (the mesh is quantised at cell size 1).
class DetourTriangles {
 public:
  DetourTriangles(const std::vector<SceneData::Triangle>& triangles, float width, float height) {
    const int vx = static_cast<int>(width) + 1;
    std::vector<unsigned short> verts;
    std::unordered_map<int, unsigned short> index;
    auto vertex = [&](engine::Vector2 p) {
      const int key = static_cast<int>(p.y) * vx + static_cast<int>(p.x);
      auto [it, added] = index.emplace(key, static_cast<unsigned short>(verts.size() / 3));
      if (added) {
        verts.push_back(static_cast<unsigned short>(p.x));
        verts.push_back(0);
        verts.push_back(static_cast<unsigned short>(p.y));
      }
      return it->second;
    };
    const int nvp = 3;
    polyCount_ = static_cast<int>(triangles.size());
    std::vector<unsigned short> polys(static_cast<std::size_t>(polyCount_) * 2 * nvp, 0xffff);
    std::unordered_map<int64_t, std::pair<int, int>> edges;
    for (int p = 0; p < polyCount_; ++p) {
      const auto& t = triangles[static_cast<std::size_t>(p)];
      // Detour wants the corners clockwise seen from above (+y), i.e. reversed in the ground plane.
      const unsigned short v[3] = {vertex(t.Vertex[0]), vertex(t.Vertex[2]), vertex(t.Vertex[1])};
      for (int k = 0; k < 3; ++k) polys[static_cast<std::size_t>(p * 2 * nvp + k)] = v[k];
      for (int k = 0; k < 3; ++k) {
        const unsigned short a = v[k], b = v[(k + 1) % 3];
        const int64_t key = static_cast<int64_t>(std::min(a, b)) * 65536 + std::max(a, b);
        auto it = edges.find(key);
        if (it == edges.end()) {
          edges.emplace(key, std::make_pair(p, k));
        } else {
          polys[static_cast<std::size_t>(p * 2 * nvp + nvp + k)] = static_cast<unsigned short>(it->second.first);
          polys[static_cast<std::size_t>(it->second.first * 2 * nvp + nvp + it->second.second)] = static_cast<unsigned short>(p);
        }
      }
    }
    std::vector<unsigned short> flags(static_cast<std::size_t>(polyCount_), 1);
    std::vector<unsigned char> areas(static_cast<std::size_t>(polyCount_), 0);
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = polyCount_;
    params.nvp = nvp;
    params.walkableHeight = 2;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.bmax[0] = width, params.bmax[1] = 1, params.bmax[2] = height;
    params.cs = 1;
    params.ch = 1;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) std::abort();
    mesh_ = dtAllocNavMesh();
    if (dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) std::abort();
    query = NewQuery();
  }
  DetourTriangles(const DetourTriangles&) = delete;
  DetourTriangles& operator=(const DetourTriangles&) = delete;
  ~DetourTriangles() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh_);
  }

  // A query of its own for another thread (the mesh is shared read-only); its node pool holds every
  // polygon, so no search runs out of nodes before reaching its end. The caller frees it.
  dtNavMeshQuery* NewQuery() const {
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (dtStatusFailed(q->init(mesh_, std::min(65535, polyCount_ + 1)))) std::abort();
    return q;
  }

  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;

 private:
  dtNavMesh* mesh_ = nullptr;
  int polyCount_ = 0;
};

}  // namespace bench
