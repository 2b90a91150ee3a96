/*
 * Plays the part of a voice chat service without handling audio: results come from a script, and a
 * clip is a small text file stating its length. Calls check their preconditions, leave a text note
 * and often queue a notification, which is delivered by a later Poll. Poll also ends recordings
 * that reach their limit and runs timers, so without it nothing is delivered. Init must come
 * before most calls. Voice messages then need a buffer from GenAuthBuffer passed to
 * ApplyMessageAuthBuffer, while EnterRoom takes a buffer made for its room.
 */
#include "engine/sdk/FakeVoiceEngine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/sys/Md5.h"
#include "engine/text/NumberParse.h"

namespace engine::voice {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "<secret>";
constexpr const char* kClipMagic = "mmoclient voice clip";
constexpr std::size_t kMaxClipBytes = 1 << 20;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string BytesText(const Bytes& b) { return "<" + std::to_string(b.size()) + " bytes>"; }
std::string BoolText(bool b) { return b ? "true" : "false"; }

// A clip of this fake: a line naming the format and one giving its length.
Bytes MakeClip(int durationMs) {
  // For 1500 ms this gives the format line followed by "duration_ms 1500", which ClipDuration
  // reads back.
  std::string text = std::string(kClipMagic) + "\nduration_ms " + std::to_string(durationMs) + "\n";
  return Bytes(text.begin(), text.end());
}

std::optional<Bytes> ReadFile(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  // The size is checked before memory is allocated for it; a file of exactly the limit still
  // passes.
  if (ec || size > kMaxClipBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  return bytes;
}

bool WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The length of a clip; nothing for bytes that are not one.
std::optional<int> ClipDuration(const Bytes& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic, key, value;
  // The first line must match exactly, so a clip saved with carriage returns is refused. Text
  // after the duration is ignored.
  if (!std::getline(in, magic) || magic != kClipMagic) return std::nullopt;
  if (!(in >> key >> value) || key != "duration_ms") return std::nullopt;
  int32_t ms = 0;
  // Rejects a negative length or one that does not parse as a 32-bit integer; zero is valid.
  if (!TryParseInt32(value, ms) || ms < 0) return std::nullopt;
  return ms;
}

fs::path Normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return {};
  // Resolves links in the part of the path that exists and tolerates a missing tail, so a file yet
  // to be written can be normalised. Roots and requested paths both pass through here, which makes
  // them comparable part by part.
  fs::path canonical = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : canonical;
}

// Reports a handler that threw, and goes on with the others.
auto Reporter(const char* notification) {
  // The lambda keeps the pointer, not a copy of the text, so callers must pass a string that
  // outlives it, such as a literal.
  return [notification](std::string_view what) {
    LogMessage(LogType::Exception, std::string("voice: a ") + notification + " handler threw: " + std::string(what), "");
  };
}

}  // namespace

FakeVoiceEngine::FakeVoiceEngine(VoiceProfile script, std::vector<fs::path> writableRoots)
    : script_(std::move(script)) {
  // Empty roots are dropped; if no root remains, WritablePath refuses every path.
  for (const fs::path& root : writableRoots)
    if (!root.empty()) roots_.push_back(Normal(root));
}

std::unique_ptr<FakeVoiceEngine> FakeVoiceEngine::FromRunningEngine() {
  const DeviceProfile& p = Engine::Require().profile;
  return std::make_unique<FakeVoiceEngine>(p.voice,
                                           std::vector<fs::path>{p.persistentDataPath, p.temporaryCachePath});
}

double FakeVoiceEngine::Now() {
  Engine* e = Engine::Current();
  // Without an engine the clock stands at 0, so a recording measures 0 ms and a playback of
  // positive length does not come due.
  return e ? e->time.unscaledTime : 0;
}

void FakeVoiceEngine::Note(std::string call) { calls_.push_back(std::move(call)); }

void FakeVoiceEngine::Queue(std::function<void()> deliver, double dueTime) {
  // At least one poll always lies between a call and its notification: at poll 4, a latency of 0
  // gives poll 5 and a latency of 3 gives poll 7. The due time must be reached as well.
  pending_.push_back({polls_ + std::max(1, script_.latencyPolls), std::move(deliver), dueTime});
}

std::optional<fs::path> FakeVoiceEngine::WritablePath(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  fs::path p = Normal(path);
  if (p.empty()) return std::nullopt;
  // Paths are compared part by part, not as text, so with the root "/data/app" the path
  // "/data/app2/x" is outside although its text starts the same.
  for (const fs::path& root : roots_) {
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    // Inside the root, and not the root itself (an empty last part is a trailing separator).
    if (r == root.end() || (std::next(r) == root.end() && r->empty())) {
      if (q != p.end() && !q->empty()) return p;
    }
  }
  return std::nullopt;
}

