/*
 * Runs a timed script of text commands that direct camera, sound, roles and speech bubbles. Lines
 * come from a loaded file or one by one, and AddLine sorts them into the timeline or the end list.
 * Update advances the clock and RunDue hands due commands to DoCommand. Once the clip neither
 * plays nor loads and the camera animation is over, DestroyRes undoes the effects, runs the end
 * commands and tells the scripts. timed_ keeps file order, byTime_ holds indices into it by time,
 * and next_ marks the first one not yet taken.
 */
#include "presentation/MovieClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/TextAsset.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/text/NumberParse.h"
#include "net/NetWorkManager.h"
#include "control/MainPlayerController.h"
#include "presentation/CameraManager.h"
#include "presentation/MovieConfig.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPending.h"
#include "presentation/SoundManager.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "ui/UIManager.h"

namespace {

constexpr int32_t kAnimLayer = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
// Compaction of the run commands waits until they are this many and half the list.
constexpr std::size_t kCompactAt = 32;

// The words of one command with readers for its numbered arguments (1 is the first after the name).
struct Arguments {
  std::vector<std::string_view> words;
  bool Has(std::size_t i) const { return i < words.size(); }
  std::optional<std::string> Text(std::size_t i) const {
    if (!Has(i)) return std::nullopt;
    return std::string(words[i]);
  }
  // A missing word, text that is no number and an infinite or NaN value all give an empty result,
  // so a command needs just one test before it acts.
  std::optional<float> Float(std::size_t i) const {
    float v = 0;
    if (!Has(i) || !engine::TryParseFloat(words[i], v) || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  std::optional<uint32_t> UInt(std::size_t i) const {
    uint32_t v = 0;
    if (!Has(i) || !engine::TryParseUInt32(words[i], v)) return std::nullopt;
    return v;
  }
};

// Numbers outside the list, such as 3, give an empty result, and playanim then rejects the command
// instead of picking a mode.
std::optional<engine::WrapMode> WrapModeOf(std::optional<uint32_t> n) {
  if (!n) return std::nullopt;
  switch (*n) {
    case 0: return engine::WrapMode::Default;
    case 1: return engine::WrapMode::Once;
    case 2: return engine::WrapMode::Loop;
    case 4: return engine::WrapMode::PingPong;
    case 8: return engine::WrapMode::ClampForever;
    default: return std::nullopt;
  }
}

// The registered role of a server unique id, or null.
RoleObject* SceneRole(uint32_t id) {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->GetRoleObject(id) : nullptr;
}

// The server time in hundredths of a second, as the server's own move orders carry it.
uint64_t ServerTicks() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  const double t = net ? net->SeverTime() * 100 : 0;
  // A time of 12.345 s gives 1234. Zero, negative and non-finite times give 0, since converting a
  // negative or NaN double to an unsigned integer is undefined.
  return t > 0 && std::isfinite(t) ? static_cast<uint64_t>(t) : 0;
}

}  // namespace

void MovieClip::Awake() {
  Instance = this;
  fLastTime = engine::Time::time();
}

void MovieClip::OnDestroy() {
  // An older clip that goes after a new one was made leaves the new one in place.
  if (Instance.get() == this) Instance = nullptr;
}

void MovieClip::Update() {
  const float now = engine::Time::time();
  const float dt = now - fLastTime;
  // Updated even when the clip is idle, so the next step covers one frame and not the whole pause.
  fLastTime = now;
  if (ended_) return;
  // The clock also runs during loading, so commands added by hand can fall due before the file
  // arrives; Play then sets it back to zero.
  if (IsPlay || IsLoading) {
    fCurrentTime += dt;
    RunDue();
    return;
  }
  // After "stop" or a failed load the clip stays until the camera animation has finished, so the
  // shot is not cut off.
  const CameraManager* cam = CameraManager::Instance.get();
  if (!cam || !cam->IsPlayAni()) DestroyRes();
}

void MovieClip::LoadAndPlay(const std::string& path) { Load(path, true); }

void MovieClip::AddCommandFile(const std::string& path) { Load(path, false); }

void MovieClip::Load(const std::string& path, bool play) {
  // Only a load that starts playback touches IsLoading; an added command file joins the timeline
  // without changing the clip's state.
  if (play) IsLoading = true;
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    LogManager::LogError("MovieClip: there is no resource manager to load the script " + path);
    if (play) IsLoading = false;
    return;
  }
  // The load may finish after the clip was destroyed; the reference then yields null and the
  // result is dropped.
  engine::Ref<MovieClip> self(this);
  resources->Load(path, false, engine::Variant(),
                  AsyncLoadCallBack([self, path, play](engine::Variant, engine::Object* asset) {
                    MovieClip* clip = self.get();
                    if (!clip) return;
                    if (play) clip->IsLoading = false;
                    const auto* text = dynamic_cast<const engine::TextAsset*>(asset);
                    if (!text) {
                      LogManager::LogError("MovieClip: the script " + path + " is no text asset");
                      return;
                    }
                    MovieScript::ForEachLine(text->text(), [clip](MovieScript::Line line) { clip->AddLine(std::move(line)); });
                    // Playback starts after all lines are in, so the first RunDue sees the
                    // complete script.
                    if (play) clip->Play();
                  }));
}

