/*
 * Runs the client's Java calls against tables of C++ handlers, keyed by class name. Invoke hands a
 * call to Dispatch, while Construct does its own lookup; both log the call, failed or not, and
 * report a failure as a JavaException. In the other direction, messages for game objects gather in
 * an inbox, which SealMessages empties from the scene load hook and posts to the main thread queue
 * as one batch. The mutex covers the inbox and its dropped count; class tables, call log and
 * schedule are used without it.
 */
#include "engine/java/JavaEnvironment.h"

#include <exception>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/java/AndroidFakes.h"
#include "engine/sys/Threads.h"

namespace engine {

namespace {

const char* TypeName(JavaType t) {
  switch (t) {
    case JavaType::Bool: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Float: return "float";
    case JavaType::String: return "String";
    case JavaType::Object: return "Object";
  }
  return "?";
}

// Nothing is converted: an int doesn't pass as a long or a float. The empty alternative is Java's
// null, which fits String and Object but not the primitive types.
bool IsOfType(const JavaValue& v, JavaType t) {
  switch (t) {
    case JavaType::Bool: return std::holds_alternative<bool>(v.v);
    case JavaType::Int: return std::holds_alternative<int32_t>(v.v);
    case JavaType::Long: return std::holds_alternative<int64_t>(v.v);
    case JavaType::Float: return std::holds_alternative<float>(v.v);
    case JavaType::String: return std::holds_alternative<std::string>(v.v) || std::holds_alternative<std::monostate>(v.v);
    case JavaType::Object: return std::holds_alternative<JavaObject>(v.v) || std::holds_alternative<std::monostate>(v.v);
  }
  return false;
}

std::string Listed(std::span<const std::string> items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

std::vector<std::string> ArgTexts(const std::vector<JavaValue>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const JavaValue& a : args) out.push_back(a.ToText());
  return out;
}

const char* AccessName(java_detail::Access access) {
  switch (access) {
    case java_detail::Access::Call: return "instance method";
    case java_detail::Access::CallStatic: return "static method";
    case java_detail::Access::Get: return "field";
    case java_detail::Access::GetStatic:
    case java_detail::Access::SetStatic: return "static field";
  }
  return "member";
}

}  // namespace

// Objects with a live instance are wrapped anew; primitives, text and null are copied as they are.
JavaValue JavaEnvironment::Fresh(const JavaValue& value) {
  // Every reference handed out is a new one: disposing it leaves the others alone.
  if (const auto* o = std::get_if<JavaObject>(&value.v); o && o->instance()) return Wrap(o->instance());
  return value;
}

// The counts are compared first, which keeps the index below within args.
bool JavaCall::Matches(std::span<const JavaType> kinds) const {
  if (args.size() != kinds.size()) return false;
  std::size_t i = 0;
  for (JavaType t : kinds)
    if (!IsOfType(args[i++], t)) return false;
  return true;
}

// Lists the wanted types against the values received. The class and method are missing from this
// text because Dispatch or Construct puts them in front.
void JavaCall::Expect(std::span<const JavaType> kinds) const {
  if (Matches(kinds)) return;
  std::vector<std::string> want, got;
  for (JavaType t : kinds) want.emplace_back(TypeName(t));
  for (const JavaValue& a : args) got.push_back(a.ToText());
  throw JavaException("no such method: it takes (" + Listed(want) + "), not (" + Listed(got) + ")");
}

std::string JavaCallRecord::ToText() const {
  std::string s = className + "." + member + "(" + Listed(args) + ")";
  if (!error.empty()) s += " -> failed: " + error;
  return s;
}

JavaEnvironment::JavaEnvironment() : Object("JavaEnvironment") {
  Engine& e = Engine::Require();
  available_ = e.profile.platform == RuntimePlatform::Android;
  platformName_ = std::string(EnumName(e.profile.platform).value_or("unknown"));
  // A copy, so SetAnswer leaves the profile itself unchanged. Handlers read their answers from
  // here.
  for (const auto& [key, text] : e.profile.javaAnswers) answers_.emplace(key, text);
}

JavaEnvironment::~JavaEnvironment() = default;

JavaEnvironment& JavaEnvironment::Get() {
  return GetHiddenService<JavaEnvironment>([] {
    auto* env = Object::New<JavaEnvironment>();
    if (env->available()) RegisterAndroidFakes(*env);
    // The hook may run after the environment is gone, so it holds a Ref and checks it before
    // sealing.
    Ref<JavaEnvironment> ref(env);
    Engine::Require().hooks.sceneLoads.push_back([ref] {
      if (JavaEnvironment* e = ref.get()) e->SealMessages();
    });
    return env;
  });
}

JavaEnvironment* JavaEnvironment::Find() { return FindHiddenService<JavaEnvironment>(); }

// Indexing creates an empty entry for a new name and leaves an existing class and its members
// alone.
void JavaEnvironment::RegisterClass(std::string className) { classes_[std::move(className)]; }

// Creates the class if needed and replaces an earlier handler of the same name. Overloads
// therefore share one handler, which tells them apart with Matches.
void JavaEnvironment::RegisterStatic(std::string className, std::string method, JavaHandler handler) {
  classes_[std::move(className)].statics[std::move(method)] = std::move(handler);
}

void JavaEnvironment::RegisterMethod(std::string className, std::string method, JavaHandler handler) {
  classes_[std::move(className)].methods[std::move(method)] = std::move(handler);
}

void JavaEnvironment::RegisterConstructor(std::string className, JavaHandler handler) {
  classes_[std::move(className)].constructor = std::move(handler);
}

void JavaEnvironment::RegisterStaticField(std::string className, std::string field, JavaValue initial) {
  classes_[std::move(className)].staticFields[std::move(field)] = std::move(initial);
}

bool JavaEnvironment::HasClass(std::string_view className) const { return classes_.find(className) != classes_.end(); }

// Covers methods and static fields. A constructor doesn't count, nor do instance fields, which
// live on the object and not in the class entry.
bool JavaEnvironment::HasMember(std::string_view className, std::string_view member) const {
  auto it = classes_.find(className);
  if (it == classes_.end()) return false;
  const ClassEntry& c = it->second;
  return c.statics.count(member) || c.methods.count(member) || c.staticFields.count(member);
}

// Gives an object with a new id but runs no constructor and doesn't ask whether the class is
// registered. Its fields start empty.
std::shared_ptr<JavaInstance> JavaEnvironment::NewInstance(std::string className) {
  auto instance = std::make_shared<JavaInstance>();
  instance->className = std::move(className);
  instance->id = nextInstanceId_++;
  return instance;
}

JavaObject JavaEnvironment::Wrap(std::shared_ptr<JavaInstance> instance) {
  return JavaObject::Wrap(std::move(instance), Ref<JavaEnvironment>(this));
}

// Tells a missing key (nullopt) from one whose answer is empty text, which AnswerOr can't show.
std::optional<std::string> JavaEnvironment::Answer(std::string_view key) const {
  auto it = answers_.find(key);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

std::string JavaEnvironment::AnswerOr(std::string_view key, std::string_view fallback) const {
  auto it = answers_.find(key);
  return it == answers_.end() ? std::string(fallback) : it->second;
}

// Changes what existing handlers read but registers no method: a wholly new key still needs a
// handler before it can be called.
void JavaEnvironment::SetAnswer(std::string key, std::string text) { answers_[std::move(key)] = std::move(text); }

void JavaEnvironment::ClearCalls() {
  calls_.clear();
  callCount_ = 0;
  callsByMember_.clear();
}

// The totals cover calls since the last ClearCalls, while the log keeps the latest kKeptCalls
// records. One record goes in and at most one comes out, so the log stays within its limit.
void JavaEnvironment::Record(JavaCallRecord record) {
  ++callCount_;
  ++callsByMember_[record.className + "." + record.member];
  calls_.push_back(std::move(record));
  if (calls_.size() > kKeptCalls) calls_.pop_front();
}

// The platform is checked first, so off Android the error names the platform instead of a class
// not found.
std::optional<std::string> JavaEnvironment::ClassProblem(std::string_view className) const {
  if (!available_) return "there is no Java side on this platform (" + platformName_ + ")";
  if (!HasClass(className)) return "java.lang.ClassNotFoundException: " + std::string(className);
  return std::nullopt;
}

void JavaEnvironment::RequireClass(std::string_view className) const {
  if (auto problem = ClassProblem(className)) throw JavaException(std::string(className) + ": " + *problem);
}

JavaValue JavaEnvironment::Invoke(java_detail::Access access, const std::string& className,
                                  const std::shared_ptr<JavaInstance>& self, std::string_view member,
                                  std::vector<JavaValue> args) {
  JavaCallRecord record{className, std::string(member), ArgTexts(args), {}};
  // Logged after the call, so calls that a handler makes itself appear before the outer one. The
  // bare throw passes the same exception on to the caller.
  try {
    JavaValue result = Dispatch(access, className, self, member, args);
    Record(std::move(record));
    return result;
  } catch (const JavaException& e) {
    record.error = e.what();
    Record(std::move(record));
    throw;
  }
}

JavaValue JavaEnvironment::Dispatch(java_detail::Access access, const std::string& className,
                                    const std::shared_ptr<JavaInstance>& self, std::string_view member,
                                    const std::vector<JavaValue>& args) {
  using java_detail::Access;
  const std::string where = className + "." + std::string(member);
  if (auto problem = ClassProblem(className)) throw JavaException(where + ": " + *problem);
  // ClassProblem has just shown that the class exists, so find can't give end() here.
  ClassEntry& entry = classes_.find(className)->second;
  auto missing = [&] { return JavaException(where + ": no " + std::string(AccessName(access)) + " " + std::string(member)); };

  switch (access) {
    case Access::GetStatic: {
      auto it = entry.staticFields.find(member);
      if (it == entry.staticFields.end()) throw missing();
      return Fresh(it->second);
    }
    case Access::SetStatic: {
      auto it = entry.staticFields.find(member);
      if (it == entry.staticFields.end()) throw missing();
      // Setting with no argument stores null. A fresh reference is stored, so the field survives
      // the caller disposing its own.
      it->second = args.empty() ? JavaValue() : Fresh(args.front());
      return {};
    }
    case Access::Get: {
      // Needs a non-null self. Fields are looked up on the object, so two instances of one class
      // may have different ones.
      auto it = self->fields.find(member);
      if (it == self->fields.end()) throw missing();
      return Fresh(it->second);
    }
    case Access::Call:
    case Access::CallStatic: {
      // The tables are separate: a static method called through an object counts as missing unless
      // it was registered both ways.
      auto& table = access == Access::Call ? entry.methods : entry.statics;
      auto it = table.find(member);
      if (it == table.end()) throw missing();
      // Copied: a fake may register members while it runs.
      JavaHandler handler = it->second;
      JavaCall call{*this, className, member, self, std::span<const JavaValue>(args.data(), args.size())};
      // Callers get a single exception type, with class and method in front. JavaException is
      // caught first so its message isn't labelled a RuntimeException as well.
      try {
        return Fresh(handler(call));
      } catch (const JavaException& e) {
        throw JavaException(where + ": " + e.what());
      } catch (const std::exception& e) {
        throw JavaException(where + ": java.lang.RuntimeException: " + e.what());
      }
    }
  }
  // Reached just for an access value outside the enum, since the cases above return or throw.
  throw missing();
}

// Logged under the member name "<init>". The handler sets up the object through call.self, and
// what it returns is ignored.
std::shared_ptr<JavaInstance> JavaEnvironment::Construct(const std::string& className, std::vector<JavaValue> args) {
  JavaCallRecord record{className, "<init>", ArgTexts(args), {}};
  const std::string where = className + ".<init>";
  try {
    if (auto problem = ClassProblem(className)) throw JavaException(*problem);
    JavaHandler handler = classes_.find(className)->second.constructor;
    // A class registered through its methods or fields alone has an empty constructor, so creating
    // one from the client fails here.
    if (!handler) throw JavaException("no public constructor of " + className);
    auto instance = NewInstance(className);
    JavaCall call{*this, className, "<init>", instance, std::span<const JavaValue>(args.data(), args.size())};
    // Other exceptions become JavaException here, so the outer catch can log and prefix failures
    // of the lookup and of the handler in one place.
    try {
      handler(call);
    } catch (const JavaException&) {
      throw;
    } catch (const std::exception& e) {
      throw JavaException(std::string("java.lang.RuntimeException: ") + e.what());
    }
    Record(std::move(record));
    return instance;
  } catch (const JavaException& e) {
    record.error = where + ": " + e.what();
    Record(record);
    throw JavaException(record.error);
  }
}

// When the inbox is full the new message is dropped and those already waiting keep their place.
void JavaEnvironment::SendObjectMessage(std::string objectName, std::string method, std::string text) {
  std::lock_guard lock(inboxMutex_);
  if (inbox_.size() >= kMaxPendingMessages) {
    ++dropped_;  // reported on the main thread, at the start of the next frame
    return;
  }
  inbox_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

std::size_t JavaEnvironment::pendingMessages() const {
  std::lock_guard lock(inboxMutex_);
  return inbox_.size();
}

// Takes no lock and has no limit of its own. A frame number already past is sent at the next seal.
void JavaEnvironment::ScheduleObjectMessage(int64_t frame, std::string objectName, std::string method,
                                            std::string text) {
  scheduled_.push_back({frame, {std::move(objectName), std::move(method), std::move(text)}});
}

void JavaEnvironment::SealMessages() {
  // Runs before the frame counts itself: the frame about to step is the next number.
  const int64_t frame = Engine::Require().time.frameCount + 1;
  // If frameCount is 41, frame is 42: messages for 42 or earlier go out now and one for 43 stays.
  // They leave in the order they were scheduled, behind those already in the inbox, and count
  // towards its limit.
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->frame > frame) {
      ++it;
      continue;
    }
    // Takes inboxMutex_ itself, so this loop has to finish before the lock below.
    SendObjectMessage(std::move(it->message.objectName), std::move(it->message.method), std::move(it->message.text));
    it = scheduled_.erase(it);
  }
  std::vector<ObjectMessage> batch;
  std::size_t dropped = 0;
  {
    // The swap keeps the lock short. Messages arriving from now on wait for the next seal, and the
    // dropped count is reset under the same lock, so a drop is reported once.
    std::lock_guard lock(inboxMutex_);
    batch.swap(inbox_);
    dropped = std::exchange(dropped_, 0);
  }
  if (dropped > 0)
    LogWarning("Java object messages: " + std::to_string(dropped) + " dropped, at most " +
               std::to_string(kMaxPendingMessages) + " wait for a frame");
  if (batch.empty()) return;
  // The queue runs this later, so it owns the batch and holds a Ref. If the environment is gone by
  // then, the messages still go out but aren't counted.
  Engine::Require().mainThreadQueue().Post([self = Ref<JavaEnvironment>(this), batch = std::move(batch)] {
    for (const ObjectMessage& m : batch) {
      GameObject* target = GameObject::Find(m.objectName);
      // Objects are found by name at delivery. A message whose target doesn't exist is skipped
      // without a log entry and isn't counted as delivered.
      if (!target) continue;
      if (JavaEnvironment* env = self.get()) ++env->delivered_;
      // Caught for each message, so one failing receiver doesn't stop the rest of the batch. Its
      // message has already been counted.
      try {
        target->SendMessage(m.method, Variant(m.text), /*requireReceiver=*/false);
      } catch (const std::exception& e) {
        LogMessage(LogType::Exception, m.objectName + "." + m.method + ": " + e.what(), "");
      }
    }
  });
}

}  // namespace engine