int FakeVoiceEngine::Init(const std::string& appId, const std::string& userId) {
  Note("Init(" + std::string(kSecret) + ", " + Quoted(userId) + ")");
  if (appId.empty() || userId.empty()) return kErrorArgument;
  // A refused or failed Init returns before changing anything, so an earlier successful one stays
  // in force.
  if (script_.codes.init != kOk) return script_.codes.init;
  initialised_ = true;
  // Message authorisation belongs to a user, so it is lost when the user changes and kept when the
  // same user initialises again.
  if (state_.userId != userId) messagesAuthorised_ = false;
  state_.userId = userId;
  return kOk;
}

Bytes FakeVoiceEngine::GenAuthBuffer(uint32_t appId, const std::optional<std::string>& roomId, const std::string& userId,
                                     const std::string& key) {
  Note("GenAuthBuffer(" + std::string(kSecret) + ", " + (roomId ? Quoted(*roomId) : std::string("none")) + ", " +
       Quoted(userId) + ", " + kSecret + ")");
  // A digest: the buffer does not carry the secrets themselves.
  std::string digest = Md5::OfBytes(std::to_string(appId) + '\n' + (roomId ? "room " + *roomId : "messages") + '\n' +
                                    userId + '\n' + key);
  Bytes buffer(digest.begin(), digest.end());
  // Remembers what the buffer was issued for, with an empty room marking a message buffer. Equal
  // inputs give the same digest and so reuse the same entry.
  issued_[buffer] = {roomId.value_or(""), userId};
  return buffer;
}

int FakeVoiceEngine::ApplyMessageAuthBuffer(const Bytes& buffer) {
  Note("ApplyMessageAuthBuffer(" + BytesText(buffer) + ")");
  if (!initialised_) return kErrorNotInitialised;
  auto it = issued_.find(buffer);
  // Accepts only a buffer this object issued, for messages instead of a room, and for the current
  // user.
  if (it == issued_.end() || !it->second.first.empty() || it->second.second != state_.userId)
    return kErrorAuthentication;
  messagesAuthorised_ = true;
  return kOk;
}

int FakeVoiceEngine::Poll() {
  if (polling_) {
    LogWarning("voice: Poll() from inside a voice notification or timer is refused");
    return kErrorState;
  }
  polling_ = true;
  ++polls_;
  // A recording started at 10 s with a 60000 ms limit ends at the first poll at or after 70 s. Its
  // notification is queued with the poll count already raised, so it arrives in a later Poll.
  if (recording_ && (Now() - recording_->startTime) * 1000 >= state_.maxMessageMs) FinishRecording();

  // Due entries are moved out before any runs, because a handler may queue more and change
  // pending_. New entries wait for a later poll.
  std::vector<std::function<void()>> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A small tolerance: frame steps adding up to a duration come out slightly below it.
    if (it->duePoll <= polls_ && it->dueTime <= Now() + 1e-9) {
      due.push_back(std::move(it->deliver));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& deliver : due) {
    try {
      deliver();
    } catch (const std::exception& e) {
      LogMessage(LogType::Exception, std::string("voice: ") + e.what(), "");
    }
  }

  const double now = Now();
  // The ids are copied because callbacks may start or stop timers. Each is looked up again before
  // use, so a stopped timer is skipped, and an id first started by a callback waits for the next
  // poll.
  std::vector<int> ids;
  for (const auto& [id, timer] : timers_) ids.push_back(id);
  for (int id : ids) {
    auto it = timers_.find(id);
    // A small tolerance: a period's worth of frame steps adds up to slightly less than the period.
    if (it == timers_.end() || now + 1e-9 < it->second.next) continue;
    Timer& t = it->second;
    // Steps past the present in whole periods, so missed periods give one call, not several: with
    // period 1, next 10 and now 12.5, it adds 3 and next becomes 13. This precedes the callback,
    // which may erase the timer that `t` refers to.
    t.next += t.period * (std::floor((now + 1e-9 - t.next) / t.period) + 1);
    auto callback = t.callback;  // the callback may stop or replace its timer
    try {
      callback();
    } catch (const std::exception& e) {
      LogMessage(LogType::Exception, "voice: timer " + std::to_string(id) + " threw: " + e.what(), "");
    }
  }
  polling_ = false;
  return kOk;
}

