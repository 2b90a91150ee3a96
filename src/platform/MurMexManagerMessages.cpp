// The voice manager's message side: record, upload, time, convert and hand over a message; download
// and play received ones through the play queue.
#include <filesystem>

#include "core/LuaClient.h"
#include "engine/log/Log.h"
#include "platform/MurMexManager.h"
#include "platform/PlatformPorts.h"
#include "ui/UITools.h"

namespace fs = std::filesystem;

namespace {

// Drops the call when there is no LuaClient, so a completion can arrive without running scripts.
template <class... A>
void CallLua(std::string_view name, const A&... args) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction(name, args...);
}

void Say(const std::string& line) { engine::Log(line); }

bool RefusedFileId(const std::string& fileId) {
  for (char c : fileId) {
    // The unsigned copy matters where char is signed: a UTF-8 byte such as 0xE5 would be negative
    // there and pass for a control character.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

}  // namespace

// ---- recording ----

void MurMexManager::StartRecord(const std::string& uuid, int channel) {
  if (!HasUserPermission()) {
    CallLua("UIVoiceMicPanel.FailRecord");
    AskUserPermission();
    return;
  }
  // The channel is filed under the local id for now; RecordVoiceResult moves it to the file id
  // after the upload.
  args[uuid] = channel;
  // The game is silent while recording. StopRecord and CancelRecord bring the remembered volume
  // back.
  SetMasterVolume(0);
  m_recordpath = (fs::path(recordFilePath) / (uuid + ".silk")).string();
  mFilePath.clear();
  if (mIsRecording) return;  // the running recording goes on
  mIsRecording = true;
  // The path is captured by value because a further StartRecord changes m_recordpath while this
  // recording goes on; a failure is then charged to the clip that was really started.
  auto recording = AudioRecordDelegateImpl::Make(sdk(), [this, started = m_recordpath](int code, const std::string& path) {
    OnRecordDone(code, path, started);
  });
  // Stored before start, so even an immediate completion finds the member to reset, while the
  // local pointer keeps the adapter alive until start returns.
  recording_ = recording;
  recording->start(m_recordpath);
}

void MurMexManager::OnRecordDone(int code, const std::string& path, const std::string& started) {
  // The recording state is cleared before the upload begins, so the next clip can be recorded
  // while this one is still being sent.
  recording_.reset();
  mIsRecording = false;
  if (code == engine::voice::kOk) {
    mFilePath = path;
    UploadRecord();
    return;
  }
  if (sdk().IsRoomEntered()) Say("当前正在通话中, 无法录制语音");
  else if (code == kRecordTooShort) Say("录制时长太短");
  else Say("录制失败:" + std::to_string(code));
  // The voice panel would wait for ever: it is told, and the message's entry goes.
  FailRecord(LocalIdOf(started));
}

// Only asks the SDK to finish; the upload starts from OnRecordDone once the clip is reported.
void MurMexManager::StopRecord() {
  SetMasterVolume(defalutAllVolume);
  sdk().StopRecording();
}

void MurMexManager::CancelRecord(const std::string& uuid) {
  SetMasterVolume(defalutAllVolume);
  if (!bInit) return;
  // With the channel entry gone, a result that still arrives for this id finds no channel and is
  // not sent.
  args.erase(uuid);
  sdk().CancelRecording();
  recording_.reset();  // a cancelled recording completes never
  mIsRecording = false;
  Say("已取消录制");
}

void MurMexManager::FailRecord(const std::string& localId) {
  args.erase(localId);
  CallLua("UIVoiceMicPanel.FailRecord");
}

// Gives back the uuid from a clip's path: "records/ab12.silk" yields "ab12". A ".silk" that occurs
// only in a folder name lies before the last part and is ignored, so "x.silk/ab" yields "ab".
std::string MurMexManager::LocalIdOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t ext = path.rfind(".silk");
  const std::size_t to = ext == std::string::npos || ext < from ? path.size() : ext;
  return path.substr(from, to - from);
}

// ---- upload, duration and conversion ----

void MurMexManager::UploadRecord() {
  if (mFilePath.empty()) {
    Say("请先录制再上传");
    return;
  }
  auto upload = FileUploadDelegateImpl::Make(
      sdk(), [this](int code, const std::string& path, const std::string& fileId) { OnUploadDone(code, path, fileId); });
  uploads_[mFilePath] = upload;
  upload->start(mFilePath);
}

void MurMexManager::OnUploadDone(int code, const std::string& path, const std::string& fileId) {
  const auto keep = uploads_.extract(path);  // this completion's adapter lives through the call
  if (code != engine::voice::kOk) {
    Say("上传失败" + std::to_string(code));
    Say("上传失败 filepath " + path);
    Say("上传失败 fileid " + fileId);
    FailRecord(LocalIdOf(path));
    playNextVoice();
    return;
  }
  // Has to come before convertText, whose completion looks up the channel and the duration by file
  // id and not by local id.
  RecordVoiceResult(fileId, path);
  // The sender hears the message from its own copy, under the name a download would give it.
  if (const std::optional<std::string> local = GetDownloadPath(fileId)) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) fs::copy_file(path, *local, fs::copy_options::overwrite_existing, ec);
    if (ec) Say("MurMexManager: the recording cannot be copied to " + *local + ": " + ec.message());
  }
  convertText(fileId);
  // Finds the copy just made in the downloads folder and plays it without a download.
  shortPlayVoice(fileId);
}

