/*
 * Full-screen playback is modelled as a timed pause. A request resolves its clip's length and
 * joins a queue; a handler run at the Player's frame boundary shows one request at a time, pausing
 * the player, then resuming it once that much real time has passed or a touch cancels it. The
 * queue and the on-screen state live in one object per engine, created on first use.
 */
#include "engine/video/Video.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameBoundary.h"
#include "engine/core/Player.h"
#include "engine/files/Paths.h"
#include "engine/input/InputFeed.h"
#include "engine/log/Log.h"
#include "engine/video/VideoClip.h"

namespace engine {

double Video::LengthOf(const Engine& engine, const std::string& path, std::string& error) {
  if (auto it = engine.profile.videoLengths.find(path); it != engine.profile.videoLengths.end()) return it->second;
  double seconds = 0;
  if (!ReadMp4FileLength(Paths::Combine(engine.profile.streamingAssetsPath, path), seconds, error)) return 0;
  return seconds;
}

void Video::PlayFullScreen(const std::string& path, const Color&, FullScreenMovieControlMode controlMode,
                           FullScreenMovieScalingMode) {
  Engine* e = Engine::Current();
  if (!e) {
    LogError("Video.PlayFullScreen: no engine is running");
    return;
  }
  std::string error;
  double length = LengthOf(*e, path, error);
  if (!error.empty()) LogError("Video.PlayFullScreen: '" + path + "': " + error);
  FullScreenVideo::Of(*e).Add({path, length, controlMode});
}

FullScreenVideo& FullScreenVideo::Of(Engine& engine) {
  struct Holder {
    std::unique_ptr<FullScreenVideo> video;
  };
  Holder& h = engine.services.Get<Holder>();
  if (!h.video) {
    h.video.reset(new FullScreenVideo(engine));
    FullScreenVideo* v = h.video.get();
    // The handler holds a raw pointer, so the video must live as long as the handler can run; the
    // unique_ptr in the holder keeps its address fixed.
    engine.services.Get<FrameBoundary>().handlers.push_back([v](Player& p) { v->AtBoundary(p); });
  }
  return *h.video;
}

void FullScreenVideo::AtBoundary(Player& player) {
  if (!showing_) {
    if (waiting_.empty()) return;
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    showing_ = true;
    // Must be read before Pause(true) below, or a pause the game had already made would be taken
    // for the video's own and undone in Resume.
    pausedByVideo_ = !engine_.app.paused;
    shownSince_ = engine_.time.realtimeSinceStartup;
    player.Pause(true);
  }
  // What reaches the screen while the video shows belongs to it.
  const bool touched = TakeTouches();
  const double shown = engine_.time.realtimeSinceStartup - shownSince_;
  // The 1e-9 absorbs rounding in the clock subtraction. With length 0 the test already holds in
  // the boundary call that paused, so a clip without a length resumes there.
  if (shown + 1e-9 >= current_.length || (touched && current_.controlMode == FullScreenMovieControlMode::CancelOnInput))
    Resume(player);
}

bool FullScreenVideo::TakeTouches() {
  // The events the next frame would sample arrive while the video is on screen.
  InputFeed& feed = engine_.inputFeed();
  if (feed.empty()) return false;
  bool began = false;
  std::vector<InputEvent> others;
  feed.TakeDue(engine_.time.frameCount + 1, [&](const InputEvent& ev) {
    if (ev.kind == InputEventKind::Touch) began |= ev.phase == TouchPhase::Began;
    else others.push_back(ev);
  });
  // Pushed back only after TakeDue has returned, so the feed is not changed while it is being
  // walked.
  for (InputEvent& ev : others) feed.Push(std::move(ev));
  return began;
}

void FullScreenVideo::Resume(Player& player) {
  // A request still waiting is not started here; the next boundary call picks it up.
  showing_ = false;
  if (pausedByVideo_) player.Pause(false);
}

}  // namespace engine
