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

}  // namespace editorrun
