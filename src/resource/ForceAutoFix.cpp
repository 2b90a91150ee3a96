/*
 * Runs an update pass as a chain of callbacks on the component. Init resets the state and
 * BeginUpdate asks for the package list; OnLoadConfig reads it, CompareVersion picks the outdated
 * packages, and StartDownloads requests them, if need be after a prompt. OnDownLoadRes checks,
 * unpacks and records each answer, or asks again. Update watches from frame to frame and calls
 * EndUpdate once the resource manager is idle and neither HoldOn nor a list retry is pending.
 * needUpdateTab carries each package's state through the pass: 0 requested, -1 done, a positive
 * number of failures.
 */
#include "resource/ForceAutoFix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/sys/Md5.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"

namespace fs = std::filesystem;

namespace {

constexpr float kMegabyte = 1048576.0f;

std::string PackageKey(int id) { return "package" + std::to_string(id); }
std::string TempKey(int id) { return "temp_" + PackageKey(id); }

// The shortest text that reads back as the same float ("3", "2.5").
std::string FloatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is built from the range up to end.
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// Replaces each "{0}". The search goes on behind the inserted text, so a "{0}" inside arg is not
// replaced again and the loop ends.
std::string FormatFirst(std::string text, const std::string& arg) {
  for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + arg.size()))
    text.replace(at, 3, arg);
  return text;
}

ResourceManager* Manager() { return ResourceManager::Instance.get(); }

// Writes one member next to its target and moves it into place, so that a cut leaves either the
// old file or the new one. Never follows a link at either name.
std::string WriteMember(const fs::path& target, std::span<const uint8_t> data) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return "cannot create " + target.parent_path().string() + ": " + ec.message();
  fs::path temp = target;
  // The suffix goes behind the whole name ("a.bytes" becomes "a.bytes.part"), so both files lie in
  // one folder and rename can replace the target in one step.
  temp += ".part";
  ::unlink(temp.c_str());
  // O_EXCL makes open fail if anything already bears the temporary name, which is why a leftover
  // of an earlier attempt is unlinked first.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "cannot write " + temp.string() + ": " + std::strerror(errno);
  const uint8_t* p = data.data();
  std::size_t left = data.size();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop moves on by what was taken. An interrupted
  // call is repeated; zero or another error ends the loop as a failure.
  while (ok && left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) {
      p += w;
      left -= static_cast<std::size_t>(w);
    }
  }
  // Some write errors show only at close, so its result counts before the rename puts the file in
  // place.
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return "cannot write " + target.string() + ": " + std::strerror(errno);
  }
  return {};
}

// What a package must never write into: the patch store's version folders. (Every target ends in
// ".bytes", so no member can name the patch store's table or the preference file.)
bool IsReserved(const std::string& relative) {
  // The slash limits the match to paths below that folder; a name that merely begins the same does
  // not match.
  return relative.starts_with(std::string(GrayFix::kVersionFolderName) + "/");
}

}  // namespace

void ForceAutoFix::Awake() { Instance = this; }

void ForceAutoFix::OnDestroy() {
  // A component that woke later has taken over Instance, and the older one must not clear it.
  if (Instance.get() == this) Instance.reset();
}

void ForceAutoFix::ResetPass() {
  IsUpdate = true;
  needUpdateTab.clear();
  downloadOrder_.clear();
  NeedDownCount = NeedDownLenght = DownCount = DownLenght = 0;
  compared_ = false;
  listRetryWait_ = kListRetryFirst;
  listRetryAt_ = -1;
}

void ForceAutoFix::Init(bool fix, bool force, int point, Action callback) {
  // This sets IsUpdate to true, so the argument has to be stored after it.
  ResetPass();
  IsUpdate = fix;
  IsForce = force;
  Point = point;
  EndCallBack = std::move(callback);
  if (fix) {
    LogManager::Log("开始更新");
    BeginUpdate();
  } else {
    LogManager::Log("不更新");
    // With IsUpdate false, EndUpdate only runs the callback and touches no preference.
    EndUpdate();
  }
}

void ForceAutoFix::SetEndCallBack(Action callback) {
  IsForce = true;
  EndCallBack = std::move(callback);
}

float ForceAutoFix::GetNeedDownloadSize() const { return static_cast<float>(NeedDownLenght) / kMegabyte; }

float ForceAutoFix::GetDownloadSize() {
  ForceAutoFix* fix = Instance.get();
  return fix ? static_cast<float>(fix->DownLenght) / kMegabyte : 0.0f;
}

