/*
 * Builds patch packages and keeps the list that says which package leads from one version to
 * another. Both entry points share WritePackage, which packs the changed assets into a temporary
 * stage folder, encodes the staged files as one package and names it by its MD5. MakePatch then
 * puts the version pair into the list and removes the package that the pair used before; the mini
 * client package has no list entry. Failures travel back as text in the result's `error`, where
 * empty means success.
 */
#include "tools/patch_pack/PatchPack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/pack/Packer.h"
#include "engine/sys/Md5.h"
#include "resource/FixList.h"
#include "resource/PatchPackage.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFixListName = "fixlist.txt";
// Used both as the file prefix and in the list entry, which have to agree for the entry to name
// the file.
constexpr const char* kPlatform = "a";

bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

// Writes beside the target and renames, so a reader never sees half a file.
std::string WriteWhole(const fs::path& path, const std::string& bytes) {
  const fs::path tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out so that a full disk shows up in the check below, before the
    // rename replaces the old file.
    out.flush();
    if (!out) return "cannot write " + tmp.string();
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) return "cannot move " + tmp.string() + " into place: " + ec.message();
  return {};
}

// Every file below `root`, as sorted "/"-separated relative paths.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
  // Directory iteration has no fixed order. Sorting gives the same files the same member order,
  // and so keeps the MD5 and the file name from changing between runs.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string WithEdge(const std::string& fixList, const std::string& from, const std::string& to,
                     const std::string& package, std::string& replaced) {
  replaced.clear();
  const FixList::Lines lines = FixList::SplitLines(fixList);
  std::vector<std::string> edges;
  bool placed = false;
  const std::string edge = from + "|" + to + "|" + package;
  for (std::string_view entry : FixList::Split(lines.edges, ';')) {
    if (entry.empty()) continue;
    const std::vector<std::string_view> fields = FixList::Split(entry, '|');
    // Only the first edge of the pair is replaced, in its old position. Entries with fewer than
    // three fields never match and are carried over as they are.
    if (!placed && fields.size() >= 3 && fields[0] == from && fields[1] == to) {
      replaced = std::string(fields[2]);
      edges.push_back(edge);
      placed = true;
      continue;
    }
    edges.emplace_back(entry);
  }
  if (!placed) edges.push_back(edge);
  std::string out;
  for (const std::string& e : edges) out += (out.empty() ? "" : ";") + e;
  out += "\n";
  // The fast-fix line is passed through unchanged after the edges, and is left out when empty.
  if (!lines.fastFix.empty()) out += lines.fastFix + "\n";
  return out;
}

namespace {

// Packs the changed assets and writes them as one package "<prefix>_<md5>.bytes" in `folder`;
// the stage the bundles are packed into is made and removed beside it.
PatchPackResult WritePackage(const std::string& changedFolder, const std::string& packList, const fs::path& folder,
                             const std::string& stageName, const std::string& prefix) {
  PatchPackResult r;
  std::string listText;
  if (!ReadFile(packList, listText)) {
    r.error = "cannot read the pack list " + packList;
    return r;
  }
  engine::pack::PackList list = engine::pack::ParsePackList(listText);
  if (!list.error.empty()) {
    r.error = packList + ": " + list.error;
    return r;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    r.error = "cannot create " + folder.string() + ": " + ec.message();
    return r;
  }
  // The bundles are packed aside; the folder keeps only packages and the list.
  const fs::path stage = folder / (".stage-" + stageName);
  // Clears what an interrupted run may have left, as any stale file in the stage would become a
  // member.
  fs::remove_all(stage, ec);
  engine::pack::PackResult packed = engine::pack::Pack(changedFolder, list, stage.string());
  // An empty package counts as an error, so a pack list that matches nothing does not produce a
  // patch.
  if (packed.error.empty() && packed.bundles + packed.files == 0) packed.error = "the pack list packs nothing";
  std::vector<PatchPackage::Member> members;
  if (packed.error.empty()) {
    for (const std::string& path : FilesBelow(stage)) {
      // The client refuses such a member; refuse it here, where it can still be fixed.
      if (!PatchPackage::IsSafeMemberPath(path)) {
        packed.error = "packed file \"" + path + "\" cannot be a member path";
        break;
      }
      PatchPackage::Member m;
      m.path = path;
      if (!ReadFile(stage / path, m.data)) {
        packed.error = "cannot read the packed file " + path;
        break;
      }
      members.push_back(std::move(m));
    }
  }
  // Reached after success and failure alike, so the errors above are kept in packed.error and
  // returned only once the stage is gone.
  fs::remove_all(stage, ec);
  if (!packed.error.empty()) {
    r.error = packed.error;
    return r;
  }
  const std::string bytes = PatchPackage::Encode(members);
  // The hash covers the encoded package, so equal content gives the same file name and a repeated
  // run overwrites its own file.
  r.md5 = engine::Md5::OfBytes(std::string_view(bytes));
  r.fileName = prefix + "_" + r.md5 + ".bytes";
  r.members = members.size();
  r.bytes = bytes.size();
  r.error = WriteWhole(folder / r.fileName, bytes);
  return r;
}

}  // namespace

PatchPackResult MakePatch(const PatchPackJob& job) {
  auto refused = [](std::string why) {
    PatchPackResult r;
    r.error = std::move(why);
    return r;
  };
  if (!PatchVersion::IsWellFormed(job.fromVersion) || !PatchVersion::IsWellFormed(job.toVersion))
    return refused("versions are four dot-separated integers, not \"" + job.fromVersion + "\" and \"" + job.toVersion + "\"");
  if (job.fromVersion == job.toVersion)
    return refused("a patch leads from one version to another, not from " + job.fromVersion + " to itself");
  const fs::path folder = job.patchFolder;
  // The package is in place before the list is touched, so a failure here leaves the old list
  // valid.
  PatchPackResult r = WritePackage(job.changedFolder, job.packList, folder, job.toVersion, kPlatform);
  if (!r.error.empty()) return r;
  // The same name as r.fileName without ".bytes", which is the form the list entries use.
  const std::string package = std::string(kPlatform) + "_" + r.md5;
  std::string fixList;
  ReadFile(folder / kFixListName, fixList);  // a folder without a list starts one
  std::string replaced;
  const std::string updated = WithEdge(fixList, job.fromVersion, job.toVersion, package, replaced);
  if (std::string error = WriteWhole(folder / kFixListName, updated); !error.empty()) {
    r.error = error;
    return r;
  }
  // The package of the edge just replaced is served by no edge any more.
  std::error_code ec;
  // The old file goes only if the pair had a package, it differs from the new one, its name is
  // well formed and the new list does not mention it elsewhere. Repacking unchanged assets gives
  // the same name, and without the second test the file just written would be deleted. A failed
  // removal is ignored, since the patch itself is complete.
  if (!replaced.empty() && replaced != package && FixList::IsWellFormedPackage(replaced) &&
      updated.find(replaced) == std::string::npos)
    fs::remove(folder / (replaced + ".bytes"), ec);
  return r;
}

// The fixed stage name "mini" means that two such runs must not share a folder at the same time.
PatchPackResult MakeMiniClientPackage(const std::string& changedFolder, const std::string& packList,
                                      const std::string& folder) {
  return WritePackage(changedFolder, packList, folder, "mini", "m");
}
