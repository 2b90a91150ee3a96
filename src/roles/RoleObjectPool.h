#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "roles/PooledRole.h"

// The scene roles and pet roles, made once and reused for every player, monster, NPC and pet
// that appears. Each role lives on a scene object of its own kept across scene loads and is
// inactive while free. Entries keep their order; new ones are appended, and `ChangeScene` trims
// the free ones beyond the first 60 roles and 30 pets. Main thread only.
class RoleObjectPool : public engine::Behaviour {
  MM_OBJECT(RoleObjectPool, engine::Behaviour)
 public:
  static constexpr std::size_t kRoleCount = 60;
  static constexpr std::size_t kPetCount = 30;
  // Adds a role (or pet) component to the object and answers it.
  using RoleMaker = std::function<PooledRole*(engine::GameObject&)>;

  struct Entry {
    bool inUse = false;
    engine::Ref<engine::Component> role;
  };

  static inline engine::PerEngine<engine::Ref<RoleObjectPool>> Instance;
  // What `GetRole` and `GetPet` add: the scene role's and the pet's components.
  static RoleMaker MakeRole;
  static RoleMaker MakePet;

  std::vector<Entry> RolePool;
  std::vector<Entry> PetPool;

  void Awake() override;
  void OnDestroy() override;

  // The first free role, re-initialised and active, or a new one.
  PooledRole* GetRole() { return Get(RolePool, MakeRole, "role"); }
  // Gives the role back: cleaned up, inactive, its entry free. A role the pool does not hold is
  // left alone.
  void DeleteRole(PooledRole* ro) { Delete(RolePool, ro); }
  PooledRole* GetPet() { return Get(PetPool, MakePet, "pet"); }
  void DeletePet(PooledRole* ro) { Delete(PetPool, ro); }
  // Destroys the free entries beyond the first 60 roles and 30 pets; entries in use stay, in order.
  void ChangeScene();

 private:
  static PooledRole* RoleOf(const Entry& e);
  static PooledRole* MakeKept(const RoleMaker& make, const char* name, bool active);
  PooledRole* Get(std::vector<Entry>& pool, const RoleMaker& make, const char* name);
  static void Delete(std::vector<Entry>& pool, PooledRole* ro);
  static void Trim(std::vector<Entry>& pool, std::size_t keep);
};