void ForceAutoFix::BeginUpdate() {
  LogManager::Log("开始下载更新列表");
  const std::string url = ConfigPath.value();
  if (url.empty()) {
    // The resource manager would answer an empty address at once without bytes, for ever.
    LogManager::LogError("ForceAutoFix: no package-list address (ConfigPath) is set; the update ends");
    // compared_ is still false here, so the pass does not count as complete and the stored version
    // stays.
    EndUpdate();
    return;
  }
  ResourceManager* rm = Manager();
  if (!rm) {
    LogManager::LogError("ForceAutoFix: no resource manager; the update ends");
    EndUpdate();
    return;
  }
  // The address travels along as the context, so that OnLoadConfig can ask for the same one again
  // after a failure.
  rm->LoadUrl(url, engine::Variant(url), AsyncLoadUrlCallBack::Member(this, &ForceAutoFix::OnLoadConfig));
}

// Only notes the time; Update sends the request. The waits run 1, 2, 4, 8, 16, 32 and then 60
// seconds, until ResetPass starts them over.
void ForceAutoFix::RetryListLater(const std::string& url) {
  listRetryUrl_ = url;
  listRetryAt_ = engine::Time::realtimeSinceStartup() + listRetryWait_;
  listRetryWait_ = std::min(listRetryWait_ * 2, kListRetryCap);
}

void ForceAutoFix::OnLoadConfig(engine::Variant contex, engine::Bytes bytes) {
  if (bytes.empty()) {
    LogManager::Log("下载更新包列表失败，重新下载");
    RetryListLater(contex.ToString());
    return;
  }
  engine::Bundle* bundle = engine::Bundle::LoadFromMemory(std::move(bytes));
  // From here on a failure asks for no retry. It returns with IsUpdate set and compared_ false, so
  // Update ends the pass once the manager is idle, without marking it complete.
  if (!bundle) {
    LogManager::LogError("加载bundle失败");
    return;
  }
  const std::vector<std::string>& names = bundle->GetAllAssetNames();
  if (names.empty()) {
    LogManager::LogError("获取bundle资源名称失败");
    bundle->Unload(true);
    return;
  }
  auto* text = dynamic_cast<engine::TextAsset*>(bundle->LoadAsset(names.front()));
  if (!text) {
    LogManager::LogError("获取更新包列表txt失败");
    bundle->Unload(true);
    return;
  }
  LogManager::Log("加载更新包列表");
  config_ = ResPackageConfig::Create();
  config_->LoadConfig(text->text());
  // Unloaded only after LoadConfig has read the text, which came out of this bundle.
  bundle->Unload(true);
  CompareVersion();
}

void ForceAutoFix::CompareVersion() {
  LogManager::Log("开始对比文件");
  // Without a list from OnLoadConfig the comparison falls back on the shared configuration, then
  // on a newly created one.
  if (!config_) config_ = ResPackageConfig::Instance.value();
  if (!config_) config_ = ResPackageConfig::Create();
  for (int id : config_->RowOrder()) {
    const int64_t size = config_->allTabs.at(id).Size;
    if (size >= 0 && size <= kLargestPackage) continue;
    // Nothing is compared or fetched: the pass ends as after an unreadable list.
    LogManager::LogError("ForceAutoFix: the package list is corrupt: package " + std::to_string(id) + " has size " +
                         std::to_string(size) + " (at most " + std::to_string(kLargestPackage) + " bytes)");
    return;
  }
  // Set only after every size has passed, so a corrupt list cannot end as a complete update.
  compared_ = true;
  // Highest priority first; equal priorities keep row order. A pass that starts from an empty
  // table collects the order as it goes; one that adds to a table takes every id in it.
  std::vector<std::pair<int, int>> byPriority;  // (priority, id) in row order
  const bool fresh = needUpdateTab.empty();
  for (int id : config_->RowOrder()) {
    const ResPackageTab& row = config_->allTabs.at(id);
    const std::string key = PackageKey(id);
    // A package is needed when the device has no version for it or a lower one. The -1 stored
    // after a failed download makes it needed again for any version from 0 up.
    bool outOfDate = !engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key) < row.Version;
    // The mark means the package arrived in an update that did not complete. It counts as both
    // needed and fetched, so progress carries on: with 3 MB marked and another 2 MB outstanding,
    // the totals start at 5 needed and 3 downloaded.
    if (engine::Prefs::HasKey(TempKey(id))) {
      NeedDownLenght += row.Size;
      DownLenght += row.Size;
      ++NeedDownCount;
      ++DownCount;
    }
    if (!outOfDate) continue;
    // A package for a later load point is not fetched now, but it is counted, because EndUpdate
    // then keeps the stored fix version.
    if (Point < row.LoadPoint) {
      ++notUpdateTabCount;
    } else {
      NeedDownLenght += row.Size;
      ++NeedDownCount;
      needUpdateTab[id] = kRequested;
      if (fresh) byPriority.emplace_back(row.Priority, id);
    }
  }
  if (!fresh)
    for (int id : config_->RowOrder())
      if (needUpdateTab.contains(id)) byPriority.emplace_back(config_->allTabs.at(id).Priority, id);
  // Only priorities are compared, and the stable sort keeps equal ones as they came: rows 1, 2, 3
  // with priorities 5, 9, 5 are fetched as 2, 1, 3.
  std::stable_sort(byPriority.begin(), byPriority.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  downloadOrder_.clear();
  for (const auto& [priority, id] : byPriority) downloadOrder_.push_back(id);
  LogManager::Log("比对完成，共计需要下载：" + std::to_string(downloadOrder_.size()) + "个文件");

  // With nothing to fetch there is nothing to ask: StartDownloads then only clears HoldOn, and
  // Update ends the pass.
  if (engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork ||
      downloadOrder_.empty()) {
    StartDownloads();
    return;
  }
  // Keeps Update from ending the pass while the prompt is open; either answer clears it.
  HoldOn = true;
  std::string text = FormatFirst(CorePorts::LocalizedText().GetString("fixPrompt"), FloatText(GetNeedDownloadSize()));
  // The answer may come after the component is gone, so the callbacks go through this reference
  // and check it.
  engine::Ref<ForceAutoFix> self(this);
  ResourcePorts::PatchRunHost().ShowNaTil(
      2, true,
      [self] {
        if (ForceAutoFix* fix = self.get()) fix->StartDownloads();
      },
      [self] {
        if (ForceAutoFix* fix = self.get()) {
          fix->HoldOn = false;
          fix->EndUpdate();
        }
      },
      text, "ok", "cancel");
}