void MurMexManager::RecordVoiceResult(const std::string& fileId, const std::string& path) {
  const std::string localId = LocalIdOf(path);
  const std::string duration = getFileLength(path);
  // No entry means the message was cancelled or has already failed. Otherwise the channel changes
  // its key: {"ab12": 3} becomes {"f1": 3} for file id f1, with the duration stored beside it in
  // timeArgs.
  auto it = args.find(localId);
  if (it == args.end()) {
    CallLua("UIVoiceMicPanel.FailRecord");
    return;
  }
  const int channel = it->second;
  args.erase(it);
  args.emplace(fileId, channel);
  timeArgs.emplace(fileId, duration);
}

std::string MurMexManager::getFileLength(const std::string& path) {
  if (path.empty()) return "0";
  return std::to_string(sdk().GetVoiceFileDuration(path) / 1000);
}

void MurMexManager::convertText(const std::string& fileId) {
  if (fileId.empty()) {
    Say("请先下载音频再转文本");
    return;
  }
  auto conversion = ConvertTextDelegateImpl::Make(
      sdk(), [this](int code, const std::string& id, const std::string& text) { OnConvertDone(code, id, text); });
  conversions_[fileId] = conversion;
  conversion->start(fileId, kLanguage);
}

void MurMexManager::OnConvertDone(int code, const std::string& fileId, const std::string& text) {
  const auto keep = conversions_.extract(fileId);
  if (code != engine::voice::kOk) {
    Say("转换失败" + std::to_string(code));
    // A failed conversion still sends the voice message. The text is a blank and not an empty
    // string, because shortSendResult refuses to send when the filtered text is empty.
    shortSendResult(fileId, " ");
    return;
  }
  shortSendResult(fileId, text);
}

// Joins what the earlier steps stored under the file id with the recognised text. Both entries are
// used up here, so a second result for the same id finds no channel and reports a failed record
// instead of sending the message twice.
void MurMexManager::shortSendResult(const std::string& fileId, const std::string& result) {
  auto channel = args.find(fileId);
  if (channel == args.end()) {
    CallLua("UIVoiceMicPanel.FailRecord");
    return;
  }
  const int ch = channel->second;
  args.erase(channel);
  std::string duration;
  if (auto t = timeArgs.find(fileId); t != timeArgs.end()) {
    duration = t->second;
    timeArgs.erase(t);
  }
  if (fileId.empty() || duration.empty()) return;
  const std::string text = UITools::ParseBadWord(result);
  if (text.empty()) {
    CallLua("VerticalMsgPanel.ShowMsg", std::string("novoiceinput"));
    return;
  }
  // File id f1, duration 4 and text hello give "f1&4&hello". Channel 7 goes to the private call,
  // which takes the line alone; channel 3 would be passed along with it.
  const std::string line = fileId + "&" + duration + "&" + text;
  ++tally_.messagesSent;
  if (ch == kPrivateChannel) CallLua("ChatData.shorSendPrivateVoice", line);
  else CallLua("ChatData.shortSendVoiceData", ch, line);
}

// ---- downloads ----

std::optional<std::string> MurMexManager::GetDownloadPath(const std::string& fileId) const {
  if (RefusedFileId(fileId)) return std::nullopt;
  const std::size_t slash = fileId.rfind('/');
  const std::string last = slash == std::string::npos ? fileId : fileId.substr(slash + 1);
  const std::size_t dot = last.find('.');
  std::string name = last.substr(0, dot);
  // For "a/b/clip.x.y" the last part is "clip.x.y", the pieces kept are "clip" and "x", and the
  // file is "clip.x.silk". With no second dot the rest of the name is kept, so "clip.x" gives the
  // same file.
  if (dot != std::string::npos) name += "." + last.substr(dot + 1, last.find('.', dot + 1) - dot - 1);
  return (fs::path(downloadFilePath) / (name + ".silk")).string();
}

void MurMexManager::DownloadRecord(const std::string& fileId) {
  // The map covers earlier downloads that are still running after a newer one has taken over
  // curDownloadUuid. An empty id also stops here while no download is current.
  if (curDownloadUuid == fileId || downloads_.count(fileId)) return;  // that download is under way
  const std::optional<std::string> path = GetDownloadPath(fileId);
  if (!path) {
    Say("MurMexManager: a file id with a backslash or a control character is refused");
    playNextVoice();
    return;
  }
  curDownloadUuid = fileId;
  auto download = FileDownloadDelegateImpl::Make(
      sdk(), [this](int code, const std::string& p, const std::string& id) { OnDownloadDone(code, p, id); });
  downloads_[fileId] = download;
  download->start(fileId, *path);
}

