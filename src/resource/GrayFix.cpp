/*
 * Answers which version folder holds the patched copy of a file, using two structures: a graph of
 * versions joined by patch edges, and a table from file key to the versions that carry a copy.
 * SetFixData builds the graph and InitFixedFile merges the stored table; lookups then walk parent
 * links from the requested version to pass over copies from other branches. RecordFixedFile
 * changes memory only, so SaveFixedFile has to follow before the record reaches the disk. The
 * reset methods delete the stored table and folders, and the closing block exposes the class to
 * scripts.
 */
#include "resource/GrayFix.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/files/Directory.h"
#include "engine/files/File.h"
#include "engine/files/Paths.h"
#include "engine/sys/Md5.h"
#include "resource/ResourceModule.h"

namespace fs = std::filesystem;

namespace {

std::string FolderOf(std::string_view version) { return std::string(GrayFix::kVersionFolderName) + "/" + std::string(version); }

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through intact.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The size test comes first because the subtraction would wrap around for a tail longer than the
// string.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// NextVersion and Md5 grow together, so index i in one describes the same edge as index i in the
// other. A second edge into the same node replaces its LastVersion, while the earlier parent still
// lists it.
void GrayFix::FixDataNode::Link(FixDataNode& last, FixDataNode& next, const std::string& md5) {
  last.NextVersion.push_back(&next);
  next.LastVersion = &last;
  last.Md5.push_back(md5);
}

const std::shared_ptr<GrayFix>& GrayFix::Instance() {
  // The slot belongs to the current Services object, and an empty slot is filled here, so the
  // returned pointer is not null.
  auto& instance = engine::Services::Current().Get<std::shared_ptr<GrayFix>>();
  if (!instance) instance = std::make_shared<GrayFix>();
  return instance;
}

void GrayFix::set_Instance(std::shared_ptr<GrayFix> instance) {
  // Instance() hands out a const reference to the slot itself, so the cast reaches the stored
  // pointer. A null argument installs a fresh object, which keeps the slot filled.
  auto& slot = const_cast<std::shared_ptr<GrayFix>&>(Instance());
  slot = instance ? std::move(instance) : std::make_shared<GrayFix>();
}

std::string GrayFix::WritableFolder() { return engine::Application::persistentDataPath(); }

std::string GrayFix::FileVersionPath() { return engine::Paths::Combine(WritableFolder(), kFileVersionName); }

std::string GrayFix::VersionFolderRoot() { return engine::Paths::Combine(WritableFolder(), kVersionFolderName); }

GrayFix::FixDataNode& GrayFix::NodeFor(const std::string& version) {
  // A new key starts with a null pointer and is filled at once. Nodes live on the heap, so the raw
  // links between them stay valid when the map rehashes.
  auto [it, added] = FixNodeDic.try_emplace(version);
  if (added) {
    it->second = std::make_unique<FixDataNode>();
    it->second->Version = version;
    it->second->parsed = PatchVersion::Parse(version);
  }
  return *it->second;
}

const GrayFix::FixDataNode* GrayFix::FindNode(std::string_view version) const {
  auto it = FixNodeDic.find(version);
  return it == FixNodeDic.end() ? nullptr : it->second.get();
}

void GrayFix::SetFixData(const std::string& data, const std::string& fastfix, const std::string& url) {
  ServerUrl = url;
  // This destroys the nodes, so a pointer taken from FindNode before this call must not be used
  // afterwards.
  FixNodeDic.clear();
  if (data.empty()) return;
  for (const FixList::Edge& e : FixList::ParseEdges(data)) {
    FixDataNode& from = NodeFor(e.from);
    FixDataNode& to = NodeFor(e.to);
    FixDataNode::Link(from, to, e.package);
  }
  FastFixTargetVersion.clear();
  FastFixMd5.clear();
  // The fast-fix edge counts only when it starts at the installed app version; otherwise both
  // fields stay empty after the clearing above.
  if (auto edge = FixList::ParseFastFix(fastfix); edge && edge->from == CorePorts::GameVersions().AppVersion()) {
    FastFixTargetVersion = edge->to;
    FastFixMd5 = edge->package;
  }
}

bool GrayFix::CompareVersion(std::string_view version1, std::string_view version2) {
  auto a = PatchVersion::Parse(version1);
  auto b = PatchVersion::Parse(version2);
  return a && b && a->AtLeast(*b);
}

bool GrayFix::OnChain(const FixDataNode* from, const FixDataNode* file) const {
  // A chain without repeats visits at most as many nodes as the graph holds, so this budget cuts
  // off loops but no genuine ancestor. The starting node is compared first, and a null start gives
  // false.
  std::size_t steps = FixNodeDic.size();
  for (const FixDataNode* n = from; n && steps > 0; n = n->LastVersion, --steps)
    if (n == file) return true;
  return false;
}

bool GrayFix::IsSubVersion(std::string_view client, std::string_view file) const {
  const FixDataNode* c = FindNode(client);
  const FixDataNode* f = FindNode(file);
  if (!c || !f) return true;
  return OnChain(c, f);
}

bool GrayFix::IsSameAppVersion(std::string_view app, std::string_view target) const {
  // Equal names match even when the graph is empty or does not know them.
  if (app == target) return true;
  const FixDataNode* a = FindNode(app);
  const FixDataNode* t = FindNode(target);
  // An unknown version fails here, whereas IsSubVersion lets it pass.
  if (!a || !t) return false;
  // Equality is already settled, so the walk starts at the parent of the target; a root has none
  // and gives false.
  return OnChain(t->LastVersion, a);
}

bool GrayFix::NeedForceFix(std::string_view version) const {
  // Negating the comparison means a malformed version on either side demands the fix, while a
  // reached version equal to the requested one does not.
  return !CompareVersion(CorePorts::GameVersions().FixVersion(), version);
}

std::string GrayFix::GetFileFolderPath(std::string_view path, std::string_view version) const {
  std::size_t dot = path.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? path : path.substr(0, dot);
  // One key buffer per thread, so the lookup of every bundle open allocates nothing once warm.
  thread_local std::string key;
  key.clear();
  // The key is the path without its extension, lower-cased, plus ".bytes": "UI/Icon.PNG" becomes
  // "ui/icon.bytes". The buffer still holds the previous key until it is cleared.
  for (char c : stem) key.push_back(LowerAscii(c));
  key += ".bytes";
  const FileVersionTable::Entry* entry = FixedFileList.Find(key);
  if (!entry || entry->copies.empty()) return {};
  const auto& copies = entry->copies;
  // With no version given, the newest copy wins and the graph is not consulted. This relies on the
  // copies being in ascending order.
  if (version.empty()) return FolderOf(copies.back().version);

  auto wanted = PatchVersion::Parse(version);
  if (!wanted) return {};
  const FixDataNode* client = FindNode(version);
  for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
    if (!it->parsed || !wanted->AtLeast(*it->parsed)) continue;
    const FixDataNode* file = client ? FindNode(it->version) : nullptr;
    // The branch test needs both nodes; when the graph lacks either one, numeric order alone
    // decides.
    if (!client || !file || OnChain(client, file)) return FolderOf(it->version);
  }
  return {};
}