void ForceAutoFix::StartDownloads() {
  for (int id : downloadOrder_) RequestPackage(id);
  // Released only after the requests are made, so that Update does not take the pass for finished
  // before them.
  HoldOn = false;
}

void ForceAutoFix::RequestPackage(int id) {
  ResourceManager* rm = Manager();
  if (!rm) {
    LogManager::LogError("ForceAutoFix: no resource manager for package " + std::to_string(id));
    return;
  }
  // The id goes along as the context and tells OnDownLoadRes which package an answer belongs to.
  rm->LoadUrl(Path.value() + "/compress/package" + std::to_string(id) + ".bytes", engine::Variant(id),
              AsyncLoadUrlCallBack::Member(this, &ForceAutoFix::OnDownLoadRes));
}

std::string ForceAutoFix::GetMd5(const engine::Bytes& bytes) { return engine::Md5::OfBytes(std::span(bytes)); }

std::string ForceAutoFix::Unpack(std::span<const uint8_t> bytes, std::vector<std::string>& paths) {
  std::vector<PatchPackage::MemberView> members;
  if (std::string error = PatchPackage::Parse(bytes, members); !error.empty()) return error;
  const fs::path root = fs::path(GrayFix::WritableFolder()).lexically_normal();
  // Every member is checked before the first is written.
  std::vector<fs::path> targets;
  for (const PatchPackage::MemberView& m : members) {
    std::size_t dot = m.path.rfind('.');
    std::size_t slash = m.path.rfind('/');
    // The last dot must belong to the file name and have something before it: "dir.x/file", ".txt"
    // and "dir/.txt" are all refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 || m.path[dot - 1] == '/')
      return "member \"" + m.path + "\" has no file extension";
    // Only the last extension gives way, so "ui/a.b.txt" becomes "ui/a.b.bytes".
    std::string relative = m.path.substr(0, dot) + ".bytes";
    fs::path target = (root / relative).lexically_normal();
    if (IsReserved(relative) || !PatchPackage::IsInside(root, target)) return "refused member path \"" + m.path + "\"";
    targets.push_back(std::move(target));
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    // A failure here leaves the members already written in place; the caller gets the reason and
    // marks the whole package failed.
    if (std::string error = WriteMember(targets[i], members[i].data); !error.empty()) return error;
    paths.push_back(members[i].path);
  }
  return {};
}

