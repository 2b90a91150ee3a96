/*
 * Turns the JSON of animation assets into engine objects. Both loaders parse the bytes, read the
 * fields through small checking helpers that throw Error, and catch at the bottom, where the
 * message goes to error and null is returned. A clip carries its own curves and events, whereas a
 * controller only names clips and gets them through ctx.resolve.
 */
#include "engine/anim/AnimLoaders.h"

#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/render/AssetJson.h"

namespace engine {

using namespace asset_json;

namespace {

// Accepts a name or a number; a missing or null key means Default. "Clamp" and "Once" give the
// same mode.
WrapMode ParseWrapMode(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return WrapMode::Default;
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    if (s == "Default") return WrapMode::Default;
    if (s == "Once" || s == "Clamp") return WrapMode::Once;
    if (s == "Loop") return WrapMode::Loop;
    if (s == "PingPong") return WrapMode::PingPong;
    if (s == "ClampForever") return WrapMode::ClampForever;
    throw Error(std::string(key) + ": unknown wrap mode \"" + s + "\"");
  }
  int v = Int(obj, key, 0);
  // Only these numbers may reach the cast below; 3, for example, is refused instead of becoming an
  // enum value without a name.
  if (v != 0 && v != 1 && v != 2 && v != 4 && v != 8) throw Error(std::string(key) + ": unknown wrap mode " + std::to_string(v));
  return static_cast<WrapMode>(v);
}

// The range is tested as a double, before narrowing: 1e39 is a finite double but does not fit a
// float, so it is refused. The what text leads the message and tells which curve failed.
float Finite(const Json& v, const std::string& what) {
  if (!v.is_number()) throw Error(what + ": expected a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4028235e38) throw Error(what + ": number out of range");
  return static_cast<float>(d);
}

Keyframe ParseKey(const Json& k, const std::string& what) {
  // Tangents come as a pair, so an array of three is refused along with other sizes.
  if (!k.is_array() || (k.size() != 2 && k.size() != 4)) throw Error(what + ": a key is [time, value] or [time, value, in, out]");
  if (k.size() == 2) return Keyframe(Finite(k[0], what), Finite(k[1], what));
  // Tangents may be infinite (steps): given as strings "inf" / "-inf".
  auto tangent = [&](const Json& t) -> float {
    // JSON has no literal for infinity, hence the strings. Only tangents may use them; time and
    // value go straight to Finite.
    if (t.is_string()) {
      std::string s = t.get<std::string>();
      if (s == "inf" || s == "Infinity") return INFINITY;
      if (s == "-inf" || s == "-Infinity") return -INFINITY;
      throw Error(what + ": bad tangent \"" + s + "\"");
    }
    return Finite(t, what);
  };
  return Keyframe(Finite(k[0], what), Finite(k[1], what), tangent(k[2]), tangent(k[3]));
}

}  // namespace

// Reads everything into locals first and creates the clip only after the whole JSON has passed, so
// a bad field leaves no half-filled clip behind.
Object* LoadAnimationClip(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  try {
    std::string name = String(j, "name", AssetStem(ctx.name));
    // A file without a length hands -1 to set_length below.
    float length = Float(j, "length", -1);
    float frameRate = Float(j, "frameRate", 60);
    // Written as a negated comparison so that NaN is refused together with 0 and negative rates.
    if (!(frameRate > 0)) throw Error("frameRate: must be above 0");
    WrapMode wrap = ParseWrapMode(j, "wrapMode");
    bool legacy = Bool(j, "legacy", true);
    std::vector<ClipCurve> curves;
    // A missing or null "curves" gives a clip without curves; another type that is not an array is
    // an error.
    if (auto it = j.find("curves"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) throw Error("curves: expected an array");
      for (const Json& c : *it) {
        if (!c.is_object()) throw Error("curves: expected objects");
        ClipCurve cc;
        cc.path = String(c, "path");
        cc.property = String(c, "property");
        // An empty path is let through, but without a property the curve has nothing to drive.
        if (cc.property.empty()) throw Error("curves: a curve needs a property");
        std::vector<Keyframe> keys;
        // A curve may leave out "keys" and stays empty, but an explicit null is refused here,
        // unlike for "curves" and "events".
        if (auto k = c.find("keys"); k != c.end()) {
          if (!k->is_array()) throw Error(cc.property + ".keys: expected an array");
          for (const Json& key : *k) keys.push_back(ParseKey(key, cc.property));
        }
        cc.curve = AnimationCurve(std::move(keys));
        cc.curve.preWrapMode = ParseWrapMode(c, "preWrapMode");
        cc.curve.postWrapMode = ParseWrapMode(c, "postWrapMode");
        // A curve has no owner to fall back on, so Default is settled here as Clamp. The clip's
        // own wrapMode may stay Default, which Animation::EffectiveWrapMode resolves at play time.
        if (cc.curve.preWrapMode == WrapMode::Default) cc.curve.preWrapMode = WrapMode::Clamp;
        if (cc.curve.postWrapMode == WrapMode::Default) cc.curve.postWrapMode = WrapMode::Clamp;
        curves.push_back(std::move(cc));
      }
    }
    std::vector<AnimationEvent> events;
    if (auto it = j.find("events"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) throw Error("events: expected an array");
      // Events keep the order of the file; none of their fields is required to be non-empty here.
      for (const Json& e : *it) {
        if (!e.is_object()) throw Error("events: expected objects");
        AnimationEvent ev;
        ev.time = Float(e, "time", 0);
        ev.functionName = String(e, "functionName");
        ev.stringParameter = String(e, "stringParameter");
        ev.intParameter = Int(e, "intParameter", 0);
        ev.floatParameter = Float(e, "floatParameter", 0);
        events.push_back(std::move(ev));
      }
    }
    auto* clip = Object::New<AnimationClip>();
    clip->set_name(name);
    clip->set_length(length);
    clip->frameRate = frameRate;
    clip->wrapMode = wrap;
    clip->legacy = legacy;
    for (ClipCurve& c : curves) clip->SetCurve(c.path, c.property, c.curve);
    clip->set_events(std::move(events));
    return clip;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

// One bad reference does not fail the load: a clip that cannot be found is skipped with a warning,
// while an entry that is not a string fails the whole controller.
Object* LoadAnimatorController(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  try {
    std::vector<Ref<AnimationClip>> clips;
    if (auto it = j.find("clips"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) throw Error("clips: expected an array of asset names");
      for (const Json& c : *it) {
        if (!c.is_string()) throw Error("clips: expected asset names");
        std::string ref = c.get<std::string>();
        // Without a resolver each name counts as missing, and so does an asset that resolves to
        // something other than an AnimationClip.
        Object* o = ctx.resolve ? ctx.resolve(ref) : nullptr;
        auto* clip = o ? o->As<AnimationClip>() : nullptr;
        if (!clip) {
          LogWarning("Animator controller '" + ctx.name + "': clip \"" + ref + "\" is missing");
          // Skipping closes the gap: of three names with the second missing, the third clip ends
          // up at index 1. Positions in clips can therefore differ from those in the file.
          continue;
        }
        clips.push_back(clip);
      }
    }
    auto* controller = Object::New<RuntimeAnimatorController>();
    controller->set_name(String(j, "name", AssetStem(ctx.name)));
    controller->clips = std::move(clips);
    return controller;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace engine
