#include "engine/web/FakeWebTransport.h"

#include <functional>

#include "engine/sys/Threads.h"

namespace engine {

namespace {
// Counts frames by posting itself again at every drain of the queue.
void AfterFrames(MainThreadQueue* queue, int frames, std::function<void()> fn) {
  if (frames <= 0) {
    fn();
    return;
  }
  queue->Post([queue, frames, fn = std::move(fn)]() mutable { AfterFrames(queue, frames - 1, std::move(fn)); });
}
}  // namespace

void FakeWebTransport::Start(std::shared_ptr<WebJob> job) {
  requests_.push_back(job->request);
  auto it = answers_.find(job->request.url);
  Answer a = it == answers_.end() ? Answer{404, "", 0} : it->second;
  WebTransportResult r;
  r.responseCode = a.status;
  r.body.assign(a.body.begin(), a.body.end());
  if (a.status >= 400) r.error = "HTTP/1.1 " + std::to_string(a.status);
  // One hop more than the delay: the hand-over runs right after the queue's drain, where a posted
  // result used to wait for the next one.
  AfterFrames(job->queue, a.delayFrames + 1, [job, r = std::move(r)]() mutable {
    if (!job->cancelled) job->Finish(std::move(r));
  });
}

}  // namespace engine