void ForceAutoFix::OnDownLoadRes(engine::Variant obj1, engine::Bytes bytes) {
  const int id = obj1.ToInt32();
  auto state = needUpdateTab.find(id);
  const ResPackageTab* row = config_ ? config_->GetTab(id) : nullptr;
  // An answer counts only while its package is in the table, not yet done and still in the list. A
  // second answer after a success therefore changes neither files nor totals.
  if (state == needUpdateTab.end() || state->second == kDone || !row) {
    LogManager::LogWarning("ForceAutoFix: an answer for package " + std::to_string(id) + " that no update waits for");
    return;
  }
  const std::string key = PackageKey(id);
  std::string problem;
  // The cheap checks come first: the MD5 is computed only for an answer of the right size, and
  // unpacking starts only when all of them have passed.
  if (bytes.empty()) problem = "not downloaded";
  else if (static_cast<int64_t>(bytes.size()) != row->Size)
    problem = "size " + std::to_string(bytes.size()) + " instead of " + std::to_string(row->Size);
  else if (GetMd5(bytes) != row->Md5) problem = "MD5 " + GetMd5(bytes) + " instead of " + row->Md5;

  std::vector<std::string> written;
  if (problem.empty()) problem = Unpack(bytes, written);
  if (problem.empty()) {
    // The keys follow the files: a package is marked current only once all of it is in place.
    for (const std::string& p : written) engine::Prefs::SetInt(p, row->Version);
    engine::Prefs::SetInt(key, row->Version);
    // Lets a later pass count this package as fetched if the present update does not complete;
    // EndUpdate deletes the mark when it does.
    engine::Prefs::SetInt(TempKey(id), row->Version);
    engine::Prefs::Save();
    state->second = kDone;
    DownLenght += static_cast<int64_t>(bytes.size());
    ++DownCount;
    return;
  }

  LogManager::LogWarning("ForceAutoFix: package " + std::to_string(id) + " failed (" + problem + ")");
  engine::Prefs::SetInt(key, -1);
  // The state counts failures: 1 and 2 lead to another request, 3 leaves the package failed, which
  // makes three requests in all.
  ++state->second;
  std::string_view paths = row->Paths;
  while (!paths.empty()) {
    // For "a|b" the first round takes "a"; the second finds no bar, takes "b" and ends the loop.
    // Empty parts are skipped.
    std::size_t bar = paths.find('|');
    std::string_view p = paths.substr(0, bar);
    if (!p.empty()) engine::Prefs::SetInt(p, -1);
    paths = bar == std::string_view::npos ? std::string_view() : paths.substr(bar + 1);
  }
  engine::Prefs::Save();
  if (state->second < kAttempts) RequestPackage(id);
}

void ForceAutoFix::Update() {
  if (listRetryAt_ >= 0) {
    // While a retry waits, the idle test below must not run, since an idle manager would look like
    // a finished pass.
    if (engine::Time::realtimeSinceStartup() < listRetryAt_) return;
    listRetryAt_ = -1;
    if (ResourceManager* rm = Manager())
      rm->LoadUrl(listRetryUrl_, engine::Variant(listRetryUrl_),
                  AsyncLoadUrlCallBack::Member(this, &ForceAutoFix::OnLoadConfig));
    return;
  }
  if (HoldOn || !IsUpdate) return;
  ResourceManager* rm = Manager();
  if (rm && (rm->IsWorking() || rm->IsDownLoad())) return;
  LogManager::Log("更新完成");
  EndUpdate();
}

void ForceAutoFix::EndUpdate() {
  if (!IsUpdate) {
    if (EndCallBack) EndCallBack();
    return;
  }
  // Cleared first, so that neither Update nor another call repeats the bookkeeping below.
  IsUpdate = false;
  listRetryAt_ = -1;
  bool anyFailed = false, forcedFailure = false, allArrived = compared_;
  for (const auto& [id, state] : needUpdateTab) {
    // A package still at 0, as after a declined prompt, blocks completion without counting as a
    // failure.
    if (state != kDone) allArrived = false;
    if (state < 1) continue;
    anyFailed = true;
    const ResPackageTab* row = config_ ? config_->GetTab(id) : nullptr;
    if (row && row->ForceUpdate > 0) {
      LogManager::LogError(FormatFirst("文件下载失败：{0}", std::to_string(id)));
      forcedFailure = true;
    }
  }
  // Only an update that read the list and brought every needed package counts as complete; one
  // declined at the prompt or cut short keeps its "temp_" marks and the stored version.
  if (!anyFailed && allArrived && config_) {
    for (int id : config_->RowOrder()) engine::Prefs::DeleteKey(TempKey(id));
    if (notUpdateTabCount == 0) {
      CorePorts::GameVersions().SetFixVersion(NextFixVersion.value());
      engine::Prefs::SetString("FixVersion", NextFixVersion.value());
    }
    engine::Prefs::Save();
  }
  // Failed packages whose ForceUpdate is not above 0 do not hold the caller up; the callback runs
  // as after a success.
  if (!forcedFailure) {
    if (EndCallBack) EndCallBack();
    return;
  }
  LogManager::LogWarning("关键文件下载失败，无法进入游戏");
  // EndCallBack is not run on this path; the dialog's button starts a new pass, and HoldOn keeps
  // Update still until then.
  HoldOn = true;
  engine::Ref<ForceAutoFix> self(this);
  ResourcePorts::PatchRunHost().ShowDialogWindow_Natil(
      "refix_prompt", 1, true,
      [self] {
        if (ForceAutoFix* fix = self.get()) {
          fix->HoldOn = false;
          // A new pass starts from the list as Init starts one.
          fix->ResetPass();
          fix->BeginUpdate();
        }
      },
      nullptr, "ok", "");
}
