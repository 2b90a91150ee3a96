#include "engine/web/WebTransport.h"

#include "engine/sys/Threads.h"

namespace engine {

void WebJob::Finish(WebTransportResult result) {
  if (finished_.exchange(true) || !queue) return;
  queue->Post([self = shared_from_this(), r = std::move(result)]() mutable {
    if (self->onMainThread) self->onMainThread(r);
  });
}

}  // namespace engine
