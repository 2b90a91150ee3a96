/*
 * Carries a way-line edit from text file to text file. Open parses the whole table and takes one
 * map's ways into a separate list, Apply plays scripted calls on the editor that shares this list,
 * and Write merges the list back, saves the whole table and checks the file by reading it again.
 * Until Write, `config` still holds the table as loaded, so Open has to come first and Write last.
 * The rectangle labeller has no file; its marks are only turned into text.
 */
#include "tools/mmoeditor/WayLineRun.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "engine/log/Log.h"

namespace editorrun {
namespace {

bool Fail(const std::string& why) {
  engine::LogError("mmoeditor: " + why);
  return false;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two decimals for the summary, so 2.5 prints as "2.50".
std::string Fixed(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}

}  // namespace

bool WayLineSession::Open(const std::string& path, int mapId) {
  map = mapId;
  if (!path.empty()) {
    const auto text = ReadFile(path);
    if (!text) return Fail("cannot read the way-line text '" + path + "'");
    config.LoadText(*text);
  }
  // With an empty path the table is empty, and the session starts with a list of no ways for this
  // map rather than a null pointer.
  ways = std::make_shared<std::vector<editors::WayTab>>(config.GetTabsByMap(map));
  return true;
}

void WayLineSession::Apply(const EditorOperation& op, editors::WayEditorController& editor) {
  using Kind = EditorOperation::Kind;
  const std::string at = "line " + std::to_string(op.line) + ": ";
  switch (op.kind) {
    case Kind::SelectArea: editor.SelectArea(op.number); break;
    case Kind::SelectPoint: editor.SelectPoint(op.number); break;
    case Kind::BeginArea: editor.BeginEditorArea(); break;
    case Kind::BeginPoint: editor.BeginEditorPoint(); break;
    case Kind::SaveArea:
      // Checked before the save, while the editor still shows whether a redraw is open. SavaArea
      // is called either way, but the logged error keeps the run from writing.
      if (!editor.isEditorArea()) Fail(at + "save-area without a redraw of an existing way saves nothing");
      editor.SavaArea();
      break;
    case Kind::SavePoint: editor.SavePoint(); break;
    case Kind::ReturnArea: editor.ReturnArea(); break;
    case Kind::NewWay: {
      // A new way must not take the id of a way of any map: writing it back would replace that one.
      const bool taken = config.Tabs.contains(op.number) ||
                         std::any_of(ways->begin(), ways->end(), [&](const auto& w) { return w.Id == op.number; });
      // Both places are searched because a way added in this run is not in the table yet. If
      // new-way 7 comes twice, the table misses the second one and the list catches it; a 7 on
      // another map is found in the table.
      if (taken) Fail(at + "way " + std::to_string(op.number) + " exists already");
      else ways->push_back(editors::WayTab{op.number, map, {}});
      break;
    }
    default: Fail(at + "that call is not one of the way-line editor's"); break;
  }
}

bool WayLineSession::Write(const std::string& out, std::string& summary) {
  // Replaces this map's ways in the table, while the other maps' ways are saved along with them.
  config.SetTabsByMap(map, *ways);
  const std::string text = config.Save();
  {
    // The inner block closes the stream, which flushes it, before the file is read back. A failure
    // that shows only at closing is caught by the comparison below.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())))
      return Fail("cannot write the way-line text '" + out + "'");
  }
  const auto back = ReadFile(out);
  editors::WayConfig check;
  if (back) check.LoadText(*back);
  // The bytes must be identical and the parsed table must have as many ways as the one saved;
  // equal text alone would not show that it parses back to the same number.
  if (!back || *back != text || check.Tabs.size() != config.Tabs.size())
    return Fail("the written way-line text '" + out + "' does not read back");
  const auto mine = check.GetTabsByMap(map);
  std::size_t points = 0;
  for (const auto& w : mine) points += w.Positions.size();
  summary += "mmoeditor: way lines: map " + std::to_string(map) + " " + std::to_string(mine.size()) + " ways, " +
             std::to_string(points) + " points; " + std::to_string(check.Tabs.size()) + " ways in all, " +
             std::to_string(text.size()) + " bytes\n";
  for (const auto& w : mine) summary += "mmoeditor: way " + w.Save() + "\n";
  return true;
}

std::string DescribeRectangles(const editors::RectEditorContoller& labeller) {
  std::string text = "mmoeditor: rectangles: " + std::to_string(labeller.rectDic.size()) + " marked, next number " +
                     std::to_string(labeller.curIndex);
  if (const engine::Camera* cam = labeller.curCamera()) text += ", view size " + Fixed(cam->orthographicSize());
  text += "\n";
  // The rectangle lies on the ground, so its y is printed as z.
  for (const auto& [number, r] : labeller.rectDic)
    text += "mmoeditor: rectangle " + std::to_string(number) + ": x " + Fixed(r.x) + " z " + Fixed(r.y) + " width " +
            Fixed(r.width) + " height " + Fixed(r.height) + "\n";
  return text;
}

}  // namespace editorrun
