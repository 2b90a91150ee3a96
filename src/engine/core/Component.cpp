#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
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

void Component::CloneInto(Component& copy, CloneContext& ctx) const { ctx.CopySerializedFields(*this, copy); }

}  // namespace engine
