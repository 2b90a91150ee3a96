#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/web/WebTransport.h"

namespace engine {

// Answers requests from a table of URLs, after a number of frames, on the main thread. For tests
// of the code above the engine; unknown URLs answer 404.
class FakeWebTransport : public WebTransport {
 public:
  struct Answer {
    long status = 200;
    std::string body;
    int delayFrames = 0;
  };

  void Set(const std::string& url, Answer answer) { answers_[url] = std::move(answer); }
  void Start(std::shared_ptr<WebJob> job) override;
  // Every request seen, in order.
  const std::vector<WebTransportRequest>& requests() const { return requests_; }

 private:
  std::map<std::string, Answer> answers_;
  std::vector<WebTransportRequest> requests_;
};

}  // namespace engine
