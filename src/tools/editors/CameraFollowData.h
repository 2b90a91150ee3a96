#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"

// The camera-path graph of a map: points on the ground plane (x = world x, y = world z) with
// 16-bit ids, joined by directed links. The camera-path editor fills it; its file (the camera-path
// graph file) is
//   int32 n, n x (float32 x, float32 y), int32 m, m x (uint16 from-id, uint16 to-id)
// little-endian, with no header; the k-th point of the file (from 0) has id k + 1.
// Besides editing, the graph answers where the path runs at a position (getCurrentDir), tracking
// a current point from call to call.
namespace editors {

class CameraFollowData {
 public:
  // One point of the graph. The graph owns its points; links are plain references between them,
  // kept in step from both ends, and go with a point when it is removed.
  class cpPoint {
   public:
    engine::Vector2 Position;
    uint16_t Index = 0;  // changed by the graph only (SaveData renumbers), which indexes it
    std::vector<cpPoint*> NextPoints;  // the points this one links to, in link order
    std::vector<cpPoint*> PrevPoints;  // the points linking to this one, in link order

    // Link this -> other, unless a point with other's id is already a next point.
    void addNext(cpPoint* other);
    // Link other -> this, unless a point with other's id is already a previous point.
    void addPrev(cpPoint* other);
    void removeNext(cpPoint* other);
    void removePrev(cpPoint* other);
  };

  // The most points a file can number (ids are 16-bit, 0 stands for no point).
  static constexpr uint32_t kMaxPoints = 65535;

  CameraFollowData() = default;
  CameraFollowData(const CameraFollowData&) = delete;
  CameraFollowData& operator=(const CameraFollowData&) = delete;

  // Adds the file's points and links to the graph (it is not cleared first). A buffer that ends
  // before its counts say, or a count past kMaxPoints, is refused whole: nothing is added, the log
  // says why and the result is false. Links naming ids that no point has are skipped.
  bool LoadData(std::span<const uint8_t> bytes);
  // Renumbers the points 1..n in list order (the ids stay so) and writes the graph to the file,
  // created or truncated. A file that cannot be written is reported in the log and gives false;
  // when it cannot be opened the graph is left as it was.
  bool SaveData(const std::string& filepath);
  // The file's bytes of the graph, renumbering its points as SaveData does. Nothing (with an
  // error in the log) when the graph has more points than ids.
  bool Encode(std::vector<uint8_t>& bytes);

  // Drops every point and with them every link. The current point id is kept.
  void Clean();
  // Appends a point without links. A non-zero id is used as given (even when taken); 0 takes one
  // more than the greatest id. Returns the id, or 0 with an error when no id is left.
  uint16_t AddPoint(engine::Vector2 pt, uint16_t id);
  // Removes the first point with that id and every link to or from it.
  void DelPoint(uint16_t id);
  // Links the first point with pID to the first with cID when both exist.
  void AddLine(uint16_t pID, uint16_t cID);
  void DelLine(uint16_t pID, uint16_t cID);

  // The first point in list order with that id, or null.
  cpPoint* getPoint(uint16_t id) const;
  // The id of the first point within 1e-5 of `pt` (squared distance below 1e-10), or 0.
  uint16_t getPointID(engine::Vector2 pt) const;
  // The path's direction at `pos`: after the current point has moved to the nearest of itself and
  // its neighbours, the direction arriving from its nearest previous point turning into the one
  // leaving to its nearest next point. Zero for an empty graph or a point without neighbours.
  engine::Vector2 getCurrentDir(engine::Vector2 pos);

  const std::vector<std::unique_ptr<cpPoint>>& mPointList() const { return points_; }
  uint16_t currentPos() const { return currentPos_; }

  // The steps of getCurrentDir, public for the tests.
  uint16_t findNearestPos(engine::Vector2 pos) const;
  // The current point, chosen as the nearest one when none is set or the set one has gone.
  cpPoint* getCurrentPos(engine::Vector2 pos);
  void resetCurrentPos(engine::Vector2 pos);
  cpPoint* getNearsetPrev(engine::Vector2 pos);
  cpPoint* getNearsetNext(engine::Vector2 pos);

 private:
  // The first point of each id, kept with the list (lookups by id are on every query and link).
  void IndexFirstOf(uint16_t id);

  std::vector<std::unique_ptr<cpPoint>> points_;
  std::unordered_map<uint16_t, cpPoint*> firstById_;
  uint16_t currentPos_ = 0;
};

}  // namespace editors
