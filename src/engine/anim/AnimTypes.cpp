#include "engine/anim/AnimTypes.h"

#include <mutex>

#include "engine/anim/AnimLoaders.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/core/Reflect.h"
#include "engine/assets/AssetTypes.h"

namespace engine {

namespace {

constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;

std::shared_ptr<AnimationEvent> Share(const AnimationEvent& e) { return std::make_shared<AnimationEvent>(e); }

}  // namespace

void RegisterAnimTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    Reflect<AnimationEvent>()
        .Constructor<>()
        .Field("time", &AnimationEvent::time, LuaRead | LuaWrite)
        .Field("functionName", &AnimationEvent::functionName, LuaRead | LuaWrite)
        .Field("stringParameter", &AnimationEvent::stringParameter, LuaRead | LuaWrite)
        .Field("intParameter", &AnimationEvent::intParameter, LuaRead | LuaWrite)
        .Field("floatParameter", &AnimationEvent::floatParameter, LuaRead | LuaWrite);

    Reflect<AnimationClip>()
        .Prop("length", &AnimationClip::length, &AnimationClip::set_length)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("legacy", &AnimationClip::legacy)
        .Prop("empty", &AnimationClip::empty)
        .Prop(
            "events",
            [](AnimationClip& c) {
              std::vector<std::shared_ptr<AnimationEvent>> out;
              for (const AnimationEvent& e : c.events()) out.push_back(Share(e));
              return out;
            },
            [](AnimationClip& c, const std::vector<std::shared_ptr<AnimationEvent>>& list) {
              std::vector<AnimationEvent> events;
              for (const auto& e : list)
                if (e) events.push_back(*e);
              c.set_events(std::move(events));
            })
        .Method("AddEvent", [](AnimationClip& c, std::shared_ptr<AnimationEvent> e) {
          if (e) c.AddEvent(*e);
        })
        .Method("SampleAnimation", &AnimationClip::SampleAnimation)
        .Method("ClearCurves", &AnimationClip::ClearCurves);

    Reflect<AnimState>()
        .Field("name", &AnimState::name, LuaRead | LuaWrite)
        .Field("clip", &AnimState::clip, LuaRead)
        .Field("time", &AnimState::time, LuaRead | LuaWrite)
        .Field("speed", &AnimState::speed, LuaRead | LuaWrite)
        .Field("weight", &AnimState::weight, LuaRead | LuaWrite)
        .Field("enabled", &AnimState::enabled, LuaRead | LuaWrite)
        .Field("wrapMode", &AnimState::wrapMode, LuaRead | LuaWrite)
        .Field("layer", &AnimState::layer, LuaRead | LuaWrite)
        .Prop("length", &AnimState::length)
        .Prop("normalizedTime", &AnimState::normalizedTime, &AnimState::set_normalizedTime);

    Reflect<Animation>()
        .Prop("clip", &Animation::clip, &Animation::set_clip, kSer)
        .Prop("clips", &Animation::clips, &Animation::set_clips, Serialized)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Field("cullingType", &Animation::cullingType)
        .Method("AddClip", [](Animation& a, AnimationClip* c, const std::string& n) { a.AddClip(c, n); })
        .Method("RemoveClip", [](Animation& a, const std::string& n) { a.RemoveClip(n); })
        .Method("GetClipCount", &Animation::GetClipCount)
        .Method("GetClip", &Animation::GetClip)
        .Method("Play", [](Animation& a, const std::string& n, int mode) { return a.Play(n, static_cast<PlayMode>(mode)); },
                {Variant(""), Variant(0)})
        .Method("CrossFade",
                [](Animation& a, const std::string& n, float fade, int mode) {
                  return a.CrossFade(n, fade, static_cast<PlayMode>(mode));
                },
                {Variant(0.3f), Variant(0)})
        .Method("Stop", [](Animation& a, const std::string& n) { n.empty() ? a.Stop() : a.Stop(n); }, {Variant("")})
        .Method("IsPlaying", &Animation::IsPlaying)
        .Prop("isPlaying", &Animation::isPlaying)
        .Method("Sample", &Animation::Sample)
        .Method("get_Item", &Animation::State);

    Reflect<RuntimeAnimatorController>().Prop("animationClips", &RuntimeAnimatorController::animationClips);

    Reflect<Animator>()
        .Prop("runtimeAnimatorController", &Animator::runtimeAnimatorController,
              &Animator::set_runtimeAnimatorController, kSer)
        .Field("speed", &Animator::speed)
        .Field("cullingMode", &Animator::cullingMode)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Method("Play", &Animator::Play, {Variant(-1), Variant(0.0f)})
        .Method("SetFloat", &Animator::SetFloat)
        .Method("GetFloat", &Animator::GetFloat)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("GetInteger", &Animator::GetInteger)
        .Method("SetBool", &Animator::SetBool)
        .Method("GetBool", &Animator::GetBool)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger);

    RegisterAssetLoader(".anim", &LoadAnimationClip);
    RegisterAssetLoader(".controller", &LoadAnimatorController);
  });
}

const Module& AnimModule() {
  static const Module m{"engine.anim", {&AssetsModule()}, &RegisterAnimTypes};
  return m;
}

}  // namespace engine
