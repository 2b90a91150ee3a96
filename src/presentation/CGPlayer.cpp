/*
 * Plays videos in two ways and reports their end. CGPlayer checks the name, hands the file to the
 * engine's full-screen playback inside a coroutine and raises isFinished once that is over;
 * LateUpdate polls the flag and calls the end callback. VideoUI instead puts a video player and an
 * audio source on its own object, so Init has to come before SetVedio, and SetVedio before Play;
 * the player's end event leads to EndReached. The handle passes calls on to a CGPlayer that may
 * already be gone, and the last function exposes both players to Lua.
 */
#include "presentation/CGPlayer.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/video/Video.h"
#include "engine/video/VideoPlayer.h"
#include "scene/SceneManager.h"

// ---- CGPlayer ----

bool CGPlayer::IsSafeName(const std::string& cgName) {
  if (cgName.empty() || cgName.front() == '/' || cgName.front() == '\\') return false;
  // The byte is taken as unsigned so that UTF-8 bytes of 0x80 and above do not count as below
  // 0x20. Refusing the backslash here leaves '/' as the one separator the split below has to know.
  if (std::any_of(cgName.begin(), cgName.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; }))
    return false;
  // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b" passes.
  // A trailing slash gives an empty last segment, which passes too.
  for (std::size_t from = 0;;) {
    const std::size_t at = cgName.find('/', from);
    const std::string segment = cgName.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (segment == "..") return false;
    if (at == std::string::npos) return true;
    from = at + 1;
  }
}

void CGPlayer::Start() {
  if (engine::Transform* label = transform()->Find("labelCon")) label->gameObject()->SetActive(false);
}

void CGPlayer::PlayCg(const std::string& cgName, OnEndCallback cb, bool canSkip) {
  // Stored before the name check, so a refused name still reaches the new callback through
  // LateUpdate.
  mCallOnEnd = std::move(cb);
  isFinished = false;
  // A routine stopped halfway does not reach its own restore step, so the flag is put back here.
  // Otherwise the next PlayRoutine would save the suspended value, false, as the one to restore.
  if (routineRunning_) {
    StopCoroutine(routine_);
    routineRunning_ = false;
    if (SceneManager* scene = SceneManager::Instance.get()) scene->needUnloadMemoryWhenPaused = restoreUnloadFlag_;
  }
  if (!IsSafeName(cgName)) {
    LogManager::LogError("CGPlayer: refused the video name \"" + cgName +
                         "\": it must stay inside the videos folder and hold no control characters");
    isFinished = true;
    return;
  }
  // Refused names have returned by now and do not enter the list.
  Played.value().push_back(cgName);
  routineRunning_ = true;
  routine_ = StartCoroutine(PlayRoutine("videos/" + cgName + ".mp4", canSkip));
}

engine::Routine CGPlayer::PlayRoutine(std::string path, bool canSkip) {
  SceneManager* scene = SceneManager::Instance.get();
  restoreUnloadFlag_ = scene ? scene->needUnloadMemoryWhenPaused : true;
  // The suspension while the video plays is no low-memory pause.
  if (scene) scene->needUnloadMemoryWhenPaused = false;
  engine::Video::PlayFullScreen(path, engine::Color(0, 0, 0, 1),
                                canSkip ? engine::FullScreenMovieControlMode::CancelOnInput
                                        : engine::FullScreenMovieControlMode::Hidden,
                                engine::FullScreenMovieScalingMode::AspectFill);
  // The playback takes the screen at the end of this frame; the next frame runs after it.
  co_await engine::NextFrame{};
  for (int i = 0; i < kEndFrames; ++i) co_await engine::WaitForEndOfFrame{};
  isFinished = true;
  routineRunning_ = false;
  // Looked up again because the scene manager from before the waits may have gone in the meantime.
  if (SceneManager* now = SceneManager::Instance.get()) now->needUnloadMemoryWhenPaused = restoreUnloadFlag_;
}

void CGPlayer::Stop() {
  // Cleared first: LateUpdate can still run until the delayed destruction and would go on calling
  // it.
  mCallOnEnd = nullptr;
  engine::Object::Destroy(gameObject(), kStopDelay);
}

void CGPlayer::LateUpdate() {
  if (isFinished && mCallOnEnd) {
    // The callback may start the next video or stop the player: call a copy.
    OnEndCallback callback = mCallOnEnd;
    callback();
  }
  // Both landscape directions are left alone; another orientation is turned back to landscape
  // left, whether or not a video is playing.
  const engine::ScreenOrientation o = engine::Screen::orientation();
  if (o != engine::ScreenOrientation::LandscapeLeft && o != engine::ScreenOrientation::LandscapeRight)
    engine::Screen::set_orientation(engine::ScreenOrientation::LandscapeLeft);
}

