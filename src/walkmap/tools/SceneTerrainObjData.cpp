/*
 * Converts the five placement lists to comma-separated text and back. Text writes a count line and
 * runs Record over the lists in a fixed block order, and SaveData hands that text to
 * ToolFiles::ReplaceFile. LoadData cuts the bytes into lines and fields, converts them with Number
 * and collects the records in local lists, which replace the members only after the last record
 * has parsed. A record does not name its block, so writer, reader and enum must keep one block
 * order.
 */
#include "walkmap/tools/SceneTerrainObjData.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/log/Log.h"
#include "walkmap/tools/ToolFiles.h"

namespace {

// At most 7 significant digits, '.' as the point, the exponent form for very small or large
// values (1E-05).
std::string Float(float v) {
  // The longest number, such as -1.234567E-38, takes 13 characters, so the buffer cannot cut it.
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(v));
  return text;
}

// The views point into text, which must outlive them. An empty line inside the text counts as a
// line, while a break at the very end adds none: "a", CR LF, LF, "b", LF gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\n' && text[k] != '\r') continue;
    lines.push_back(text.substr(start, k - start));
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// k runs one past the end so that the end of the line closes the last field as a comma would:
// "1,,2" gives three fields, and an empty line gives one empty field.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= line.size(); ++k) {
    if (k < line.size() && line[k] != ',') continue;
    fields.push_back(line.substr(start, k - start));
    start = k + 1;
  }
  return fields;
}

// from_chars takes no leading plus sign, so one is dropped first. The whole field has to be
// consumed: "12x", an empty field and a value outside T's range all give nullopt.
template <class T>
std::optional<T> Number(std::string_view f) {
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  T v{};
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  if (f.empty() || ec != std::errc() || end != f.data() + f.size()) return std::nullopt;
  // from_chars also reads "inf" and "nan", which must not get into a position or scale.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// LoadData casts the block index 0 to 4 to this type, so the order must follow the count line.
enum class Block { Monster, SceneItem, Func, Teleport, Mine };

void Record(std::string& out, const TerrainSceneObj& o, Block block) {
  out += std::to_string(o.Id) + "," + std::to_string(o.BattleId) + "," + Float(o.Pos.x) + "," + Float(o.Pos.y) + "," +
         Float(o.Pos.z) + "," + Float(o.eulerAngle.x) + "," + Float(o.eulerAngle.y) + "," + Float(o.eulerAngle.z) + ",";
  switch (block) {
    case Block::Monster:
      out += std::to_string(o.hateGroupId) + "," + std::to_string(o.revange) + "," + std::to_string(o.aiId) + "," +
             std::to_string(o.pathId) + ",";
      break;
    case Block::SceneItem:
    // The object's own values of these four fields are not saved; the constants keep Scale at
    // field 12.
    case Block::Teleport: out += "-1,0,-1,-1,"; break;
    case Block::Func:
    case Block::Mine: out += "-1,0," + std::to_string(o.aiId) + "," + std::to_string(o.pathId) + ","; break;
  }
  out += Float(o.Scale) + "\n";
}

}  // namespace

std::string SceneTerrainObjData::Text() const {
  std::string out = std::to_string(monsterObjs.size()) + "," + std::to_string(sceneItemObjs.size()) + "," +
                    std::to_string(funcObjs.size()) + "," + std::to_string(teleportObjs.size()) + "," +
                    std::to_string(mineObjs.size()) + "\n";
  const std::pair<const std::vector<TerrainSceneObj>*, Block> blocks[] = {{&monsterObjs, Block::Monster},
                                                                          {&sceneItemObjs, Block::SceneItem},
                                                                          {&funcObjs, Block::Func},
                                                                          {&teleportObjs, Block::Teleport},
                                                                          {&mineObjs, Block::Mine}};
  for (const auto& [list, block] : blocks)
    for (const TerrainSceneObj& o : *list) Record(out, o, block);
  return out;
}

