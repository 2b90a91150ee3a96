/*
 * Keeps two lists of ready-made objects, scene roles and pets, and lends them out through one
 * shared set of helpers. Awake fills both lists with inactive objects, Get marks an entry as used
 * and wakes its role, Delete cleans the role up and frees the entry, and Trim shrinks a list again
 * at a scene change. An entry holds only a reference, so a role destroyed elsewhere leaves a free
 * entry that Get fills anew.
 */
#include "roles/RoleObjectPool.h"

#include "engine/core/GameObject.h"
#include "roles/PetObject.h"
#include "roles/RoleObject.h"

RoleObjectPool::RoleMaker RoleObjectPool::MakeRole = [](engine::GameObject& go) -> PooledRole* {
  return go.AddComponent<RoleObject>();
};
RoleObjectPool::RoleMaker RoleObjectPool::MakePet = [](engine::GameObject& go) -> PooledRole* {
  return go.AddComponent<PetObject>();
};

void RoleObjectPool::Awake() {
  Instance = engine::Ref<RoleObjectPool>(this);
  RolePool.reserve(kRoleCount);
  PetPool.reserve(kPetCount);
  for (std::size_t i = 0; i < kRoleCount; ++i) RolePool.push_back({false, &MakeKept(MakeRole, "role", false)->RoleComponent()});
  for (std::size_t i = 0; i < kPetCount; ++i) PetPool.push_back({false, &MakeKept(MakePet, "pet", false)->RoleComponent()});
}

void RoleObjectPool::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

PooledRole* RoleObjectPool::RoleOf(const Entry& e) {
  engine::Component* c = e.role.get();
  return c && !c->destroyMarked() ? dynamic_cast<PooledRole*>(c) : nullptr;
}

PooledRole* RoleObjectPool::MakeKept(const RoleMaker& make, const char* name, bool active) {
  engine::GameObject* go = engine::GameObject::Create(name);
  engine::Object::DontDestroyOnLoad(go);
  if (!active) go->SetActive(false);
  return make(*go);
}

PooledRole* RoleObjectPool::Get(std::vector<Entry>& pool, const RoleMaker& make, const char* name) {
  for (Entry& e : pool) {
    if (e.inUse) continue;
    e.inUse = true;
    if (PooledRole* role = RoleOf(e)) {
      // Reset and creation run while the object is still inactive, so it appears only with its new
      // state.
      role->ReInit();
      role->RoleCreate();
      role->RoleComponent().gameObject()->SetActive(true);
      return role;
    }
    // Destroyed from outside the pool: refilled.
    PooledRole* fresh = MakeKept(make, name, true);
    e.role = &fresh->RoleComponent();
    return fresh;
  }
  PooledRole* fresh = MakeKept(make, name, true);
  pool.push_back({true, &fresh->RoleComponent()});
  return fresh;
}

void RoleObjectPool::Delete(std::vector<Entry>& pool, PooledRole* ro) {
  if (!ro) return;
  for (Entry& e : pool) {
    if (e.role.get() != &ro->RoleComponent()) continue;
    ro->RoleCleanUp();
    ro->RoleComponent().gameObject()->SetActive(false);
    e.inUse = false;
    return;
  }
}

void RoleObjectPool::Trim(std::vector<Entry>& pool, std::size_t keep) {
  if (pool.size() <= keep) return;
  std::vector<Entry> kept;
  // Runs from the back, so `kept` fills in reverse and the last loop turns it round again. With
  // keep 60 and entries 60 to 62, of which only 61 is in use, 62 and 60 are destroyed and 61 ends
  // up at index 60.
  for (std::size_t i = pool.size(); i-- > keep;) {
    Entry& e = pool[i];
    if (e.inUse && e.role.get()) {
      kept.push_back(std::move(e));
      continue;
    }
    if (PooledRole* role = RoleOf(e)) engine::Object::DestroyImmediate(role->RoleComponent().gameObject());
  }
  pool.resize(keep);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) pool.push_back(std::move(*it));
}

void RoleObjectPool::ChangeScene() {
  Trim(RolePool, kRoleCount);
  Trim(PetPool, kPetCount);
}
