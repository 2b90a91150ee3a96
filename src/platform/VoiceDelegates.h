#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/sdk/VoiceEngine.h"

// One-shot adapters between a voice SDK request that completes later and the voice manager: each
// subscribes to the SDK notification of its kind, forwards the first one that belongs to its own
// request (the same path or file id) to the manager's handler, and unsubscribes. So two requests
// of one kind in flight each get their own completion. The owner holds the adapter; it
// unsubscribes when it goes, so a completion after that reaches nobody.
template <class... A>
class VoiceDelegate : public std::enable_shared_from_this<VoiceDelegate<A...>> {
 public:
  using Handler = std::function<void(A...)>;
  using Notification = engine::Event<A...> engine::voice::VoiceNotifications::*;

  virtual ~VoiceDelegate() { Unsubscribe(); }
  // Whether the completion came (and was forwarded).
  bool done() const { return done_; }
  const std::string& key() const { return key_; }
  // Forgets the SDK (gone with its engine): nothing to unsubscribe from any more.
  void Detach() {
    mInnerHandler = {};
    sdk_ = nullptr;
  }

 protected:
  VoiceDelegate(engine::voice::VoiceEngine& sdk, Notification notification, Handler handler)
      : sdk_(&sdk), notification_(notification), mHandler(std::move(handler)) {}

  // Subscribes for the completion of the request keyed by `key`.
  void Subscribe(std::string key) {
    key_ = std::move(key);
    std::weak_ptr<VoiceDelegate> self = this->shared_from_this();
    mInnerHandler = typename engine::Event<A...>::Handler([self](A... args) {
      if (auto d = self.lock(); d && d->Matches(args...)) d->Forward(args...);
    });
    (sdk_->notifications().*notification_) += mInnerHandler;
  }
  void Forward(A... args) {
    Unsubscribe();
    done_ = true;
    // The handler may let go of this adapter: it runs on a copy.
    if (Handler handler = mHandler) handler(args...);
  }
  void Unsubscribe() {
    if (!mInnerHandler || !sdk_) return;
    (sdk_->notifications().*notification_) -= mInnerHandler;
    mInnerHandler = {};
  }
  // Whether a notification is this request's completion.
  virtual bool Matches(const A&... args) const = 0;

  engine::voice::VoiceEngine* sdk_;
  Notification notification_;
  Handler mHandler;
  typename engine::Event<A...>::Handler mInnerHandler;
  std::string key_;
  bool done_ = false;
};

// Records into a path: (code, path). A start the SDK refuses at once forwards (-1, "").
class AudioRecordDelegateImpl : public VoiceDelegate<int, const std::string&> {
 public:
  static std::shared_ptr<AudioRecordDelegateImpl> Make(engine::voice::VoiceEngine& sdk, Handler handler);
  void start(const std::string& path);

 private:
  using VoiceDelegate::VoiceDelegate;
  bool Matches(const int&, const std::string& path) const override { return path == key_; }
};

// Uploads a recorded file: (code, path, file id).
class FileUploadDelegateImpl : public VoiceDelegate<int, const std::string&, const std::string&> {
 public:
  static std::shared_ptr<FileUploadDelegateImpl> Make(engine::voice::VoiceEngine& sdk, Handler handler);
  void start(const std::string& path);

 private:
  using VoiceDelegate::VoiceDelegate;
  bool Matches(const int&, const std::string& path, const std::string&) const override { return path == key_; }
};

// Speech to text of an uploaded file: (code, file id, text).
class ConvertTextDelegateImpl : public VoiceDelegate<int, const std::string&, const std::string&> {
 public:
  static std::shared_ptr<ConvertTextDelegateImpl> Make(engine::voice::VoiceEngine& sdk, Handler handler);
  void start(const std::string& fileId, const std::string& language);

 private:
  using VoiceDelegate::VoiceDelegate;
  bool Matches(const int&, const std::string& fileId, const std::string&) const override { return fileId == key_; }
};

// Downloads a file id into a path: (code, path, file id).
class FileDownloadDelegateImpl : public VoiceDelegate<int, const std::string&, const std::string&> {
 public:
  static std::shared_ptr<FileDownloadDelegateImpl> Make(engine::voice::VoiceEngine& sdk, Handler handler);
  void start(const std::string& fileId, const std::string& path);

 private:
  using VoiceDelegate::VoiceDelegate;
  bool Matches(const int&, const std::string&, const std::string& fileId) const override { return fileId == key_; }
};

// Plays a recorded file: (code, path).
class AudioPlayDelegateImpl : public VoiceDelegate<int, const std::string&> {
 public:
  static std::shared_ptr<AudioPlayDelegateImpl> Make(engine::voice::VoiceEngine& sdk, Handler handler);
  void start(const std::string& path);

 private:
  using VoiceDelegate::VoiceDelegate;
  bool Matches(const int&, const std::string& path) const override { return path == key_; }
};
