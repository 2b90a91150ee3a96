// Web requests (at most two in flight, GETs with the run's cache-busting query, form POSTs) and
// reads of the package's read-only data folder and of the temporary cache folder.
#include <exception>
#include <filesystem>

#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/files/Paths.h"
#include "engine/render/Texture.h"
#include "engine/text/StringUtil.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "resource/ResourceManager.h"
#include "resource/ResourceGuard.h"
#include "resource/ResourcePath.h"

using engine::WebRequest;

// Looked for as plain text anywhere in a URL, not only in its host part. While it is empty,
// CacheBustedUrl exempts no URL.
std::string ResourceManager::NoCacheBusterHost;

namespace {

constexpr const char* kCacheBusterKey = "abc";

using resource_detail::Guarded;

// Two or more names pair with the values in order; one name takes the whole value text.
engine::WebForm FormOf(const AsyncLoadUrlRequest& request) {
  engine::WebForm form;
  if (request.ArguKey.empty()) return form;
  std::vector<std::string> keys = engine::Split(request.ArguKey, '|');
  if (keys.size() < 2) {
    // With a single name the value is not split, so key "a" and value "1|2" send one field a
    // holding "1|2".
    form.AddField(request.ArguKey, request.ArguValue);
    return form;
  }
  std::vector<std::string> values = engine::Split(request.ArguValue, '|');
  // Only missing values are reported; values beyond the last key are ignored silently.
  if (values.size() < keys.size())
    LogManager::LogWarning("LoadUrlPost " + request.Path + ": " + std::to_string(keys.size()) + " fields but " +
                           std::to_string(values.size()) + " values; the last fields are sent empty");
  // Keys "a|b|c" with values "1|2" send a=1, b=2 and an empty c.
  for (std::size_t i = 0; i < keys.size(); ++i) form.AddField(keys[i], i < values.size() ? values[i] : std::string());
  return form;
}

}  // namespace

AsyncLoadUrlRequest::AsyncLoadUrlRequest(std::string path, engine::Variant contex, AsyncLoadUrlCallBack callback)
    : Path(std::move(path)), Contex(std::move(contex)), CallBack(std::move(callback)) {}

// ReadText makes OnLoadUrlFinish pass on the text and call TextCallBack; the constructor taking a
// bytes callback fills CallBack instead.
AsyncLoadUrlRequest::AsyncLoadUrlRequest(std::string path, engine::Variant contex, AsyncLoadUrlTextCallBack callback)
    : Path(std::move(path)), Contex(std::move(contex)), ReadText(true), TextCallBack(std::move(callback)) {}

AsyncLoadUrlRequest::AsyncLoadUrlRequest(std::string path, std::string key, std::string value, engine::Variant contex,
                                         AsyncLoadUrlTextCallBack callback)
    : Path(std::move(path)),
      ArguKey(std::move(key)),
      ArguValue(std::move(value)),
      Contex(std::move(contex)),
      ReadText(true),
      Post(true),
      TextCallBack(std::move(callback)) {}

// ---- web requests ----

void ResourceManager::LoadUrl(const std::string& path, engine::Variant contex, AsyncLoadUrlCallBack callback) {
  // An empty path is answered inside this call with empty bytes and takes no place in the queue.
  // Any other path is only queued here; StartUrlRequests sends it later, so its callback runs
  // after LoadUrl has returned.
  if (path.empty()) {
    if (callback) Guarded("LoadUrl callback", [&] { callback(contex, engine::Bytes()); });
    return;
  }
  urlRequestList.push_back(std::make_shared<AsyncLoadUrlRequest>(path, std::move(contex), std::move(callback)));
}

void ResourceManager::LoadUrl(const std::string& path, engine::Variant contex, AsyncLoadUrlTextCallBack callback) {
  if (path.empty()) {
    if (callback) Guarded("LoadUrl callback", [&] { callback(contex, std::string()); });
    return;
  }
  urlRequestList.push_back(std::make_shared<AsyncLoadUrlRequest>(path, std::move(contex), std::move(callback)));
}

void ResourceManager::LoadUrlPost(const std::string& path, const std::string& key, const std::string& value,
                                  engine::Variant contex, AsyncLoadUrlTextCallBack callback) {
  if (path.empty()) {
    if (callback) Guarded("LoadUrlPost callback", [&] { callback(contex, std::string()); });
    return;
  }
  urlRequestList.push_back(std::make_shared<AsyncLoadUrlRequest>(path, key, value, std::move(contex), std::move(callback)));
}

// Adds the run's RandomGuid as a query parameter, so a new run asks for a new URL. With the value
// G, "a.txt" becomes "a.txt?abc=G" and "a.txt?x=1" becomes "a.txt?x=1&abc=G".
std::string ResourceManager::CacheBustedUrl(const std::string& path) const {
  const bool hasQuery = path.find('?') != std::string::npos;
  // The exemption needs both a query and the host text; a URL without '?' gets the parameter even
  // when it names that host.
  if (hasQuery && !NoCacheBusterHost.empty() && path.find(NoCacheBusterHost) != std::string::npos) return path;
  return path + (hasQuery ? "&" : "?") + kCacheBusterKey + "=" + RandomGuid;
}

