// The sound events of the skill actions: a sound at the target, and a sound flown with a
// projectile; both within the sound manager's per-category budget.
#include <set>

#include "control/MainPlayerController.h"
#include "core/LogManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/text/NumberParse.h"
#include "presentation/FireBall.h"
#include "presentation/SoundComponents.h"
#include "presentation/SoundConfig.h"
#include "presentation/SoundManager.h"
#include "roles/RoleObject.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"

namespace {

// The "random" texts already reported as malformed in this run.
struct ReportedPatterns {
  // Holds the pattern texts themselves, so a malformed pattern is logged once however many sounds
  // use it.
  std::set<std::string> texts;
};

// The product of two scales, each 1 when its source is missing: a row scale of 0.5 with an effect
// volume of 0.8 gives 0.4, and a type without a row plays at 0.8.
float VolumeOf(SoundType type) {
  const std::shared_ptr<SoundConfig>& limits = SoundConfig::Instance.value();
  std::shared_ptr<SoundConfigTab> row = limits ? limits->GetTab(static_cast<int32_t>(type)) : nullptr;
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  return (row ? row->volumeScale : 1.0f) * (sound ? sound->SFXVolume() : 1.0f);
}

void SetDefaultRollOff(engine::AudioSource& source) {
  if (const std::shared_ptr<SoundManager>& sound = SoundManager::Instance()) sound->SetSoundDefaultParam(source);
}

// The fallback stands only for a missing argument; one that is present with an empty or unreadable
// value gives 0.
float ValueOr(const SkillActionEventArgumentTab* arg, float fallback) { return arg ? arg->GetFloat() : fallback; }

}  // namespace

// Filters a sound by the action's random index, so that several events with patterns such as
// "1/3", "2/3" and "3/3" share one roll and exactly one of them plays. Whatever cannot be read as
// a pattern lets the sound through.
bool SkillSoundGates::RandomAllows(const std::string& pattern, int32_t randomIndex) {
  const std::size_t slash = pattern.find('/');
  // Text without exactly one slash is not treated as a pattern: it passes and is not reported.
  if (slash == std::string::npos || pattern.find('/', slash + 1) != std::string::npos) return true;
  int32_t a = 0, b = 0;
  if (!engine::TryParseInt32(std::string_view(pattern).substr(0, slash), a) ||
      !engine::TryParseInt32(std::string_view(pattern).substr(slash + 1), b) || b == 0) {
    if (engine::Services::Current().Get<ReportedPatterns>().texts.insert(pattern).second)
      LogManager::LogError("skill sound: the random pattern \"" + pattern + "\" is not two integers a/b with b not 0; " +
                           "the sound plays unfiltered");
    return true;
  }
  // The remainder is shifted to count from 1: with "2/3" an index of 4 gives 4 % 3 + 1 = 2 and the
  // sound plays, while an index of 5 gives 3 and it does not.
  return a == randomIndex % b + 1;
}

bool SkillSoundGates::WithinDistance(const SkillActionEvent& event, float dist, const RoleObject* role) {
  (void)event;
  // Written as a negation so that a NaN distance, like zero or a negative one, means no limit. A
  // missing role or main player also lets the sound pass.
  if (!(dist > 0) || !role) return true;
  RoleObject* main = MainPlayerController::InstanceRole();
  if (!main) return true;
  return (main->transform()->position() - role->transform()->position()).magnitude() <= dist;
}

// ---- PlayAudio ----

void SkillActionEventPlayAudio::OnStart() {
  IsStart = true;
  if (const SkillActionEventArgumentTab* random = Arg("random");
      random && !SkillSoundGates::RandomAllows(random->Text, parentAction->RandomIndex))
    return;
  // Without "dist" the limit is 0, which switches the check off; the distance runs from the main
  // player to the target, where the sound will sit.
  if (!SkillSoundGates::WithinDistance(*this, ValueOr(Arg("dist"), 0), Target())) return;
  RoleObject* att = Attacker();
  if (!att) return;
  // An early look at the budget that saves a load. It takes no place: that happens in Arrived, and
  // other sounds may have used up the budget by then.
  if (!CheckSoundCountLimit()) {
    ++SkillActionStats::Current().soundsRefused;
    return;
  }
  // From here on the attacker holds a load that has to be released; Release does nothing without
  // this flag.
  isLoad = true;
  // The callback may outlive the event, so it holds a weak handle and not `this`.
  std::weak_ptr<SkillActionEventPlayAudio*> self = self_;
  att->LoadActionRes(EventTab->ResPath, engine::Variant(),
                     AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                       // A load that arrives after the event went releases nothing and plays nothing.
                       if (const std::shared_ptr<SkillActionEventPlayAudio*> alive = self.lock()) (*alive)->Arrived(asset);
                     }));
}