bool GrayFix::RecordFixedFile(const std::string& key, const std::string& version) {
  // The version later becomes a folder name in GetFileFolderPath, so a malformed one is turned
  // away before the table is touched.
  if (!PatchVersion::IsWellFormed(version)) {
    LogManager::LogError("GrayFix: patched file \"" + key + "\" not recorded: version \"" + version +
                         "\" is not four integers");
    return false;
  }
  FixedFileList.Record(key, version);
  return true;
}

bool GrayFix::SaveFixedFile() {
  std::string path = FileVersionPath();
  // The move is attempted only after a successful write, so a failed write leaves the existing
  // table file as it was.
  std::string partial = path + ".new";
  // Written aside first, so an interrupted save never leaves half a table.
  if (!engine::File::WriteAllText(partial, FixedFileList.ToText()) || !engine::File::Move(partial, path)) {
    LogManager::LogError("GrayFix: cannot save " + path);
    return false;
  }
  return true;
}

void GrayFix::InitFixedFile() {
  std::string path = FileVersionPath();
  // A missing table is a normal state and is passed over without an error; only a file that exists
  // but cannot be read is logged.
  if (!engine::File::Exists(path)) return;
  auto text = engine::File::ReadAllText(path);
  if (!text) {
    LogManager::LogError("GrayFix: cannot read " + path);
    return;
  }
  FixedFileList.MergeText(*text);
}

