#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine::voice {

using Bytes = std::vector<uint8_t>;

// Result codes. 0 is success; the SDK's own failure codes pass through unchanged.
inline constexpr int kOk = 0;
inline constexpr int kErrorNotInitialised = 1001;  // a request before Init succeeded
inline constexpr int kErrorState = 1002;           // not now: already recording, not in a room, polling
inline constexpr int kErrorArgument = 1003;        // an empty id, a bad period
inline constexpr int kErrorAuthentication = 1004;  // an authentication buffer not made for this request
inline constexpr int kErrorPath = 1005;            // a path outside the writable and temporary-cache folders
inline constexpr int kErrorFile = 1006;            // a file that cannot be read or written
inline constexpr int kErrorRecordTooShort = 4103;  // a recording too short to keep

// What the SDK tells its user, each raised only inside Poll(), on the main thread. Handlers are
// added with += and removed with -= (engine::Delegate equality); one that throws is logged and the
// others still run; adding or removing handlers while a notification runs affects the next one.
struct VoiceNotifications {
  Event<int, const std::string&> roomEntered;        // (error, info)
  Event<> roomExited;
  Event<int, const std::string&> roomDisconnected;   // (error, info)
  Event<int, int, const std::vector<std::string>&> membersUpdated;  // (event id, count, user ids)
  Event<int> roomTypeChanged;                        // (room type)
  Event<int, const std::string&> changeRoomTypeResult;  // (error, info)
  Event<int> audioRouteChanged;                      // (route code)
  Event<int, bool, const std::string&> accompanimentFinished;  // (error, finished, path)
  Event<int, const std::string&> recordDone;                   // (code, path)
  Event<int, const std::string&, const std::string&> uploadDone;        // (code, path, file id)
  Event<int, const std::string&, const std::string&> downloadDone;      // (code, path, file id)
  Event<int, const std::string&, const std::string&> speechToTextDone;  // (code, file id, text)
  Event<int, const std::string&> playDone;                     // (code, path)
};

// The voice-chat SDK: real-time rooms with microphone and speaker, and recorded voice messages
// with upload, download, speech to text and playback. Requests answer a result code at once; what
// completes later arrives as a notification in a later Poll(). The app id and the service key
// given to Init and GenAuthBuffer are secrets: no implementation logs or keeps them.
class VoiceEngine {
 public:
  virtual ~VoiceEngine() = default;

  VoiceNotifications& notifications() { return notifications_; }

  virtual int Init(const std::string& appId, const std::string& userId) = 0;
  virtual bool IsInitialised() const = 0;
  // An authentication buffer for a room, or with no room for voice messages. App ids are
  // unsigned 32-bit numbers (ten digits reach past the signed range).
  virtual Bytes GenAuthBuffer(uint32_t appId, const std::optional<std::string>& roomId, const std::string& userId,
                              const std::string& key) = 0;
  virtual int ApplyMessageAuthBuffer(const Bytes& buffer) = 0;
  // Delivers the notifications that are due and runs the timers that are due. Refused (with a
  // warning) from inside a notification or timer.
  virtual int Poll() = 0;

  virtual bool IsRoomEntered() const = 0;
  virtual int EnterRoom(const std::string& roomId, int roomType, const Bytes& authBuffer) = 0;
  virtual int ExitRoom() = 0;
  virtual int EnableMic(bool on) = 0;
  virtual int EnableSpeaker(bool on) = 0;
  virtual int EnableAudioSend(bool on) = 0;
  virtual int SetMicVolume(int volume) = 0;
  virtual int SetSpeakerVolume(int volume) = 0;

  virtual int SetMaxMessageLength(int ms) = 0;
  virtual int StartRecording(const std::string& path) = 0;
  virtual int StopRecording() = 0;
  virtual int CancelRecording() = 0;
  virtual int UploadRecordedFile(const std::string& path) = 0;
  virtual int DownloadRecordedFile(const std::string& fileId, const std::string& path) = 0;
  virtual int SpeechToText(const std::string& fileId, const std::string& language) = 0;
  virtual int PlayRecordedFile(const std::string& path) = 0;
  virtual int StopPlayFile() = 0;
  // Milliseconds; 0 for a file that cannot be read as a voice clip.
  virtual int GetVoiceFileDuration(const std::string& path) = 0;

  // A repeating timer on the engine's unscaled time, run inside Poll(): at most once per poll,
  // periods missed between polls are skipped. Starting an id that runs replaces it.
  virtual int StartTimer(int id, double periodSeconds, std::function<void()> callback) = 0;
  virtual int StopTimer(int id) = 0;

 private:
  VoiceNotifications notifications_;
};

}  // namespace engine::voice