// Once the component has gone the request is dropped and onEnd is not called.
void CGPlayerHandle::PlayCg(const std::string& cgName, std::function<void()> onEnd, bool canSkip) {
  if (CGPlayer* p = player_.get()) p->PlayCg(cgName, std::move(onEnd), canSkip);
}

void CGPlayerHandle::Stop() {
  if (CGPlayer* p = player_.get()) p->Stop();
}

void CGPlayerHandle::Deactivate() {
  if (CGPlayer* p = player_.get()) p->gameObject()->SetActive(false);
}

// ---- VideoUI ----

void VideoUI::Init() {
  // Call once per object: each call adds another player and audio source and points the two
  // references at the new pair.
  engine::VideoPlayer* player = gameObject()->AddComponent<engine::VideoPlayer>();
  player->playOnAwake = false;
  // The handler holds a Ref and not a bare this, so an event that comes after the component's end
  // finds null and does nothing.
  engine::Ref<VideoUI> self(this);
  player->loopPointReached += engine::Event<engine::VideoPlayer*>::Handler([self](engine::VideoPlayer* p) {
    if (VideoUI* v = self.get()) v->EndReached(p);
  });
  vPlayer = player;
  engine::AudioSource* audio = gameObject()->AddComponent<engine::AudioSource>();
  audio->playOnAwake = false;
  aPlayer = audio;
}

void VideoUI::SetVedio(const std::string& videoPath) {
  if (engine::VideoPlayer* player = vPlayer.get()) {
    player->set_clip(engine::Resources::Load<engine::VideoClip>(videoPath));
    player->renderMode = engine::VideoRenderMode::CameraNearPlane;
    // The main camera is looked up at this moment; if another camera becomes the main one,
    // SetVedio has to run again.
    player->targetCamera = engine::Camera::main();
    player->audioOutputMode = engine::VideoAudioOutputMode::Direct;
    player->Prepare();
  }
  if (engine::AudioSource* audio = aPlayer.get()) {
    audio->set_clip(engine::Resources::Load<engine::AudioClip>(videoPath + "Sound"));
    audio->playOnAwake = false;
  }
}

void VideoUI::Play() {
  if (engine::VideoPlayer* player = vPlayer.get()) player->Play();
  if (engine::AudioSource* audio = aPlayer.get()) audio->Play();
}

void VideoUI::Stop() {
  if (engine::VideoPlayer* player = vPlayer.get()) player->Stop();
  if (engine::AudioSource* audio = aPlayer.get()) audio->Stop();
}

void VideoUI::EndReached(engine::VideoPlayer* player) {
  (void)player;
  // The object lives on for a moment after the end, and another end event in that time must not
  // call the callback again.
  if (isFinish) return;
  isFinish = true;
  if (mCallOnEnd) mCallOnEnd();
  engine::Object::Destroy(gameObject(), CGPlayer::kStopDelay);
}

void ReflectVideos() {
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::Reflect<CGPlayer>()
      .Field("isFinished", &CGPlayer::isFinished, LuaRead | LuaWrite)
      .Field("vPlayer", &CGPlayer::vPlayer, LuaRead | LuaWrite)
      .Field("aPlayer", &CGPlayer::aPlayer, LuaRead | LuaWrite)
      .Field("skipCallBack", &CGPlayer::skipCallBack, LuaRead | LuaWrite)
      .Method("PlayCg", [](CGPlayer& p, std::string name, engine::Delegate<void()> cb, bool canSkip) {
        // An empty delegate becomes an empty function: LateUpdate tests the function itself, and a
        // lambda around an empty delegate would pass that test and be called.
        p.PlayCg(name, cb ? CGPlayer::OnEndCallback([cb] { cb(); }) : CGPlayer::OnEndCallback(), canSkip);
      })
      .Method("Stop", &CGPlayer::Stop)
      .Method("isPlaying", &CGPlayer::isPlaying)
      .Method("GetTimeSincePaused", &CGPlayer::GetTimeSincePaused)
      .Method("Pause", &CGPlayer::Pause)
      .Method("ReleaseClip", &CGPlayer::ReleaseClip)
      .Method("SetSkipCallBack", [](CGPlayer&, engine::Delegate<void()>) {});
  engine::Reflect<VideoUI>()
      .Field("isFinish", &VideoUI::isFinish, LuaRead | LuaWrite)
      .Method("Init", &VideoUI::Init)
      .Method("SetVedio", &VideoUI::SetVedio)
      .Method("SetCallBack", [](VideoUI& v, engine::Delegate<void()> cb) {
        // Kept empty for an empty delegate, as in PlayCg above, because EndReached makes the same
        // test.
        v.SetCallBack(cb ? VideoUI::OnEndCallback([cb] { cb(); }) : VideoUI::OnEndCallback());
      })
      .Method("Play", &VideoUI::Play)
      .Method("Stop", &VideoUI::Stop);
}
