/*
 * Drives the room side of voice chat: script calls go to the voice SDK, and its room notifications
 * come back through handlers that update teamRoom and tell the Lua tables. Awake has to run first,
 * since it prepares the clip folders and the random generator used on room entry. Flags gate the
 * calls: bInitEngine is set at the end of a successful InitMurMex, bInit by InitMessageVoice, and
 * bInitReal once the engine is up. Joining has two halves: EnterRoom makes the request, and
 * teamRoom is filled when the completion reports success.
 */
#include "platform/MurMexManager.h"

#include <filesystem>

#include "core/LuaClient.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/sdk/VoiceSdk.h"
#include "platform/AndroidSDK.h"
#include "platform/PlatformModule.h"
#include "platform/PlatformPorts.h"
#include "platform/UserConfig.h"

namespace fs = std::filesystem;

namespace {

// Does nothing while no LuaClient exists, so an SDK callback that arrives without running scripts
// is dropped.
template <class... A>
void CallLua(std::string_view name, const A&... args) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction(name, args...);
}

// A missing folder is made; an existing one loses the clips directly inside it (a clip that
// cannot be deleted stays).
void PrepareFolder(const fs::path& folder) {
  // The error_code overloads report a failure instead of throwing it, so a folder that cannot be
  // made costs a log line and Awake goes on.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) engine::Log("MurMexManager: the folder " + folder.string() + " cannot be made: " + ec.message());
    return;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::error_code fileEc;
    // Only the last extension counts, and case matters: "a.silk" is removed, while "a.silk.tmp"
    // and subfolders stay. The separate fileEc keeps one file's failure out of the iterator's own
    // error.
    if (entry.is_regular_file(fileEc) && entry.path().extension() == ".silk") fs::remove(entry.path(), fileEc);
  }
}

}  // namespace

engine::voice::VoiceEngine& MurMexManager::sdk() { return engine::voice::VoiceSdk::Get(); }

// This is the game's master volume, separate from the SDK's microphone and speaker volumes set
// further down.
void MurMexManager::SetMasterVolume(float v) { PlatformPorts::MasterVolume().SetAllVolume(v); }

void MurMexManager::Awake() {
  Instance = this;
  const fs::path data = engine::Application::persistentDataPath();
  recordFilePath = (data / "records").string();
  downloadFilePath = (data / "downloads").string();
  playSortUuid.clear();
  PrepareFolder(recordFilePath);
  PrepareFolder(downloadFilePath);
  // The voice SDK's Java start-up; only a phone has a Java side to start.
  if (AndroidSDK::OnAndroid()) AndroidSDK::Instance().InitMurmex();
  queuePlaying_ = false;
  // OnEnterRoomComplete dereferences the generator without a check, so it has to be filled before
  // a room can be entered.
  random_.emplace(engine::Engine::Require().seed());
}

void MurMexManager::OnDestroy() {
  // The SDK may already be gone with its engine: then nothing is subscribed any more.
  if (!engine::voice::VoiceSdk::Find()) {
    // With the flag cleared, the Subscribe(false) below returns at once; otherwise it would ask
    // for the notifications of an SDK that no longer exists.
    subscribed_ = false;
    if (recording_) recording_->Detach();
    if (playing_) playing_->Detach();
    // The adapters are detached while the maps still hold them, because the clears below drop
    // these references.
    auto detach = [](auto& requests) {
      for (auto& [key, d] : requests) d->Detach();
    };
    detach(uploads_);
    detach(conversions_);
    detach(downloads_);
  }
  Subscribe(false);
  recording_.reset();
  playing_.reset();
  uploads_.clear();
  conversions_.clear();
  downloads_.clear();
  // Only the registered manager clears the slot, so destroying another one leaves the current
  // registration in place.
  if (Instance.get() == this) Instance = nullptr;
}

