/*
 * Checks the pool that hands out scene roles and pets: which entry is given, how it is reset, and
 * how the pool grows and shrinks. `GetRole` takes the first free entry and makes a new one when
 * there is none, `DeleteRole` cleans a role up and frees its entry, and `ChangeScene` drops free
 * entries beyond the starting size. A counting subclass, put in through the pool's maker hook,
 * records how often each step runs on a role.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "roles/RoleObject.h"
#include "roles/PetObject.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesPending.h"

namespace {

// A scene role that counts the pool's steps on it.
class CountingRole : public RoleObject {
  MM_OBJECT(CountingRole, RoleObject)
 public:
  int32_t CreateSteps = 0;
  int32_t CleanUpSteps = 0;
  int32_t ReInits = 0;
  // Counts first and then runs the real step, so the pool works on fully functional roles.
  void RoleCreate() override {
    ++CreateSteps;
    RoleObject::RoleCreate();
  }
  void RoleCleanUp() override {
    ++CleanUpSteps;
    RoleObject::RoleCleanUp();
  }
  void ReInit() override {
    ++ReInits;
    RoleObject::ReInit();
  }
};

class RoleObjectPoolTest : public ::testing::Test {
 protected:
  // Gives null if the role was not made by the counting maker.
  static CountingRole* Role(PooledRole* r) { return dynamic_cast<CountingRole*>(r); }
  CountingRole* At(std::size_t i) const { return dynamic_cast<CountingRole*>(pool->RolePool[i].role.get()); }
  // On a fresh pool this takes exactly every role it starts with, so the next request has to make
  // one.
  std::vector<PooledRole*> TakeAllFree() {
    std::vector<PooledRole*> out;
    for (std::size_t i = 0; i < RoleObjectPool::kRoleCount; ++i) out.push_back(pool->GetRole());
    return out;
  }

  // Members are initialised in the order they are declared: the maker must be swapped before
  // `pool` is built, because the pool makes its first roles then. The old maker is kept for the
  // destructor to restore, as the hook is static and would otherwise leak into other tests.
  RoleObjectPool::RoleMaker savedMaker = std::exchange(
      RoleObjectPool::MakeRole, [](engine::GameObject& go) -> PooledRole* { return go.AddComponent<CountingRole>(); });
  engine::Engine engine;
  RoleObjectPool* pool = engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();

  ~RoleObjectPoolTest() override { RoleObjectPool::MakeRole = savedMaker; }
};

}  // namespace

TEST_F(RoleObjectPoolTest, ThePoolStartsWithInactiveRolesAndHandsOutTheFirstFree) {
  EXPECT_EQ(RoleObjectPool::Instance.get(), pool);
  ASSERT_EQ(pool->RolePool.size(), 60u);
  ASSERT_EQ(pool->PetPool.size(), 30u);
  EXPECT_FALSE(At(0)->gameObject()->activeSelf());
  EXPECT_TRUE(dynamic_cast<PetObject*>(pool->PetPool[0].role.get()));

  std::vector<PooledRole*> taken;
  // Entries are given out from the front, so the sixth request gets index 5.
  for (int i = 0; i < 6; ++i) taken.push_back(pool->GetRole());
  EXPECT_EQ(Role(taken[5]), At(5));
  EXPECT_TRUE(At(5)->gameObject()->activeSelf());
  EXPECT_EQ(At(5)->ReInits, 1);
  EXPECT_EQ(At(5)->CreateSteps, 1);  // once, though its object woke for the first time
  pool->DeleteRole(taken[5]);
  EXPECT_FALSE(At(5)->gameObject()->activeSelf());
  EXPECT_FALSE(pool->RolePool[5].inUse);
  EXPECT_EQ(At(5)->CleanUpSteps, 1);
  // The freed position comes back, re-initialised; a second give-back cleans up again.
  PooledRole* again = pool->GetRole();
  EXPECT_EQ(Role(again), At(5));
  EXPECT_EQ(At(5)->ReInits, 2);
  pool->DeleteRole(again);
  // Giving the role back twice is allowed: with the first round this makes three clean-ups, and
  // the entry stays free.
  pool->DeleteRole(again);
  EXPECT_EQ(At(5)->CleanUpSteps, 3);
  EXPECT_FALSE(pool->RolePool[5].inUse);
  // A role the pool does not hold is left alone.
  auto* stranger = engine::GameObject::Create("stranger")->AddComponent<CountingRole>();
  pool->DeleteRole(stranger);
  EXPECT_EQ(stranger->CleanUpSteps, 0);
}

TEST_F(RoleObjectPoolTest, AFullPoolGrowsAndTheSceneChangeTrimsOnlyFreeEntries) {
  std::vector<PooledRole*> taken = TakeAllFree();
  // All 60 are in use, so this role gets index 60 and the next one index 61.
  PooledRole* extra = pool->GetRole();
  PooledRole* mainPlayer = pool->GetRole();
  ASSERT_EQ(pool->RolePool.size(), 62u);
  EXPECT_TRUE(pool->RolePool[60].inUse);
  EXPECT_TRUE(Role(extra)->gameObject()->activeSelf());
  EXPECT_EQ(Role(extra)->CreateSteps, 1);  // its creation step ran as it was made
  Role(mainPlayer)->IsMainPlayer = true;
  // A weak reference, so it turns empty when the object is destroyed.
  engine::Ref<engine::GameObject> extraObject = Role(extra)->gameObject();
  pool->DeleteRole(extra);
  for (std::size_t i = 0; i < 10; ++i) pool->DeleteRole(taken[i]);  // free entries inside the first 60

  // Removes the free entry 60 and keeps the one in use, which moves from index 61 to 60. The ten
  // free entries among the first 60 are not touched.
  pool->ChangeScene();
  EXPECT_FALSE(extraObject);  // the free one beyond 60 is destroyed
  ASSERT_EQ(pool->RolePool.size(), 61u);  // the main player in use stays, and can still be given back
  EXPECT_EQ(pool->RolePool[60].role.get(), &mainPlayer->RoleComponent());
  for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(pool->RolePool[i].role.get(), &taken[i]->RoleComponent()) << i;
  EXPECT_EQ(pool->PetPool.size(), 30u);
  // Still found at its new index; once free, it is removed by the next scene change.
  pool->DeleteRole(mainPlayer);
  EXPECT_FALSE(pool->RolePool[60].inUse);
  pool->ChangeScene();
  EXPECT_EQ(pool->RolePool.size(), 60u);
}

TEST_F(RoleObjectPoolTest, ARoleDestroyedOutsideThePoolIsReplacedInItsEntry) {
  engine::GameObject* lost = At(0)->gameObject();
  // Destroys the role behind the pool's back, leaving entry 0 without a living one.
  engine::Object::DestroyImmediate(lost);
  PooledRole* fresh = pool->GetRole();
  ASSERT_TRUE(fresh);
  // The replacement goes into the same entry, so the pool keeps its size of 60.
  EXPECT_EQ(pool->RolePool[0].role.get(), &fresh->RoleComponent());
  EXPECT_TRUE(pool->RolePool[0].inUse);
  EXPECT_EQ(Role(fresh)->CreateSteps, 1);
  EXPECT_EQ(pool->RolePool.size(), 60u);
  // Pets the same way.
  std::vector<PooledRole*> pets;
  // One more than the 30 it starts with; the last pet sits in the extra entry, which the scene
  // change removes once it is given back.
  for (int i = 0; i < 31; ++i) pets.push_back(pool->GetPet());
  EXPECT_EQ(pool->PetPool.size(), 31u);
  pool->DeletePet(pets.back());
  pool->ChangeScene();
  EXPECT_EQ(pool->PetPool.size(), 30u);
}
