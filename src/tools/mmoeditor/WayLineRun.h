#pragma once

#include <string>
#include <vector>

#include "tools/editors/RectEditorContoller.h"
#include "tools/editors/WayConfig.h"
#include "tools/editors/WayEditorController.h"
#include "tools/mmoeditor/EditorOperations.h"
#include "tools/mmoeditor/EditorOptions.h"

// mmoeditor's way-line and rectangle runs: the tool window's side of the way-line editor (the
// table read, one map's ways handed over and written back, the text written and read back) and
// the rectangle labeller's summary.
namespace editorrun {

struct WayLineSession {
  editors::WayConfig config;                 // the whole table
  editors::WayEditorController::WayList ways;  // the edited map's ways, shared with the editor
  int map = 0;

  // Reads the table from `path` (none when empty) and takes out the map's ways; false (with the
  // reason in the log) when the file cannot be read.
  bool Open(const std::string& path, int mapId);
  // One of the tool window's calls; a call the way-line editor does not have is an error.
  void Apply(const EditorOperation& op, editors::WayEditorController& editor);
  // Puts the map's ways back, writes the whole text to `out`, reads it back and describes it.
  bool Write(const std::string& out, std::string& summary);
};

// The rectangles marked and the view's size, then one line a rectangle with its corner, width and
// height on the ground.
std::string DescribeRectangles(const editors::RectEditorContoller& labeller);

}  // namespace editorrun
