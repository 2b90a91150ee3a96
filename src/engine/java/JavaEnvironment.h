#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/java/JavaObject.h"

namespace engine {

// The kinds of value a Java member takes, for argument checks.
enum class JavaType { Bool, Int, Long, Float, String, Object };

class JavaEnvironment;

// One call as a fake sees it.
struct JavaCall {
  JavaEnvironment& env;
  std::string_view className;
  std::string_view member;
  const std::shared_ptr<JavaInstance>& self;  // the object; null for static members
  std::span<const JavaValue> args;

  // Throws JavaException unless the arguments are of these kinds, in this order (a null object
  // or string counts as either).
  void Expect(std::span<const JavaType> kinds) const;
  bool Matches(std::span<const JavaType> kinds) const;
  void Expect(std::initializer_list<JavaType> kinds) const { Expect(std::span<const JavaType>(kinds.begin(), kinds.size())); }
  bool Matches(std::initializer_list<JavaType> kinds) const { return Matches(std::span<const JavaType>(kinds.begin(), kinds.size())); }
};

// A fake Java member: gets the call, returns the result (nothing for void). Whatever it throws
// reaches the caller as JavaException.
using JavaHandler = std::function<JavaValue(const JavaCall&)>;

// One entry of the call log.
struct JavaCallRecord {
  std::string className;
  std::string member;              // "<init>" for a constructor
  std::vector<std::string> args;   // as JavaValue::ToText shows them
  std::string error;               // the exception's text; empty when the call succeeded
  // "Class.member(arg, arg)", with " -> failed: <error>" for a failed call.
  std::string ToText() const;
};

// The engine's Java side: a registry of fake classes, a log of every call made through the bridge,
// and the messages the Java side sends to named scene objects. With an Android profile it holds the
// classes the client uses (see AndroidFakes.h), answering from the profile's `javaAnswers`; on every
// other platform there is no Java side and every use of the bridge throws JavaException.
class JavaEnvironment : public Object {
  MM_OBJECT(JavaEnvironment, Object)
 public:
  static constexpr std::size_t kMaxPendingMessages = 1000;
  static constexpr std::size_t kKeptCalls = 10000;

  JavaEnvironment();
  ~JavaEnvironment() override;

  // The running engine's environment, made on first use.
  static JavaEnvironment& Get();
  // The running engine's environment if one was made; null otherwise.
  static JavaEnvironment* Find();

  // Whether there is a Java side (an Android profile).
  bool available() const { return available_; }

  // The fake registry. A class exists once anything of it is registered.
  void RegisterClass(std::string className);
  void RegisterStatic(std::string className, std::string method, JavaHandler handler);
  void RegisterMethod(std::string className, std::string method, JavaHandler handler);
  // The handler gets the new object as `self` and sets its fields; its result is ignored.
  void RegisterConstructor(std::string className, JavaHandler handler);
  void RegisterStaticField(std::string className, std::string field, JavaValue initial);
  bool HasClass(std::string_view className) const;
  bool HasMember(std::string_view className, std::string_view member) const;

  // A new object of a class, made by a fake without running a constructor.
  std::shared_ptr<JavaInstance> NewInstance(std::string className);
  JavaObject Wrap(std::shared_ptr<JavaInstance> instance);

  // The answers of the profile ("Class.method" -> text), changeable while the engine runs.
  std::optional<std::string> Answer(std::string_view key) const;
  std::string AnswerOr(std::string_view key, std::string_view fallback) const;
  void SetAnswer(std::string key, std::string text);

  // The most recent kKeptCalls calls, oldest first, and the count of all calls made.
  const std::deque<JavaCallRecord>& calls() const { return calls_; }
  std::size_t callCount() const { return callCount_; }
  // Every call made, counted by "Class.member" (constructors as "Class.<init>").
  const std::map<std::string, std::size_t, std::less<>>& callsByMember() const { return callsByMember_; }
  void ClearCalls();

  // Thread-safe. Delivered in step 5 of the next frame: GameObject::Find(objectName), then
  // SendMessage(method, text) without a required receiver. A missing object drops the message
  // silently. At most kMaxPendingMessages wait; more are dropped and the drop is logged.
  void SendObjectMessage(std::string objectName, std::string method, std::string text);
  // Main thread: the same message sent at the start of frame `frame` (Time.frameCount as that
  // frame counts it), so it is delivered in that frame's step 5; a frame already past sends it at
  // the next frame. Messages of one frame go in the order they were scheduled.
  void ScheduleObjectMessage(int64_t frame, std::string objectName, std::string method, std::string text);
  std::size_t pendingMessages() const;
  // Messages that found their object and were handed to it.
  std::size_t deliveredMessages() const { return delivered_; }

  // The bridge's one door: every call, field access and construction goes through here.
  JavaValue Invoke(java_detail::Access access, const std::string& className, const std::shared_ptr<JavaInstance>& self,
                   std::string_view member, std::vector<JavaValue> args);
  std::shared_ptr<JavaInstance> Construct(const std::string& className, std::vector<JavaValue> args);
  // Throws JavaException when the class does not exist (or there is no Java side).
  void RequireClass(std::string_view className) const;

 private:
  struct ClassEntry {
    std::map<std::string, JavaHandler, std::less<>> statics, methods;
    std::map<std::string, JavaValue, std::less<>> staticFields;
    JavaHandler constructor;
  };
  struct ObjectMessage {
    std::string objectName, method, text;
  };
  struct ScheduledMessage {
    int64_t frame;
    ObjectMessage message;
  };

  JavaValue Dispatch(java_detail::Access access, const std::string& className, const std::shared_ptr<JavaInstance>& self,
                     std::string_view member, const std::vector<JavaValue>& args);
  // Why calls on the class cannot be made; nothing when they can.
  std::optional<std::string> ClassProblem(std::string_view className) const;
  void Record(JavaCallRecord record);
  JavaValue Fresh(const JavaValue& value);
  // Start of a frame: what waits now is delivered in this frame's step 5.
  void SealMessages();

  bool available_ = false;
  std::string platformName_;
  std::map<std::string, ClassEntry, std::less<>> classes_;
  std::map<std::string, std::string, std::less<>> answers_;
  int nextInstanceId_ = 1;
  std::deque<JavaCallRecord> calls_;
  std::size_t callCount_ = 0;
  std::map<std::string, std::size_t, std::less<>> callsByMember_;

  mutable std::mutex inboxMutex_;
  std::vector<ObjectMessage> inbox_;
  std::size_t dropped_ = 0;  // guarded by inboxMutex_
  std::vector<ScheduledMessage> scheduled_;  // main thread, in the order scheduled
  std::size_t delivered_ = 0;                // main thread
};

}  // namespace engine
