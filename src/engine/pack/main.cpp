// engine_pack: packs a folder into bundle files by a pack list.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/pack/Packer.h"

// Reads and parses the pack list, then runs Pack, with errors on stderr and the summary on stdout.
// The exit code is 2 for a wrong number of arguments, 1 for a list that cannot be read or parsed
// or a pack that fails, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: engine_pack <source folder> <pack list> <output folder>\n"
                 "\n"
                 "Pack list lines:\n"
                 "  single <pattern>...          each file in its own bundle \"<path>.bytes\"\n"
                 "  bundle <name>: <pattern>...  one shared bundle\n"
                 "  depends <name>: <bundle>...  dependencies of a shared bundle\n"
                 "  file <pattern>...            copied as loose files\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "engine_pack: cannot read the pack list '%s'\n", argv[2]);
    return 1;
  }
  std::stringstream text;
  // An empty file leaves text empty, which parses to a list with no rules and no error.
  text << in.rdbuf();
  engine::pack::PackList list = engine::pack::ParsePackList(text.str());
  if (!list.error.empty()) {
    std::fprintf(stderr, "engine_pack: %s: %s\n", argv[2], list.error.c_str());
    return 1;
  }
  engine::pack::PackResult r;
  // Walking the source folder can throw. Storing the message in r.error gives exceptions the same
  // report and exit code as the errors Pack returns.
  try {
    r = engine::pack::Pack(argv[1], list, argv[3]);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "engine_pack: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("engine_pack: %d bundles, %d files into %s\n", r.bundles, r.files, argv[3]);
  return 0;
}
