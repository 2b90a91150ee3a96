/*
 * Creates and starts the one-shot adapters for recording, upload, speech to text, download and
 * playback. Make ties an adapter to the SDK notification of its kind; start subscribes under the
 * request's path or file id and only then calls the SDK, so a completion raised during that call
 * still finds its listener. Adapters must be owned by a shared_ptr before start, because Subscribe
 * takes a weak pointer to its own object.
 */
#include "platform/VoiceDelegates.h"

using engine::voice::VoiceEngine;
using engine::voice::VoiceNotifications;

namespace {

template <class D>
std::shared_ptr<D> MakeDelegate(VoiceEngine& sdk, auto notification, typename D::Handler handler) {
  // The adapters' constructors are protected, out of make_shared's reach; this local subclass can
  // call them and adds no state of its own.
  struct Made : D {
    Made(VoiceEngine& s, decltype(notification) n, typename D::Handler h) : D(s, n, std::move(h)) {}
  };
  return std::make_shared<Made>(sdk, notification, std::move(handler));
}

}  // namespace

std::shared_ptr<AudioRecordDelegateImpl> AudioRecordDelegateImpl::Make(VoiceEngine& sdk, Handler handler) {
  return MakeDelegate<AudioRecordDelegateImpl>(sdk, &VoiceNotifications::recordDone, std::move(handler));
}

void AudioRecordDelegateImpl::start(const std::string& path) {
  Subscribe(path);
  // On a refusal the handler runs inside start, before it returns, and Forward has already
  // unsubscribed.
  if (sdk_->StartRecording(path) != engine::voice::kOk) Forward(-1, "");
}

std::shared_ptr<FileUploadDelegateImpl> FileUploadDelegateImpl::Make(VoiceEngine& sdk, Handler handler) {
  return MakeDelegate<FileUploadDelegateImpl>(sdk, &VoiceNotifications::uploadDone, std::move(handler));
}

void FileUploadDelegateImpl::start(const std::string& path) {
  Subscribe(path);
  (void)sdk_->UploadRecordedFile(path);
}

std::shared_ptr<ConvertTextDelegateImpl> ConvertTextDelegateImpl::Make(VoiceEngine& sdk, Handler handler) {
  return MakeDelegate<ConvertTextDelegateImpl>(sdk, &VoiceNotifications::speechToTextDone, std::move(handler));
}

void ConvertTextDelegateImpl::start(const std::string& fileId, const std::string& language) {
  Subscribe(fileId);
  (void)sdk_->SpeechToText(fileId, language);
}

std::shared_ptr<FileDownloadDelegateImpl> FileDownloadDelegateImpl::Make(VoiceEngine& sdk, Handler handler) {
  return MakeDelegate<FileDownloadDelegateImpl>(sdk, &VoiceNotifications::downloadDone, std::move(handler));
}

void FileDownloadDelegateImpl::start(const std::string& fileId, const std::string& path) {
  // The key is the file id, not the target path, because Matches compares the notification's last
  // argument.
  Subscribe(fileId);
  (void)sdk_->DownloadRecordedFile(fileId, path);
}

std::shared_ptr<AudioPlayDelegateImpl> AudioPlayDelegateImpl::Make(VoiceEngine& sdk, Handler handler) {
  return MakeDelegate<AudioPlayDelegateImpl>(sdk, &VoiceNotifications::playDone, std::move(handler));
}

void AudioPlayDelegateImpl::start(const std::string& path) {
  Subscribe(path);
  (void)sdk_->PlayRecordedFile(path);
}