// The flag bInitEngine is set last, so after a failed Init the next call runs the whole start-up
// again. The polling object is made before Init and counted, so that second attempt finds a count
// of 1 and makes no other. Once the flag is set, a call goes to InitUser instead.
void MurMexManager::InitMurMex(const std::string& role) {
  if (bInitEngine) {
    InitUser(role);
    return;
  }
  roleId = role;
  UserConfig::SetUserID(roleId);
  if (pollingObjects_ == 0) {
    engine::voice::VoiceSdk::CreatePollingObject();
    ++pollingObjects_;
  }
  const std::string appId = UserConfig::GetAppID();
  if (int code = sdk().Init(appId, roleId); code != engine::voice::kOk) {
    engine::Log("Init Failed " + std::to_string(code));
    return;
  }
  // Messages are authorised without a room, hence the nullopt; the buffer handed to EnterRoom
  // names the room.
  sdk().ApplyMessageAuthBuffer(UserConfig::GetAuthBuffer(appId, roleId, std::nullopt));
  AVChatViewControllerInit();
  sdk().StartTimer(s_TIMERID_TRACKLEVEL, kTrackLevelPeriod, [] {});  // level tracking: nothing to do
  MakeKeepAliveSound();
  sdk().SetMaxMessageLength(kMaxMessageMs);
  onMicVolChanged(1.0f);
  onSpeakerVolChanged(1.0f);
  bInitEngine = true;
}

// Switches the voice user without repeating the timer, the subscription or the volumes. The
// message authorisation is built from the role id, so it has to be applied again for the new role.
void MurMexManager::InitUser(const std::string& role) {
  roleId = role;
  UserConfig::SetUserID(roleId);
  const std::string appId = UserConfig::GetAppID();
  if (int code = sdk().Init(appId, roleId); code != engine::voice::kOk) {
    engine::Log("Init Failed " + std::to_string(code));
    return;
  }
  sdk().ApplyMessageAuthBuffer(UserConfig::GetAuthBuffer(appId, roleId, std::nullopt));
}

void MurMexManager::InitRealVoice() {
  if (bInitEngine) bInitReal = true;
}

void MurMexManager::SetTranslationModel() {
  if (!bInitEngine || !bInit) ReInit();
}

void MurMexManager::ReInit() {
  if (!bInit && !roleId.empty()) InitMurMex(roleId);
  if (!bInitEngine) InitMessageVoice();
  if (!bInitReal && bInitEngine) bInitReal = true;
}

// Scripts can call this directly, so it makes the polling object itself when there is none.
// InitMurMex then sees the count and adds no second one, and a repeated Subscribe(true) has no
// effect.
void MurMexManager::AVChatViewControllerInit() {
  if (pollingObjects_ == 0) {
    engine::voice::VoiceSdk::CreatePollingObject();
    ++pollingObjects_;
  }
  Subscribe(true);
}

void MurMexManager::Subscribe(bool on) {
  // Without this guard a second Subscribe(true) would add each handler again, and one notification
  // would run it twice.
  if (subscribed_ == on) return;
  subscribed_ = on;
  using M = MurMexManager;
  engine::voice::VoiceNotifications& n = sdk().notifications();
  // One list serves both directions, so a handler added here is also removed here. Removal builds
  // the handler anew and relies on two handlers with the same object and method comparing equal.
  auto apply = [on](auto& event, auto handler) {
    if (on) event += handler;
    else event -= handler;
  };
  apply(n.roomEntered, decltype(n.roomEntered)::Handler::Member(this, &M::OnEnterRoomComplete));
  apply(n.roomExited, decltype(n.roomExited)::Handler::Member(this, &M::OnExitRoomComplete));
  apply(n.roomDisconnected, decltype(n.roomDisconnected)::Handler::Member(this, &M::OnRoomDisconnect));
  apply(n.membersUpdated, decltype(n.membersUpdated)::Handler::Member(this, &M::OnEndpointsUpdateInfo));
  apply(n.audioRouteChanged, decltype(n.audioRouteChanged)::Handler::Member(this, &M::OnAudioRouteChange));
  apply(n.accompanimentFinished,
        decltype(n.accompanimentFinished)::Handler::Member(this, &M::OnAccomponyFileCompleteHandler));
  apply(n.roomTypeChanged, decltype(n.roomTypeChanged)::Handler::Member(this, &M::OnRoomTypeChangedEvent));
  apply(n.changeRoomTypeResult, decltype(n.changeRoomTypeResult)::Handler::Member(this, &M::OnChangeRoomtypeCallback));
}

// Prepares the source without starting it; OnApplicationPause plays it. The object is kept across
// scene loads, and the check on audio prevents a second one.
void MurMexManager::MakeKeepAliveSound() {
  if (audio.get()) return;
  engine::GameObject* go = engine::GameObject::Create("[MurMexKeepAlive]");
  engine::Object::DontDestroyOnLoad(go);
  auto* source = go->AddComponent<engine::AudioSource>();
  source->loop = true;
  source->set_clip(engine::Resources::Load<engine::AudioClip>(kKeepAliveClip));
  audio = source;
}