void MovieClip::AddCommand(std::string_view line) {
  if (std::optional<MovieScript::Line> parsed = MovieScript::ParseLine(line)) AddLine(std::move(*parsed));
}

void MovieClip::AddLine(MovieScript::Line line) {
  if (line.atEnd) {
    endcmdlist.push_back(std::move(line.command));
    return;
  }
  const auto index = static_cast<uint32_t>(timed_.size());
  // The time is read before the command is moved into the list.
  const float t = line.command.fTime;
  timed_.push_back(Timed{std::move(line.command), false});
  // After the commands of equal or earlier time; one already due joins the due ones.
  auto at = std::upper_bound(byTime_.begin() + static_cast<std::ptrdiff_t>(next_), byTime_.end(), t,
                             [this](float time, uint32_t i) { return time < timed_[i].command.fTime; });
  byTime_.insert(at, index);
}

bool MovieClip::Play() {
  // Only the clock is rewound. Commands that have already run stay marked as done and do not run
  // again.
  fCurrentTime = 0;
  fLastTime = engine::Time::time();
  IsPlay = true;
  if (UIManager* ui = UIManager::Instance.get()) ui->OpenPanel(kPanel, bSkipEnable ? "1" : "0");
  return true;
}

void MovieClip::RunDue() {
  due_.clear();
  while (next_ < byTime_.size() && timed_[byTime_[next_]].command.fTime <= fCurrentTime) due_.push_back(byTime_[next_++]);
  if (due_.empty()) return;
  // Due commands run in file order, whatever their times.
  std::sort(due_.begin(), due_.end());
  const std::vector<uint32_t> due = due_;
  // ClearCommand raises clears_, so a changed value means the remaining indices no longer refer to
  // these entries.
  const uint32_t generation = clears_;
  for (uint32_t i : due) {
    // A command may clear the list (through the scripts): what was due then is gone.
    if (clears_ != generation) break;
    Timed& entry = timed_[i];
    if (entry.done) continue;
    // Marked before it runs, so the command counts as used whatever it triggers.
    entry.done = true;
    ++doneCount_;
    // Copied because the command may add others: timed_ can then reallocate, which would leave
    // entry and its text dangling.
    const std::string command = entry.command.Cmd;
    DoCommand(command);
  }
  // With 100 entries, 40 done ones are left in place and 50 trigger the compaction. After a clear
  // the count is zero, so this returns.
  if (doneCount_ < kCompactAt || doneCount_ * 2 < timed_.size()) return;
  // Once a frame at most, and only when half the list has run: linear in the whole script.
  std::vector<uint32_t> newIndex(timed_.size(), 0);
  std::vector<Timed> kept;
  kept.reserve(timed_.size() - doneCount_);
  // Unfinished entries keep their relative order, which RunDue relies on for file order; newIndex
  // maps each old position to its new one.
  for (std::size_t i = 0; i < timed_.size(); ++i) {
    if (timed_[i].done) continue;
    newIndex[i] = static_cast<uint32_t>(kept.size());
    kept.push_back(std::move(timed_[i]));
  }
  std::vector<uint32_t> order;
  order.reserve(kept.size());
  // Translating the rest of byTime_ in sequence keeps it sorted by time, as the search in AddLine
  // requires.
  for (std::size_t k = next_; k < byTime_.size(); ++k)
    if (!timed_[byTime_[k]].done) order.push_back(newIndex[byTime_[k]]);
  timed_ = std::move(kept);
  byTime_ = std::move(order);
  next_ = 0;
  doneCount_ = 0;
}