void MurMexManager::OnDownloadDone(int code, const std::string& path, const std::string& fileId) {
  (void)path;
  const auto keep = downloads_.extract(fileId);
  // A later download may have replaced the current id, and then its mark must stay.
  if (curDownloadUuid == fileId) curDownloadUuid.clear();
  if (code != engine::voice::kOk) {
    Say("下载失败" + std::to_string(code));
    playNextVoice();
    return;
  }
  Say("下载成功");
  ++tally_.downloads;
  // Goes through AddVoicePlay again, which now finds the file on disk and queues it.
  AddVoicePlay(fileId);
}

// ---- the play queue ----

void MurMexManager::AddVoicePlay(const std::string& uuid) {
  if (!bInit) return;
  const std::optional<std::string> path = GetDownloadPath(uuid);
  if (!path) {
    Say("MurMexManager: a file id with a backslash or a control character is refused");
    // Moves the idle queue on, so that with nothing left to play the scripts still get
    // playAllFinish.
    if (!queuePlaying_) playNextVoice();
    return;
  }
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) {
    DownloadRecord(uuid);  // its completion comes back here
    return;
  }
  playSortUuid.push_back(uuid);
  // While a clip plays, the id just waits in the queue; OnPlayDone fetches it when its turn comes.
  if (!queuePlaying_) playNextVoice();
}

void MurMexManager::playNextVoice() {
  if (!playSortUuid.empty()) {
    const std::string next = playSortUuid.front();
    // Removed before it is played: playDownloadRecord comes back here when the file is missing,
    // and each round then shortens the queue until a clip plays or the queue is empty.
    playSortUuid.pop_front();
    playDownloadRecord(next);
    return;
  }
  currPlayUuid.clear();
  SetMasterVolume(defalutAllVolume);
  ++tally_.playAllFinish;
  CallLua("TeamVoiceData.playAllFinish");
}

void MurMexManager::playDownloadRecord(const std::string& fileId) {
  if (!bInit || fileId.empty()) {
    queuePlaying_ = false;
    return;
  }
  const std::optional<std::string> path = GetDownloadPath(fileId);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) {
    playNextVoice();  // gone meanwhile: skipped
    return;
  }
  currPlayUuid = fileId;
  queuePlaying_ = true;
  playRecord(*path);
}

void MurMexManager::playRecord(const std::string& path) {
  if (mIsPlaying) {
    // A play request during playback stops it. The SDK reports nothing for a stopped file.
    sdk().StopPlayFile();
    playing_.reset();
    mIsPlaying = false;
    return;
  }
  if (path.empty()) {
    Say("请先下载音频再播放");
    return;
  }
  mIsPlaying = true;
  auto play = AudioPlayDelegateImpl::Make(sdk(), [this](int code, const std::string& p) { OnPlayDone(code, p); });
  // The member is set before start, so a completion during start can take it; the local pointer
  // keeps the adapter alive meanwhile.
  playing_ = play;
  play->start(path);
}

void MurMexManager::OnPlayDone(int code, const std::string& path) {
  (void)path;
  // Holds the finished adapter until the end of this call, because playNextVoice below may put the
  // next one into playing_.
  const auto keep = std::move(playing_);
  SetMasterVolume(defalutAllVolume);
  // The id has to be reported before it is cleared. Likewise mIsPlaying must be false before
  // playNextVoice, or playRecord would take the next clip for a request to stop.
  CallLua("ChatData.StopUuid", currPlayUuid);
  queuePlaying_ = false;
  currPlayUuid.clear();
  mIsPlaying = false;
  if (code != engine::voice::kOk) Say("播放失败" + std::to_string(code));
  else ++tally_.plays;
  playNextVoice();
}

void MurMexManager::shortPlayVoice(const std::string& uuid) {
  // Comes before StopPlayRecord, which clears currPlayUuid and tells the scripts nothing.
  if (queuePlaying_ && !currPlayUuid.empty()) CallLua("ChatData.StopUuid", currPlayUuid);
  StopPlayRecord();
  // The new clip replaces whatever was waiting, and since the queue is now idle AddVoicePlay
  // starts it at once if the file is there.
  playSortUuid.clear();
  AddVoicePlay(uuid);
}

// Leaves playSortUuid alone: if b is waiting when playback stops, a later AddVoicePlay(c) with c
// on disk plays b first and then c. Callers that want an empty queue clear it themselves, as
// shortPlayVoice does.
void MurMexManager::StopPlayRecord() {
  if (bInit && mIsPlaying) {
    sdk().StopPlayFile();
    // A stopped file reports nothing: its playback is over now.
    playing_.reset();
    mIsPlaying = false;
  }
  queuePlaying_ = false;
  currPlayUuid.clear();
}