// The value is also remembered as the master volume that other methods restore, except while a
// queued clip plays. With 0.5 the microphone and speaker get 100 each, and 0.5 is stored if the
// queue is idle.
void MurMexManager::setDefaultVolume(float volume) {
  onMicVolChanged(volume);
  onSpeakerVolChanged(volume);
  if (!queuePlaying_) defalutAllVolume = volume;
}

void MurMexManager::OpenMic() {
  if (!bInitEngine || !bInitReal) return;
  // Without the permission this call just asks for it. A later grant does not open the microphone
  // from here, so the scripts have to call again.
  if (HasUserPermission()) onMicToggle(true);
  else AskUserPermission();
}

void MurMexManager::CloseMic() {
  if (bInitEngine && bInitReal) onMicToggle(false);
}

void MurMexManager::OpenSpeaker() {
  if (bInitEngine && bInitReal) onSpeakerToggle(true);
}

void MurMexManager::CloseSpeaker() {
  if (bInitEngine && bInitReal) onSpeakerToggle(false);
}

void MurMexManager::AskUserPermission() {
  if (bInit) AndroidSDK::Instance().RequestMicPremission();
}

// Reports false until InitMessageVoice has run, even if Android has already granted the
// permission. AskUserPermission is gated by the same flag.
bool MurMexManager::HasUserPermission() { return bInit && AndroidSDK::Instance().hasMicPermission(); }

void MurMexManager::SetTeamModel() {
  // Lowers the game to a fifth of the remembered volume: 0.8 becomes 0.16, and QuitRoom brings
  // back 0.8. Before the voice is ready the volume stays untouched and the missing start-up steps
  // are tried instead.
  if (bInitEngine && bInitReal) SetMasterVolume(defalutAllVolume * 0.2f);
  else ReInit();
}

void MurMexManager::JoinRoom(const std::string& room, bool send) {
  // A room still entered is left before the next one is requested. QuitRoom also restores the
  // master volume.
  if (sdk().IsRoomEntered()) QuitRoom();
  OnClickJoinRoomBtn(room);
  onEnableAudioSend(send);
}

// Runs Init again with the current role before entering; if that fails, no room is requested and
// the stored room id keeps its old value.
void MurMexManager::OnClickJoinRoomBtn(const std::string& roomID) {
  const std::string appId = UserConfig::GetAppID();
  if (int code = sdk().Init(appId, roleId); code != engine::voice::kOk) {
    engine::Log("Init Failed " + std::to_string(code));
    return;
  }
  sdk().EnterRoom(roomID, kRoomTypeFluency, UserConfig::GetAuthBuffer(appId, roleId, roomID));
  // The entry completion carries no room id, so OnEnterRoomComplete reads it back from here.
  UserConfig::SetRoomID(roomID);
}

void MurMexManager::QuitRoom() {
  // Until an entry has completed teamRoom is empty, and there is nothing to leave. It stays set
  // after ExitRoom until OnExitRoomComplete clears it.
  if (!bInitEngine || !bInitReal || !teamRoom) return;
  SetMasterVolume(defalutAllVolume);
  sdk().ExitRoom();
}

void MurMexManager::onMicToggle(bool on) {
  sdk().EnableMic(on);
  tally_.micOn = on;
  CallLua("TeamVoiceData.micState", on);
}

void MurMexManager::onSpeakerToggle(bool on) {
  sdk().EnableSpeaker(on);
  CallLua("TeamVoiceData.speakerState", on);
}

void MurMexManager::onEnableAudioSend(bool on) { sdk().EnableAudioSend(on); }

void MurMexManager::onMicVolChanged(float v) { sdk().SetMicVolume(static_cast<int>(v * 200)); }

void MurMexManager::onSpeakerVolChanged(float v) { sdk().SetSpeakerVolume(static_cast<int>(v * 200)); }

