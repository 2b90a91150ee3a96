/*
 * Passes a transfer's first result to the main thread by completing the job's ticket.
 */
#include "engine/web/WebTransport.h"


namespace engine {

void WebJob::Finish(WebTransportResult result) {
  if (finished_.exchange(true)) return;
  ticket.Complete([self = shared_from_this(), r = std::move(result)]() mutable {
    if (self->onMainThread) self->onMainThread(r);
  });
}

}  // namespace engine
