// package_pack: builds the numbered resource packages and their package list.
//
//   package_pack <source folder> <output folder>
//
// The source folder holds "packages.txt" (tab-separated, a title line, then a row a package:
// ID, LoadPoint, Priority, ForceUpdate, Version, Paths) and a folder per package number whose
// files are the package's members at their paths inside it. The output folder gets
// "package<id>.bytes" for each row and "list.bytes", the list bundle: its one asset is the
// table with each package's Size and Md5 added, lines ending in CR LF.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/sys/Md5.h"
#include "resource/PatchPackage.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

bool ReadFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "package_pack: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: package_pack <source folder> <output folder>\n", stderr);
    return 2;
  }
  const fs::path source = argv[1], output = argv[2];
  std::string table;
  if (!ReadFile(source / "packages.txt", table)) return Fail("cannot read " + (source / "packages.txt").string());
  table.erase(std::remove(table.begin(), table.end(), '\r'), table.end());
  std::vector<std::string> lines = Split(table, '\n');
  if (lines.empty()) return Fail("packages.txt has no title line");
  const std::vector<std::string> titles = Split(lines[0], '\t');
  const auto idColumn = std::find(titles.begin(), titles.end(), "ID");
  if (idColumn == titles.end()) return Fail("packages.txt has no ID column");
  std::error_code ec;
  fs::create_directories(output, ec);
  if (ec) return Fail("cannot create " + output.string() + ": " + ec.message());

  std::string list = lines[0] + "\tSize\tMd5";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::vector<std::string> cells = Split(lines[i], '\t');
    cells.resize(titles.size());
    const std::string id = cells[static_cast<std::size_t>(idColumn - titles.begin())];
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
      return Fail("row " + std::to_string(i) + ": the ID '" + id + "' is not a package number");
    const fs::path folder = source / id;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) files.push_back(it->path());
    if (ec) return Fail("cannot list " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    std::vector<PatchPackage::Member> members;
    for (const fs::path& f : files) {
      PatchPackage::Member m;
      m.path = fs::relative(f, folder).generic_string();
      if (!ReadFile(f, m.data)) return Fail("cannot read " + f.string());
      members.push_back(std::move(m));
    }
    const std::string bytes = PatchPackage::Encode(members);
    if (!WriteFile(output / ("package" + id + ".bytes"), bytes)) return Fail("cannot write package " + id);
    std::string row;
    for (std::size_t c = 0; c < cells.size(); ++c) row += (c ? "\t" : "") + cells[c];
    list += "\r\n" + row + "\t" + std::to_string(bytes.size()) + "\t" + engine::Md5::OfBytes(bytes);
    std::printf("package_pack: package %s: %zu members, %zu bytes\n", id.c_str(), members.size(), bytes.size());
  }
  std::string error;
  if (!engine::BundleWriter("compress/list.bytes").AddAsset("Config/package_list.txt", list)
           .WriteFile((output / "list.bytes").string(), error))
    return Fail("cannot write the list bundle: " + error);
  return 0;
}
