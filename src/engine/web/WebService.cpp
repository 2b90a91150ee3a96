/*
 * Holds new requests until the engine's async step, then hands them to the transport. Get creates
 * the service on first use and hooks StartPending into that step; from there a request passes from
 * pending_ to running_. Both lists are weak, since requests keep themselves alive, and let the
 * destructor end what is left.
 */
#include "engine/web/WebService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/HiddenService.h"
#include "engine/web/CurlTransport.h"
#include "engine/web/WebRequest.h"

namespace engine {

WebService& WebService::Get() {
  return GetHiddenService<WebService>([] {
    WebService* made = Object::New<WebService>();
    Ref<WebService> ref(made);
    // The hook holds a Ref and checks it, so it does nothing once the service is gone.
    Engine::Require().hooks.asyncOps.push_back([ref] {
      if (WebService* s = ref.get()) s->StartPending();
    });
    return made;
  });
}

WebService::~WebService() {
  // The engine is going: whatever runs is abandoned, and the worker is joined here, before the
  // main thread queue it posts to is gone.
  auto pending = std::move(pending_);
  // Requests end without notifying, so no handler runs during teardown.
  auto running = std::move(running_);
  for (auto& list : {pending, running})
    for (const auto& w : list)
      if (auto r = w.lock()) r->End(0, {}, "Request aborted", false);
  transport_.reset();
}

void WebService::UseTransport(std::shared_ptr<WebTransport> transport) { Get().transport_ = std::move(transport); }

WebTransport& WebService::transport() {
  if (!transport_) transport_ = std::make_shared<CurlTransport>();
  return *transport_;
}

void WebService::Enqueue(const std::shared_ptr<WebRequest>& request) { pending_.push_back(request); }

// Drops finished requests first, so the list does not grow with every request ever made.
void WebService::Track(const std::shared_ptr<WebRequest>& request) {
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](const std::weak_ptr<WebRequest>& w) {
                                  auto r = w.lock();
                                  return !r || r->isDone();
                                }),
                 running_.end());
  running_.push_back(request);
}

void WebService::StartPending() {
  if (pending_.empty()) return;
  // The batch is taken out first, so a request enqueued during the loop waits for the next step.
  auto batch = std::move(pending_);
  pending_.clear();
  for (const auto& w : batch) {
    auto r = w.lock();
    if (!r || r->isDone()) continue;
    transport();  // made before the first start
    r->StartTransfer(transport_);
    if (!r->isDone()) Track(r);
  }
}

}  // namespace engine
