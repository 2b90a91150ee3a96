/*
 * Simulates a video player as a small state machine that Update drives once a frame. Prepare finds
 * the length and marks the player as preparing, a later Update turns that into prepared, and from
 * then on each Update adds real time to the position until the length is reached. Play may be
 * called at any point: the wish to play is kept while preparation is still under way. Events are
 * raised after the state has changed, so handlers see the new state and may call back into the
 * player.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/video/Video.h"
#include "engine/video/VideoTypes.h"

namespace engine {

void VideoPlayer::set_clip(VideoClip* c) {
  // Setting the same clip again leaves playback running; a different one must be prepared afresh,
  // hence the Stop.
  if (c == clip_.get()) return;
  Stop();
  clip_ = c;
}

void VideoPlayer::set_time(double t) {
  // NaN is replaced first because std::clamp would let it through. Before the first successful
  // Prepare the length is 0, so any value becomes 0.
  time_ = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, length_);
}

void VideoPlayer::Prepare() {
  // Repeated calls do nothing until Stop clears the flags, so Play can call this each time without
  // restarting the wait.
  if (prepared_ || preparing_) return;
  double length = 0;
  // A clip wins over the url, which is looked at only when no clip is set.
  if (VideoClip* c = clip_.get()) {
    length = c->length();
  } else if (!url.empty()) {
    std::string error;
    length = Video::LengthOf(Engine::Require(), url, error);
    if (!error.empty()) {
      LogError("VideoPlayer '" + name() + "': '" + url + "': " + error);
      return;
    }
  } else {
    LogError("VideoPlayer '" + name() + "': no clip or url to prepare");
    return;
  }
  length_ = length;
  preparing_ = true;
  // Update compares against this frame: prepared in frame 10, the player is ready in frame 11 at
  // the earliest, even if Update still runs in frame 10.
  prepareFrame_ = Time::frameCount();
}

void VideoPlayer::Play() {
  Prepare();
  // When Prepare has failed neither flag is set, so playing_ is not switched on. While preparing,
  // isPlaying() still answers false.
  if (prepared_ || preparing_) playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  // Dropping preparing_ too means a Stop during preparation also cancels the pending
  // prepareCompleted. length_ keeps its old value until the next Prepare.
  playing_ = preparing_ = prepared_ = false;
  time_ = 0;
}

void VideoPlayer::Start() {
  if (playOnAwake && (clip_.get() || !url.empty())) Play();
}

void VideoPlayer::Update() {
  if (preparing_ && Time::frameCount() > prepareFrame_) {
    preparing_ = false;
    prepared_ = true;
    Raise(prepareCompleted, "prepareCompleted");
    return;  // playing starts with the next frame's time
  }
  // Paused and still-preparing players stop here, so the position stands still.
  if (!playing_ || !prepared_) return;
  time_ += Time::unscaledDeltaTime();
  if (time_ >= length_) {
    // The overshoot is cut off: at 9.99 of 10 seconds, a 0.02 second frame ends at exactly 10.
    time_ = length_;
    playing_ = false;
    Raise(loopPointReached, "loopPointReached");
  }
}

void VideoPlayer::Raise(const Event<VideoPlayer*>& event, const char* what) {
  // Failures in handlers are logged with the player's name and the event's, to tell which
  // subscription went wrong.
  event.InvokeGuarded(
      [&](std::string_view m) { LogError("VideoPlayer '" + name() + "': a " + what + " handler failed: " + std::string(m)); },
      this);
}

void ReflectVideoPlayer() {
  Reflect<VideoPlayer>()
      .Prop("clip", &VideoPlayer::clip, &VideoPlayer::set_clip, Serialized | LuaRead | LuaWrite)
      .Field("url", &VideoPlayer::url)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("renderMode", &VideoPlayer::renderMode)
      .Field("targetCamera", &VideoPlayer::targetCamera)
      .Field("audioOutputMode", &VideoPlayer::audioOutputMode)
      .Prop("isPrepared", &VideoPlayer::isPrepared)
      .Prop("isPlaying", &VideoPlayer::isPlaying)
      .Prop("time", &VideoPlayer::time, &VideoPlayer::set_time)
      .Prop("length", &VideoPlayer::length)
      .Method("Prepare", &VideoPlayer::Prepare)
      .Method("Play", &VideoPlayer::Play)
      .Method("Pause", &VideoPlayer::Pause)
      .Method("Stop", &VideoPlayer::Stop)
      .Enum("VideoRenderMode", {std::pair{"CameraFarPlane", VideoRenderMode::CameraFarPlane},
                                std::pair{"CameraNearPlane", VideoRenderMode::CameraNearPlane},
                                std::pair{"RenderTexture", VideoRenderMode::RenderTexture},
                                std::pair{"MaterialOverride", VideoRenderMode::MaterialOverride},
                                std::pair{"APIOnly", VideoRenderMode::APIOnly}})
      .Enum("VideoAudioOutputMode", {std::pair{"None", VideoAudioOutputMode::None},
                                     std::pair{"AudioSource", VideoAudioOutputMode::AudioSource},
                                     std::pair{"Direct", VideoAudioOutputMode::Direct}});
}

}  // namespace engine
