/*
 * Runs asynchronous operations by counting frames on the engine's own step, without threads. Start
 * stamps an operation with the current frame and latency and puts it on the runtime's pending
 * list; Step later runs its finish function, marks it done and raises its completed event. The
 * runtime is an engine service, created by the first call that needs it.
 */
#include "engine/assets/AsyncOperation.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/AssetRuntime.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace engine {

AssetRuntime* AssetRuntime::Find(const Engine& e) { return e.services.Find<AssetRuntime>(); }

AssetRuntime& AssetRuntime::Of(Engine& e) {
  if (AssetRuntime* r = Find(e)) return *r;
  AssetRuntime& runtime = e.services.Make<AssetRuntime>(e);
  // The hook keeps a reference to the runtime, so the service must stay at one address while the
  // hook can run.
  e.hooks.asyncOps.push_back([&runtime] { runtime.Step(); });
  return runtime;
}

AssetRuntime& AssetRuntime::Current() { return Of(Engine::Require()); }

Scene* AssetRuntime::TemplateScene() {
  // The stored pointer is only compared, not followed, until it is found among the engine's
  // scenes. If that scene is gone, a new one is made.
  for (const auto& s : engine_->scenes())
    if (s.get() == templateScene_) return templateScene_;
  templateScene_ = engine_->CreateScene("Templates", -1);
  templateScene_->set_loaded(false);
  return templateScene_;
}

void AssetRuntime::Step() {
  if (pending.empty()) return;
  const int64_t frame = engine_->time.frameCount;
  // Operations started by a completion wait for a later frame.
  std::vector<std::shared_ptr<AsyncOperation>> batch;
  batch.swap(pending);
  std::vector<std::shared_ptr<AsyncOperation>> finished;
  for (auto& op : batch) {
    int64_t waited = frame - op->startFrame_;
    // With latency 3, an operation started on frame 10 shows 0.3 on frame 11 and 0.6 on frame 12,
    // and is tried on frame 13.
    if (waited < op->latency_) {
      op->progress_ = std::min(0.9f, 0.9f * static_cast<float>(waited) / static_cast<float>(op->latency_));
      pending.push_back(op);
      continue;
    }
    bool ready = true;
    if (op->finish_) {
      // If finish throws, ready stays true, so the operation completes instead of being retried
      // each frame.
      try {
        ready = op->finish_();
      } catch (const std::exception& ex) {
        LogMessage(LogType::Exception, ex.what(), "");
      }
    }
    if (!ready) {
      op->progress_ = 0.9f;
      pending.push_back(op);
      continue;
    }
    // Dropping the function releases whatever it captured, even if the caller keeps the operation.
    op->finish_ = nullptr;
    op->done_ = true;
    op->progress_ = 1;
    finished.push_back(op);
  }
  // Events are raised after the whole batch is settled, so a handler sees every operation finished
  // in this step as done.
  for (auto& op : finished) op->completed.Invoke();
}

int AsyncOperation::latencyFrames() { return AssetRuntime::Current().latencyFrames; }

// Applies to operations started afterwards, since Start copies the value.
void AsyncOperation::set_latencyFrames(int frames) { AssetRuntime::Current().latencyFrames = std::max(1, frames); }

std::size_t AsyncOperation::PendingCount() { return AssetRuntime::Current().pending.size(); }

std::shared_ptr<AsyncOperation> AsyncOperation::Start(std::shared_ptr<AsyncOperation> op, std::function<bool()> finish) {
  Engine& e = Engine::Require();
  AssetRuntime& rt = AssetRuntime::Of(e);
  op->startFrame_ = e.time.frameCount;
  op->latency_ = rt.latencyFrames;
  op->finish_ = std::move(finish);
  rt.pending.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> AsyncOperation::Finished(std::shared_ptr<AsyncOperation> op) {
  return Start(std::move(op), nullptr);
}

void ReflectAsyncOperation() {
  Reflect<AsyncOperation>()
      .Prop("isDone", &AsyncOperation::isDone)
      .Prop("progress", &AsyncOperation::progress)
      .Prop("priority", [](AsyncOperation& o) { return o.priority; }, [](AsyncOperation& o, int p) { o.priority = p; })
      .Prop("allowSceneActivation", [](AsyncOperation& o) { return o.allowSceneActivation; },
            [](AsyncOperation& o, bool v) { o.allowSceneActivation = v; });
}

}  // namespace engine
