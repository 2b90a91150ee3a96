#pragma once

#include <vector>

namespace engine {

struct PackedRect {
  int x = 0, y = 0, width = 0, height = 0;  // as stored: a turned rect has its sides swapped
  bool turned = false;
};

// Places rectangles into a fixed area, bottom-left first, tracking the top edge of what has
// been placed (the skyline) as a list of horizontal segments.
class SkylinePacker {
 public:
  SkylinePacker() = default;
  SkylinePacker(int width, int height) { Reset(width, height); }

  // Empties the area and gives it a new size.
  void Reset(int width, int height);
  // Places a width x height rect where its top edge ends lowest (ties: the narrower
  // segment). With allowTurned a height x width placement is taken when it ends strictly
  // lower. False, with nothing changed, when it fits nowhere or a side is not positive.
  bool Insert(int width, int height, bool allowTurned, PackedRect& out);

  int width() const { return width_; }
  int height() const { return height_; }
  long long usedArea() const { return usedArea_; }
  std::size_t segmentCount() const { return skyline_.size(); }

 private:
  struct Segment {
    int x, y, width;
  };
  struct Spot {
    bool found = false;
    std::size_t index = 0;
    int y = 0, top = 0, segmentWidth = 0;
  };
  Spot Find(int width, int height) const;
  bool FitAt(std::size_t index, int width, int height, int& y) const;
  void Place(std::size_t index, int x, int y, int width, int height);
  static bool Better(const Spot& a, const Spot& b);

  int width_ = 0, height_ = 0;
  long long usedArea_ = 0;
  std::vector<Segment> skyline_;
};

}  // namespace engine
