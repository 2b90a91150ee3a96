#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/DeviceProfile.h"
#include "engine/sdk/VoiceEngine.h"

namespace engine::voice {

// The voice SDK as a scripted fake, for runs without a voice service. Its script (result codes,
// latency in polls, file ids, recognised texts) comes from the device profile's "voice" section.
// Recordings and downloads are small files of its own format, written only inside the engine's
// writable or temporary-cache folder; the duration of a recording is the unscaled time between its
// start and stop, and a playback lasts its clip's duration (and at least the latency). It keeps a call log; secrets appear in it as "<secret>".
class FakeVoiceEngine : public VoiceEngine {
 public:
  // The folders files may be written into: the engine's writable and temporary-cache folders.
  FakeVoiceEngine(VoiceProfile script, std::vector<std::filesystem::path> writableRoots);
  // Scripted from the running engine's profile and folders.
  static std::unique_ptr<FakeVoiceEngine> FromRunningEngine();

  VoiceProfile& script() { return script_; }

  int Init(const std::string& appId, const std::string& userId) override;
  bool IsInitialised() const override { return initialised_; }
  Bytes GenAuthBuffer(uint32_t appId, const std::optional<std::string>& roomId, const std::string& userId,
                      const std::string& key) override;
  int ApplyMessageAuthBuffer(const Bytes& buffer) override;
  int Poll() override;

  bool IsRoomEntered() const override { return !state_.room.empty(); }
  int EnterRoom(const std::string& roomId, int roomType, const Bytes& authBuffer) override;
  int ExitRoom() override;
  int EnableMic(bool on) override;
  int EnableSpeaker(bool on) override;
  int EnableAudioSend(bool on) override;
  int SetMicVolume(int volume) override;
  int SetSpeakerVolume(int volume) override;

  int SetMaxMessageLength(int ms) override;
  int StartRecording(const std::string& path) override;
  int StopRecording() override;
  int CancelRecording() override;
  int UploadRecordedFile(const std::string& path) override;
  int DownloadRecordedFile(const std::string& fileId, const std::string& path) override;
  int SpeechToText(const std::string& fileId, const std::string& language) override;
  int PlayRecordedFile(const std::string& path) override;
  int StopPlayFile() override;
  int GetVoiceFileDuration(const std::string& path) override;

  int StartTimer(int id, double periodSeconds, std::function<void()> callback) override;
  int StopTimer(int id) override;

  // Notifications the script raises on its own, due after the latency like the others.
  void QueueRoomDisconnected(int error, std::string info);
  void QueueMembersUpdated(int eventId, std::vector<std::string> userIds);
  void QueueRoomTypeChanged(int roomType);
  void QueueChangeRoomTypeResult(int error, std::string info);
  void QueueAudioRouteChanged(int code);
  void QueueAccompanimentFinished(int error, bool finished, std::string path);

  // What the fake holds, for tests.
  struct State {
    std::string userId, room;
    bool mic = false, speaker = false, audioSend = false;
    int micVolume = 0, speakerVolume = 0, maxMessageMs = 60000;
    bool recording = false, playing = false;
    std::string playingPath;
  };
  const State& state() const { return state_; }
  // Every request, in order: "Init(<secret>, \"role\")", "EnterRoom(\"r\", 1, <32 bytes>)", ...
  const std::vector<std::string>& calls() const { return calls_; }
  std::size_t pendingNotifications() const { return pending_.size(); }

 private:
  struct Pending {
    long duePoll;
    std::function<void()> deliver;
    double dueTime = 0;  // unscaled time it waits for as well (a playback's end)
  };
  struct Timer {
    double period, next;
    std::function<void()> callback;
  };
  struct Recording {
    std::string path;
    double startTime;
  };

  void Queue(std::function<void()> deliver, double dueTime = 0);
  void Note(std::string call);
  // The path made absolute and normal, when it lies inside a writable folder.
  std::optional<std::filesystem::path> WritablePath(const std::string& path) const;
  void FinishRecording();
  std::string NextFileId();
  std::string NextText();
  static double Now();

  VoiceProfile script_;
  std::vector<std::filesystem::path> roots_;
  std::vector<std::string> calls_;
  std::deque<Pending> pending_;
  std::map<int, Timer> timers_;
  long polls_ = 0;
  bool polling_ = false;

  State state_;
  bool initialised_ = false;
  // Buffers this fake made: buffer -> the room it is for ("" for messages) and the user.
  std::map<Bytes, std::pair<std::string, std::string>> issued_;
  bool messagesAuthorised_ = false;
  bool roomWanted_ = false;  // in a room once every pending request has arrived
  std::optional<Recording> recording_;
  long playSerial_ = 0;
  std::map<std::string, Bytes> uploaded_;  // file id -> clip
  std::size_t fileIdsUsed_ = 0, textsUsed_ = 0;
};

}  // namespace engine::voice