void GrayFix::OnFirstEnterGame() {
  std::error_code ec;
  // Deletion errors are not reported; the first one ends the deletions.
  fs::path file = FileVersionPath();
  fs::path folder = VersionFolderRoot();
  // The same error code guards both deletions: if the table file cannot be checked or removed, the
  // folder tree is left alone.
  if (fs::exists(file, ec) && !ec) fs::remove(file, ec);
  if (!ec && fs::exists(folder, ec) && !ec) fs::remove_all(folder, ec);
  // Memory is cleared whatever happened on disk, so lookups return "" until the table is filled
  // again, and the graph needs a new SetFixData.
  FixNodeDic.clear();
  FixedFileList.Clear();
}

void GrayFix::FixClient() {
  engine::Prefs::DeleteAll();
  OnFirstEnterGame();
}

void GrayFix::OnFixMiniClient(const std::string& md5) {
  std::string app = CorePorts::GameVersions().AppVersion();
  std::error_code ec;
  fs::path file = FileVersionPath();
  fs::path root = VersionFolderRoot();
  bool ok = true;
  // A file that was found but not removed counts as a failure. An error from the existence test
  // leaves ok true and is caught through ec further down.
  if (fs::exists(file, ec) && !ec) ok = fs::remove(file, ec) && !ec;
  // No "versiondata" folder leaves nothing to delete; that is not a failure.
  bool haveRoot = ok && !ec && fs::exists(root, ec) && !ec && fs::is_directory(root, ec) && !ec;
  if (haveRoot) {
    // Each step's error is checked before the iterator moves on, which would clear it.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      bool folder = it->is_directory(ec);
      if (ec) break;
      // Plain files stay, and so does a folder whose name ends with the app version; other folders
      // are deleted.
      if (!folder || EndsWith(it->path().filename().string(), app)) continue;
      fs::remove_all(it->path(), ec);
      if (ec) break;
    }
  }
  // The early return keeps the three settings below from being written for an install that was not
  // adopted.
  if (!ok || ec) {
    LogManager::LogWarning("GrayFix: the mini-client install could not be adopted (" + ec.message() +
                           "); the patch store is cleared instead");
    OnFirstEnterGame();
    return;
  }
  // The settings come last, once the disk is in its final state. App and patch version both
  // receive the app version, so patching starts from there.
  engine::Prefs::SetString("InitMiniClient", md5);
  engine::Prefs::SetString("AppVersion", app);
  engine::Prefs::SetString("FixVersion", app);
}

std::string GrayFix::GetMd5(const std::string& path) {
  // A missing file yields "", which GetFolderMd5 treats as a failure.
  if (!engine::File::Exists(path)) return {};
  return engine::Md5::OfFile(path);
}

