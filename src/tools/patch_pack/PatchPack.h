#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The patch packer: packs a folder of changed assets into bundles by a pack list, puts every
// packed file into one patch package "a_<md5>.bytes" in the patch folder and adds the package's
// edge "<from>|<to>|a_<md5>" to the folder's patch list "fixlist.txt".
struct PatchPackJob {
  std::string changedFolder;  // the changed assets, laid out as in the game package's sources
  std::string packList;       // the pack list file (engine_pack's format)
  std::string fromVersion;    // the version the patch applies to
  std::string toVersion;      // the version it brings the resources to
  std::string patchFolder;    // the served folder: packages and "fixlist.txt"
};

struct PatchPackResult {
  std::string error;     // empty on success
  std::string fileName;  // "a_<md5>.bytes"
  std::string md5;
  std::size_t members = 0;
  std::uint64_t bytes = 0;  // the package's size
};

PatchPackResult MakePatch(const PatchPackJob& job);

// A mini-client package: the changed assets packed the same way, written as "m_<md5>.bytes" in
// `folder` (the mini client finds the MD5 between "/m_" and the last "."), with no patch-list edge.
PatchPackResult MakeMiniClientPackage(const std::string& changedFolder, const std::string& packList,
                                      const std::string& folder);

// The patch list `fixList` (line 1 the edges, line 2 the optional fast-fix edge, kept as it is)
// with the edge from|to|package added; an edge between the same two versions is replaced, and
// `replaced` names the package it held (empty when none was replaced).
std::string WithEdge(const std::string& fixList, const std::string& from, const std::string& to,
                     const std::string& package, std::string& replaced);