// The result is in file order, not by time, and leaves out the end commands.
std::vector<SCommand> MovieClip::PendingCommands() const {
  std::vector<SCommand> left;
  for (const Timed& t : timed_)
    if (!t.done) left.push_back(t.command);
  return left;
}

// The end commands are kept; only the timeline is emptied.
void MovieClip::ClearCommand() {
  timed_.clear();
  byTime_.clear();
  next_ = 0;
  doneCount_ = 0;
  ++clears_;
}

void MovieClip::BadArguments(std::string_view command) {
  if (badArgumentsLogged_) return;
  badArgumentsLogged_ = true;
  LogManager::LogError("MovieClip " + std::to_string(mID) + ": the command \"" + std::string(command) +
                       "\" lacks an argument or has one that is no number; it does nothing (further ones are not reported)");
}

// Takes a command without its time and needs at least one word, as the first selects the branch.
// Arguments are checked before anything is changed, and a missing manager or role makes the
// command do nothing.
void MovieClip::DoCommand(std::string_view command) {
  const Arguments a{MovieScript::Words(command)};
  const std::string_view name = a.words.front();
  CameraManager* cam = CameraManager::Instance.get();
  if (name == "stop") {
    // Only the flag changes here. Other commands due in the same pass still run, and a later
    // Update does the teardown.
    IsPlay = false;
  } else if (name == "camera") {
    const std::optional<std::string> path = a.Text(1);
    if (!path) return BadArguments(command);
    if (cam) cam->PlayAnim(*path);
  } else if (name == "camerapos" || name == "cameraposP") {
    const std::optional<float> pitch = a.Float(1), yaw = a.Float(2), len = a.Float(3);
    if (!pitch || !yaw || !len) return BadArguments(command);
    float y = *yaw;
    if (name == "cameraposP") {
      const RoleObject* main = MainPlayerController::InstanceRole();
      if (!main) return;
      // The yaw is relative to the main player's back: with the player turned to 90 and an
      // argument of 10, the camera gets 280.
      y = main->transform()->eulerAngles().y + 180 + *yaw;
    }
    if (cam) cam->SetCameraAngleLen(*pitch, y, *len);
  } else if (name == "SetDir") {
    const std::optional<float> yaw = a.Float(1);
    if (!yaw) return BadArguments(command);
    if (RoleObject* main = MainPlayerController::InstanceRole())
      main->set_TargetRotation(engine::Quaternion::Euler(0, *yaw, 0));
  } else if (name == "cameraadjust") {
    const std::optional<float> angle = a.Float(1), len = a.Float(2);
    if (!angle || !len) return BadArguments(command);
    if (cam) cam->SetAdjustParam(*angle, *len);
  } else if (name == "camerafov") {
    const std::optional<float> fov = a.Float(1);
    if (!fov) return BadArguments(command);
    if (engine::Camera* main = engine::Camera::main()) main->set_fieldOfView(*fov);
  } else if (name == "playmusic" || name == "playsound") {
    const std::optional<std::string> sound = a.Text(1);
    if (!sound) return BadArguments(command);
    const std::shared_ptr<SoundManager>& sounds = SoundManager::Instance();
    if (!sounds) return;
    if (name == "playmusic") {
      sounds->PlayMusic(*sound);
    } else {
      sounds->PlaySound(*sound);
      // Remembered so that DestroyRes can stop it; music is not entered in this list.
      soundlist.push_back(*sound);
    }
  } else if (name == "playaudio") {
    const std::optional<uint32_t> id = a.UInt(1);
    const std::optional<std::string> sound = a.Text(2);
    if (!id || !sound) return BadArguments(command);
    if (RoleObject* role = SceneRole(*id)) role->PlayAudio(*sound, false);
  } else if (name == "playanim") {
    const std::optional<uint32_t> id = a.UInt(1);
    const std::optional<std::string> anim = a.Text(2);
    const std::optional<engine::WrapMode> wrap = WrapModeOf(a.UInt(3));
    if (!id || !anim || !wrap) return BadArguments(command);
    if (RoleObject* role = SceneRole(*id)) role->PlayAnim(*anim, 1, kAnimLayer, *wrap);
  } else if (name == "moveto") {
    const std::optional<uint32_t> id = a.UInt(1);
    const std::optional<float> x = a.Float(2), y = a.Float(3);
    if (!id || !x || !y) return BadArguments(command);
    // The move goes through the scene manager with a server time stamp, like an order from the
    // server. A role found here also proves that the scene manager exists.
    if (SceneRole(*id)) SceneManager::Instance->OnMonsterMove(*id, ServerTicks(), *x, *y);
  } else if (name == "playpop") {
    const std::optional<uint32_t> id = a.UInt(1);
    const std::optional<std::string> text = a.Text(2);
    const std::optional<float> seconds = a.Float(3);
    if (!id || !text || !seconds) return BadArguments(command);
    if (SceneRole(*id)) SceneManager::Instance->ShowBubbleText(*id, *text, *seconds);
  }
  // "addmonster", "playeffect", "sceneeffect", "useskill" and unknown names do nothing.
}

