#pragma once

#include <optional>
#include <string>
#include <vector>

// Command-line options of mmoeditor.
struct EditorOptions {
  std::string packageDir;             // the game package: its scene folder and bundles
  std::string scene = "editor_field";  // the editor scene, by name
  std::vector<std::string> bundles;   // bundles of the package opened before the scene loads
  std::string walkMap;                // the walk map asset to edit, found in the opened bundles
  std::string inputScript;            // engine input script; empty: none
  std::string operations;             // operations file; empty: none
  std::string out;                    // the edited walk map file to write
  long frames = 0;                    // 0: up to the last scripted frame and one more
  std::string editor = "obstacle";    // obstacle (writes the walk map), campath (the graph file),
                                      // wayline (the way-line text) or rect (writes nothing)
  std::string ways;                   // wayline: the way-line text to start from; empty: none
  int mapId = 0;                      // wayline: the map whose ways are edited
  std::string dumpCampath;            // a camera-path graph file to print as text; nothing else runs
  bool help = false;
};

struct ParsedEditorOptions {
  std::optional<EditorOptions> options;
  std::string error;  // set when options is empty
};

ParsedEditorOptions ParseEditorOptions(const std::vector<std::string>& args);
const char* EditorUsage();
