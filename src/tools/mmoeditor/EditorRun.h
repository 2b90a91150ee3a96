#pragma once

#include <string>

#include "tools/mmoeditor/EditorOptions.h"

// mmoeditor's run: the package's bundles and walk map, the editor scene with the obstacle editor
// added, the scripted frames, and the edited walk map written and read back.
namespace editorrun {

constexpr int kExitWritten = 0, kExitRunErrors = 1, kExitBadOptions = 2, kExitBadFiles = 3;

// Runs the editor as `options` say inside the current engine; returns the exit status and fills
// `summary` with the lines to print. Failures are reported through the engine's log.
int Run(const EditorOptions& options, std::string& summary);

// A camera-path graph file as text for review: the counts, each point's id and position, each
// link. Returns kExitWritten, or kExitBadFiles (with the reason in the log) when the file cannot
// be read or is no graph.
int DumpCameraPath(const std::string& path, std::string& text);

}  // namespace editorrun
