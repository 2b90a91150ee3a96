#include "engine/core/ServiceSlot.h"

#include <gtest/gtest.h>

namespace {

class ICounter {
 public:
  virtual ~ICounter() = default;
  virtual int Next() { return ++count_; }

 private:
  int count_ = 0;
};

class INamed {
 public:
  virtual ~INamed() = default;
  virtual const char* Name() = 0;
};

struct Nameless : INamed {
  const char* Name() override { return ""; }
};

struct Installed : INamed {
  const char* Name() override { return "installed"; }
};

TEST(ServiceSlotTest, TheInstalledServiceAnswersUntilNullPutsTheSameStandInBack) {
  engine::ServiceSlot<INamed, Nameless> slot;
  INamed* standIn = &slot.get();
  EXPECT_STREQ(standIn->Name(), "");

  Installed service;
  slot.set(&service);
  EXPECT_EQ(&slot.get(), &service);

  slot.set(nullptr);
  EXPECT_EQ(&slot.get(), standIn);
}

TEST(ServiceSlotTest, ResetDropsTheInstalledServiceAndStartsTheStandInOver) {
  engine::ServiceSlot<ICounter> slot;
  ICounter* standIn = &slot.get();
  slot.get().Next();
  slot.get().Next();
  ICounter service;
  slot.set(&service);

  slot.reset();
  // The same object, fresh: references taken before a reset stay valid.
  EXPECT_EQ(&slot.get(), standIn);
  // Two calls came before the reset, so a kept count would give 3 here.
  EXPECT_EQ(slot.get().Next(), 1);
}

}  // namespace
