/*
 * Carries a web request from its creation to its end, on the main thread. The factories queue it
 * with WebService, which calls StartTransfer in a later step to build a WebJob and pass it to the
 * transport. The result comes back through Complete, and End is the one place where a request
 * becomes done, also for an abort or an empty URL. From Queue to End the request owns itself
 * through self_, so callers may drop their pointer.
 */
#include "engine/web/WebRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "engine/sys/Handover.h"
#include "engine/sys/Threads.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebService.h"
#include "engine/web/WebTypes.h"

namespace engine {

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() {
  if (job_ && transport_) transport_->Cancel(job_);
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>(url, "GET");
  r->Queue({}, {});
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const WebForm& form) {
  auto r = std::make_shared<WebRequest>(url, "POST");
  r->Queue(form.data(), form.headers());
  return r;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(const std::string& url) { return Get(url); }

// Separate from the constructor because shared_from_this needs an existing shared_ptr owner. With
// an empty URL the request is already done when the factory returns it.
void WebRequest::Queue(std::vector<uint8_t> body, std::vector<std::string> headers) {
  requestBody_ = std::move(body);
  requestHeaders_ = std::move(headers);
  startFrame_ = Engine::Require().time.frameCount;
  self_ = shared_from_this();
  if (url_.empty()) {
    End(0, {}, "Malformed URL");
    return;
  }
  WebService::Get().Enqueue(self_);
}

void WebRequest::StartTransfer(const std::shared_ptr<WebTransport>& transport) {
  auto job = std::make_shared<WebJob>();
  job->request.url = url_;
  job->request.method = method_;
  // Headers and body are moved out, so a request can start just one transfer.
  job->request.headers = std::move(requestHeaders_);
  job->request.body = std::move(requestBody_);
  job->request.timeoutSeconds = timeout;
  // Taken here, on the main thread; the worker only completes the ticket.
  Engine& engine = Engine::Require();
  job->ticket = engine.handover().Begin("web request " + method_ + " " + url_);
  job->queue = &engine.mainThreadQueue();
  // Weak, because the request owns the job and the job owns this callback; a strong pointer would
  // close a cycle.
  std::weak_ptr<WebRequest> weak = weak_from_this();
  job->onMainThread = [weak](WebTransportResult& r) {
    if (auto self = weak.lock()) self->Complete(r);
  };
  job_ = job;
  transport_ = transport;
  transport->Start(job);
}

void WebRequest::Complete(WebTransportResult& result) {
  if (done_) return;
  Engine& e = Engine::Require();
  // A result arriving in frame 10 for a request made in frame 10 is posted again and ends the
  // request in frame 11 at the earliest. If the request is aborted in between, the repeated call
  // returns at the done_ check.
  if (e.time.frameCount <= startFrame_) {
    // Never done in the frame that made the request.
    e.mainThreadQueue().Post([self = shared_from_this(), r = std::move(result)]() mutable { self->Complete(r); });
    return;
  }
  End(result.responseCode, std::move(result.body), std::move(result.error));
}

// Only the first call counts. The outcome is stored before the handlers run, so they can read it
// from the request.
void WebRequest::End(long code, std::vector<uint8_t> body, std::string error, bool notify) {
  if (done_) return;
  done_ = true;
  responseCode_ = code;
  bytes_ = std::move(body);
  error_ = std::move(error);
  if (job_ && transport_) transport_->Cancel(job_);
  job_.reset();
  transport_.reset();
  // Moving self_ out ends the self-ownership. The local may be the last owner, so the object can
  // be destroyed on return.
  auto keep = std::move(self_);  // alive until the handlers have run
  if (notify) completed.Invoke();
}

float WebRequest::progress() const {
  if (done_) return 1;
  // In lockstep outside work takes no frame time: a request is not under way until it is done,
  // and reading the worker's progress would make a run depend on the network's speed.
  if (Engine* e = Engine::Current(); e && e->handover().lockstep()) return 0;
  return job_ ? job_->progress.load() : 0;
}

std::string WebRequest::text() const {
  // The size is checked first, so shorter bodies are not read past their end; a body of just the
  // mark gives an empty text.
  std::size_t skip = bytes_.size() >= 3 && bytes_[0] == 0xEF && bytes_[1] == 0xBB && bytes_[2] == 0xBF ? 3 : 0;
  return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(skip), bytes_.end());
}

Texture2D* WebRequest::texture() {
  if (Texture2D* t = texture_.get()) return t;
  // Calls before the end do not use up the single decoding attempt. After a failed one, later
  // calls return null without decoding again.
  if (!done_ || textureTried_) return nullptr;
  textureTried_ = true;
  if (!error_.empty() || bytes_.empty()) return nullptr;
  auto* t = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  if (!t->LoadImage(bytes_)) {
    Object::DestroyImmediate(t);
    return nullptr;
  }
  t->set_name(url_);
  texture_ = t;
  return t;
}

void WebRequest::Abort() {
  if (done_) return;
  End(0, {}, "Request aborted");
}

void ReflectWebRequest() {
  Reflect<WebRequest>()
      .Static("Get", &WebRequest::Get)
      .Static("Post", [](const std::string& url, std::shared_ptr<WebForm> form) {
        // A null form is posted as an empty one.
        return WebRequest::Post(url, form ? *form : WebForm());
      })
      .Static("GetTexture", &WebRequest::GetTexture)
      .Prop("url", &WebRequest::url)
      .Prop("method", &WebRequest::method)
      .Field("timeout", &WebRequest::timeout, LuaRead | LuaWrite)
      .Prop("isDone", &WebRequest::isDone)
      .Prop("progress", &WebRequest::progress)
      .Prop("error", &WebRequest::error)
      .Prop("responseCode", &WebRequest::responseCode)
      .Prop("text", &WebRequest::text)
      .Prop("bytes", &WebRequest::bytes)
      .Prop("texture", &WebRequest::texture)
      .Method("Abort", &WebRequest::Abort);
}

}  // namespace engine
