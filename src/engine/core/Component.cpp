/*
 * Answers for a component's name, tag and transform through the game object it is attached to, and
 * registers members for reflection. Without a game object, reads give null, an empty string or
 * false, and renaming or sending a message does nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

namespace {
// name() and tag() return references, so a detached component needs a string that outlives the
// call.
const std::string kEmpty;
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : kEmpty; }

void Component::set_name(std::string n) {
  if (gameObject_) gameObject_->set_name(std::move(n));
}

const std::string& Component::tag() const { return gameObject_ ? gameObject_->tag() : kEmpty; }

bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->CompareTag(t); }

void Component::SendMessage(std::string_view method, const Variant& arg, bool requireReceiver) const {
  if (gameObject_) gameObject_->SendMessage(method, arg, requireReceiver);
}

// The context does the copying and remaps references into the cloned hierarchy. An override that
// leaves out this call must copy the Serialized fields itself.
void Component::CloneInto(Component& copy, CloneContext& ctx) const { ctx.CopySerializedFields(*this, copy); }

void ReflectComponent() {
  Reflect<Component>()
      .Prop("gameObject", &Component::gameObject)
      .Prop("transform", &Component::transform)
      .Prop("tag", &Component::tag)
      .Method("CompareTag", &Component::CompareTag)
      .Method("GetComponent", [](Component& c, const ClassInfo* cls) -> Component* {
        // A nil class arrives as null and the lookup takes a reference, so both pointers are
        // tested first.
        return cls && c.gameObject() ? c.gameObject()->GetComponent(*cls) : nullptr;
      })
      .Method("GetComponentInChildren", [](Component& c, const ClassInfo* cls, bool includeInactive) -> Component* {
        return cls && c.gameObject() ? c.gameObject()->GetComponentInChildren(*cls, includeInactive) : nullptr;
      }, {Variant(false)})
      .Method("SendMessage", [](Component& c, std::string_view method, Variant arg, bool requireReceiver) {
        // The defaults fill the trailing parameters: a call with only a method name sends an empty
        // Variant and requires a receiver.
        c.SendMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)});
}

}  // namespace engine
