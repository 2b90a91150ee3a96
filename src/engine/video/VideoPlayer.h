#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/video/VideoClip.h"

namespace engine {

class Camera;

enum class VideoRenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2 };

// A clip video player, as data: nothing is decoded or drawn. Preparing takes until the next
// frame; playing moves `time` on real (unscaled) time until it reaches `length`, where
// loopPointReached is raised and the player stops.
class VideoPlayer : public Behaviour {
  MM_OBJECT(VideoPlayer, Behaviour)
 public:
  VideoPlayer() = default;

  VideoClip* clip() const { return clip_.get(); }
  void set_clip(VideoClip* c);
  // A video of the package's streaming folder, used when no clip is set.
  std::string url;
  bool playOnAwake = true;
  VideoRenderMode renderMode = VideoRenderMode::CameraFarPlane;
  Ref<Camera> targetCamera;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::AudioSource;

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_ && prepared_; }
  // Seconds into the video; setting it moves the play position (clamped to the length).
  double time() const { return time_; }
  void set_time(double t);
  // The video's length: the clip's, else the url's (0 until prepared).
  double length() const { return length_; }

  // Prepares the source; prepareCompleted follows in a later frame. A player without a source,
  // or whose url gives no length, reports the error and stays unprepared.
  void Prepare();
  // Prepares first when needed, then plays.
  void Play();
  void Pause();
  // Stops, rewinds and releases the prepared source.
  void Stop();

  Event<VideoPlayer*> prepareCompleted;
  Event<VideoPlayer*> loopPointReached;

  void Start() override;
  void Update() override;

 private:
  void Raise(const Event<VideoPlayer*>& event, const char* what);

  Ref<VideoClip> clip_;
  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  int prepareFrame_ = 0;
  double time_ = 0;
  double length_ = 0;
};

}  // namespace engine
