/*
 * Builds a role from a description that names an effect part among its surfaces, then hides and
 * shows it with the real presentation services installed. Installing them comes first, because the
 * role creates its footprint trail and switches its effect parts through those ports. The checks
 * look at the part's own instance: the object stays active while its mesh child and its particle
 * emission are switched.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "presentation/FootStep.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleTestWorld.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using RoleEffectPartsTest = roletest::RoleWorld;
using roletest::Columns;
using roletest::Description;
using roletest::Part;

// The presentation's ports are in place: the role's own footprint trail is a real FootStep and
// its effect parts switch through the pool's SetEffectActive.
TEST_F(RoleEffectPartsTest, AHiddenRolesEffectPartStopsEmittingAndHidesItsMeshesWhileItsInstanceStaysActive) {
  PresentationModule().installServices(engine);  // over the fixture's fakes
  GameObject* glow = GameObject::Create("glow_fx");
  GameObject* mesh = GameObject::Create("glow_mesh");
  mesh->transform()->SetParent(glow->transform(), false);
  mesh->AddComponent<engine::MeshRenderer>();
  auto* particles = glow->AddComponent<engine::ParticleSystem>();
  // The part finds its template by this name, which has to match the M2B set below; the
  // description in turn lists the part as fx.txt.
  res.assets["glow.prefab"] = glow;
  auto fx = Part("fx", 4, 1, false, true);
  fx->M2B = "glow.prefab";
  config.models["fx.txt"] = fx;
  config.roles["hero_fx.txt"] = Description(
      Columns({"hero", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt|head.txt|fx.txt"}));
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->LoadSurface("hero_fx.txt");
  Step();
  ASSERT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
  GameObject* instance = nullptr;
  // The effect part is picked out by its flag, not by its place in the list, so the body and head
  // parts are passed over.
  for (const auto& part : ro->AllMeshRender)
    if (part->EffectModel) instance = part->templateInstance.get();
  ASSERT_TRUE(instance);
  // Looked up under the instance, because hiding acts on the role's copy and not on the glow
  // template made above.
  GameObject* instanceMesh = instance->transform()->Find("glow_mesh")->gameObject();
  auto* instanceParticles = instance->GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(instanceParticles);
  (void)particles;

  // Type 2 hides and type 1, used below, shows again; the same two switches have to come back on.
  ro->SetHideType(2);
  EXPECT_TRUE(instance->activeSelf());
  EXPECT_FALSE(instanceMesh->activeSelf());
  EXPECT_FALSE(instanceParticles->emission().enabled);
  EXPECT_NE(ro->gameObject()->GetComponent<FootStep>(), nullptr);

  ro->SetHideType(1);
  EXPECT_TRUE(instanceMesh->activeSelf());
  EXPECT_TRUE(instanceParticles->emission().enabled);
}

}  // namespace