bool SceneTerrainObjData::SaveData(const std::string& path) const {
  const std::string text = Text();
  std::string error;
  if (ToolFiles::ReplaceFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)) return true;
  engine::LogError("SceneTerrainObjData.SaveData: " + error);
  return false;
}

bool SceneTerrainObjData::LoadData(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = Lines(text);
  std::string error;
  auto fail = [&](std::size_t line, const std::string& why) {
    engine::LogError("SceneTerrainObjData.LoadData: line " + std::to_string(line + 1) + ": " + why +
                     "; the placement is unchanged");
    return false;
  };
  if (lines.empty()) return fail(0, "no count line");
  const auto counts = Fields(lines[0]);
  if (counts.size() < 4) return fail(0, "the count line has " + std::to_string(counts.size()) + " fields, not 4 or 5");
  int64_t count[5] = {0, 0, 0, 0, 0};
  // Five fields bring a mine count; with any other number the first four are read and the mine
  // count stays 0.
  for (std::size_t k = 0; k < (counts.size() == 5 ? 5u : 4u); ++k) {
    const auto n = Number<int32_t>(counts[k]);
    if (!n) return fail(0, "count \"" + std::string(counts[k]) + "\" is not a number");
    count[k] = *n;
  }

  std::vector<TerrainSceneObj> lists[5];
  std::size_t at = 1;
  // Records are taken from consecutive lines after the count line, blank ones included; lines
  // after the last announced record are not looked at.
  for (int b = 0; b < 5; ++b) {
    const auto block = static_cast<Block>(b);
    for (int64_t n = 0; n < count[b]; ++n, ++at) {
      if (at >= lines.size())
        return fail(at, "the file ends before the " + std::to_string(count[b]) + " records its count line announces");
      const auto f = Fields(lines[at]);
      if (f.size() < 8) return fail(at, std::to_string(f.size()) + " fields, fewer than 8");
      // Both field readers leave their message in error. The && chains stop at the first bad
      // field, so that is the one reported.
      auto integer = [&](std::size_t k, int32_t& out) {
        const auto v = Number<int32_t>(f[k]);
        if (v) out = *v;
        else error = "field " + std::to_string(k) + " \"" + std::string(f[k]) + "\" is not a whole number";
        return v.has_value();
      };
      auto real = [&](std::size_t k, float& out) {
        const auto v = Number<float>(f[k]);
        if (v) out = *v;
        else error = "field " + std::to_string(k) + " \"" + std::string(f[k]) + "\" is not a number";
        return v.has_value();
      };
      TerrainSceneObj o;
      bool ok = integer(0, o.Id) && integer(1, o.BattleId) && real(2, o.Pos.x) && real(3, o.Pos.y) &&
                real(4, o.Pos.z) && real(5, o.eulerAngle.x) && real(6, o.eulerAngle.y) && real(7, o.eulerAngle.z);
      // Defaults for records that end early; they are set before the optional fields are read,
      // which then overwrite them.
      if (block == Block::Monster || block == Block::SceneItem) o.hateGroupId = -1, o.revange = 1;
      if (block != Block::Teleport) o.aiId = -1, o.pathId = -1;
      // Optional fields count only as whole pairs: a monster record of 9 fields keeps both
      // defaults, and one of 10 sets hateGroupId and revange but not aiId and pathId.
      if (ok && block == Block::Monster && f.size() >= 10) ok = integer(8, o.hateGroupId) && integer(9, o.revange);
      if (ok && (block == Block::Monster || block == Block::Func || block == Block::Mine) && f.size() >= 12)
        ok = integer(10, o.aiId) && integer(11, o.pathId);
      if (ok && f.size() >= 13) ok = real(12, o.Scale);
      if (!ok) return fail(at, error);
      lists[b].push_back(o);
    }
  }
  monsterObjs = std::move(lists[0]);
  sceneItemObjs = std::move(lists[1]);
  funcObjs = std::move(lists[2]);
  teleportObjs = std::move(lists[3]);
  mineObjs = std::move(lists[4]);
  return true;
}
