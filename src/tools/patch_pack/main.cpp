// patch_pack: makes one patch package of a folder of changed assets and lists it in the patch list.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/patch_pack/PatchPack.h"

// Turns the command line into one packing call and the outcome into an exit code: 2 for wrong
// arguments, 1 for a failed run, 0 for success. Both modes fill the same result, so an error
// returned by the packer and an exception thrown by it end in the same message on stderr.
int main(int argc, char** argv) {
  const bool mini = argc == 5 && std::string(argv[1]) == "--mini";
  if (argc != 6 && !mini) {
    std::fprintf(stderr,
                 "usage: patch_pack <changed folder> <pack list> <from version> <to version> <patch folder>\n"
                 "       patch_pack --mini <changed folder> <pack list> <folder>\n"
                 "\n"
                 "Packs the changed assets into bundles by the pack list (engine_pack's format), writes\n"
                 "them as one patch package \"a_<md5>.bytes\" into the patch folder and adds the edge\n"
                 "\"<from>|<to>|a_<md5>\" to its \"fixlist.txt\" (an edge between the same versions is\n"
                 "replaced). Versions are four dot-separated integers. With --mini it writes one\n"
                 "mini-client package \"m_<md5>.bytes\" into the folder, with no edge.\n");
    return 2;
  }
  PatchPackResult r;
  try {
    r = mini ? MakeMiniClientPackage(argv[2], argv[3], argv[4]) : MakePatch({argv[1], argv[2], argv[3], argv[4], argv[5]});
  } catch (const std::exception& e) {
    // The throw skipped the assignment, so the result still holds its defaults and gains only the
    // error text.
    r.error = e.what();
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "patch_pack: %s\n", r.error.c_str());
    return 1;
  }
  // Only the full form has the versions in argv[3] and argv[4]; with --mini those are the pack
  // list and the folder.
  if (mini)
    std::printf("patch_pack: mini client: %s, %zu members, %llu bytes\n", r.fileName.c_str(), r.members,
                static_cast<unsigned long long>(r.bytes));
  else
    std::printf("patch_pack: %s -> %s: %s, %zu members, %llu bytes\n", argv[3], argv[4], r.fileName.c_str(), r.members,
                static_cast<unsigned long long>(r.bytes));
  return 0;
}
