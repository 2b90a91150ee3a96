#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/sys/Random.h"
#include "platform/VoiceDelegates.h"

namespace engine {
class GameObject;
}

// Voice chat: the voice SDK behind the operations the scripts call. The room side initialises
// the SDK for the player's role, joins and leaves team and national rooms, switches microphone,
// speaker and sending, sets their volumes and lowers the game's master volume while voice is in
// use, and keeps a hidden looping sound playing while the app is paused; it reports to the Lua
// tables "TeamVoiceData" and "ChatData". The message side records a clip, uploads it, times and
// converts it to text and hands the chat scripts one line "<file id>&<seconds>&<text>"; received
// file ids are downloaded once into the downloads folder and played in order. The start-up adds
// it to its own object; it lives for the rest of the game. Its lines go to the engine log only.
//
// The SDK is initialised once: a later InitMurMex only switches the voice user, and there is one
// polling object and one subscription of each room handler for the manager's life.
class MurMexManager : public engine::Behaviour {
  MM_OBJECT(MurMexManager, engine::Behaviour)
 public:
  static constexpr int s_TIMERID_TRACKLEVEL = 621511;
  static constexpr double kTrackLevelPeriod = 0.01;
  static constexpr int kRoomTypeFluency = 1;
  static constexpr int kMaxMessageMs = 30000;
  static constexpr int kPrivateChannel = 7;
  static constexpr int kRecordTooShort = 4103;
  static constexpr const char* kLanguage = "cmn-Hant-TW";
  static constexpr const char* kKeepAliveClip = "3";

  static inline engine::PerEngine<engine::Ref<MurMexManager>> Instance;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // ---- rooms, microphone and speaker ----
  void InitMurMex(const std::string& roleId);
  void InitMessageVoice() { bInit = true; }
  void InitRealVoice();
  void SetTranslationModel();
  void InitVQEPTT() {}
  void AVChatViewControllerInit();
  void setDefaultVolume(float volume);
  void OpenMic();
  void CloseMic();
  void OpenSpeaker();
  void CloseSpeaker();
  void AskUserPermission();
  void SetTeamModel();
  void SetNationalModel() {}
  void JoinRoomByTeam(const std::string& m_roomName) { JoinRoom(m_roomName, true); }
  void JoinNationalRoomByAnchor(const std::string& m_roomName) { JoinRoom(m_roomName, true); }
  void JoinNationalRoomByAudience(const std::string& m_rootName) { JoinRoom(m_rootName, false); }
  void QuitRoom();
  bool HasUserPermission();

  // ---- voice messages ----
  void StartRecord(const std::string& uuid, int channel);
  void StopRecord();
  void CancelRecord(const std::string& uuid);
  void shortSendResult(const std::string& fileId, const std::string& result);
  void AddVoicePlay(const std::string& uuid);
  void shortPlayVoice(const std::string& uuid);
  void StopPlayRecord();
  const std::string& GetCurrentPlayUUid() const { return currPlayUuid; }
  // The local copy of a file id: the downloads folder, the id's last "/" part cut after its
  // second "." piece, ".silk". Nothing for an id with a backslash or a control character (NUL
  // among them), which could leave the folder or name no file.
  std::optional<std::string> GetDownloadPath(const std::string& fileId) const;
  void DownloadRecord(const std::string& fileId);
  // The recognised seconds of a clip as decimal text ("0" for an empty path).
  std::string getFileLength(const std::string& path);

  // ---- state ----
  bool bInitEngine = false;
  bool bInit = false;
  bool bInitReal = false;
  std::string recordFilePath;
  std::string downloadFilePath;
  bool bTrans = true;
  float defalutAllVolume = 0;
  std::optional<std::string> teamRoom;
  std::string roleId;
  engine::Ref<engine::AudioSource> audio;

  std::string m_recordpath;
  std::map<std::string, int> args;
  std::map<std::string, std::string> timeArgs;
  std::deque<std::string> playSortUuid;
  std::string currPlayUuid;
  std::string curDownloadUuid;
  bool mIsRecording = false;
  bool mIsPlaying = false;
  std::string mFilePath;

  // The polling objects this manager made (one once the SDK is initialised).
  int pollingObjects() const { return pollingObjects_; }
  // What the run did: rooms entered (and the last), the microphone's last switch, messages handed
  // to the chat scripts, downloads finished, playbacks finished and times the queue ran dry.
  struct Tally {
    int roomsJoined = 0;
    std::string lastRoom;
    bool micOn = false;
    int messagesSent = 0, downloads = 0, plays = 0, playAllFinish = 0;
  };
  const Tally& tally() const { return tally_; }

 private:
  // Room side.
  void InitUser(const std::string& role);
  void ReInit();
  void JoinRoom(const std::string& room, bool send);
  void OnClickJoinRoomBtn(const std::string& roomID);
  void onMicToggle(bool on);
  void onSpeakerToggle(bool on);
  void onEnableAudioSend(bool on);
  void onMicVolChanged(float v);
  void onSpeakerVolChanged(float v);
  void OnEnterRoomComplete(int err, const std::string& errInfo);
  void OnExitRoomComplete();
  void OnRoomDisconnect(int err, const std::string& errInfo);
  void OnEndpointsUpdateInfo(int eventID, int count, const std::vector<std::string>& openIdList);
  void OnAudioRouteChange(int code) { (void)code; }
  void OnAccomponyFileCompleteHandler(int error, bool finished, const std::string& path) {
    (void)error, (void)finished, (void)path;
  }
  void OnRoomTypeChangedEvent(int roomtype);
  void OnChangeRoomtypeCallback(int err, const std::string& errInfo);
  void Subscribe(bool on);
  void MakeKeepAliveSound();
  void SetMasterVolume(float v);

  // Message side.
  void OnRecordDone(int code, const std::string& path, const std::string& started);
  void UploadRecord();
  void OnUploadDone(int code, const std::string& path, const std::string& fileId);
  void RecordVoiceResult(const std::string& fileId, const std::string& path);
  void convertText(const std::string& fileId);
  void OnConvertDone(int code, const std::string& fileId, const std::string& text);
  void OnDownloadDone(int code, const std::string& path, const std::string& fileId);
  void playNextVoice();
  void playDownloadRecord(const std::string& fileId);
  void playRecord(const std::string& path);
  void OnPlayDone(int code, const std::string& path);
  // The scripts are told, and the message's channel entry goes.
  void FailRecord(const std::string& localId);
  static std::string LocalIdOf(const std::string& path);

  engine::voice::VoiceEngine& sdk();

  Tally tally_;
  int pollingObjects_ = 0;
  bool subscribed_ = false;
  bool queuePlaying_ = false;
  std::optional<engine::RandomGenerator> random_;
  // The requests in flight, by their path or file id; each goes once it has forwarded.
  std::shared_ptr<AudioRecordDelegateImpl> recording_;
  std::map<std::string, std::shared_ptr<FileUploadDelegateImpl>> uploads_;
  std::map<std::string, std::shared_ptr<ConvertTextDelegateImpl>> conversions_;
  std::map<std::string, std::shared_ptr<FileDownloadDelegateImpl>> downloads_;
  std::shared_ptr<AudioPlayDelegateImpl> playing_;
};
