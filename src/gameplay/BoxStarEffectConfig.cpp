/*
 * Turns the text cells of a star drawing's row into typed fields and exposes them through
 * reflection. LoadText reads each column by name and hands the two list cells to the parsers,
 * which share one splitter. The parsers treat bad items differently, and PlayablePoints afterwards
 * decides whether the two lists still fit together.
 */
#include "gameplay/BoxStarEffectConfig.h"

#include "core/LogManager.h"
#include "engine/core/Reflect.h"
#include "engine/text/NumberParse.h"
#include "gameplay/GameplayModule.h"

namespace {

// Empty pieces are passed on too: "a||b" gives "a", "" and "b", and a trailing separator gives a
// last empty item. An empty cell would give one empty item, which is why both parsers return
// before calling this.
template <class F>
void EachItem(std::string_view cell, char separator, F&& item) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t cut = cell.find(separator, at);
    item(cell.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) return;
    at = cut + 1;
  }
}

}  // namespace

std::optional<std::vector<engine::Vector2>> BoxStarEffectTab::ParsePositions(std::string_view cell,
                                                                             std::string_view where) {
  if (cell.empty()) return std::nullopt;
  std::vector<engine::Vector2> points;
  EachItem(cell, '|', [&](std::string_view item) {
    const std::size_t semi = item.find(';');
    float x = 0, y = 0;
    if (semi == std::string_view::npos || !engine::TryParseFloat(item.substr(0, semi), x) ||
        !engine::TryParseFloat(item.substr(semi + 1), y)) {
      LogManager::LogWarning(std::string(where) + ": position_list item '" + std::string(item) +
                             "' is not two numbers x;y; skipped");
      // Leaves only this item; the loop goes on. The list is then shorter than the row's numbers,
      // so "10;20|x|30;40" with three numbers gives two points against three and PlayablePoints
      // returns 0.
      return;
    }
    points.emplace_back(x, y);
  });
  // May be an empty list rather than nothing, when the cell had text but no valid item.
  return points;
}

std::optional<std::vector<int32_t>> BoxStarEffectTab::ParsePointNumbers(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  std::vector<int32_t> numbers;
  EachItem(cell, '|', [&](std::string_view item) {
    int32_t n = 0;
    // A bad item keeps its slot, because entry i must stay with point i; dropping it would shift
    // all later numbers to the wrong points.
    if (!engine::TryParseInt32(item, n)) n = 0;
    numbers.push_back(n);
  });
  return numbers;
}

void BoxStarEffectTab::LoadText() {
  // Id goes into the parser's warnings, so it has to be set before this runs.
  const std::string where = "Config/box_star_effect.txt row " + std::to_string(Id);
  PositionList = ParsePositions(ReadView("position_list"), where);
  PointPathList = ParsePointNumbers(ReadView("point_res_list"));
  TexturePath = ReadString("background");
  IsOpenBox = ReadBool("open_box");
  IsShowFinger = ReadBool("show_finger");
  LineText = ReadString("line_text");
  FingerEffect = ReadString("finger_effect");
  MouseEffect = ReadString("mouse_effect");
  ActiveEffect = ReadString("active_effect");
  LineEffect = ReadString("line_effect");
  FireEffect = ReadString("fire_effect");
  FinishEffect = ReadString("finish_effect");
}

std::size_t BoxStarEffectTab::PlayablePoints() const {
  if (!PositionList || !PointPathList) return 0;
  const std::size_t n = PositionList->size();
  return n >= 2 && PointPathList->size() == n ? n : 0;
}

void ReflectBoxStarEffectConfig() {
  using engine::Reflect;
  // The two lists are returned as copies, with an absent list shown as an empty one, so a reader
  // cannot tell the two apart.
  Reflect<BoxStarEffectTab>()
      .Prop("PositionList", [](BoxStarEffectTab& t) { return t.PositionList.value_or(std::vector<engine::Vector2>{}); })
      .Prop("PointPathList", [](BoxStarEffectTab& t) { return t.PointPathList.value_or(std::vector<int32_t>{}); })
      .Field("TexturePath", &BoxStarEffectTab::TexturePath)
      .Field("IsOpenBox", &BoxStarEffectTab::IsOpenBox)
      .Field("IsShowFinger", &BoxStarEffectTab::IsShowFinger)
      .Field("LineText", &BoxStarEffectTab::LineText)
      .Field("FingerEffect", &BoxStarEffectTab::FingerEffect)
      .Field("MouseEffect", &BoxStarEffectTab::MouseEffect)
      .Field("ActiveEffect", &BoxStarEffectTab::ActiveEffect)
      .Field("LineEffect", &BoxStarEffectTab::LineEffect)
      .Field("FireEffect", &BoxStarEffectTab::FireEffect)
      .Field("FinishEffect", &BoxStarEffectTab::FinishEffect);
  Reflect<BoxStarEffectConfig>()
      .StaticProp("Instance", [] { return BoxStarEffectConfig::Instance.value(); })
      .Method("GetTab", [](BoxStarEffectConfig& c, int32_t id) { return c.GetTab(id); });
}