void ResourceManager::StartUrlRequests() {
  // Starts queued requests in the order they came until the slots are full or the queue is empty.
  // A slot freed by OnLoadUrlFinish is filled on the next call.
  while (urlLoadingCount < MaxUrlLoadingCount && !urlRequestList.empty()) {
    std::shared_ptr<AsyncLoadUrlRequest> request = std::move(urlRequestList.front());
    urlRequestList.pop_front();
    // Counted before the start, so that a completion finds its own slot already counted when it
    // gives it back.
    ++urlLoadingCount;
    StartUrlRequest(request);
  }
}

void ResourceManager::StartUrlRequest(const std::shared_ptr<AsyncLoadUrlRequest>& request) {
  // Only GET URLs get the cache-busting parameter; a POST goes to the path as given.
  std::shared_ptr<WebRequest> web =
      request->Post ? WebRequest::Post(request->Path, FormOf(*request)) : WebRequest::Get(CacheBustedUrl(request->Path));
  // The request is alive while its handlers run; holding it here would keep it for ever.
  WebRequest* raw = web.get();
  // The handler may run after the manager is gone; self then reads null and the result is dropped.
  // The captured shared pointer keeps the request's data alive, as the queue has already let go of
  // it.
  engine::Ref<ResourceManager> self(this);
  web->completed += [self, request, raw] {
    ResourceManager* m = self.get();
    if (!m) return;
    if (!raw->error().empty()) {
      LogManager::LogWarning(request->Path);
      LogManager::LogWarning(raw->error());
      // A failure takes the same way out as a success, with empty data, so the slot is freed and
      // the caller still gets its callback.
      m->OnLoadUrlFinish(*request, engine::Bytes(), std::string());
      return;
    }
    m->OnLoadUrlFinish(*request, raw->bytes(), raw->text());
  };
}

void ResourceManager::OnLoadUrlFinish(const AsyncLoadUrlRequest& request, engine::Bytes bytes, std::string text) {
  // The slot is given back before the callback runs, so the count no longer includes this request
  // while the caller's code works. The test keeps the count from dropping below zero.
  if (urlLoadingCount > 0) --urlLoadingCount;
  if (!request.ReadText) {
    if (request.CallBack) Guarded("LoadUrl callback", [&] { request.CallBack(request.Contex, std::move(bytes)); });
    return;
  }
  if (request.TextCallBack) Guarded("LoadUrl callback", [&] { request.TextCallBack(request.Contex, std::move(text)); });
}

// ---- local folders ----

std::shared_ptr<WebRequest> ResourceManager::LocalFileRequest(const std::string& folder, const std::string& path,
                                                              bool texture) {
  // The check comes before the path is joined to the folder, so a path such as "../x" never
  // becomes a URL. The callers take the null result as a failed read and answer with an empty
  // value.
  if (!resource_path::StaysInside(path)) {
    LogManager::LogError("'" + path + "' leaves the folder " + folder + "; not read");
    return nullptr;
  }
  // Only a plain folder is made absolute and turned into a file URL; doing that to a folder with
  // "://" would treat its scheme as part of a file name.
  std::string file = folder + "/" + path;
  // A folder given as a URL (a package inside an archive) is read as it is.
  std::string url = folder.find("://") != std::string::npos
                        ? file
                        : engine::Paths::ToFileUrl(std::filesystem::absolute(std::filesystem::path(file)).string());
  return texture ? WebRequest::GetTexture(url) : WebRequest::Get(url);
}

void ResourceManager::LoadTextInStreamingAssets(const std::string& path, engine::Variant contex,
                                                AsyncLoadUrlTextCallBack callback) {
  // Local reads bypass urlRequestList and urlLoadingCount: they start at once and use up none of
  // the web request slots.
  std::shared_ptr<WebRequest> web = LocalFileRequest(engine::Application::streamingAssetsPath(), path, false);
  if (!web) {
    if (callback) Guarded("LoadTextInStreamingAssets callback", [&] { callback(contex, std::string()); });
    return;
  }
  WebRequest* raw = web.get();
  web->completed += [raw, path, contex, callback] {
    // An error is logged but does not end the handler; the callback still runs, with whatever text
    // the request holds.
    if (!raw->error().empty()) LogManager::LogError(path + ": " + raw->error());
    if (callback) Guarded("LoadTextInStreamingAssets callback", [&] { callback(contex, raw->text()); });
  };
}

void ResourceManager::LoadTextInTemporaryCachePath(const std::string& path, engine::Variant contex,
                                                   AsyncLoadUrlTextureCallBack callback) {
  // The last argument asks for a texture request, so the callback receives an image and not text.
  // A refused path gives it null.
  std::shared_ptr<WebRequest> web = LocalFileRequest(engine::Application::temporaryCachePath(), path, true);
  if (!web) {
    if (callback) Guarded("LoadTextInTemporaryCachePath callback", [&] { callback(contex, nullptr); });
    return;
  }
  WebRequest* raw = web.get();
  web->completed += [raw, path, contex, callback] {
    if (!raw->error().empty()) LogManager::LogError(path + ": " + raw->error());
    engine::Texture2D* texture = raw->texture();
    if (callback) Guarded("LoadTextInTemporaryCachePath callback", [&] { callback(contex, texture); });
  };
}
