/*
 * Runs web requests on one worker thread that owns every curl transfer. Start queues a job under
 * the mutex and wakes the worker, which takes the queue, answers file URLs directly, and gives the
 * rest to a curl multi handle that drives them side by side. Finished transfers are turned into
 * results and handed to their jobs. The mutex guards only the queue and the stop flag; the map of
 * active transfers is local to the worker and needs no lock.
 */
#include "engine/web/CurlTransport.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/web/CurlCommon.h"

namespace engine {

using namespace web_detail;

// What one transfer needs while curl works on it. Curl keeps raw pointers to this object, its
// error buffer and its header list, so it must stay at one address until its handle is finished
// with.
struct CurlTransport::Transfer {
  std::shared_ptr<WebJob> job;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::vector<uint8_t> body;
  std::string statusLine;
  char errbuf[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;

  // The easy handle must already have been taken out of the multi handle when this runs.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Counts the bytes actually received, which catches bodies whose size was not announced and so
    // passed curl's own limit.
    if (static_cast<int64_t>(t->body.size() + n) > kMaxBodyBytes) {
      t->tooLarge = true;
      // Returning less than was offered makes curl abort with a general write error; the flag lets
      // the worker report the real cause.
      return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
  }
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    NoteHeaderLine(std::string_view(data, size * count), t->statusLine);
    return size * count;
  }
  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // The total is 0 while the size is unknown, so progress is left alone rather than divided by
    // zero.
    if (dltotal > 0) t->job->progress = static_cast<float>(static_cast<double>(dlnow) / static_cast<double>(dltotal));
    // A nonzero return aborts the transfer, so a cancelled job can stop in the middle of a
    // download.
    return t->job->cancelled ? 1 : 0;
  }
};

CurlTransport::CurlTransport() {
  EnsureCurlGlobal();
  // Created before the thread starts, because the worker reads multi_ at once.
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  // The worker uses the multi handle until it returns, so the join must come before the cleanup.
  if (worker_.joinable()) worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Unlike the other multi calls, curl_multi_wakeup may be made from a different thread while the
// worker polls. A wake sent just before the poll makes that poll return at once, so it is not
// lost.
void CurlTransport::Wake() { curl_multi_wakeup(static_cast<CURLM*>(multi_)); }

void CurlTransport::Start(std::shared_ptr<WebJob> job) {
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  Wake();
}

void CurlTransport::Cancel(const std::shared_ptr<WebJob>& job) {
  WebTransport::Cancel(job);
  // Lets the worker make its cancellation check without waiting out the poll.
  Wake();
}

void CurlTransport::Run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  for (;;) {
    std::vector<std::shared_ptr<WebJob>> fresh;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      // Takes the whole queue in one swap, so the lock is not held during file reads or curl calls
      // and Start is not kept waiting.
      fresh.swap(incoming_);
    }
    for (auto& job : fresh) {
      if (job->cancelled) continue;
      const WebTransportRequest& req = job->request;
      if (IsFileUrl(req.url)) {
        WebTransportResult r;
        // The file is read whole on this thread, so active transfers do not advance meanwhile. A
        // successful read is reported as 200, as a web server would.
        if (ReadFileUrl(req.url, r.body, r.error)) r.responseCode = 200;
        job->progress = 1;
        job->Finish(std::move(r));
        continue;
      }
      // On the heap, so that moving the pointer into the map leaves the addresses given to curl
      // valid.
      auto t = std::make_unique<Transfer>();
      t->job = job;
      t->easy = curl_easy_init();
      if (!t->easy) {
        job->Finish({0, {}, "Cannot start the request"});
        continue;
      }
      CURL* e = t->easy;
      ApplySafeDefaults(e);
      curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
      curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
      curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
      curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
      curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
      // Curl calls the progress function only when this is switched off, and cancelling in
      // mid-transfer relies on it.
      curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
      if (req.timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(req.timeoutSeconds));
      for (const std::string& h : req.headers) t->headers = curl_slist_append(t->headers, h.c_str());
      if (req.method == "POST") {
        // Removes the "Expect: 100-continue" header that curl may add to larger posts, which can
        // cost a wait for the server's go-ahead.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        // Curl does not copy these bytes. They stay valid because the transfer holds a share of
        // the job that owns the request.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, req.body.empty() ? "" : reinterpret_cast<const char*>(req.body.data()));
      } else if (req.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
      }
      if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
      curl_multi_add_handle(multi, e);
      active.emplace(e, std::move(t));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      Transfer& t = *it->second;
      WebTransportResult r;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
      CURLcode code = msg->data.result;
      // Tested first because the abort in OnData also sets a curl error, which would read as a
      // write failure.
      if (t.tooLarge) r.error = "Response too large";
      else if (code != CURLE_OK) r.error = DescribeCurlError(code, t.errbuf);
      else if (r.responseCode >= 400) r.error = HttpErrorText(t.statusLine, r.responseCode);
      // The body is passed on even with an error, so the caller can still read what a 404 response
      // said.
      r.body = std::move(t.body);
      t.job->progress = 1;
      // Invalidates msg, so its result was copied out above; it must also come before the erase,
      // which frees the easy handle.
      curl_multi_remove_handle(multi, t.easy);
      if (!t.job->cancelled) t.job->Finish(std::move(r));
      active.erase(it);
    }
    // Cancelled transfers leave at once.
    for (auto it = active.begin(); it != active.end();) {
      // Their jobs are dropped without a call to Finish, as with those cancelled before they
      // started.
      if (it->second->job->cancelled) {
        curl_multi_remove_handle(multi, it->first);
        it = active.erase(it);
      } else {
        ++it;
      }
    }
    // Sleeps until a socket is ready, a wake arrives or 200 ms pass, which keeps the loop from
    // spinning.
    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  // On shutdown the handles are detached before the map is destroyed and frees them; the multi
  // handle itself is released by the destructor after the join.
  for (auto& [easy, t] : active) curl_multi_remove_handle(multi, easy);
}

}  // namespace engine
