/*
 * These tests drive meshes, materials and renderers through their public setters and check what a
 * later read gives back. Each test declares its own Engine before it makes an object, and those
 * that count errors reset the log counts first, since a refused setter shows itself only by a
 * logged error and unchanged data. Data flows from a Mesh through a MeshFilter to the renderer on
 * the same GameObject, whose bounds are the mesh's bounds placed by the transform. The later tests
 * change one link of that chain at a time and read the bounds again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderLoaders.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderTestUtil.h"

using namespace engine;

namespace {

// The vertices go in before the triangles because a triangle list is checked against the vertex
// count at the time of the call. The result is a right triangle in the z = 0 plane, with bounds
// from (0,0,0) to (1,1,0), and the numbers expected below build on that.
Mesh* Triangle() {
  auto* m = Object::New<Mesh>("tri");
  m->set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m->set_triangles({0, 1, 2});
  return m;
}

// The limit is on the vertex count: 65535 is accepted and 65536 refused. It holds in both
// directions, so a mesh that has outgrown 16 bits cannot be switched back to them, and each of the
// two refusals logs one error.
TEST(MeshAndRendererTest, SixteenBitIndicesRefuseMoreThan65535Vertices) {
  Engine engine;
  ResetLogCounts();
  Mesh* m = Triangle();
  m->set_vertices(std::vector<Vector3>(65536, Vector3(0, 0, 0)));
  EXPECT_EQ(m->vertexCount(), 3);  // refused, old data kept
  EXPECT_EQ(GetLogCounts().errors, 1);
  m->set_vertices(std::vector<Vector3>(65535, Vector3(0, 0, 0)));
  EXPECT_EQ(m->vertexCount(), 65535);
  m->set_indexFormat(IndexFormat::UInt32);
  m->set_vertices(std::vector<Vector3>(70000, Vector3(1, 2, 3)));
  EXPECT_EQ(m->vertexCount(), 70000);
  m->set_indexFormat(IndexFormat::UInt16);  // cannot address them
  EXPECT_EQ(m->indexFormat(), IndexFormat::UInt32);
  EXPECT_EQ(GetLogCounts().errors, 2);

  // The loader keeps the same limit: a file that names no index format is read as 16-bit, so 65536
  // vertices fail with no mesh returned and the reason left in the error text.
  render_test::Loader loader;
  std::string big = "{\"vertices\": [";
  for (int i = 0; i < 65536; ++i) big += i ? ",[0,0,0]" : "[0,0,0]";
  big += "]}";
  EXPECT_EQ(loader.Load(&LoadMesh, "assets/big.mesh", render_test::ToBytes(big)), nullptr);
  EXPECT_NE(loader.error.find("16-bit"), std::string::npos) << loader.error;
  // Position 1 is just behind the opening brace, so the format becomes the first member of the
  // same JSON object and the vertex list stays as it was.
  big.insert(1, "\"indexFormat\": 32, ");
  auto* loaded = dynamic_cast<Mesh*>(loader.Load(&LoadMesh, "assets/big.mesh", render_test::ToBytes(big)));
  ASSERT_NE(loaded, nullptr) << loader.error;
  EXPECT_EQ(loaded->vertexCount(), 65536);
}

TEST(MeshAndRendererTest, TrianglesBoundsAndCombining) {
  Engine engine;
  ResetLogCounts();
  Mesh* m = Triangle();
  EXPECT_EQ(m->bounds().min(), Vector3(0, 0, 0));
  EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 0));
  // With three vertices the highest valid index is 2, so the whole list is refused and not just
  // the bad index.
  m->set_triangles({0, 1, 3});  // past the last vertex
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2}));
  m->set_subMeshCount(2);
  // Two indices make no whole triangle, and with two submeshes the valid numbers are 0 and 1.
  // Together with the list refused above, these calls make the three errors counted below.
  EXPECT_FALSE(m->SetTriangles({0, 1}, 1));
  EXPECT_FALSE(m->SetTriangles({0, 1, 2}, 2));
  EXPECT_TRUE(m->SetTriangles({2, 1, 0}, 1));
  // The full list is the submeshes' lists joined in submesh order.
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(GetLogCounts().errors, 3);
  m->RecalculateNormals();
  ASSERT_EQ(m->normals().size(), 3u);

  auto* combined = Object::New<Mesh>("combined");
  // Both sources end up in one submesh. The second one's indices are shifted by the three vertices
  // before it, so 0, 1, 2 become 3, 4, 5, and its matrix moves its largest x from 1 to 11.
  ASSERT_TRUE(combined->CombineMeshes({{Triangle(), Matrix4x4::identity(), 0},
                                       {Triangle(), Matrix4x4::Translate({10, 0, 0}), 0}}));
  EXPECT_EQ(combined->vertexCount(), 6);
  EXPECT_EQ(combined->subMeshCount(), 1);
  EXPECT_EQ(combined->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(combined->bounds().max(), Vector3(11, 1, 0));
}

TEST(MeshAndRendererTest, ABadListKeepsThePreviousDataWhetherCopiedOrMoved) {
  Engine engine;
  ResetLogCounts();
  Mesh* m = Triangle();
  const std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 0}};
  const std::vector<Color> colors(3, Color(1, 0, 0, 1));
  m->set_uv(uv);
  m->set_uv2(uv);
  m->set_colors(colors);

  // Per-vertex lists must match the three vertices, so one uv and two colours are both refused.
  const std::vector<Vector2> shortUv{{5, 5}};
  const std::vector<Color> shortColors(2, Color(0, 1, 0, 1));
  const std::vector<int> outOfRange{0, 1, 7};
  const std::vector<Vector3> tooFew{{9, 9, 9}};  // the triangles reference vertex 2
  // Each round makes six refused calls, five setters and one SetTriangles, which gives the 12
  // errors expected after both rounds.
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "copied");
    // The auto return type drops the reference, so the caller gets a temporary that can bind to an
    // overload taking an rvalue, while the named list stays intact for the next use.
    auto pass = [](const auto& list) { return list; };  // a temporary copy
    if (moved) {
      m->set_vertices(pass(tooFew));
      m->set_uv(pass(shortUv));
      m->set_uv2(pass(shortUv));
      m->set_colors(pass(shortColors));
      m->set_triangles(pass(outOfRange));
      EXPECT_FALSE(m->SetTriangles(pass(outOfRange), 0));
    } else {
      m->set_vertices(tooFew);
      m->set_uv(shortUv);
      m->set_uv2(shortUv);
      m->set_colors(shortColors);
      m->set_triangles(outOfRange);
      EXPECT_FALSE(m->SetTriangles(outOfRange, 0));
    }
    EXPECT_EQ(m->vertices(), (std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ(m->uv(), uv);
    EXPECT_EQ(m->uv2(), uv);
    EXPECT_EQ(m->colors(), colors);
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2}));
  }
  EXPECT_EQ(GetLogCounts().errors, 12);
}

TEST(MeshAndRendererTest, CopiedListsReuseTheMeshStorage) {
  Engine engine;
  Mesh* m = Triangle();
  std::vector<Vector3> vertices{{0, 0, 1}, {0, 2, 1}, {2, 0, 1}};
  std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 0}};
  std::vector<int> triangles{2, 1, 0};
  m->set_uv(uv);
  m->set_uv2(uv);
  m->set_colors(std::vector<Color>(3, Color(1, 1, 1, 1)));
  // These addresses are compared after the setters have run. They stay valid only as long as a
  // list of equal length is copied into the existing storage instead of replacing it.
  const Vector3* vertexStore = m->vertices().data();
  const Vector2* uvStore = m->uv().data();
  const Vector2* uv2Store = m->uv2().data();
  std::vector<int> before = m->triangles();
  uint32_t version = m->version();

  uv[2] = Vector2(0.5f, 0.5f);
  m->set_vertices(vertices);
  m->set_uv(uv);
  m->set_uv2(uv);
  m->set_colors(std::vector<Color>(3, Color(0, 0, 0, 1)));  // a temporary is moved in
  std::vector<Color> colors(3, Color(0, 0, 1, 1));
  m->set_colors(colors);
  ASSERT_TRUE(m->SetTriangles(triangles, 0));

  EXPECT_EQ(m->vertices().data(), vertexStore);
  EXPECT_EQ(m->uv().data(), uvStore);
  EXPECT_EQ(m->uv2().data(), uv2Store);
  EXPECT_EQ(m->vertices(), vertices);
  EXPECT_EQ(m->uv(), uv);
  EXPECT_EQ(m->colors(), colors);
  EXPECT_EQ(m->triangles(), triangles);
  EXPECT_NE(m->triangles(), before);
  // Six setter calls raise the version by only two, so not every setter counts as a change here.
  EXPECT_EQ(m->version(), version + 2);
  EXPECT_EQ(m->bounds().max(), Vector3(2, 2, 1));
}

TEST(MeshAndRendererTest, MaterialIsInstancedOnFirstAccess) {
  Engine engine;
  auto* shared = Object::New<Material>(Shader::Find("Unlit/Texture"));
  shared->set_name("Hero");
  GameObject* go = GameObject::Create("hero");
  auto* r = go->AddComponent<MeshRenderer>();
  r->set_sharedMaterial(shared);
  EXPECT_EQ(r->sharedMaterial(), shared);

  // The first call copies the shared material and puts the copy into the renderer's slot, so later
  // colour changes stay with this renderer.
  Material* inst = r->material();
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(inst, shared);
  EXPECT_EQ(inst->name(), "Hero (Instance)");
  EXPECT_EQ(inst->shader(), shared->shader());
  EXPECT_EQ(r->material(), inst);        // made once
  EXPECT_EQ(r->sharedMaterial(), inst);  // the slot now holds the instance
  inst->set_color(Color::red());
  EXPECT_NE(shared->color(), Color::red());

  r->set_sharedMaterial(shared);  // a new shared material is instanced afresh
  EXPECT_NE(r->material(), inst);
}

TEST(MeshAndRendererTest, ARenderersBoundsFollowEveryChangeTheyAreMadeFrom) {
  Engine engine;
  RegisterRenderTypes();
  GameObject* holder = GameObject::Create("holder");
  GameObject* cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
  cube->transform()->SetParent(holder->transform(), false);
  auto* filter = cube->GetComponent<MeshFilter>();
  auto* renderer = cube->GetComponent<MeshRenderer>();
  EXPECT_EQ(renderer->bounds().center, Vector3(0, 0, 0));
  EXPECT_EQ(renderer->bounds().size(), Vector3(1, 1, 1));  // asked again, unchanged
  Mesh* flat = Triangle();
  // The cases build on each other, so their order matters. After the first two, the cube sits at x
  // = 1 under a parent scaled by 2, hence at x = 2 in the world. The flat triangle, centred at
  // (0.5, 0.5, 0), then gives 2 + 2 * 0.5 = 3 for x and 1 for y.
  struct Case {
    const char* what;
    std::function<void()> change;
    Vector3 center, size;
  } cases[] = {
      {"the object moves", [&] { cube->transform()->set_position({1, 0, 0}); }, {1, 0, 0}, {1, 1, 1}},
      {"its parent grows", [&] { holder->transform()->set_localScale({2, 2, 2}); }, {2, 0, 0}, {2, 2, 2}},
      {"the filter takes another mesh", [&] { filter->set_sharedMesh(flat); }, {3, 1, 0}, {2, 2, 0}},
      {"the mesh gets new vertices", [&] { flat->set_vertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}); },
       {4, 2, 0}, {4, 4, 0}},
      {"the mesh is given bounds", [&] { flat->set_bounds(Bounds({0, 0, 0}, {1, 1, 1})); }, {2, 0, 0}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const Bounds b = renderer->bounds();
    EXPECT_EQ(b.center, c.center);
    EXPECT_EQ(b.size(), c.size);
  }
}

TEST(MeshAndRendererTest, PrimitivesCarryAMeshFilterAndARenderer) {
  Engine engine;
  RegisterRenderTypes();
  GameObject* cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
  auto* filter = cube->GetComponent<MeshFilter>();
  auto* renderer = cube->GetComponent<MeshRenderer>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(filter->sharedMesh(), nullptr);
  EXPECT_EQ(filter->sharedMesh()->name(), "Cube");
  // Four corners for each of the six faces: corners are not shared between faces.
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24);
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Default-Material");
  cube->transform()->set_position({1, 2, 3});
  cube->transform()->set_localScale({2, 4, 6});
  Bounds b = renderer->bounds();
  EXPECT_EQ(b.center, Vector3(1, 2, 3));
  EXPECT_EQ(b.size(), Vector3(2, 4, 6));

  GameObject* other = GameObject::CreatePrimitive(PrimitiveType::Cube);
  EXPECT_EQ(other->GetComponent<MeshFilter>()->sharedMesh(), filter->sharedMesh());  // shared built-in
  // Asking for the filter's own mesh makes a copy, so editing it leaves the built-in cube of other
  // objects alone.
  Mesh* own = filter->mesh();
  EXPECT_NE(own, other->GetComponent<MeshFilter>()->sharedMesh());
  EXPECT_EQ(own->name(), "Cube Instance");
  EXPECT_EQ(own->vertexCount(), 24);

  struct Case {
    PrimitiveType type;
    Vector3 size;
  };
  // Sizes at scale 1. A plane has no height and a quad no depth, so one extent of each is zero.
  const Case cases[] = {{PrimitiveType::Sphere, {1, 1, 1}},   {PrimitiveType::Capsule, {1, 2, 1}},
                        {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Plane, {10, 0, 10}},
                        {PrimitiveType::Quad, {1, 1, 0}}};
  for (const Case& c : cases) {
    Mesh* mesh = GameObject::CreatePrimitive(c.type)->GetComponent<MeshFilter>()->sharedMesh();
    Vector3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f) << mesh->name();
    EXPECT_NEAR(size.y, c.size.y, 1e-4f) << mesh->name();
    EXPECT_NEAR(size.z, c.size.z, 1e-4f) << mesh->name();
  }
}

// The renderer keeps its filter between frames; a filter that goes, or one added later, is
// what the next read finds.
TEST(MeshAndRendererTest, RendererBoundsFollowTheFilterAsItComesAndGoes) {
  Engine engine;
  auto* go = GameObject::Create("drawn");
  go->transform()->set_position({5, 0, 0});
  auto* renderer = go->AddComponent<MeshRenderer>();
  EXPECT_EQ(renderer->filter(), nullptr);
  EXPECT_EQ(renderer->bounds().size(), Vector3(0, 0, 0));  // the object's point

  auto* first = go->AddComponent<MeshFilter>();
  // The triangle reaches x = 1 and the object stands at x = 5, hence the 6 below; the wider mesh
  // reaches 3, hence 8.
  first->set_sharedMesh(Triangle());
  EXPECT_EQ(renderer->filter(), first);
  EXPECT_EQ(renderer->bounds().max(), Vector3(6, 1, 0));

  Object::Destroy(first);  // marked: the renderer no longer reads it
  auto* second = go->AddComponent<MeshFilter>();
  auto* wide = Object::New<Mesh>("wide");
  wide->set_vertices({{0, 0, 0}, {0, 1, 0}, {3, 0, 0}});
  wide->set_triangles({0, 1, 2});
  second->set_sharedMesh(wide);
  EXPECT_EQ(renderer->filter(), second);
  EXPECT_EQ(renderer->bounds().max(), Vector3(8, 1, 0));
  // Here the filter is gone within the call, and with no other one left the renderer must drop the
  // pointer it kept.
  Object::DestroyImmediate(second);
  EXPECT_EQ(renderer->filter(), nullptr);
}

TEST(MeshAndRendererTest, TemplateFieldsAreSetThroughTheRegistry) {
  Engine engine;
  RegisterRenderTypes();
  auto* mat = Object::New<Material>(Shader::Find("Standard"));
  GameObject* go = GameObject::Create("line");
  Component* c = go->AddComponent("LineRenderer");
  ASSERT_NE(c, nullptr);
  const ClassInfo& cls = c->GetClassInfo();
  // Sets a field by name, as template data would: it must be registered and flagged as serialized.
  // The value is wrapped as a list of one argument, which the setter reads at index 0. A failed
  // ASSERT leaves only this lambda, not the test.
  auto set = [&](const char* field, Variant v) {
    const FieldInfo* f = cls.FindField(field);
    ASSERT_NE(f, nullptr) << field;
    ASSERT_TRUE(f->flags & Serialized) << field;
    VariantArgReader r(std::span<const Variant>(&v, 1));
    f->set(static_cast<Object*>(c), r, 0);
  };
  set("sharedMaterials", Variant(VariantArray{Variant(static_cast<Object*>(mat))}));
  set("startColor", Variant(Color::red()));
  set("startWidth", Variant(0.25f));
  set("positions", Variant(VariantArray{Variant(Vector3(1, 0, 0)), Variant(Vector3(0, 2, 0))}));
  // The cast relies on the component having been created under this class name.
  auto* line = static_cast<LineRenderer*>(c);
  EXPECT_EQ(line->sharedMaterial(), mat);
  EXPECT_EQ(line->startColor, Color::red());
  EXPECT_FLOAT_EQ(line->startWidth, 0.25f);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vector3(0, 2, 0));
  // The bounds span the two positions alone; the start width of 0.25 does not widen them.
  EXPECT_EQ(line->bounds().max(), Vector3(1, 2, 0));
}

}  // namespace
