// patch_pack: makes one patch package of a folder of changed assets and lists it in the patch list.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/patch_pack/PatchPack.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: patch_pack <changed folder> <pack list> <from version> <to version> <patch folder>\n"
                 "\n"
                 "Packs the changed assets into bundles by the pack list (engine_pack's format), writes\n"
                 "them as one patch package \"a_<md5>.bytes\" into the patch folder and adds the edge\n"
                 "\"<from>|<to>|a_<md5>\" to its \"fixlist.txt\" (an edge between the same versions is\n"
                 "replaced). Versions are four dot-separated integers.\n");
    return 2;
  }
  PatchPackResult r;
  try {
    r = MakePatch({argv[1], argv[2], argv[3], argv[4], argv[5]});
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "patch_pack: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("patch_pack: %s -> %s: %s, %zu members, %llu bytes\n", argv[3], argv[4], r.fileName.c_str(), r.members,
              static_cast<unsigned long long>(r.bytes));
  return 0;
}