int FakeVoiceEngine::EnterRoom(const std::string& roomId, int roomType, const Bytes& authBuffer) {
  Note("EnterRoom(" + Quoted(roomId) + ", " + std::to_string(roomType) + ", " + BytesText(authBuffer) + ")");
  if (!initialised_) return kErrorNotInitialised;
  if (roomId.empty()) return kErrorArgument;
  if (roomWanted_) return kErrorState;
  auto it = issued_.find(authBuffer);
  // The buffer must have been issued for this very room and the current user. A mismatch is not
  // returned to the caller: the call returns kOk and the error arrives with the room-entered
  // notification, as a scripted failure does.
  int code = it == issued_.end() || it->second.first != roomId || it->second.second != state_.userId
                 ? kErrorAuthentication
                 : script_.codes.enterRoom;
  // Set at once, so a second EnterRoom is refused while the first is still on its way; a failed
  // entry leaves it false and may be retried. state_.room changes only on delivery.
  roomWanted_ = code == kOk;
  Queue([this, roomId, code] {
    if (code == kOk) state_.room = roomId;
    notifications().roomEntered.InvokeGuarded(Reporter("room entered"), code,
                                              code == kOk ? std::string() : "entering room " + roomId + " failed");
  });
  return kOk;
}

int FakeVoiceEngine::ExitRoom() {
  Note("ExitRoom()");
  if (!initialised_) return kErrorNotInitialised;
  if (!roomWanted_) return kErrorState;
  // A new EnterRoom is allowed from here on, although state_.room keeps the old name until the
  // notification is delivered.
  roomWanted_ = false;
  Queue([this] {
    state_.room.clear();
    notifications().roomExited.InvokeGuarded(Reporter("room exited"));
  });
  return kOk;
}

// From here to SetMaxMessageLength, calls take effect immediately, queue no notification and work
// without being in a room.
int FakeVoiceEngine::EnableMic(bool on) {
  Note("EnableMic(" + BoolText(on) + ")");
  if (!initialised_) return kErrorNotInitialised;
  state_.mic = on;
  return kOk;
}

int FakeVoiceEngine::EnableSpeaker(bool on) {
  Note("EnableSpeaker(" + BoolText(on) + ")");
  if (!initialised_) return kErrorNotInitialised;
  state_.speaker = on;
  return kOk;
}

int FakeVoiceEngine::EnableAudioSend(bool on) {
  Note("EnableAudioSend(" + BoolText(on) + ")");
  if (!initialised_) return kErrorNotInitialised;
  state_.audioSend = on;
  return kOk;
}

int FakeVoiceEngine::SetMicVolume(int volume) {
  Note("SetMicVolume(" + std::to_string(volume) + ")");
  if (!initialised_) return kErrorNotInitialised;
  // Zero is accepted, and there is no upper bound.
  if (volume < 0) return kErrorArgument;
  state_.micVolume = volume;
  return kOk;
}

int FakeVoiceEngine::SetSpeakerVolume(int volume) {
  Note("SetSpeakerVolume(" + std::to_string(volume) + ")");
  if (!initialised_) return kErrorNotInitialised;
  if (volume < 0) return kErrorArgument;
  state_.speakerVolume = volume;
  return kOk;
}

int FakeVoiceEngine::SetMaxMessageLength(int ms) {
  Note("SetMaxMessageLength(" + std::to_string(ms) + ")");
  if (!initialised_) return kErrorNotInitialised;
  if (ms <= 0) return kErrorArgument;
  // Poll reads the limit afresh each time, so lowering it also shortens a recording already under
  // way.
  state_.maxMessageMs = ms;
  return kOk;
}

int FakeVoiceEngine::StartRecording(const std::string& path) {
  Note("StartRecording(" + Quoted(path) + ")");
  if (!initialised_) return kErrorNotInitialised;
  if (!messagesAuthorised_) return kErrorAuthentication;
  if (recording_) return kErrorState;
  // Checked now so that a bad path fails at once, though the file is not written until the
  // record-done notification is delivered.
  if (!WritablePath(path)) {
    LogWarning("voice: a recording may only be written inside the writable or temporary-cache folder: " + path);
    return kErrorPath;
  }
  if (script_.codes.startRecording != kOk) return script_.codes.startRecording;
  // Keeps the path as the caller wrote it, because the notification hands that same text back.
  recording_ = Recording{path, Now()};
  state_.recording = true;
  return kOk;
}

