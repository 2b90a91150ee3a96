/*
 * Drives an engine one frame at a time. Step runs a frame in a fixed order: boundary handlers,
 * scene loads, clocks, input, fixed steps, update, routines and queued results, late update,
 * render, GUI, and destruction near the end. The run loops take the frame time from a clock or
 * from the caller and stop when Quit clears running_; a filled stalledOn_ then tells a stall from
 * an ordinary quit. The engine is held by reference and must outlive the player.
 */
#include "engine/core/Player.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/FrameBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Gizmos.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sys/Handover.h"
#include "engine/sys/Threads.h"

namespace engine {

namespace {
// A hook that throws a std::exception is logged and the next one still runs; anything else thrown
// passes on to the caller.
void RunHooks(const HookList& hooks) {
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    try {
      hooks[i]();
    } catch (const std::exception& e) {
      LogMessage(LogType::Exception, e.what(), "");
    }
  }
}
}  // namespace

Player::Player(Engine& engine, PlayerConfig config) : engine_(engine) {
  engine_.time.maximumDeltaTime = config.maximumDeltaTime;
  engine_.time.fixedDeltaTime = config.fixedDeltaTime;
  engine_.app.isPlaying = true;
}

Player::~Player() { engine_.app.isPlaying = false; }

void Player::SetTrace(std::function<void(std::string_view, Object*)> trace) {
  engine_.lifecycle.trace = std::move(trace);
}

void Player::Step(double realDt) {
  if (!running_) return;
  Engine& e = engine_;
  TimeState& t = e.time;
  // Handlers run before the pause check, so they are called in paused frames too, and a pause made
  // by one takes effect in this same frame.
  if (FrameBoundary* boundary = e.services.Find<FrameBoundary>()) {
    for (std::size_t i = 0; i < boundary->handlers.size(); ++i) {
      try {
        boundary->handlers[i](*this);
      } catch (const std::exception& ex) {
        LogMessage(LogType::Exception, ex.what(), "");
      }
    }
  }
  if (e.app.paused) {
    // A paused frame moves only the real-time clocks: it is not counted, and a quit request waits
    // for the next unpaused frame.
    t.realtimeSinceStartup += realDt;
    e.SyncWallClock();
    return;
  }
  realDt = std::max(0.0, realDt);
  // Waits before the clocks move, so a stalled frame leaves time and frameCount as they were.
  if (e.handover().lockstep() && !AwaitOutsideWork()) return;

  // 0. Scene loads asked for in the previous frame.
  RunHooks(e.hooks.sceneLoads);

  // 1. Clocks.
  double clamped = std::min(realDt, t.maximumDeltaTime);
  // Real time takes the full step, game time the clamped and scaled one: with realDt 0.5, a
  // maximum of 0.3333 and timeScale 2, unscaledTime grows by 0.5 and time by 0.6666.
  t.realtimeSinceStartup += realDt;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  t.deltaTime = clamped * t.timeScale;
  t.time += t.deltaTime;
  // Must come before the count goes up, since frame 0 seeds the average. Later frames blend: 0.02
  // followed by a step of 0.07 gives 0.016 + 0.014 = 0.03.
  t.smoothDeltaTime = t.frameCount == 0 ? t.deltaTime : t.smoothDeltaTime * 0.8 + t.deltaTime * 0.2;
  ++t.frameCount;
  e.SyncWallClock();

  // 2. Input.
  e.input().SetRenderSize(e.app.screenWidth, e.app.screenHeight);
  e.input().Sample(t.frameCount, static_cast<float>(realDt), e.inputFeed());
  if (auto size = e.input().TakeScreenChange()) {
    if (size->first != e.app.screenWidth || size->second != e.app.screenHeight) {
      e.app.screenWidth = size->first;
      e.app.screenHeight = size->second;
      // Invoked after the new size is stored, so listeners that read the app's size see the new
      // one.
      e.screenSizeChanged.Invoke(size->first, size->second);
    }
  }

  // 3. Fixed steps.
  t.fixedAccumulator += t.deltaTime;
  // The remainder carries over: a delta of 0.05 with steps of 0.02 runs two steps and leaves about
  // 0.01. Without the test for a positive step, a step of 0 would loop forever.
  while (t.fixedAccumulator >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    ++t.fixedStepCount;
    t.inFixedTimeStep = true;
    e.lifecycle.RunPendingStarts();
    e.lifecycle.RunPhase(Lifecycle::kFixed);
    e.routines.Step(RoutineScheduler::Point::FixedStep);
    t.inFixedTimeStep = false;
  }

  // 4. Update.
  e.lifecycle.RunPendingStarts();
  e.lifecycle.RunPhase(Lifecycle::kUpdate);

  // 5. Routines, delayed calls, asynchronous operations, worker log lines and results.
  e.routines.Step(RoutineScheduler::Point::Frame);
  e.invokes.Step();
  RunHooks(e.hooks.asyncOps);
  DeliverQueuedLogLines();
  e.mainThreadQueue().Drain();
  e.handover().Deliver();

  // 6. Legacy animation.
  RunHooks(e.hooks.animation);

  // 7. LateUpdate and the hooks after it.
  e.lifecycle.RunPendingStarts();
  e.lifecycle.RunPhase(Lifecycle::kLate);
  RunHooks(e.hooks.postLate);

  // 8. Render.
  RunHooks(e.hooks.render);

  // 9. Immediate-mode GUI, recorded; then the editor's gizmo pass.

  GuiContext ctx;
  ctx.record = &e.gui();
  ctx.input = &e.input();
  ctx.screenHeight = e.app.screenHeight;
  GUI::BeginPass(ctx);
  e.lifecycle.RunPhase(Lifecycle::kGui);
  GUI::EndPass();
  RunGizmoPass(e);

  // 10. End of frame.
  e.routines.Step(RoutineScheduler::Point::EndOfFrame);

  // 11. Destruction.
  e.lifecycle.DestroyMarked();

  // Acted on last, so the frame in which quitting was requested still runs to its end.
  if (e.app.quitRequested) Quit();
}

