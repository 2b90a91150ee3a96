/*
 * Checks how a camera maps between world, screen and viewport space, how it derives its pixel size
 * and aspect, which cameras the static lookups return, and what its class info declares. The
 * mapping tests place a camera, send points through one conversion and back through its inverse,
 * and compare within a tolerance. The lookup tests change a flag, tag, depth or target and ask
 * again, so they also show that answers follow the state without a frame in between. Just one test
 * steps a player, because deferred destruction needs it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/log/Log.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/VariantArgs.h"
#include "engine/render/Texture.h"
#include "engine/core/Player.h"

using namespace engine;

namespace {

// The tolerance is absolute and applies to each axis separately, so callers working far from the
// camera scale it with distance. The streamed letter names the axis that failed.
void ExpectNear(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

class CameraTest : public ::testing::Test {
 protected:
  // Runs before each test, which matters because one test changes the resolution and the others
  // count on 1920 by 1080.
  void SetUp() override {
    RegisterCameraTypes();
    Screen::SetResolution(1920, 1080, true);
  }
  // With the defaults the camera sits at the origin looking along +z, so a point's z is its
  // distance from the camera.
  Camera* MakeCamera(const char* name, Vector3 pos = {}, Vector3 euler = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(pos);
    go->transform()->set_eulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  Engine engine;
};

// One camera setup for the table-driven tests. Angles are in degrees and the rect is in fractions
// of the screen, so {0, 0, 1, 1} covers all of it.
struct Placement {
  const char* name;
  bool orthographic;
  Vector3 position;
  Vector3 euler;
  Rect rect;
};

const Placement kPlacements[] = {
    {"perspective at the origin", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
    {"perspective turned and moved", false, {3, -2, 7}, {20, 135, 10}, {0, 0, 1, 1}},
    {"perspective in a viewport", false, {-5, 4, 1}, {-30, 45, 0}, {0.25f, 0.5f, 0.5f, 0.5f}},
    {"orthographic turned", true, {1, 2, 3}, {10, -70, 5}, {0, 0, 1, 1}},
    {"orthographic in a viewport", true, {0, 10, 0}, {90, 0, 0}, {0.1f, 0.1f, 0.3f, 0.8f}},
};

TEST_F(CameraTest, ScreenToWorldPointUndoesWorldToScreenPoint) {
  // Offsets in the camera's own space. Their z must stay positive: the depth check uses a
  // tolerance proportional to z, which would demand an exact match at 0 and could not pass below
  // it.
  const Vector3 offsets[] = {{0, 0, 10}, {2.5f, -1, 4}, {-3, 2, 50}, {0.5f, 0.25f, 0.6f}, {40, -20, 300}};
  for (const Placement& pl : kPlacements) {
    SCOPED_TRACE(pl.name);
    Camera* cam = MakeCamera(pl.name, pl.position, pl.euler);
    cam->set_orthographic(pl.orthographic);
    cam->set_rect(pl.rect);
    for (const Vector3& local : offsets) {
      // Going through the transform keeps the offset's z as the expected screen depth, however the
      // camera is turned or moved.
      const Vector3 p = cam->transform()->TransformPoint(local);
      const Vector3 s = cam->WorldToScreenPoint(p);
      EXPECT_NEAR(s.z, local.z, 1e-3f * local.z);
      // Float error grows with distance, so the tolerance does too: for {0, 0, 10} it is 0.0021.
      // The constant part keeps near points from getting an unreasonably tight limit.
      ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-4f * local.magnitude() + 1e-4f);
      ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p, 2e-4f * local.magnitude() + 1e-4f);
    }
  }
}

TEST_F(CameraTest, KnownPixelsOfAPerspectiveCamera) {
  Camera* cam = MakeCamera("cam");
  // Vertical field of view 60: at distance 10 the top edge is 10 tan 30 above the axis.
  const float top = 10 * std::tan(30 * Mathf::Deg2Rad);
  // The top edge is at about 5.77 and the 16:9 aspect widens that to about 10.26 on the side.
  const float right = top * 1920.0f / 1080.0f;
  // A point on the axis lands in the middle of the screen, and z returns the distance in world
  // units. The pair (-right, -top) then maps to pixel (0, 0), which puts the screen origin at the
  // lower left.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {960, 540, 10}, 1e-3f);
  ExpectNear(cam->WorldToScreenPoint({0, top, 10}), {960, 1080, 10}, 1e-2f);
  ExpectNear(cam->WorldToScreenPoint({-right, -top, 10}), {0, 0, 10}, 1e-2f);
  ExpectNear(cam->WorldToViewportPoint({right, 0, 10}), {1, 0.5f, 10}, 1e-5f);
  // Behind the camera the distance is negative.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, -5}).z, -5, 1e-5f);
  EXPECT_NEAR(cam->WorldToViewportPoint({1, 1, -5}).z, -5, 1e-5f);
}

TEST_F(CameraTest, CameraSpaceHasZNegated) {
  Camera* cam = MakeCamera("cam", {1, 2, 3});
  // The point is 13 - 3 = 10 units ahead of the camera. Camera space looks down its negative z
  // axis, unlike the transform's forward, so the result is -10.
  ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({1, 2, 13}), {0, 0, -10}, 1e-5f);
  ExpectNear(cam->cameraToWorldMatrix().MultiplyPoint3x4({0, 0, -10}), {1, 2, 13}, 1e-5f);
  // Turning the camera after its matrices were read shows that they follow the transform. The next
  // point is 11 - 1 = 10 units ahead along x, so again z is -10.
  cam->transform()->set_eulerAngles({0, 90, 0});  // now looking along +x
  ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({11, 2, 3}), {0, 0, -10}, 1e-4f);
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePixelsWorldPoint) {
  for (const Placement& pl : kPlacements) {
    SCOPED_TRACE(pl.name);
    Camera* cam = MakeCamera(pl.name, pl.position, pl.euler);
    cam->set_orthographic(pl.orthographic);
    cam->set_rect(pl.rect);
    // Pixels are picked relative to the camera's own rect, so a camera with a partial viewport is
    // tested inside the area it draws.
    const Rect px = cam->pixelRect();
    for (Vector3 pixel : {Vector3(px.x + 10, px.y + 20, 0), Vector3(px.center().x, px.center().y, 0),
                          Vector3(px.xMax() - 1, px.yMax() - 3, 0)}) {
      const Ray ray = cam->ScreenPointToRay(pixel);
      // The ray starts on the near plane, at the pixel.
      ExpectNear(cam->WorldToScreenPoint(ray.origin), {pixel.x, pixel.y, cam->nearClipPlane()}, 2e-2f);
      for (float distance : {5.0f, 80.0f}) {
        // The distance here is measured along the view axis, not along the ray. Off the centre of
        // a perspective view the ray is longer, so the length has to be worked out separately.
        const Vector3 world = cam->ScreenToWorldPoint({pixel.x, pixel.y, distance});
        const Vector3 toWorld = world - ray.origin;
        // Projecting onto the direction gives the ray length to the point. This agrees with
        // GetPoint only if the direction has unit length, so the comparison below checks that as
        // well.
        const float along = Vector3::Dot(toWorld, ray.direction);
        EXPECT_GT(along, 0);
        ExpectNear(ray.GetPoint(along), world, 1e-3f * distance);
      }
    }
  }
}

TEST_F(CameraTest, OrthographicRaysAreParallelToTheViewAxis) {
  Camera* cam = MakeCamera("cam", {0, 5, 0}, {30, 0, 0});
  // No orthographic size is set, so the height check at the end rests on the default: a half
  // height of 5 gives the factor 10.
  cam->set_orthographic(true);
  const Vector3 forward = cam->transform()->forward();
  for (Vector3 pixel : {Vector3(0, 0, 0), Vector3(1919, 1079, 0), Vector3(400, 900, 0)})
    ExpectNear(cam->ScreenPointToRay(pixel).direction, forward, 1e-5f);
  // The orthographic size is half the viewport's height in world units.
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 1, 1}) - cam->ViewportToWorldPoint({0.5f, 0, 1}),
             cam->transform()->up() * 10, 1e-4f);
}

TEST_F(CameraTest, ViewportAndScreenConversionsAgree) {
  Camera* cam = MakeCamera("cam", {0, 1, -10});
  cam->set_rect({0.25f, 0.5f, 0.5f, 0.5f});
  // From the fractions: 0.25 * 1920 = 480, 0.5 * 1080 = 540 and 0.5 * 1920 = 960.
  EXPECT_EQ(cam->pixelRect(), Rect(480, 540, 960, 540));
  EXPECT_EQ(cam->pixelWidth(), 960);
  EXPECT_EQ(cam->pixelHeight(), 540);
  ExpectNear(cam->ViewportToScreenPoint({0, 0, 3}), {480, 540, 3}, 1e-4f);
  ExpectNear(cam->ViewportToScreenPoint({1, 1, 3}), {1440, 1080, 3}, 1e-4f);
  // Screen positions are taken relative to the rect: (960 - 480) / 960 and (810 - 540) / 540 both
  // give 0.5. The z passes through unchanged.
  ExpectNear(cam->ScreenToViewportPoint({960, 810, 7}), {0.5f, 0.5f, 7}, 1e-6f);
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(3, -1, 5), Vector3(-8, 4, 30)}) {
    ExpectNear(cam->WorldToScreenPoint(p), cam->ViewportToScreenPoint(cam->WorldToViewportPoint(p)), 1e-3f);
    ExpectNear(cam->ScreenToViewportPoint(cam->WorldToScreenPoint(p)), cam->WorldToViewportPoint(p), 1e-5f);
    const Ray a = cam->ScreenPointToRay(cam->WorldToScreenPoint(p));
    const Ray b = cam->ViewportPointToRay(cam->WorldToViewportPoint(p));
    ExpectNear(a.origin, b.origin, 1e-4f);
    ExpectNear(a.direction, b.direction, 1e-5f);
  }
  // A rect reaching outside the screen is cut at its edge.
  cam->set_rect({0.5f, -0.5f, 1, 1});
  // The request spans x 960 to 2880 and y -540 to 540. Cutting it to the screen leaves 960 to 1920
  // and 0 to 540.
  EXPECT_EQ(cam->pixelRect(), Rect(960, 0, 960, 540));
  // Setting pixels works backwards to fractions: 480 / 1920 and 270 / 1080 are both 0.25.
  cam->set_pixelRect({0, 0, 480, 270});
  EXPECT_EQ(cam->rect(), Rect(0, 0, 0.25f, 0.25f));
}

TEST_F(CameraTest, AspectFollowsThePixelRectUntilSet) {
  Camera* cam = MakeCamera("cam");
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
  cam->set_rect({0, 0, 0.5f, 1});
  EXPECT_FLOAT_EQ(cam->aspect(), 960.0f / 1080.0f);
  // An explicit aspect stops following the pixel rect, so the change of resolution on the next
  // line must not affect it.
  cam->set_aspect(2);
  Screen::SetResolution(1000, 1000, true);
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
  // In a perspective matrix m00 is m11 divided by the aspect, so their ratio recovers the aspect
  // actually used for projection.
  EXPECT_FLOAT_EQ(cam->projectionMatrix().m11 / cam->projectionMatrix().m00, 2);
  cam->ResetAspect();
  // Following again, it uses the current state: the half-width rect on a 1000 by 1000 screen is
  // 500 by 1000.
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
}

TEST_F(CameraTest, ATargetTextureGivesThePixelSize) {
  Camera* cam = MakeCamera("cam");
  auto* target = Object::New<Texture2D>(256, 128);
  cam->set_targetTexture(target);
  cam->set_rect({0, 0, 0.5f, 1});
  // The rect's fractions now apply to the 256 by 128 target: half of 256 is 128, and the full
  // height is 128.
  EXPECT_EQ(cam->pixelWidth(), 128);
  EXPECT_EQ(cam->pixelHeight(), 128);
  Object::DestroyImmediate(target);
  // The camera must not keep a destroyed target. It falls back to the screen, where half of 1920
  // is 960.
  EXPECT_EQ(cam->targetTexture(), nullptr);
  EXPECT_EQ(cam->pixelWidth(), 960);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  // Made first, so it has the lowest instance id of the four, which matters once it is tagged at
  // the end.
  Camera* untagged = MakeCamera("untagged");
  Camera* disabled = MakeCamera("disabled");
  disabled->gameObject()->set_tag("MainCamera");
  disabled->set_enabled(false);
  Camera* first = MakeCamera("first");
  first->gameObject()->set_tag("MainCamera");
  Camera* second = MakeCamera("second");
  second->gameObject()->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), first);

  // Deactivating the object takes its camera out of the lookup just as disabling the camera does.
  // When it comes back it ranks ahead of second again, so the order of activation plays no part.
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  disabled->set_enabled(true);
  EXPECT_EQ(Camera::main(), disabled);  // the lower instance id wins
  Object::DestroyImmediate(disabled->gameObject());
  EXPECT_EQ(Camera::main(), second);
  first->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), first);
  untagged->gameObject()->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(CameraTest, ACameraOnAnObjectActivatedLaterJoinsByInstanceId) {
  GameObject* go = GameObject::Create("late");
  go->SetActive(false);
  go->set_tag("MainCamera");
  Camera* late = go->AddComponent<Camera>();
  Camera* other = MakeCamera("other");
  other->gameObject()->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), other);
  // The late camera becomes active after the other one but was created earlier, and its lower
  // instance id makes it main.
  go->SetActive(true);
  EXPECT_EQ(Camera::main(), late);
}

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesByDepth) {
  Camera* a = MakeCamera("a");
  Camera* b = MakeCamera("b");
  Camera* c = MakeCamera("c");
  Camera* d = MakeCamera("d");
  a->depth = 5;
  b->depth = -1;
  c->depth = 2;
  d->depth = -1;
  c->set_enabled(false);
  // b and d tie at -1 and keep their creation order, a follows at 5, and c is left out because it
  // is disabled.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, d, a}));
  EXPECT_EQ(Camera::allCamerasCount(), 3);
  std::vector<Camera*> out;
  out.reserve(8);
  EXPECT_EQ(Camera::GetAllCameras(out), 3);
  // Destroy is deferred, so b leaves the list once the player has stepped.
  Object::Destroy(b->gameObject());
  Player player{engine};
  player.Step(1.0 / 30);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{d, a}));
}

TEST_F(CameraTest, MembersAreDeclaredForTemplatesAndScripts) {
  const ClassInfo& cls = Camera::StaticClass();
  for (const char* name : {"fieldOfView", "aspect", "orthographic", "orthographicSize", "nearClipPlane",
                           "farClipPlane", "depth", "cullingMask", "clearFlags", "backgroundColor", "rect",
                           "pixelRect", "pixelWidth", "pixelHeight", "layerCullDistances", "layerCullSpherical",
                           "depthTextureMode", "allowHDR", "allowMSAA", "targetTexture", "main", "allCameras",
                           "current"})
    EXPECT_NE(cls.FindField(name), nullptr) << name;
  // Lookups go by string, so a member missing from the class info would not stop the build; the
  // streamed name tells which one failed.
  for (const char* name : {"WorldToScreenPoint", "ScreenToWorldPoint", "WorldToViewportPoint",
                           "ViewportToWorldPoint", "ResetAspect"})
    EXPECT_NE(cls.FindMethods(name), nullptr) << name;
  EXPECT_TRUE(static_cast<bool>(cls.addComponent));
}

TEST_F(CameraTest, LayerCullDistancesTakeExactly32Values) {
  Camera* cam = MakeCamera("cam");
  const FieldInfo* field = Camera::StaticClass().FindField("layerCullDistances");
  ASSERT_NE(field, nullptr);
  // Writes the values 0, 10, 20 and so on through the field's declared setter, the way a caller
  // holding nothing but the class info would.
  auto setFrom = [&](int count) {
    VariantArray values;
    for (int i = 0; i < count; ++i) values.emplace_back(static_cast<double>(i * 10));
    // The whole array travels as one argument, read at index 0. The reader gets a span that owns
    // nothing, so this variant has to outlive it.
    const Variant arg(std::move(values));
    VariantArgReader reader(std::span<const Variant>(&arg, 1));
    field->set(static_cast<Object*>(cam), reader, 0);
  };
  setFrom(32);
  EXPECT_FLOAT_EQ(cam->layerCullDistances[31], 310);
  // Zeroes the counters so that the single error expected below belongs to the short array alone.
  ResetLogCounts();
  setFrom(5);
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_FLOAT_EQ(cam->layerCullDistances[31], 310);  // kept
  EXPECT_FLOAT_EQ(cam->layerCullDistances[1], 10);
}

}  // namespace