// Finishes the start once the clip is there. The roles are looked up again because either may have
// gone during the load.
void SkillActionEventPlayAudio::Arrived(engine::Object* asset) {
  // OnEnd has already released the resource by now, so there is nothing left to give back.
  if (isEnd) return;
  auto* clip = dynamic_cast<engine::AudioClip*>(asset);
  RoleObject* att = Attacker();
  RoleObject* target = Target();
  if (!clip || !att || !target) return Release();
  // The clip's length is known only now, so this is where the sound takes its place in the budget;
  // a refusal gives the resource back at once.
  if (!AddSoundCountLimit(clip->length())) {
    ++SkillActionStats::Current().soundsRefused;
    return Release();
  }
  engine::GameObject* object = engine::GameObject::Create("audio_" + EventTab->ResPath);
  go = object;
  ac = clip;
  engine::Transform* t = object->transform();
  // As a child at the target's origin the sound moves along with the target.
  t->SetParent(target->transform(), false);
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localRotation(engine::Quaternion::identity());
  engine::AudioSource* source = object->AddComponent<engine::AudioSource>();
  if (Has("NotAttenuation")) {
    source->rolloffMode = engine::AudioRolloffMode::Linear;
    // With a linear roll-off the main player's own sounds stay at full volume up to 30 units and
    // fade out by 50; those of other attackers fade from distance 0.
    source->minDistance = att->IsMainPlayer ? 30.0f : 0.0f;
    source->maxDistance = 50;
  } else {
    SetDefaultRollOff(*source);
  }
  source->spatialBlend = Has("Is2D") ? 0.0f : 1.0f;
  source->volume = VolumeOf(GetSoundType());
  // A looping sound needs the clip set on the source, since PlayOneShot plays a clip once whatever
  // the loop flag says.
  if (Has("loop")) {
    source->set_clip(clip);
    source->loop = true;
    source->Play();
  } else {
    source->PlayOneShot(clip);
  }
  ++SkillActionStats::Current().soundsStarted;
}

// Gives the load back at most once: a refused arrival releases early, and the later OnEnd then
// finds `released_` set.
void SkillActionEventPlayAudio::Release() {
  if (!isLoad || released_) return;
  released_ = true;
  if (RoleObject* att = Attacker()) att->ReleaseActionRes(EventTab->ResPath);
}

void SkillActionEventPlayAudio::OnEnd() {
  // Set first, so that a clip still loading is ignored by Arrived.
  isEnd = true;
  Release();
  engine::GameObject* object = go.get();
  if (!object) return;
  // A loop would break off audibly, so its object gets a fade-out component; a one-shot's object
  // is destroyed at once.
  if (Has("loop")) object->AddComponent<AudioFadeOut>();
  else engine::Object::Destroy(object);
}

// ---- PlayFireBallAudio ----

SkillActionEventPlayFireBallAudio::~SkillActionEventPlayFireBallAudio() = default;