void Player::RunFrames(int frames, double dt) {
  for (int i = 0; i < frames && running_; ++i) Step(dt);
}

bool Player::StepUntil(const std::function<bool()>& done, int maxFrames, double dt) {
  for (int i = 0; i < maxFrames && running_; ++i) {
    Step(dt);
    if (done()) return true;
  }
  // Gives the answer when maxFrames is 0 or the player has stopped. When the frames run out, done
  // is called twice after the last one, so it should have no side effects.
  return done();
}

RunEnd Player::RunRealtime(Clock& clock, double maxSeconds, long maxFrames) {
  double start = clock.Now();
  double last = start;
  long frames = 0;
  while (running_) {
    int fps = engine_.app.targetFrameRate > 0 ? engine_.app.targetFrameRate : 30;
    double frameTime = 1.0 / fps;
    double now = clock.Now();
    // At 30 frames a second, a loop back after 0.01 s sleeps about 0.023 s. A late frame makes
    // this negative and steps at once with the longer time. The clock is read again after sleeping
    // because a sleep can overrun.
    double wait = last + frameTime - now;
    if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      now = clock.Now();
    }
    Step(now - last);
    last = now;
    // The frame in which the run stops is not included in frames.
    if (!running_) break;
    ++frames;
    if (maxFrames > 0 && frames >= maxFrames) return Ended(RunEnd::Why::FrameBound, frames, now - start);
    if (maxSeconds > 0 && now - start >= maxSeconds) return Ended(RunEnd::Why::TimeBound, frames, now - start);
  }
  return Ended(stalledOn_.empty() ? RunEnd::Why::Quit : RunEnd::Why::Stalled, frames, clock.Now() - start);
}

// The small allowance in the time bound absorbs rounding in the product: at 1/30 s a frame, a
// bound of 15 s ends on frame 450.
RunEnd Player::RunFixedClock(double frameTime, double maxSeconds, long maxFrames) {
  // The machine's clock measures the run's speed and nothing else.
  SteadyClock machine;
  long frames = 0;
  while (running_) {
    Step(frameTime);
    if (!running_) break;
    ++frames;
    if (maxFrames > 0 && frames >= maxFrames) return Ended(RunEnd::Why::FrameBound, frames, machine.Now());
    // Counted, not summed, so that a bound such as 15 s ends on the same frame on every machine.
    if (maxSeconds > 0 && frames * frameTime >= maxSeconds - 1e-9)
      return Ended(RunEnd::Why::TimeBound, frames, machine.Now());
  }
  return Ended(stalledOn_.empty() ? RunEnd::Why::Quit : RunEnd::Why::Stalled, frames, machine.Now());
}

RunEnd Player::Ended(RunEnd::Why why, long frames, double machineSeconds) const {
  RunEnd end{why, frames, machineSeconds, {}};
  // A stall reports the names saved when the wait failed; other ends ask the handover for what is
  // outstanding now.
  end.waitingFor = why == RunEnd::Why::Stalled ? stalledOn_ : engine_.handover().Outstanding();
  return end;
}

bool Player::AwaitOutsideWork() {
  Handover& h = engine_.handover();
  std::vector<std::string> running = h.AwaitBegun();
  if (running.empty()) return true;
  std::string names;
  for (const std::string& n : running) names += (names.empty() ? "" : ", ") + n;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", h.waitLimitSeconds());
  LogError("outside work did not complete within " + std::string(limit) + " s of real time: " + names +
           "; the run stops");
  // Moved only after the names were joined for the log. Being non-empty is what makes the run
  // loops report a stall.
  stalledOn_ = std::move(running);
  Quit();
  return false;
}

// The two directions mirror each other. Pausing sends pause, then focus lost, while the flags
// still hold their old values; resuming sets the flags first, then sends focus, then pause. Asking
// for the current state sends nothing.
void Player::Pause(bool paused) {
  Engine& e = engine_;
  if (e.app.paused == paused) return;
  if (paused) {
    e.lifecycle.Broadcast(kOnApplicationPause, [](Behaviour& b) { b.OnApplicationPause(true); });
    e.lifecycle.Broadcast(kOnApplicationFocus, [](Behaviour& b) { b.OnApplicationFocus(false); });
    e.app.paused = true;
    e.app.focused = false;
  } else {
    e.app.paused = false;
    e.app.focused = true;
    e.lifecycle.Broadcast(kOnApplicationFocus, [](Behaviour& b) { b.OnApplicationFocus(true); });
    e.lifecycle.Broadcast(kOnApplicationPause, [](Behaviour& b) { b.OnApplicationPause(false); });
  }
}

void Player::Focus(bool focused) {
  Engine& e = engine_;
  if (e.app.focused == focused) return;
  e.app.focused = focused;
  e.lifecycle.Broadcast(kOnApplicationFocus, [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

// Step also adds its realDt in a paused frame, so the same seconds should not go through both.
void Player::AdvanceRealtimeWhilePaused(double seconds) {
  if (engine_.app.paused) engine_.time.realtimeSinceStartup += seconds;
}

// The order matters: behaviours get the callback while they still exist, preferences they set
// there are included in the save, and only then are the objects destroyed.
void Player::Quit() {
  Engine& e = engine_;
  e.lifecycle.Broadcast(kOnApplicationQuit, [](Behaviour& b) { b.OnApplicationQuit(); });
  e.prefs().Save();
  e.DestroyAll();
  running_ = false;
  e.app.isPlaying = false;
}

}  // namespace engine
