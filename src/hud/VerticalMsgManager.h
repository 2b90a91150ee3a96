#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"

namespace engine {
class GameObject;
}  // namespace engine

// The toast queue of the standing panel "VerticalMsg": messages float one after another, each
// on a label copied from the panel's template label "go_msgRoot". A message is refused while
// three identical ones wait or show; the next toast starts no sooner than 0.2 s after the last
// one and 0.1 s more per whole 20 units of its height. Filling, moving and fading a handed-out
// label, and giving it back, are the panel scripts' work.
class VerticalMsgManager : public engine::Behaviour {
  MM_OBJECT(VerticalMsgManager, engine::Behaviour)

 public:
  // A queued message: its text key and format arguments, whether a label was handed out for it
  // and the seconds since then.
  struct dicitem {
    std::string key;
    engine::VariantArray args;
    bool isShow = false;
    float time = 0;
  };
  // A handed-out label and the seconds since it was handed out.
  struct showlabel {
    engine::Ref<engine::GameObject> go;
    float time = 0;
  };
  // What the toasts did over the run, for its summary: labels handed out and messages refused.
  struct Tally {
    long shown = 0, refused = 0;
  };

  static constexpr int kSameLimit = 3;

  static inline engine::PerEngine<engine::Ref<VerticalMsgManager>> Instance;
  static inline engine::PerEngine<Tally> Record;

  engine::Ref<engine::GameObject> go_msg;
  std::vector<engine::Ref<engine::GameObject>> labelPool;
  bool isShowNext = true;  // for the scripts; never read here
  std::vector<showlabel> li_label;
  std::vector<dicitem> li_msg;
  dicitem item;
  showlabel lb_struct;
  float showTime = 1.3f;
  showlabel lastLabel;

  // Queues a message unless three identical ones wait or show (then it is dropped).
  void AddVerticalMsg(const std::string& key, const engine::VariantArray& args);
  // True while fewer than three queued messages have this key and matching arguments. Arguments
  // match when either list is empty, when the lengths differ, or when every element equals the
  // new one at its place (nil equals nil and nothing else).
  bool SameCount(const std::string& strmsg, const engine::VariantArray& args) const;
  bool IsShowNext() const;
  // Hands a label to the first waiting message, named after its key and active.
  void ShowNext();
  // Ages the last label and the shown messages; a shown message leaves after showTime.
  void UpdateShowTime();
  // A label from the pool, copying the template label when the pool is empty.
  engine::GameObject* GetLabelPool();
  void ReturnPool(engine::GameObject* go);

  void Start() override;
  void LateUpdate() override;
};

void ReflectVerticalMsgManager();
