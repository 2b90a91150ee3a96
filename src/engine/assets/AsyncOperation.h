#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;

// An engine operation that finishes on the main thread, in the asynchronous step of a later
// frame: never earlier than the frame after it began, after the engine's latency (one frame by
// default). Routines wait for it with Await{op}.
class AsyncOperation : public IDoneQuery, public std::enable_shared_from_this<AsyncOperation> {
  MM_SHARED(AsyncOperation)
 public:
  virtual ~AsyncOperation() = default;

  bool isDone() const override { return done_; }
  // 0 to 0.9 while waiting (0.9 once only scene activation is missing), 1 when done.
  float progress() const { return progress_; }
  int priority = 0;
  // Scene loads only: while false the load waits at progress 0.9.
  bool allowSceneActivation = true;
  // Raised once, when the operation is done.
  Event<> completed;

  // Frames an operation waits before it finishes, for the running engine (at least 1).
  static int latencyFrames();
  static void set_latencyFrames(int frames);
  // Operations still waiting in the running engine.
  static std::size_t PendingCount();

  // Starts `op`: `finish` runs when it is due; it returns false to wait one more frame (a scene
  // load without activation).
  static std::shared_ptr<AsyncOperation> Start(std::shared_ptr<AsyncOperation> op, std::function<bool()> finish);
  // An operation that is done already (a refused request); it still completes in a later frame.
  static std::shared_ptr<AsyncOperation> Finished(std::shared_ptr<AsyncOperation> op);

 protected:
  AsyncOperation() = default;
  template <class T>
  friend std::shared_ptr<T> MakeOperation();

 private:
  friend class AssetRuntime;
  bool done_ = false;
  float progress_ = 0;
  int64_t startFrame_ = 0;
  int latency_ = 1;
  std::function<bool()> finish_;
};

template <class T>
std::shared_ptr<T> MakeOperation() {
  return std::shared_ptr<T>(new T());
}

}  // namespace engine
