#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/web/WebTransport.h"

namespace engine {

class Texture2D;
class WebForm;

// An asynchronous web request (http, https or file://). It starts in the frame step after it is
// made (so `timeout` can still be set), runs on the transport's worker thread and becomes done on
// the main thread, no earlier than the next frame. A request keeps itself alive until it ends.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
  MM_SHARED(WebRequest)
 public:
  static std::shared_ptr<WebRequest> Get(const std::string& url);
  static std::shared_ptr<WebRequest> Post(const std::string& url, const WebForm& form);
  static std::shared_ptr<WebRequest> GetTexture(const std::string& url);

  WebRequest(std::string url, std::string method);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  // Seconds; 0 waits for ever. Read when the transfer starts.
  int timeout = 0;

  bool isDone() const { return done_; }
  float progress() const;
  // Empty on success.
  const std::string& error() const { return error_; }
  long responseCode() const { return responseCode_; }
  // UTF-8 with a leading byte-order mark dropped.
  std::string text() const;
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The answer decoded as an image, made on first call; null (logged) when it is no image.
  Texture2D* texture();

  // Raised on the main thread when the request ends, also after an error or Abort.
  Event<> completed;
  void Abort();

 private:
  friend class WebService;
  void Queue(std::vector<uint8_t> body, std::vector<std::string> headers);
  void StartTransfer(const std::shared_ptr<WebTransport>& transport);
  void Complete(WebTransportResult& result);
  void End(long code, std::vector<uint8_t> body, std::string error, bool notify = true);

  std::string url_, method_;
  std::vector<uint8_t> requestBody_;
  std::vector<std::string> requestHeaders_;
  bool done_ = false;
  long responseCode_ = 0;
  std::string error_;
  std::vector<uint8_t> bytes_;
  int64_t startFrame_ = 0;
  std::shared_ptr<WebJob> job_;
  std::shared_ptr<WebTransport> transport_;
  std::shared_ptr<WebRequest> self_;  // set while unfinished
  Ref<Texture2D> texture_;
  bool textureTried_ = false;
};

}  // namespace engine
