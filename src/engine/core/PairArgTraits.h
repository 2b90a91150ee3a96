#pragma once

#include <utility>

#include "engine/core/ArgTraits.h"

namespace engine {

// A pair crosses as a two-entry array: { first, second }. Included where a reflected member
// carries pairs, before the member is declared to the registry.
template <class A, class B>
struct ArgTraits<std::pair<A, B>> {
  static TypeDesc Desc() {
    static const TypeDesc element = ArgTraits<Variant>::Desc();
    auto d = detail::Desc<std::pair<A, B>>(TypeDesc::Kind::Array, "array");
    d.element = &element;
    return d;
  }
  static std::pair<A, B> Read(ArgReader& r, int i) {
    const Variant v = r.ReadVariant(i, Desc());
    if (const auto* arr = v.As<std::shared_ptr<VariantArray>>(); arr && (*arr)->size() == 2)
      return {FromVariantArg<A>((**arr)[0]), FromVariantArg<B>((**arr)[1])};
    if (const auto* t = v.As<std::shared_ptr<IScriptTable>>(); t && (*t)->Length() == 2)
      return {FromVariantArg<A>((*t)->Get(1)), FromVariantArg<B>((*t)->Get(2))};
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected an array of two entries");
  }
  static void Write(ResultWriter& w, const std::pair<A, B>& p) {
    // Entry by entry, so each crosses as its own type does (plain numbers stay numbers).
    struct Source final : EntrySource {
      const std::pair<A, B>& p;
      std::size_t next = 0;
      explicit Source(const std::pair<A, B>& pair) : p(pair) {}
      std::size_t Size() const override { return 2; }
      void WriteNext(ResultWriter& out) override {
        if (next++ == 0) ArgTraits<A>::Write(out, p.first);
        else ArgTraits<B>::Write(out, p.second);
      }
      bool HoldsNumbers() const override { return false; }
      void NextNumbers(double*, std::size_t) override {}
    } source(p);
    if (w.WriteList(source)) return;
    VariantArray arr;
    arr.push_back(ToVariantResult<A>(p.first));
    arr.push_back(ToVariantResult<B>(p.second));
    w.WriteVariant(Variant(std::move(arr)));
  }
};

}  // namespace engine
