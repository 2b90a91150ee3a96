#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/web/WebTransport.h"

namespace engine {

class WebRequest;

// The web state of one engine run: the transport and the requests waiting to start or running.
// A hidden engine object, so that the worker stops while its engine's queue still exists.
class WebService : public Object {
  MM_OBJECT(WebService, Object)
 public:
  WebService() : Object("WebService") {}
  ~WebService() override;

  static WebService& Get();
  // Replaces the transport for requests started from now on (curl by default).
  static void UseTransport(std::shared_ptr<WebTransport> transport);

  WebTransport& transport();
  void Enqueue(const std::shared_ptr<WebRequest>& request);
  void Track(const std::shared_ptr<WebRequest>& request);
  // Frame step: starts the requests made since the last one.
  void StartPending();

 private:
  std::shared_ptr<WebTransport> transport_;
  std::vector<std::weak_ptr<WebRequest>> pending_, running_;
};

}  // namespace engine