void MurMexManager::OnEnterRoomComplete(int err, const std::string& errInfo) {
  if (err != engine::voice::kOk) {
    engine::Log("join room failed, err:" + std::to_string(err) + ", errInfo:" + errInfo);
    CallLua("TeamVoiceData.JoinRoomState", false);
    // An empty teamRoom makes a QuitRoom after the failed entry return without touching the volume
    // or the SDK.
    teamRoom.reset();
    return;
  }
  teamRoom = UserConfig::GetRoomID();
  ++tally_.roomsJoined;
  tally_.lastRoom = *teamRoom;
  const int n = random_->Range(0, 10);
  CallLua("TeamVoiceData.JoinRoomState", true, *teamRoom, n);
  // Each successful entry starts with the microphone off and the speaker on, whatever was set
  // before. The scripts hear of both switches after JoinRoomState, so they already know the room.
  onMicToggle(false);
  onSpeakerToggle(true);
}

void MurMexManager::OnExitRoomComplete() {
  teamRoom.reset();
  CallLua("TeamVoiceData.QuitRoomState", true);
}

void MurMexManager::OnRoomDisconnect(int err, const std::string& errInfo) {
  if (err != engine::voice::kOk) engine::Log("Room Disconnected, err:" + std::to_string(err) + ", errInfo:" + errInfo);
}

void MurMexManager::OnEndpointsUpdateInfo(int eventID, int count, const std::vector<std::string>& openIdList) {
  (void)eventID;
  std::string ids;
  // Bounded by both the reported count and the list's size, so a count larger than the list reads
  // nothing past its end. Ids a and b give "|a|b".
  for (int i = 0; i < count && i < static_cast<int>(openIdList.size()); ++i) ids += "|" + openIdList[i];
  engine::Log("MurMexManager: members " + ids);
}

void MurMexManager::OnRoomTypeChangedEvent(int roomtype) {
  engine::Log("RoomTypeChanged current:" + std::to_string(roomtype));
}

void MurMexManager::OnChangeRoomtypeCallback(int err, const std::string& errInfo) {
  engine::Log("OnChangeRoomtypeCallback errcode:" + std::to_string(err) + ", errInfo:" + errInfo);
}

// The sound runs while the app is in the background and is halted on return, when the chat scripts
// are also told to stop their clips. Before MakeKeepAliveSound has run there is no source, and
// neither happens.
void MurMexManager::OnApplicationPause(bool paused) {
  engine::AudioSource* source = audio.get();
  if (!source) return;
  if (paused) {
    source->Play();
    return;
  }
  source->Pause();
  CallLua("ChatData.StopAllUuid");
}

// Callers find members by these strings, so renaming a C++ method must leave its string alone.
// InitVQEPTT and SetNationalModel have empty bodies but stay registered, so calls to them still
// resolve.
void ReflectMurMexManager() {
  using M = MurMexManager;
  engine::Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance.get(); }, [](M* m) { M::Instance = m; })
      .Field("bTrans", &M::bTrans)
      .Method("InitMurMex", &M::InitMurMex)
      .Method("InitMessageVoice", &M::InitMessageVoice)
      .Method("InitRealVoice", &M::InitRealVoice)
      .Method("SetTranslationModel", &M::SetTranslationModel)
      .Method("InitVQEPTT", &M::InitVQEPTT)
      .Method("AVChatViewControllerInit", &M::AVChatViewControllerInit)
      .Method("setDefaultVolume", &M::setDefaultVolume)
      .Method("OpenMic", &M::OpenMic)
      .Method("CloseMic", &M::CloseMic)
      .Method("OpenSpeaker", &M::OpenSpeaker)
      .Method("CloseSpeaker", &M::CloseSpeaker)
      .Method("AskUserPermission", &M::AskUserPermission)
      .Method("SetTeamModel", &M::SetTeamModel)
      .Method("SetNationalModel", &M::SetNationalModel)
      .Method("JoinRoomByTeam", &M::JoinRoomByTeam)
      .Method("JoinNationalRoomByAnchor", &M::JoinNationalRoomByAnchor)
      .Method("JoinNationalRoomByAudience", &M::JoinNationalRoomByAudience)
      .Method("QuitRoom", &M::QuitRoom)
      .Method("StartRecord", &M::StartRecord)
      .Method("StopRecord", &M::StopRecord)
      .Method("CancelRecord", &M::CancelRecord)
      .Method("shortSendResult", &M::shortSendResult)
      .Method("AddVoicePlay", &M::AddVoicePlay)
      .Method("shortPlayVoice", &M::shortPlayVoice)
      .Method("StopPlayRecord", &M::StopPlayRecord)
      .Method("GetCurrentPlayUUid", [](M& m) { return m.GetCurrentPlayUUid(); });
}
