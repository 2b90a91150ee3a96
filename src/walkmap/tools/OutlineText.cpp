/*
 * Parses outline text into a walk map and derives numbered collider lines from area outlines. Read
 * splits each line into words, checks them and gathers the results in locals, so the caller's map
 * is touched only once the whole text has passed. BuildLines turns the corners into lines on a
 * scratch map, whose contents are then moved over before the line tree is built. The count limits
 * match the 16-bit fields of the walk map file.
 */
#include "walkmap/tools/OutlineText.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace OutlineText {

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;

namespace {

// Carriage returns count as blanks, so text with CR LF line ends parses alike. The views point
// into the caller's text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') ++k;
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

template <class T>
std::optional<T> Number(std::string_view word) {
  T v{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // The whole word must be the number: "12x" is refused, and so is a value the type cannot hold,
  // such as 70000 for uint16_t. from_chars accepts "inf" and "nan" for floats, hence the test
  // below.
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<AreaType> TypeOf(std::string_view w) {
  // A name's position in this list is cast to the enum, so the order must follow the enum's
  // values.
  static constexpr std::string_view kNames[] = {"Move", "CannotMove", "Door", "Jump", "MultiLayer", "FlyOnly"};
  for (int k = 0; k < 6; ++k)
    if (w == kNames[k]) return static_cast<AreaType>(k);
  const auto n = Number<int>(w);
  if (n && *n >= 0 && *n <= 5) return static_cast<AreaType>(*n);
  return std::nullopt;
}

std::optional<int32_t> ParamOf(std::string_view w) {
  static constexpr std::string_view kLayers[] = {"Single", "House", "Gate", "Brige"};
  for (int k = 0; k < 4; ++k)
    if (w == kLayers[k]) return k;
  const auto n = Number<int32_t>(w);
  // The walk map file keeps the parameter in 16 bits. Layer names are accepted whatever the area
  // type; House, for example, gives 1.
  if (n && *n >= 0 && *n <= 0xFFFF) return n;
  return std::nullopt;
}

}  // namespace

bool Read(std::string_view text, SceneData& data, std::string& error) {
  struct Outline {
    AreaType type;
    int32_t param;
    std::vector<Vector2> corners;
  };
  std::optional<std::pair<int32_t, int32_t>> size;
  std::vector<Outline> outlines;
  std::vector<Vector2> wayPoints;
  std::vector<std::pair<uint16_t, uint16_t>> wayLinks;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    ++lineNo;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "map") {
      if (size) return fail("a second map line");
      const auto width = w.size() == 3 ? Number<int32_t>(w[1]) : std::nullopt;
      const auto height = w.size() == 3 ? Number<int32_t>(w[2]) : std::nullopt;
      if (!width || !height || *width <= 0 || *height <= 0) return fail("expected \"map <width> <height>\" with sizes above 0");
      size = {*width, *height};
    } else if (w[0] == "area") {
      if (w.size() < 3) return fail("expected \"area <type> <param> <x> <y> ...\"");
      const auto type = TypeOf(w[1]);
      if (!type) return fail("unknown area type \"" + std::string(w[1]) + "\"");
      const auto param = ParamOf(w[2]);
      if (!param) return fail("the area parameter \"" + std::string(w[2]) + "\" is no number from 0 to 65535");
      if ((w.size() - 3) % 2 != 0) return fail("a corner lacks its y");
      Outline o{*type, *param, {}};
      for (std::size_t k = 3; k + 1 < w.size(); k += 2) {
        const auto x = Number<float>(w[k]), y = Number<float>(w[k + 1]);
        if (!x || !y) return fail("the corner \"" + std::string(w[k]) + " " + std::string(w[k + 1]) + "\" is no pair of numbers");
        o.corners.emplace_back(*x, *y);
      }
      if (o.corners.size() < 3) return fail("an area needs three corners or more");
      outlines.push_back(std::move(o));
    } else if (w[0] == "waypoint") {
      const auto x = w.size() == 3 ? Number<float>(w[1]) : std::nullopt;
      const auto y = w.size() == 3 ? Number<float>(w[2]) : std::nullopt;
      if (!x || !y) return fail("expected \"waypoint <x> <y>\"");
      if (wayPoints.size() >= 0xFFFF) return fail("more way points than a walk map holds (65535)");
      wayPoints.emplace_back(*x, *y);
    } else if (w[0] == "waylink") {
      const auto a = w.size() == 3 ? Number<uint16_t>(w[1]) : std::nullopt;
      const auto b = w.size() == 3 ? Number<uint16_t>(w[2]) : std::nullopt;
      if (!a || !b) return fail("expected \"waylink <way point> <way point>\"");
      // The ids are compared with the points read so far: once three points are given, 2 is the
      // highest id a link may use.
      if (*a >= wayPoints.size() || *b >= wayPoints.size()) return fail("a way link names a way point not given above it");
      if (wayLinks.size() >= 0xFFFF) return fail("more way links than a walk map holds (65535)");
      wayLinks.emplace_back(*a, *b);
    } else {
      return fail("unknown entry \"" + std::string(w[0]) + "\" (expected map, area, waypoint or waylink)");
    }
  }
  lineNo = 0;
  if (!size) return fail("no map line");
  std::size_t lineCount = 0;
  // Each corner starts one line, so the sum of corners is the number of lines BuildLines will
  // make.
  for (const Outline& o : outlines) lineCount += o.corners.size();
  if (outlines.size() > 0xFFFF || lineCount > 0xFFFF) return fail("more areas or lines than a walk map holds (65535)");

  SceneData fresh;
  fresh.Width = size->first;
  fresh.Height = size->second;
  for (const Outline& o : outlines) {
    SceneData::TerrainColliderArea area;
    area.AreaType = o.type;
    area.AreaParam = o.param;
    area.Points = o.corners;
    fresh.MoveAreaData.push_back(std::move(area));
  }
  BuildLines(fresh);
  data.Width = fresh.Width;
  data.Height = fresh.Height;
  data.MoveAreaData = std::move(fresh.MoveAreaData);
  data.LineData = std::move(fresh.LineData);
  data.WayPoints = std::move(wayPoints);
  data.WayLines = std::move(wayLinks);
  // Comes last, because the tree has to match the size and lines just moved in.
  data.InitTree();
  return true;
}

void BuildLines(SceneData& data) {
  data.LineData.Clear();
  int32_t id = 0;
  for (std::size_t n = 0; n < data.MoveAreaData.size(); ++n) {
    SceneData::TerrainColliderArea& area = data.MoveAreaData[n];
    area.Lines.clear();
    const std::size_t count = area.Points.size();
    for (std::size_t k = 0; k < count; ++k) {
      SceneData::TerrainColliderLine line(area.Points[k], area.Points[(k + 1) % count]);
      line.AreaType = area.AreaType;
      line.DoorId = area.AreaParam;
      line.AreaIndex = static_cast<int32_t>(n);
      data.LineData.Set(id, line);
      area.Lines.push_back(id++);
    }
    area.SetAABB();
  }
}

}  // namespace OutlineText
