#pragma once

#include <deque>
#include <string>

#include "engine/math/Color.h"

namespace engine {

class Engine;
class Player;

enum class FullScreenMovieControlMode { Full = 0, Minimal = 1, CancelOnInput = 2, Hidden = 3 };
enum class FullScreenMovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

// Full-screen video playback, which takes the screen and suspends the game.
class Video {
 public:
  // Asks for `path` (relative to the package's streaming folder) to play full screen. At the next
  // frame boundary the Player pauses the application (the pause calls); no frame steps until the
  // clip's length of real time has passed (the run's virtual clock under a fixed clock), or, with
  // CancelOnInput, until a touch; then the application resumes. The length comes from the
  // profile's video table, else from the file's movie header; a clip without a length (a missing
  // or damaged file) is reported and resumes at once.
  static void PlayFullScreen(const std::string& path, const Color& backgroundColour,
                             FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full,
                             FullScreenMovieScalingMode scalingMode = FullScreenMovieScalingMode::AspectFit);

  // The length of a video of the package: the profile's video table, else the movie header of the
  // streaming file; 0 with `error` set when neither gives one.
  static double LengthOf(const Engine& engine, const std::string& path, std::string& error);
};

// The engine's full-screen playback: the requests in order and the one on screen. Held in the
// engine's service table; it joins the Player's frame boundary on first use.
class FullScreenVideo {
 public:
  struct Request {
    std::string path;
    double length = 0;
    FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full;
  };

  static FullScreenVideo& Of(Engine& engine);
  void Add(Request request) { waiting_.push_back(std::move(request)); }
  bool showing() const { return showing_; }
  const std::deque<Request>& waiting() const { return waiting_; }

 private:
  explicit FullScreenVideo(Engine& engine) : engine_(engine) {}
  void AtBoundary(Player& player);
  // Takes the touches that reach the screen while the video shows; true when one began.
  bool TakeTouches();
  void Resume(Player& player);

  Engine& engine_;
  std::deque<Request> waiting_;
  Request current_;
  bool showing_ = false;
  bool pausedByVideo_ = false;  // the video paused the application (it was not paused before)
  double shownSince_ = 0;       // realtimeSinceStartup when it began
};

}  // namespace engine
