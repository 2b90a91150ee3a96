#include "tools/mmoeditor/EditorOptions.h"

#include <charconv>

const char* EditorUsage() {
  return "usage: mmoeditor --package <dir> --walk-map <asset> --out <file> [options]\n"
         "       mmoeditor --dump-campath <file>\n"
         "\n"
         "Opens a package's editor scene headless, adds the obstacle and way-point editor to it,\n"
         "gives it the walk map to edit, replays an input script and an operations file frame by\n"
         "frame on the fixed clock, and writes the edited walk map. Prints a summary.\n"
         "With --editor campath it adds the camera-path editor instead, over the walk map's ground,\n"
         "and writes the camera-path graph its markers and links make.\n"
         "\n"
         "  --package <dir>   the game package (its scene folder and bundle files)\n"
         "  --scene <name>    the editor scene (default editor_field): ground, a main camera, the\n"
         "                    walking figure \"Figure\" and the way-point marker \"WayPointMarker\"\n"
         "  --bundle <path>   a bundle file of the package, opened before the scene loads (the\n"
         "                    scene's assets and the walk map come from them); repeatable\n"
         "  --walk-map <asset> the walk map to edit, an asset of the opened bundles\n"
         "  --input <file>    engine input script (keys, mouse buttons, mouse position, wheel)\n"
         "  --ops <file>      the tool window's operations by frame (see EditorOperations.h)\n"
         "  --out <file>      where the edited walk map (or camera-path graph) is written\n"
         "  --editor <name>   obstacle (default) or campath\n"
         "  --dump-campath <file> prints a camera-path graph file as text and exits\n"
         "  --frames <n>      frames to run (default: to the last scripted frame and one more)\n"
         "  --help            this text\n"
         "\n"
         "The scene loads in frame 1 and the editor is added after it; scripted frames count from 1.\n"
         "Exit status: 0 the walk map was written and reads back, 1 the run reported errors (nothing\n"
         "is written then), 2 bad options, 3 a missing or unreadable package, bundle, walk map,\n"
         "scene, input script or operations file.\n";
}

ParsedEditorOptions ParseEditorOptions(const std::vector<std::string>& args) {
  EditorOptions o;
  auto fail = [](std::string msg) { return ParsedEditorOptions{std::nullopt, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--package" || a == "--scene" || a == "--walk-map" || a == "--input" || a == "--ops" ||
               a == "--out") {
      if (!value(v)) return fail(a + " needs a value");
      (a == "--package" ? o.packageDir
       : a == "--scene" ? o.scene
       : a == "--walk-map" ? o.walkMap
       : a == "--input" ? o.inputScript
       : a == "--ops" ? o.operations
                        : o.out) = v;
    } else if (a == "--editor") {
      if (!value(o.editor) || (o.editor != "obstacle" && o.editor != "campath"))
        return fail("--editor needs obstacle or campath");
    } else if (a == "--dump-campath") {
      if (!value(o.dumpCampath)) return fail("--dump-campath needs a camera-path graph file");
    } else if (a == "--bundle") {
      if (!value(v)) return fail("--bundle needs a bundle file of the package");
      o.bundles.push_back(v);
    } else if (a == "--frames") {
      const char* end = nullptr;
      if (value(v)) {
        end = v.data() + v.size();
        auto [ptr, ec] = std::from_chars(v.data(), end, o.frames);
        if (ec != std::errc() || ptr != end || o.frames < 0) end = nullptr;
      }
      if (!end) return fail("--frames needs a whole number >= 0");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (o.help || !o.dumpCampath.empty()) return {o, {}};
  if (o.editor == "campath" && !o.operations.empty()) return fail("the camera-path editor takes no --ops");
  if (o.packageDir.empty()) return fail("--package is required");
  if (o.walkMap.empty()) return fail("--walk-map is required");
  if (o.out.empty()) return fail("--out is required");
  return {o, {}};
}
