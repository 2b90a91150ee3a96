/*
 * Adapts lists of variants to the reader and writer interfaces of reflected calls: the reader
 * converts arguments by zero-based index, and the writer appends results in the order they are
 * written.
 */
#pragma once

#include <span>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

// Arguments of a reflected call taken from a list of variants (messages, Invoke, templates).
class VariantArgReader : public ArgReader {
 public:
  // Keeps a span, not a copy, so the caller's variants must outlive the reader and the string
  // views taken from them.
  explicit VariantArgReader(std::span<const Variant> args) : args_(args) {}
  int Count() const override { return static_cast<int>(args_.size()); }
  // A missing argument counts as nil, and so does a destroyed object.
  bool IsNil(int i) const override { return i >= Count() || args_[i].IsNil(); }
  bool ReadBool(int i) override;
  double ReadNumber(int i) override;
  int64_t ReadInteger(int i) override;
  std::string_view ReadString(int i) override;
  Object* ReadObject(int i, const ClassInfo& cls, bool optional) override;
  Variant ReadVariant(int i, const TypeDesc& type) override;

 private:
  const Variant& At(int i) const;
  std::span<const Variant> args_;
  // Backs the view ReadString returns for a number; the next such read overwrites it.
  std::string scratch_;
};

// Results of a reflected call collected as variants.
class VariantResultWriter : public ResultWriter {
 public:
  void WriteNil() override { results.emplace_back(); }
  void WriteBool(bool v) override { results.emplace_back(v); }
  void WriteNumber(double v) override { results.emplace_back(v); }
  void WriteInteger(int64_t v) override { results.emplace_back(v); }
  void WriteString(std::string_view v) override { results.emplace_back(std::string(v)); }
  void WriteObject(Object* obj) override { results.emplace_back(obj); }
  void WriteVariant(const Variant& v) override { results.push_back(v); }
  std::vector<Variant> results;
};

}  // namespace engine
