/*
 * Checks the editor tool's two text inputs, the script of timed calls and the command-line
 * options. The script parser reads one call per line and returns good calls and errors side by
 * side, so a bad line does not stop the others. The option parser is all or nothing: it gives
 * either the options or an error. The tables of bad input name only a fragment of each message,
 * which leaves the rest of the wording free.
 */
#include "tools/mmoeditor/EditorOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mmoeditor/EditorOptions.h"

namespace {

using Kind = EditorOperation::Kind;

TEST(EditorOperationsTest, EveryCallReadsWithItsFrameAndArguments) {
  const auto ops = EditorOperations::Parse(
      "# the sample's redraw\r\n"
      "@50 select-area 1\r\n"
      "@50 begin-area\n"
      "\n"
      "@75 save-area\n"
      "@76 show-type 3\n"
      "@76 show-way off\n"
      "@77 outline-meshes House Wall\n"
      "@78 save-way-points\n"
      "@79 new-way 12\n");
  // The message after << is evaluated only when the assertion fails, so errors[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(ops.errors.empty()) << ops.errors[0];
  ASSERT_EQ(ops.calls.size(), 8u);
  EXPECT_EQ(ops.calls[0].frame, 50);
  EXPECT_EQ(ops.calls[0].kind, Kind::SelectArea);
  EXPECT_EQ(ops.calls[0].number, 1);
  EXPECT_EQ(ops.calls[0].line, 2);
  EXPECT_EQ(ops.calls[1].kind, Kind::BeginArea);
  EXPECT_EQ(ops.calls[3].number, 3);
  EXPECT_EQ(ops.calls[4].kind, Kind::ShowWay);
  // The switch is kept in the same field as numeric arguments, with off as 0.
  EXPECT_EQ(ops.calls[4].number, 0);
  EXPECT_EQ(ops.calls[5].names, (std::vector<std::string>{"House", "Wall"}));
  EXPECT_EQ(ops.calls[7].kind, Kind::NewWay);
  EXPECT_EQ(ops.calls[7].number, 12);
  EXPECT_EQ(ops.LastFrame(), 79);
}

TEST(EditorOperationsTest, BadLinesAreNamedWithTheirNumberAndReason) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"select-area 1", "@<frame>"},      {"@0 save-area", "@<frame>"},       {"@x save-area", "@<frame>"},
      {"@5", "no call"},                  {"@5 sava-area", "unknown call"},   {"@5 select-area", "one whole number"},
      {"@5 select-area 1.5", "one whole number"}, {"@5 save-area now", "takes no argument"},
      {"@5 show-way yes", "on or off"},  {"@5 outline-every", "names of scene objects"},
      {"@5 new-way", "one whole number"},
  };
  for (const Case& c : cases) {
    const auto ops = EditorOperations::Parse(std::string("@1 begin-area\n") + c.line + "\n");
    ASSERT_EQ(ops.errors.size(), 1u) << c.line;
    EXPECT_TRUE(ops.errors[0].starts_with("line 2: ")) << ops.errors[0];
    EXPECT_NE(ops.errors[0].find(c.why), std::string::npos) << ops.errors[0];
    EXPECT_EQ(ops.calls.size(), 1u) << "the good line still reads";
  }
}

TEST(EditorOperationsTest, OptionsNeedThePackageTheWalkMapAndTheOutputAndCollectBundles) {
  const auto ok = ParseEditorOptions({"--package", "p", "--bundle", "a.bytes", "--bundle", "b.bytes", "--walk-map",
                                      "maps/w.bytes", "--out", "o.bytes", "--frames", "90"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->bundles, (std::vector<std::string>{"a.bytes", "b.bytes"}));
  // No --scene was given, so this is the default.
  EXPECT_EQ(ok.options->scene, "editor_field");
  EXPECT_EQ(ok.options->frames, 90);
  struct Case {
    std::vector<std::string> args;
    // Some cases have more than one thing wrong, and the error must still name the one listed.
    // With --editor campath and --ops, for example, --package is missing too, yet the message has
    // to be about --ops, so the order of the parser's checks matters.
    const char* why;
  } cases[] = {{{"--walk-map", "w", "--out", "o"}, "--package"},
               {{"--package", "p", "--out", "o"}, "--walk-map"},
               {{"--package", "p", "--walk-map", "w"}, "--out"},
               {{"--package", "p", "--walk-map", "w", "--out", "o", "--frames", "-1"}, "--frames"},
               {{"--package"}, "--package needs"},
               {{"--fast"}, "unknown option"},
               {{"--editor", "ways"}, "obstacle, campath, wayline or rect"},
               {{"--editor", "campath", "--ops", "x.ops"}, "takes no --ops"},
               {{"--editor", "rect", "--ops", "x.ops"}, "takes no --ops"},
               {{"--editor", "rect", "--package", "p", "--walk-map", "w", "--out", "o"}, "writes nothing"},
               {{"--editor", "wayline", "--package", "p", "--walk-map", "w", "--out", "o"}, "needs --map"},
               {{"--editor", "wayline", "--map", "10a"}, "--map needs"},
               {{"--map", "1001", "--package", "p", "--walk-map", "w", "--out", "o"}, "for --editor wayline"},
               {{"--ways", "w.txt", "--package", "p", "--walk-map", "w", "--out", "o"}, "for --editor wayline"}};
  for (const Case& c : cases) {
    const auto r = ParseEditorOptions(c.args);
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }

  // The way-line editor edits one map's ways, the labeller writes nothing.
  const auto ways = ParseEditorOptions({"--editor", "wayline", "--package", "p", "--walk-map", "w", "--out", "o.txt",
                                        "--map", "1001", "--ways", "ways.txt", "--ops", "w.ops"});
  ASSERT_TRUE(ways.options) << ways.error;
  EXPECT_EQ(ways.options->mapId, 1001);
  EXPECT_EQ(ways.options->ways, "ways.txt");
  const auto rect = ParseEditorOptions({"--editor", "rect", "--package", "p", "--walk-map", "w"});
  ASSERT_TRUE(rect.options) << rect.error;
  // For rect the output path is not required and stays empty; giving one is an error, as the table
  // above shows.
  EXPECT_TRUE(rect.options->out.empty());
}

}  // namespace
