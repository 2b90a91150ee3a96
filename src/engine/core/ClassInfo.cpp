/*
 * Keeps the reflected classes, enums and members, and finds them by name. Registry owns each
 * ClassInfo on the heap and returns the same one for a repeated name, so base pointers and
 * addresses stay usable as identity. Member searches climb from a class through its bases and give
 * null when nothing fits, while unusable arguments throw ReflectError.
 */
#include "engine/core/ClassInfo.h"

namespace engine {

uint64_t ArgReader::ReadUInt64(int i) {
  double d = ReadNumber(i);
  // Doubles from 2^63 up to, but not including, 2^64 fit uint64_t but not int64_t, so 1e19 is cast
  // here. The upper bound matters because casting a larger double is undefined. The rest goes
  // through ReadInteger, where negatives are refused.
  if (d >= 9.2233720368547758e18 && d < 1.8446744073709552e19) return static_cast<uint64_t>(d);
  int64_t v = ReadInteger(i);
  if (v < 0) throw ReflectError("argument " + std::to_string(i + 1) + ": negative value for unsigned");
  return static_cast<uint64_t>(v);
}

const ClassInfo* ArgReader::ReadClass(int i) {
  // Nil means no class and gives null, whereas an unknown name throws, so a misspelling is not
  // mistaken for an omitted class.
  if (IsNil(i)) return nullptr;
  std::string_view name = ReadString(i);
  const ClassInfo* cls = Registry::Get().Find(name);
  if (!cls) throw ReflectError("argument " + std::to_string(i + 1) + ": unknown class '" + std::string(name) + "'");
  return cls;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == &other) return true;
  return false;
}

const FieldInfo* ClassInfo::FindOwnField(std::string_view n) const {
  auto it = fieldIndex_.find(std::string(n));
  // The index maps to a position, not a pointer, because growing fields_ can move its elements.
  return it == fieldIndex_.end() ? nullptr : &fields_[it->second];
}

const std::vector<MethodInfo>* ClassInfo::FindOwnMethods(std::string_view n) const {
  auto it = methods_.find(std::string(n));
  return it == methods_.end() ? nullptr : &it->second;
}

const FieldInfo* ClassInfo::FindField(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (const FieldInfo* f = c->FindOwnField(n)) return f;
  return nullptr;
}

const std::vector<MethodInfo>* ClassInfo::FindMethods(std::string_view n, const ClassInfo** declaredOn) const {
  for (const ClassInfo* c = this; c; c = c->base_) {
    // The nearest class that declares the name hides all overloads further up. declaredOn is
    // written only on success.
    if (const auto* m = c->FindOwnMethods(n)) {
      if (declaredOn) *declaredOn = c;
      return m;
    }
  }
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view n, int argCount) const {
  for (const ClassInfo* c = this; c; c = c->base_) {
    // Unlike FindMethods, the search goes on to the base when no overload here accepts the count.
    // A method with 3 parameters and 1 required accepts 1 to 3 arguments, and the first registered
    // match wins.
    if (const auto* ms = c->FindOwnMethods(n)) {
      for (const MethodInfo& m : *ms)
        if (argCount >= m.requiredArgs && argCount <= static_cast<int>(m.params.size())) return &m;
    }
  }
  return nullptr;
}

FieldInfo& ClassInfo::AddField(FieldInfo f) {
  // A repeated name replaces the field in place and keeps its position, whereas AddMethod collects
  // overloads. The returned reference may dangle after the next AddField.
  auto it = fieldIndex_.find(f.name);
  if (it != fieldIndex_.end()) {
    fields_[it->second] = std::move(f);
    return fields_[it->second];
  }
  // The size is read before the push, so it is the new field's index: 0 for the first.
  fieldIndex_[f.name] = fields_.size();
  fields_.push_back(std::move(f));
  return fields_.back();
}

MethodInfo& ClassInfo::AddMethod(MethodInfo m) {
  auto& list = methods_[m.name];
  // Only the first overload records the name, so methodNames() lists it once. This has to precede
  // the move, which empties m.
  if (list.empty()) methodOrder_.push_back(m.name);
  list.push_back(std::move(m));
  return list.back();
}

EnumInfo& ClassInfo::AddEnum(EnumInfo e) {
  enums_.push_back(std::move(e));
  return enums_.back();
}

Registry& Registry::Get() {
  static Registry r;
  return r;
}

ClassInfo& Registry::Declare(std::string_view name, const ClassInfo* base, ClassKind kind) {
  std::string key(name);
  auto it = classes_.find(key);
  // A class already declared is returned as it is, and the base and kind passed now are ignored.
  if (it != classes_.end()) return *it->second;
  auto info = std::make_unique<ClassInfo>(key, base, kind);
  ClassInfo& ref = *info;
  classes_.emplace(key, std::move(info));
  order_.push_back(&ref);
  return ref;
}

const ClassInfo* Registry::Find(std::string_view name) const {
  auto it = classes_.find(std::string(name));
  return it == classes_.end() ? nullptr : it->second.get();
}

EnumInfo& Registry::DeclareEnum(std::string_view name) {
  std::string key(name);
  auto it = enums_.find(key);
  if (it != enums_.end()) return *it->second;
  auto info = std::make_unique<EnumInfo>();
  info->name = key;
  EnumInfo& ref = *info;
  enums_.emplace(key, std::move(info));
  enumOrder_.push_back(&ref);
  return ref;
}

const EnumInfo* Registry::FindEnum(std::string_view name) const {
  auto it = enums_.find(std::string(name));
  return it == enums_.end() ? nullptr : it->second.get();
}

}  // namespace engine