void FakeVoiceEngine::FinishRecording() {
  // Callers make sure a recording exists. It is copied first because the reset below destroys it.
  Recording rec = *recording_;
  recording_.reset();
  state_.recording = false;
  double ms = std::round((Now() - rec.startTime) * 1000);
  // A recording from 2.0 s to 3.5 s is 1500 ms, or 1000 ms under a limit of 1000. The clamp also
  // trims the overshoot when Poll notices the limit late.
  int duration = static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(state_.maxMessageMs)));
  int code = script_.codes.record;
  Queue([this, rec, duration, code] {
    int result = code;
    if (result == kOk) {
      // The target is resolved again at delivery, as links or folders may have changed since
      // recording began; a failed write turns the result into kErrorFile.
      auto target = WritablePath(rec.path);
      if (!target || !WriteFile(*target, MakeClip(duration))) result = kErrorFile;
    }
    notifications().recordDone.InvokeGuarded(Reporter("record done"), result, rec.path);
  });
}

int FakeVoiceEngine::StopRecording() {
  Note("StopRecording()");
  if (!recording_) return kErrorState;
  // kOk means only that the recording ended; a scripted or file error comes with the notification.
  FinishRecording();
  return kOk;
}

int FakeVoiceEngine::CancelRecording() {
  Note("CancelRecording()");
  if (!recording_) return kErrorState;
  // Unlike stopping, this writes no file and queues no notification.
  recording_.reset();
  state_.recording = false;
  return kOk;
}

int FakeVoiceEngine::UploadRecordedFile(const std::string& path) {
  Note("UploadRecordedFile(" + Quoted(path) + ")");
  // The first failure in the chain decides the code, which is both returned and sent with the
  // notification, so callers hear of an error twice.
  int code = !initialised_ ? kErrorNotInitialised : !messagesAuthorised_ ? kErrorAuthentication : kOk;
  std::optional<Bytes> clip;
  // The clip is read during the call, so later changes to the file do not affect the upload.
  if (code == kOk && !(clip = ReadFile(path))) code = kErrorFile;
  if (code == kOk) code = script_.codes.upload;
  std::string fileId;
  if (code == kOk) {
    // An id is taken only on success, so failed uploads do not use up scripted ids.
    fileId = NextFileId();
    uploaded_[fileId] = *clip;
  }
  Queue([this, code, path, fileId] {
    notifications().uploadDone.InvokeGuarded(Reporter("upload done"), code, path, fileId);
  });
  return code;
}

int FakeVoiceEngine::DownloadRecordedFile(const std::string& fileId, const std::string& path) {
  Note("DownloadRecordedFile(" + Quoted(fileId) + ", " + Quoted(path) + ")");
  int code = !initialised_ ? kErrorNotInitialised : !messagesAuthorised_ ? kErrorAuthentication : kOk;
  if (code == kOk && fileId.empty()) code = kErrorArgument;
  if (code == kOk && !WritablePath(path)) {
    LogWarning("voice: a download may only be written inside the writable or temporary-cache folder: " + path);
    code = kErrorPath;
  }
  if (code == kOk) code = script_.codes.download;
  Queue([this, code, fileId, path] {
    int result = code;
    if (result == kOk) {
      auto known = uploaded_.find(fileId);
      // An uploaded id gives back its own bytes; any other non-empty id succeeds with a made-up
      // clip of the scripted length.
      Bytes clip = known != uploaded_.end() ? known->second : MakeClip(script_.downloadDurationMs);
      auto target = WritablePath(path);
      if (!target || !WriteFile(*target, clip)) result = kErrorFile;
    }
    notifications().downloadDone.InvokeGuarded(Reporter("download done"), result, path, fileId);
  });
  return code;
}

int FakeVoiceEngine::SpeechToText(const std::string& fileId, const std::string& language) {
  Note("SpeechToText(" + Quoted(fileId) + ", " + Quoted(language) + ")");
  int code = !initialised_ ? kErrorNotInitialised : !messagesAuthorised_ ? kErrorAuthentication : kOk;
  if (code == kOk && fileId.empty()) code = kErrorArgument;
  if (code == kOk) code = script_.codes.speechToText;
  // A failed request does not use up a scripted text.
  std::string text = code == kOk ? NextText() : std::string();
  Queue([this, code, fileId, text] {
    notifications().speechToTextDone.InvokeGuarded(Reporter("speech to text"), code, fileId, text);
  });
  return code;
}