namespace {

// What the flight needs of its event, kept by the load so that it may arrive after the action.
struct FireBallAudioLoad {
  // Shared ownership keeps the row alive until the load arrives, and with it the event that the
  // raw `tab` points at.
  std::shared_ptr<const SkillActionTab> row;
  const SkillActionEventTab* tab = nullptr;
  engine::Ref<RoleObject> attacker, target, holder;
  engine::Vector3 position{0, 0, 0};
  SoundType type = SoundType::Unknown;
};

// Builds the flying sound from the saved data alone, without touching the event or its action.
// Each way out before the object is made releases the resource; after that the holder and path are
// handed to the AudioFireBall.
void FlyFireBallAudio(const FireBallAudioLoad& load, engine::Object* asset) {
  const SkillActionEventTab& e = *load.tab;
  const SkillActionEventArguments& args = e.EventArgumentTabs;
  RoleObject* holder = load.holder.get();
  const auto release = [&] {
    if (holder) holder->ReleaseActionRes(e.ResPath);
  };
  RoleObject* att = load.attacker.get();
  RoleObject* target = load.target.get();
  const bool toPosition = args.Has("position");
  auto* clip = dynamic_cast<engine::AudioClip*>(asset);
  // A flight to a fixed position can do without a target; the attacker is needed in both cases as
  // the starting point.
  if (!clip || !att || (!toPosition && !target)) return release();
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  // A zero answer means that the category has no place left; it is counted as a refusal like the
  // one before the load.
  if (!sound || sound->AddSoundTimer(load.type, clip->length()) == 0) {
    ++SkillActionStats::Current().soundsRefused;
    return release();
  }
  engine::GameObject* object = engine::GameObject::Create("audio_" + e.ResPath);
  engine::AudioSource* source = object->AddComponent<engine::AudioSource>();
  SetDefaultRollOff(*source);
  source->spatialBlend = 1;
  source->volume = VolumeOf(load.type);
  const SkillActionEventArgumentTab* loop = args.Find("loop");
  // Flying sounds loop unless told otherwise: no "loop" argument loops, a value of 1 loops, and a
  // value of 0 or an empty one, which reads 0, plays once.
  source->loop = !(loop && loop->GetFloat() <= 0);
  source->set_clip(clip);
  source->Play();

  const SkillActionEventArgumentTab* bone = args.Find("bone");
  engine::Transform* from = bone ? att->FindBone(bone->Text) : att->transform();
  engine::Transform* destination = nullptr;
  if (toPosition) {
    // A node of its own at the point; the flight destroys it when it ends.
    engine::GameObject* node = engine::GameObject::Create("audio_target");
    node->transform()->set_position(load.position);
    destination = node->transform();
  } else {
    const SkillActionEventArgumentTab* targetBone = args.Find("targetbone");
    destination = targetBone ? target->FindBone(targetBone->Text) : target->transform();
  }
  engine::Transform* t = object->transform();
  // A named bone that the attacker lacks falls back to the attacker's own position.
  const engine::Vector3 start = from ? from->position() : att->transform()->position();
  t->set_position(start);
  const engine::Vector3 toward = destination->position() - start;
  // The limit is on the squared length, so below a distance of 0.0001 there is no usable direction
  // and the rotation is left alone.
  if (toward.sqrMagnitude() > 1e-8f) t->set_rotation(engine::Quaternion::LookRotation(toward.normalized()));
  // Flight time counts level distance only, from the attacker's root and not from the bone: 30
  // units apart at the default speed of 15 gives 2 seconds, whatever the height difference.
  engine::Vector3 flat = destination->position() - att->transform()->position();
  flat.y = 0;
  const float speed = ValueOr(args.Find("speed"), 15);
  // A speed of zero or less would never arrive: the sound then goes straight to its stay.
  const float flight = speed > 0.001f ? flat.magnitude() / speed : 0.0f;
  AudioFireBall* ball = object->AddComponent<AudioFireBall>();
  ball->Init(flight, 1, destination, att, holder, args.Has("add"), toPosition, e.ResPath);
  const SkillActionEventArgumentTab* radius = args.Find("radius");
  const SkillActionEventArgumentTab* angle = args.Find("angle");
  // The curve needs both values; one alone leaves the flight straight.
  if (radius && angle) ball->InitCurve(radius->GetFloat(), angle->GetFloat());
  ++SkillActionStats::Current().soundsStarted;
}

}  // namespace

// The role that loads the clip and must also release it: a flight to a position may have no
// target, so the attacker stands in.
RoleObject* SkillActionEventPlayFireBallAudio::Holder() const { return Has("position") ? Attacker() : Target(); }

void SkillActionEventPlayFireBallAudio::OnStart() {
  IsStart = true;
  // With both "friend" and "enemy" set, one of these two lines returns for either side and the
  // sound does not play.
  if (Has("friend") && parentAction->IsEnemy) return;
  if (Has("enemy") && !parentAction->IsEnemy) return;
  if (const SkillActionEventArgumentTab* random = Arg("random");
      random && !SkillSoundGates::RandomAllows(random->Text, parentAction->RandomIndex))
    return;
  // Measured to the attacker, where the flight begins, and not to the target.
  if (!SkillSoundGates::WithinDistance(*this, ValueOr(Arg("dist"), 0), Attacker())) return;
  // The channel tick is known now: a sound for another tick is neither loaded nor counted.
  if (const SkillActionEventArgumentTab* index = Arg("index");
      index && static_cast<int32_t>(index->GetFloat()) != parentAction->ChannelIndex)
    return;
  RoleObject* holder = Holder();
  if (!holder) return;
  if (!CheckSoundCountLimit()) {
    ++SkillActionStats::Current().soundsRefused;
    return;
  }
  isLoad = true;
  // Everything is copied at the start, so the flight goes to the position the action had now, even
  // if the action changes or ends before the clip arrives.
  FireBallAudioLoad load{parentAction->ActionTab, EventTab,     parentAction->AttackRole, parentAction->TargetRole,
                         holder,                  parentAction->Position, GetSoundType()};
  holder->LoadActionRes(EventTab->ResPath, engine::Variant(),
                        AsyncLoadCallBack([load](engine::Variant, engine::Object* asset) { FlyFireBallAudio(load, asset); }));
}
