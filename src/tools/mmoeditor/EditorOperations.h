#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tool window's calls on the obstacle editor (and on the way-line editor, whose ways stand in
// for the areas), replayed by frame. One call a line:
//
//   @<frame> select-area <index>       SelectArea
//   @<frame> select-point <index>      SelectPoint
//   @<frame> begin-area                BeginEditorArea
//   @<frame> begin-point               BeginEditorPoint
//   @<frame> save-area                 SavaArea
//   @<frame> save-point                SavePoint
//   @<frame> return-area               ReturnArea
//   @<frame> show-type <n>             SetShowType
//   @<frame> show-way on|off           SetShowWay
//   @<frame> save-way-points           SaveWayPoint into the walk map being edited
//   @<frame> load-way-points           LoadWayPoint from it
//   @<frame> outline-every <name>...   CreateEveryMeshMoveData over the scene objects named
//   @<frame> outline-meshes <name>...  CreateMeshMoveData over them
//   @<frame> new-way <id>              way lines: a way without points appended to the map's list
//
// A call at frame f runs before frame f's update (frames count from 1, as in input scripts), in
// file order. '#' lines and blank lines are skipped. Object names hold no spaces.
struct EditorOperation {
  enum class Kind {
    SelectArea, SelectPoint, BeginArea, BeginPoint, SaveArea, SavePoint, ReturnArea, ShowType, ShowWay,
    SaveWayPoints, LoadWayPoints, OutlineEvery, OutlineMeshes, NewWay
  };
  int64_t frame = 0;
  Kind kind = Kind::SelectArea;
  int number = 0;                  // the index, the show type, the way id, or 1/0 for show-way
  std::vector<std::string> names;  // the objects of the two outline calls
  int line = 0;                    // where it stands in its file
};

struct EditorOperations {
  std::vector<EditorOperation> calls;  // in file order
  std::vector<std::string> errors;     // "line <n>: <why>" for each line that is not a call

  // Every line is read; a file with any error is refused as a whole by the runner.
  static EditorOperations Parse(std::string_view text);
  int64_t LastFrame() const;
};
