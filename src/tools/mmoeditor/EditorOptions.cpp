/*
 * Holds the command-line help and turns the arguments into an EditorOptions or a single error
 * message. Parsing takes two stages: the loop checks each option and its value alone, then the
 * checks after it test which options fit together for the chosen editor. The order of the options
 * therefore does not matter, and the first problem found is the one reported.
 */
#include "tools/mmoeditor/EditorOptions.h"

#include <charconv>

// One string literal joined from its pieces, so the returned pointer stays valid for the whole run
// and must not be freed.
const char* EditorUsage() {
  return "usage: mmoeditor --package <dir> --walk-map <asset> --out <file> [options]\n"
         "       mmoeditor --dump-campath <file>\n"
         "\n"
         "Opens a package's editor scene headless, adds the obstacle and way-point editor to it,\n"
         "gives it the walk map to edit, replays an input script and an operations file frame by\n"
         "frame on the fixed clock, and writes the edited walk map. Prints a summary.\n"
         "With --editor campath it adds the camera-path editor instead, over the walk map's ground,\n"
         "and writes the camera-path graph its markers and links make. With --editor wayline it adds\n"
         "the way-line editor, gives it the ways of one map from a way-line text, and writes the\n"
         "whole text with that map's ways as edited. With --editor rect it adds the rectangle\n"
         "labeller to the main camera and prints the rectangles marked; it writes nothing.\n"
         "\n"
         "  --package <dir>   the game package (its scene folder and bundle files)\n"
         "  --scene <name>    the editor scene (default editor_field): ground, a main camera, the\n"
         "                    walking figure \"Figure\" and the way-point marker \"WayPointMarker\"\n"
         "  --bundle <path>   a bundle file of the package, opened before the scene loads (the\n"
         "                    scene's assets and the walk map come from them); repeatable\n"
         "  --walk-map <asset> the walk map to edit, an asset of the opened bundles\n"
         "  --input <file>    engine input script (keys, mouse buttons, mouse position, wheel)\n"
         "  --ops <file>      the tool window's operations by frame (see EditorOperations.h); for\n"
         "                    the obstacle and way-line editors\n"
         "  --out <file>      where the edited walk map (camera-path graph, way-line text) is written\n"
         "  --editor <name>   obstacle (default), campath, wayline or rect\n"
         "  --ways <file>     wayline: the way-line text to start from (default: no ways)\n"
         "  --map <id>        wayline: the map whose ways are edited\n"
         "  --dump-campath <file> prints a camera-path graph file as text and exits\n"
         "  --frames <n>      frames to run (default: to the last scripted frame and one more)\n"
         "  --help            this text\n"
         "\n"
         "The scene loads in frame 1 and the editor is added after it; scripted frames count from 1.\n"
         "Exit status: 0 the file was written and reads back (the labeller: the run ended), 1 the run\n"
         "reported errors (nothing is written then), 2 bad options, 3 a missing or unreadable\n"
         "package, bundle, walk map, scene, input script, operations file or way-line text.\n";
}

// Expects the arguments without the program name, since the first entry is already treated as an
// option. A single-value option given twice keeps the last value, while each --bundle adds to the
// list in order.
ParsedEditorOptions ParseEditorOptions(const std::vector<std::string>& args) {
  EditorOptions o;
  // Kept apart from mapId because any whole number that fits, zero and negatives included, is
  // accepted as an id, so no value could mean "not given".
  bool hasMap = false;
  auto fail = [](std::string msg) { return ParsedEditorOptions{std::nullopt, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      // An empty argument counts as missing. The index moves on only when a value is taken, and
      // the value is not checked for leading dashes: "--out --ops" makes "--ops" the output path.
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a bad option later on the line is still reported as an
      // error.
      o.help = true;
    } else if (a == "--package" || a == "--scene" || a == "--walk-map" || a == "--input" || a == "--ops" ||
               a == "--out" || a == "--ways") {
      // The value is read into v first, and the chain of conditions below then picks the one field
      // to store it in.
      if (!value(v)) return fail(a + " needs a value");
      (a == "--package" ? o.packageDir
       : a == "--scene" ? o.scene
       : a == "--walk-map" ? o.walkMap
       : a == "--input" ? o.inputScript
       : a == "--ops" ? o.operations
       : a == "--ways" ? o.ways
                        : o.out) = v;
    } else if (a == "--editor") {
      // The name is written straight into the options, which does no harm on a bad one because
      // fail returns no options at all.
      if (!value(o.editor) ||
          (o.editor != "obstacle" && o.editor != "campath" && o.editor != "wayline" && o.editor != "rect"))
        return fail("--editor needs obstacle, campath, wayline or rect");
    } else if (a == "--map") {
      // end doubles as the success flag: it stays null when the value is missing and is set back
      // to null when the text is not wholly a number, so "12x" gives the same message as no value.
      const char* end = nullptr;
      if (value(v)) {
        end = v.data() + v.size();
        auto [ptr, ec] = std::from_chars(v.data(), end, o.mapId);
        if (ec != std::errc() || ptr != end) end = nullptr;
      }
      if (!end) return fail("--map needs a map id, a whole number");
      hasMap = true;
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
        // Zero passes this check; only negative counts, trailing characters and overflow are
        // refused.
        if (ec != std::errc() || ptr != end || o.frames < 0) end = nullptr;
      }
      if (!end) return fail("--frames needs a whole number >= 0");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // Help and the graph dump need no package, walk map or output, so they return before those are
  // required.
  if (o.help || !o.dumpCampath.empty()) return {o, {}};
  const bool wayline = o.editor == "wayline", rect = o.editor == "rect";
  if ((o.editor == "campath" || rect) && !o.operations.empty()) return fail("the " + o.editor + " editor takes no --ops");
  // Refused rather than ignored, so a forgotten --editor wayline shows up at once instead of
  // running another editor.
  if (!wayline && (hasMap || !o.ways.empty())) return fail("--map and --ways are for --editor wayline");
  // --ways may be left out, but the map id may not, since it says whose ways are edited.
  if (wayline && !hasMap) return fail("--editor wayline needs --map, the map whose ways are edited");
  // Tested before the required options, so a rect run with --out is told about that even when
  // --package is missing too.
  if (rect && !o.out.empty()) return fail("the rectangle labeller writes nothing: it takes no --out");
  if (o.packageDir.empty()) return fail("--package is required");
  // Required for all four editors, the labeller included, although it edits no map.
  if (o.walkMap.empty()) return fail("--walk-map is required");
  // The labeller is exempt because its --out was already refused above.
  if (o.out.empty() && !rect) return fail("--out is required");
  return {o, {}};
}