int FakeVoiceEngine::PlayRecordedFile(const std::string& path) {
  Note("PlayRecordedFile(" + Quoted(path) + ")");
  int code = !initialised_ ? kErrorNotInitialised : kOk;
  int durationMs = 0;
  if (code == kOk) {
    auto bytes = ReadFile(path);
    // The length must be known before playback starts, so a file that cannot be read or is not a
    // clip fails here.
    std::optional<int> duration = bytes ? ClipDuration(*bytes) : std::nullopt;
    if (!duration) code = kErrorFile;
    else durationMs = *duration;
  }
  if (code == kOk) code = script_.codes.play;
  const long serial = ++playSerial_;  // a playback under way stops without a notification
  state_.playing = code == kOk;
  state_.playingPath = code == kOk ? path : std::string();
  // Playing 2500 ms from time 10 reports at 12.5 or later, and never before the usual poll
  // latency. A failure uses due time 0, leaving only that latency.
  Queue([this, code, path, serial] {
    if (serial != playSerial_) return;  // stopped or replaced meanwhile
    state_.playing = false;
    state_.playingPath.clear();
    notifications().playDone.InvokeGuarded(Reporter("play done"), code, path);
  }, code == kOk ? Now() + durationMs / 1000.0 : 0);
  return code;
}

int FakeVoiceEngine::StopPlayFile() {
  Note("StopPlayFile()");
  if (!state_.playing) return kErrorState;
  // Raising the serial makes the queued play-done entry do nothing when it comes due, so stopping
  // gives no notification.
  ++playSerial_;
  state_.playing = false;
  state_.playingPath.clear();
  return kOk;
}

int FakeVoiceEngine::GetVoiceFileDuration(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) return 0;
  // A result of 0 can mean a missing file, one that is not a clip, or a clip of zero length.
  return ClipDuration(*bytes).value_or(0);
}

int FakeVoiceEngine::StartTimer(int id, double periodSeconds, std::function<void()> callback) {
  Note("StartTimer(" + std::to_string(id) + ")");
  // Written as a negated test so that NaN is refused too. Poll divides by the period, so zero must
  // not get through.
  if (!(periodSeconds > 0) || !std::isfinite(periodSeconds) || !callback) return kErrorArgument;
  // Reusing an id replaces its timer and restarts the wait from now.
  timers_[id] = Timer{periodSeconds, Now() + periodSeconds, std::move(callback)};
  return kOk;
}

int FakeVoiceEngine::StopTimer(int id) {
  Note("StopTimer(" + std::to_string(id) + ")");
  // May be called from a timer's own callback, since Poll runs a copy of it.
  return timers_.erase(id) ? kOk : kErrorArgument;
}

void FakeVoiceEngine::QueueRoomDisconnected(int error, std::string info) {
  // Only the notification is sent: state_.room and roomWanted_ stay as they are, so after a
  // disconnect ExitRoom is still needed before EnterRoom is accepted again.
  Queue([this, error, info] {
    notifications().roomDisconnected.InvokeGuarded(Reporter("room disconnected"), error, info);
  });
}

void FakeVoiceEngine::QueueMembersUpdated(int eventId, std::vector<std::string> userIds) {
  Queue([this, eventId, userIds] {
    // The count is taken from the list itself, so the two agree.
    notifications().membersUpdated.InvokeGuarded(Reporter("members updated"), eventId,
                                                 static_cast<int>(userIds.size()), userIds);
  });
}

void FakeVoiceEngine::QueueRoomTypeChanged(int roomType) {
  Queue([this, roomType] { notifications().roomTypeChanged.InvokeGuarded(Reporter("room type changed"), roomType); });
}

void FakeVoiceEngine::QueueChangeRoomTypeResult(int error, std::string info) {
  Queue([this, error, info] {
    notifications().changeRoomTypeResult.InvokeGuarded(Reporter("change room type"), error, info);
  });
}

void FakeVoiceEngine::QueueAudioRouteChanged(int code) {
  Queue([this, code] { notifications().audioRouteChanged.InvokeGuarded(Reporter("audio route changed"), code); });
}

void FakeVoiceEngine::QueueAccompanimentFinished(int error, bool finished, std::string path) {
  Queue([this, error, finished, path] {
    notifications().accompanimentFinished.InvokeGuarded(Reporter("accompaniment finished"), error, finished, path);
  });
}

std::string FakeVoiceEngine::NextFileId() {
  ++fileIdsUsed_;
  // With two scripted ids, the first two uploads take those and the third gets "voice-file-3",
  // because the counter covers both kinds.
  if (fileIdsUsed_ <= script_.fileIds.size()) return script_.fileIds[fileIdsUsed_ - 1];
  return "voice-file-" + std::to_string(fileIdsUsed_);
}

std::string FakeVoiceEngine::NextText() {
  if (script_.recognisedTexts.empty()) return {};
  // The last text repeats once the script runs out: texts "x" and "y" give x, y, y. An empty
  // script was handled above, which keeps size() - 1 from wrapping around.
  std::size_t i = std::min(textsUsed_++, script_.recognisedTexts.size() - 1);
  return script_.recognisedTexts[i];
}

}  // namespace engine::voice