// Each level is listed without recursion and the method calls itself for subfolders, so a folder's
// own files come before those below it. The name pattern filters files only; subfolders are
// visited whatever they are called.
std::vector<std::string> GrayFix::GetAllFiles(const std::string& path, const std::string& name, bool child) {
  std::vector<std::string> out;
  for (std::string& f : engine::Directory::GetFiles(path, name, false)) {
    std::string fileName = fs::path(f).filename().string();
    std::string lower;
    for (char c : fileName) lower.push_back(LowerAscii(c));
    // The ".meta" test is case-sensitive and matches anywhere in the name, so "a.meta.txt" is
    // skipped too; the other test uses the lower-cased name.
    if (fileName.find(".meta") != std::string::npos || lower.find(".ds_store") != std::string::npos) continue;
    out.push_back(std::move(f));
  }
  if (child) {
    for (const std::string& dir : engine::Directory::GetDirectories(path, "*", false)) {
      auto inner = GetAllFiles(dir, name, true);
      out.insert(out.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
    }
  }
  return out;
}

// The result is the file digests joined in listing order, not a digest of them, so the same files
// listed in another order give a different string. A folder without files gives "", just like a
// missing one.
std::string GrayFix::GetFolderMd5(const std::string& path) {
  if (!engine::Directory::Exists(path)) return {};
  std::string all;
  for (const std::string& f : GetAllFiles(path, "*.*", true)) {
    std::string md5 = GetMd5(f);
    // One file without a digest voids the whole result, so a partial string cannot pass for a
    // complete one.
    if (md5.empty()) return {};
    all += md5;
  }
  return all;
}

namespace {

using FileVersions = std::map<std::string, std::vector<std::string>>;

// The patched-file table as scripts see it: file key to its versions, ascending.
FileVersions FixedFilesOf(const GrayFix& g) {
  // The map is a copy; changing it leaves the table alone until it is handed to SetFixedFiles.
  FileVersions out;
  for (const FileVersionTable::Entry& e : g.FixedFileList.entries()) {
    std::vector<std::string>& versions = out[e.key];
    versions.reserve(e.copies.size());
    for (const FileVersionTable::Copy& c : e.copies) versions.push_back(c.version);
  }
  return out;
}

// Replaces the table. A version names a folder, so an entry holding one that is not four
// integers is refused, as when the stored table is loaded.
void SetFixedFiles(GrayFix& g, const FileVersions& files) {
  // Clearing first means that keys absent from the new map disappear, and a refused entry does not
  // keep its former versions.
  g.FixedFileList.Clear();
  for (const auto& [key, versions] : files) {
    // An empty version list passes this test and is stored; GetFileFolderPath treats an entry
    // without copies as not patched.
    bool good = std::all_of(versions.begin(), versions.end(), [](const std::string& v) { return PatchVersion::IsWellFormed(v); });
    if (!good) {
      LogManager::LogError("GrayFix.FixedFileList: entry \"" + key + "\" ignored: a version is not four integers");
      continue;
    }
    g.FixedFileList.Set(key, versions);
  }
}

}  // namespace

void ReflectGrayFix() {
  using G = GrayFix;
  // Lambdas wrap the methods that take string views, so the strings received from a script stay
  // alive for the length of the call.
  engine::Reflect<G>()
      .StaticProp("Instance", [] { return G::Instance(); }, [](std::shared_ptr<G> g) { G::set_Instance(std::move(g)); })
      .Prop("FixedFileList", &FixedFilesOf, &SetFixedFiles)
      .Method("SetFixData", &G::SetFixData)
      .Method("InitFixedFile", &G::InitFixedFile)
      .Method("GetFileFolderPath",
              [](G& g, const std::string& path, const std::string& version) { return g.GetFileFolderPath(path, version); })
      .Static("CompareVersion", [](const std::string& a, const std::string& b) { return G::CompareVersion(a, b); })
      .Method("IsSameAppVersion",
              [](G& g, const std::string& app, const std::string& target) { return g.IsSameAppVersion(app, target); })
      .Method("NeedForceFix", [](G& g, const std::string& version) { return g.NeedForceFix(version); })
      .Method("OnFirstEnterGame", &G::OnFirstEnterGame)
      .Method("FixClient", &G::FixClient)
      .Static("GetMd5", &G::GetMd5)
      .Static("GetFolderMd5", &G::GetFolderMd5)
      .Static("GetAllFiles", &G::GetAllFiles)
      .Method("NeedFix", &G::NeedFix)
      .Method("BeginFix", &G::BeginFix)
      .Method("OnCallAllFix", &G::OnCallAllFix)
      .Field("NextVersion", &G::NextVersion, engine::LuaRead | engine::LuaWrite)
      .Field("DownLoadSpeed", &G::DownLoadSpeed, engine::LuaRead | engine::LuaWrite)
      .Field("CurDownLoadSize", &G::CurDownLoadSize, engine::LuaRead | engine::LuaWrite)
      .Field("AllDownLoadSize", &G::AllDownLoadSize, engine::LuaRead | engine::LuaWrite)
      .Field("NeedFixCount", &G::NeedFixCount, engine::LuaRead | engine::LuaWrite)
      .Field("FinishFixCount", &G::FinishFixCount, engine::LuaRead | engine::LuaWrite);
}