void MovieClip::DestroyRes() {
  if (ended_) return;
  // Set before any outside call, so a call that leads back here returns at once and the teardown
  // runs a single time.
  ended_ = true;
  IsPlay = IsLoading = false;
  if (UIManager* ui = UIManager::Instance.get()) ui->ClosePanel(kPanel);
  SceneManager* scene = SceneManager::Instance.get();
  if (scene) scene->StopMovie();
  // A clip away from the scene manager's object goes by itself.
  if (!scene || scene->gameObject() != gameObject()) engine::Object::Destroy(this);
  if (CameraManager* cam = CameraManager::Instance.get()) {
    // The camera is reset before the end commands run, so that whatever they set on it remains.
    cam->SetAdjustParam(0, 0);
    cam->StopPlayAnim();
  }
  if (const std::shared_ptr<SoundManager>& sounds = SoundManager::Instance())
    for (const std::string& sound : soundlist) sounds->StopSound(sound);
  soundlist.clear();
  // Moved into a local list, so an end command that adds another one cannot disturb this loop.
  const std::vector<SCommand> ends = std::move(endcmdlist);
  endcmdlist.clear();
  for (const SCommand& end : ends) DoCommand(end.Cmd);
  ClearCommand();
  // The scripts are told last, when the timeline is empty and the end commands have run.
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("OnMovieEnd", mID);
}

// Returns true even when there is no camera manager to play the animation.
bool MovieClip::CameraPlay(const std::string& res) {
  if (CameraManager* cam = CameraManager::Instance.get()) cam->PlayAnim(res);
  return true;
}

void MovieTab::LoadText() {
  Path = ReadString("Path");
  ForceShowNpc = ReadBool("ForceShowNpc");
  SkipEnable = ReadBool("SkipEnable");
}

void ReflectMovieClip() {
  using C = MovieClip;
  // AddCommand and DoCommand take string views, so small wrappers accept the scripts' strings for
  // them.
  engine::Reflect<C>()
      .StaticProp("Instance", [] { return C::Instance.get(); }, [](C* c) { C::Instance = c; })
      .Field("mID", &C::mID)
      .Field("bSkipEnable", &C::bSkipEnable)
      .Method("LoadAndPlay", &C::LoadAndPlay)
      .Method("AddCommandFile", &C::AddCommandFile)
      .Method("AddCommand", [](C& c, const std::string& line) { c.AddCommand(line); })
      .Method("Play", &C::Play)
      .Method("Stop", &C::Stop)
      .Method("DoCommand", [](C& c, const std::string& command) { c.DoCommand(command); })
      .Method("ClearCommand", &C::ClearCommand)
      .Method("DestroyRes", &C::DestroyRes)
      .Method("CameraPlay", &C::CameraPlay)
      .Method("OnCameraEventCall", &C::OnCameraEventCall);
  engine::Reflect<MovieTab>()
      .Field("Path", &MovieTab::Path)
      .Field("ForceShowNpc", &MovieTab::ForceShowNpc)
      .Field("SkipEnable", &MovieTab::SkipEnable);
  engine::Reflect<MovieConfig>()
      .StaticProp("Instance", [] { return MovieConfig::Instance.value(); })
      .Method("GetTab", [](MovieConfig& c, int32_t id) { return c.GetTab(id); });
}
