/*
 * Follows playing clips by time alone: which voices run, how far they are and how loud they would
 * be heard. Sources add voices through Begin, a late frame hook moves them on with Step, and
 * Voices works out volumes on request from the sources and the heard listener. Readers use Find
 * and fall back to defaults when there is no mixer; calls that must store something use Get, which
 * makes one.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
thread_local Ref<Object> t_cached;

// Play positions this close to the clip's end count as at the end, so that sums of frame times
// that should meet the length exactly do.
constexpr double kEndSlack = 1e-9;

// NaN, infinity and negative volumes all become 0.
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

// A cached mixer already marked for destruction is passed over and looked up again.
AudioMixer* AudioMixer::Find() {
  // Sources ask for it several times a frame: the last one found is kept for this thread.
  if (auto* m = dynamic_cast<AudioMixer*>(t_cached.get()); m && !m->destroyMarked()) return m;
  AudioMixer* found = FindHiddenService<AudioMixer>();
  if (found) t_cached = found;
  return found;
}

// The hook is added in the factory, so each mixer gets exactly one. It holds a Ref and does
// nothing once the mixer is gone.
AudioMixer& AudioMixer::Get() {
  AudioMixer& m = GetHiddenService<AudioMixer>([] {
    auto* made = Object::New<AudioMixer>();
    Engine::Require().hooks.postLate.push_back([ref = Ref<AudioMixer>(made)] {
      if (AudioMixer* mixer = ref.get()) mixer->Step(Engine::Require().time.unscaledDeltaTime);
    });
    return made;
  });
  t_cached = &m;
  return m;
}

void AudioMixer::Step(double dt) {
  // Written as a negation so that a NaN step is refused too.
  if (paused || !(dt > 0)) return;
  // Ended voices are squeezed out in one pass that keeps the others in starting order, which
  // EndOldestOneShot relies on.
  auto keep = voices_.begin();
  for (auto it = voices_.begin(); it != voices_.end(); ++it) {
    Voice& v = *it;
    const AudioSource* source = v.source.get();
    // Disabling a source ends its voices at the next step, whereas pausing it only holds them in
    // place.
    bool alive = source && v.clip.get() && source->isActiveAndEnabled();
    if (alive && !source->paused()) {
      double t = dt;
      // The delay uses up the step first: with 0.010 left and a step of 0.016, only 0.006 is
      // played.
      if (v.delay > 0) {
        const double used = std::min(v.delay, t);
        v.delay -= used;
        t -= used;
      }
      v.position += t * source->EffectivePitch();
      if (v.position >= v.length - kEndSlack) {
        if (!v.oneShot && source->loop) {
          // Keeps the overshoot so loops do not drift: length 2 and position 2.02 go on at 0.02. A
          // remainder within the slack of the end counts as the start.
          v.position = std::fmod(v.position, v.length);
          if (v.position >= v.length - kEndSlack) v.position = 0;
        } else {
          alive = false;
        }
      }
    }
    if (alive) {
      if (keep != it) *keep = std::move(v);
      ++keep;
    }
  }
  voices_.erase(keep, voices_.end());
}

// The returned list is a member that is refilled on each call, so use it before calling again.
const std::vector<AudioVoiceInfo>& AudioMixer::Voices() {
  snapshot_.clear();
  const AudioListener* heard = listener();
  const Vector3 ear = heard ? heard->transform()->position() : Vector3();
  const float master = Sane(masterVolume);
  for (const Voice& v : voices_) {
    AudioSource* source = v.source.get();
    AudioClip* clip = v.clip.get();
    if (!source || !clip || !source->isActiveAndEnabled()) continue;  // ends at the next step
    float volume = 0;
    if (!source->mute) {
      const float blend = source->EffectiveBlend();
      float spatial = 1;
      if (blend > 0) spatial = source->Attenuation(Vector3::Distance(source->transform()->position(), ear));
      // Blends between flat and distance-based volume: blend 0.5 with an attenuation of 0.2 gives
      // a factor of 0.5 + 0.1 = 0.6.
      volume = source->EffectiveVolume() * Sane(v.volumeScale) * ((1 - blend) + blend * spatial);
      if (!source->ignoreListenerVolume) volume *= master;
      if (!std::isfinite(volume)) volume = 0;
    }
    snapshot_.push_back({source, clip, static_cast<float>(v.position), volume, v.oneShot, v.id});
  }
  return snapshot_;
}

// Destroyed listeners are dropped first, then the front one is heard. The warning appears once per
// mixer.
AudioListener* AudioMixer::listener() {
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return r.get() == nullptr; });
  if (listeners_.size() > 1 && !severalReported_) {
    severalReported_ = true;
    LogWarning("Audio: " + std::to_string(listeners_.size()) +
               " audio listeners are enabled; the one on '" + listeners_.front()->gameObject()->name() +
               "' is heard");
  }
  return listeners_.empty() ? nullptr : listeners_.front().get();
}

// Sorted by instance id, so which listener is heard does not depend on the order of enabling.
// Adding one twice has no effect.
void AudioMixer::AddListener(AudioListener* l) {
  const int32_t id = l->GetInstanceID();
  auto at = std::lower_bound(listeners_.begin(), listeners_.end(), id, [](const Ref<AudioListener>& r, int32_t v) {
    const AudioListener* p = r.get();
    return p && p->GetInstanceID() < v;
  });
  if (at != listeners_.end() && at->get() == l) return;
  listeners_.insert(at, Ref<AudioListener>(l));
}

void AudioMixer::RemoveListener(AudioListener* l) {
  std::erase_if(listeners_, [l](const Ref<AudioListener>& r) {
    const AudioListener* p = r.get();
    return p == nullptr || p == l;
  });
}

void AudioMixer::Begin(AudioSource& source, AudioClip& clip, double delay, double position, float volumeScale,
                       bool oneShot) {
  Voice v;
  v.source = &source;
  v.clip = &clip;
  const AudioHeader& h = clip.header();
  // For example, 44100 samples at 22050 per second last 2 seconds; a clip without a frequency gets
  // length 0.
  v.length = h.frequency > 0 ? static_cast<double>(h.samples) / h.frequency : 0;  // exact, not the float length
  v.position = std::clamp(position, 0.0, v.length);
  v.delay = std::isfinite(delay) && delay > 0 ? delay : 0;
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  v.id = nextId_++;
  // Appending keeps the oldest voice first.
  voices_.push_back(std::move(v));
}

// Also clears voices whose source is gone, whichever source was asked for.
void AudioMixer::EndVoices(const AudioSource& source, bool oneShotsToo) {
  std::erase_if(voices_, [&](const Voice& v) {
    const AudioSource* s = v.source.get();
    return s == nullptr || (s == &source && (oneShotsToo || !v.oneShot));
  });
}

// The pointer leads into voices_ and is good only until a voice is added or removed.
AudioMixer::Voice* AudioMixer::MainVoice(const AudioSource& source) {
  for (Voice& v : voices_)
    if (!v.oneShot && v.source.get() == &source) return &v;
  return nullptr;
}

bool AudioMixer::HasVoice(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source.get() == &source; });
}

int AudioMixer::OneShotCount(const AudioSource& source) const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&](const Voice& v) { return v.oneShot && v.source.get() == &source; }));
}

void AudioMixer::EndOldestOneShot(const AudioSource& source) {
  // The first match is the oldest, as voices stand in starting order.
  auto it = std::find_if(voices_.begin(), voices_.end(),
                         [&](const Voice& v) { return v.oneShot && v.source.get() == &source; });
  if (it != voices_.end()) voices_.erase(it);
}

const std::vector<AudioVoiceInfo>& Audio::Voices() {
  // Gives the returned reference something lasting to point to when there is no mixer.
  static const std::vector<AudioVoiceInfo> kNone;
  AudioMixer* m = AudioMixer::Find();
  return m ? m->Voices() : kNone;
}

// ---- listener ----

void AudioListener::OnEnable() { AudioMixer::Get().AddListener(this); }

void AudioListener::OnDisable() {
  // Uses Find, so disabling a listener never creates a mixer.
  if (AudioMixer* m = AudioMixer::Find()) m->RemoveListener(this);
}

float AudioListener::volume() {
  AudioMixer* m = AudioMixer::Find();
  return m ? m->masterVolume : 1.0f;
}
// Creates the mixer if needed, since the value is stored there.
void AudioListener::set_volume(float v) { AudioMixer::Get().masterVolume = v; }
bool AudioListener::pause() {
  AudioMixer* m = AudioMixer::Find();
  return m && m->paused;
}
void AudioListener::set_pause(bool p) { AudioMixer::Get().paused = p; }

void ReflectAudioListener() {
  Reflect<AudioListener>()
      .StaticProp("volume", &AudioListener::volume, &AudioListener::set_volume)
      .StaticProp("pause", &AudioListener::pause, &AudioListener::set_pause);
}

}  // namespace engine
