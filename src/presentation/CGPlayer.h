#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"
#include "startup/StartupPorts.h"

namespace engine {
class AudioSource;
class VideoPlayer;
}  // namespace engine

// Plays the game's full-screen videos ("videos/<name>.mp4" of the package's streaming data)
// through the engine's full-screen playback, which takes the screen and suspends the game until
// the video ends or, for a skippable one, until a touch. Five frames after the game resumes the
// video counts as finished, and from then on its end callback is called late in every frame until
// the next PlayCg or Stop. The start-up chain plays its logos through it.
class CGPlayer : public engine::Behaviour {
  MM_OBJECT(CGPlayer, engine::Behaviour)
 public:
  using OnEndCallback = std::function<void()>;
  static constexpr int kEndFrames = 5;
  static constexpr float kStopDelay = 0.1f;

  CGPlayer() = default;

  // The videos asked for so far, in order (the run summary's list).
  static inline engine::PerEngine<std::vector<std::string>> Played;

  OnEndCallback mCallOnEnd;
  bool isFinished = false;
  // Slots the scripts may keep things in; the player does not use them.
  engine::Variant vPlayer, aPlayer, skipCallBack;

  // A name that leaves the videos folder (an absolute path or a ".." segment) or holds control
  // characters is refused with an error and finishes as if the video had ended.
  void PlayCg(const std::string& cgName, OnEndCallback cb, bool canSkip);
  // Drops the end callback and destroys the player's object 0.1 s later.
  void Stop();
  bool isPlaying() const { return false; }
  float GetTimeSincePaused() const { return 0; }
  void Pause() {}
  void ReleaseClip() {}
  void SetSkipCallBack(OnEndCallback cb) { (void)cb; }

  void Start() override;
  void LateUpdate() override;

  // Whether a script-given video name stays inside the videos folder.
  static bool IsSafeName(const std::string& cgName);

 private:
  engine::Routine PlayRoutine(std::string path, bool canSkip);
  engine::RoutineHandle routine_;
  bool routineRunning_ = false;
  bool restoreUnloadFlag_ = true;
};

// The start-up's handle on a CGPlayer (GameEnter.cgPlayer): forwards to the component while it
// lives.
class CGPlayerHandle final : public ICGPlayer {
  MM_SHARED_DERIVED(CGPlayerHandle, ICGPlayer)

 public:
  explicit CGPlayerHandle(CGPlayer* player) : player_(player) {}
  void PlayCg(const std::string& cgName, std::function<void()> onEnd, bool canSkip) override;
  void Stop() override;
  void Deactivate() override;
  CGPlayer* player() const { return player_.get(); }

 private:
  engine::Ref<CGPlayer> player_;
};

// A clip video on the main camera's near plane with a separate sound track ("<path>Sound"); its
// end calls the end callback once and removes the object 0.1 s later.
class VideoUI : public engine::Behaviour {
  MM_OBJECT(VideoUI, engine::Behaviour)
 public:
  using OnEndCallback = std::function<void()>;

  VideoUI() = default;

  engine::Ref<engine::VideoPlayer> vPlayer;
  engine::Ref<engine::AudioSource> aPlayer;
  OnEndCallback mCallOnEnd;
  bool isFinish = false;

  void Init();
  void SetVedio(const std::string& videoPath);
  void SetCallBack(OnEndCallback cb) { mCallOnEnd = std::move(cb); }
  void Play();
  void Stop();
  void EndReached(engine::VideoPlayer* player);
};

void ReflectVideos();
